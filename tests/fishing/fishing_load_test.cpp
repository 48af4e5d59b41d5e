/*
 * Feeds damaged, partial and odd save texts through the JSON parser and the fishing repair, then
 * checks what the repaired state holds. Most tests go through one helper that parses the text, may
 * mark the bridge tutorial as seen, and runs the repair on the same state it returns. Rod, bait,
 * hook and lure ids are judged by a small rule set defined here. One shared check states the rules
 * a repaired state must meet, while the later tests pin exact values.
 */
#include "game/fishing/fishing_load.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/base/js_text.h"
#include "game/state/fishing_keys.h"
#include "game/state/saved_state.h"

namespace qwib {
namespace {

bool startsWith(std::string_view id, std::string_view prefix) { return id.substr(0, prefix.size()) == prefix; }

FishingIdRules fixtureIds() {
  FishingIdRules ids;
  // Rods and hooks are exact lists, while baits and lures match by prefix. So rod_ghost and
  // hook_nope are unknown, but bait_mystery and lure_gone pass as known ids, and lure_gone can be
  // turned down just for not being unlocked.
  ids.isRod = [](std::string_view id) { return id == "rod_simple" || id == "rod_normal" || id == "rod_pro"; };
  ids.isBait = [](std::string_view id) { return startsWith(id, "bait_") || startsWith(id, "shiny_bait_"); };
  ids.isHook = [](std::string_view id) { return id == "hook_wood" || id == "hook_iron"; };
  ids.isLure = [](std::string_view id) { return startsWith(id, "lure_"); };
  return ids;
}

GameState loadFishing(const std::string& text, bool seenBridgeTutorial = false) {
  GameState s = stateFromJson(Json::parse(text));
  // The flag is raised but not cleared here, so a save that already holds it keeps it. It must be
  // set before the repair, which takes it as an argument and seeds the manual catch count by it.
  if (seenBridgeTutorial) s.hasSeenFishingBridgeTutorial = true;
  ensureFishingState(fishingKeysOf(s), fixtureIds(), s.hasSeenFishingBridgeTutorial);
  return s;
}

// What every repaired state holds, whatever it came from.
void expectValid(const GameState& s) {
  const FishingState& f = s.fishing;
  // isfinite is needed beside the other tests, since infinity is at least 1 and equals its own
  // floor. There is no upper bound: a level of 1e308 passes.
  EXPECT_TRUE(std::isfinite(f.level) && f.level >= 1 && f.level == std::floor(f.level));
  EXPECT_TRUE(std::isfinite(f.xp) && f.xp >= 0);
  // A failed ASSERT leaves just this helper, so a caller's loop goes on with the next save.
  ASSERT_FALSE(f.ownedRods.empty());
  EXPECT_NE(std::find(f.ownedRods.begin(), f.ownedRods.end(), f.equippedRodId), f.ownedRods.end());
  EXPECT_NE(std::find(f.unlockedLures.begin(), f.unlockedLures.end(), "lure_basic"), f.unlockedLures.end());
  ASSERT_TRUE(f.baitInventory.is_array());
  for (const Json& e : f.baitInventory) {
    const double n = e["count"].get<double>();
    EXPECT_TRUE(n >= 1 && n <= kMaxBaitCount && n == std::floor(n)) << e.dump();
  }
  EXPECT_TRUE(std::isfinite(s.totalFishCaught) && s.totalFishCaught >= 0);
  EXPECT_EQ(*s.manualFishingCatches, std::floor(*s.manualFishingCatches));
  ASSERT_TRUE(s.manualFishingCatches);
  EXPECT_TRUE(*s.manualFishingCatches >= 0 && *s.manualFishingCatches <= 10);
}

TEST(FishingLoad, HostileFishingRecordsLoadValid) {
  const char* saves[] = {
      R"({"fishing": 7})",
      R"({"fishing": "rods", "totalFishCaught": "lots"})",
      R"({"fishing": {"level": -4, "xp": -10, "ownedRods": "rod_pro", "equippedRodId": 5}})",
      R"({"fishing": {"level": 1e308, "xp": 0.5, "ownedRods": ["rod_ghost", "rod_pro", "rod_pro", 3],
                      "equippedRodId": "rod_ghost"}, "totalFishCaught": -12})",
      R"({"fishing": {"baitInventory": [{"baitId": "bait_crab", "count": 1e300}, {"baitId": "bait_crab", "count": 5},
                      {"baitId": "bait_mystery", "count": 3}, {"baitId": "bait_spirit", "count": -2},
                      {"baitId": "bait_mech", "count": 2.7}, "junk", {"count": 4}],
                      "equippedBaitId": "bait_spirit", "equippedHookId": "hook_iron",
                      "unlockedHooks": ["hook_wood", "hook_nope"], "unlockedLures": ["lure_pro"],
                      "equippedLureId": "lure_gone"}})",
      R"({"manualFishingCatches": 1e308, "shinyPityCatches": -3, "lastShinyFishCaughtAt": -1e308,
          "lastShinyFishCaughtId": 42, "lastPlayerShinyFishCaughtId": "no_such_fish", "isAutoFishing": true})",
  };
  for (const char* text : saves) {
    SCOPED_TRACE(text);
    expectValid(loadFishing(text));
  }
  // What no JSON text holds but a damaged typed state may: NaN and infinities.
  GameState s = stateFromJson(Json::parse(R"({"fishing": {"baitInventory": [{"baitId": "bait_crab", "count": 2}]}})"));
  s.fishing.level = NAN;
  s.fishing.xp = INFINITY;
  s.fishing.baitInventory[0]["count"] = NAN;
  s.fishing.seagullMonetaRemainder = NAN;
  s.totalFishCaught = INFINITY;
  s.manualFishingCatches = NAN;
  s.shinyPityCatches = -INFINITY;
  s.lastPlayerShinyFishCaughtAt = NAN;
  ensureFishingState(fishingKeysOf(s), fixtureIds(), true);
  expectValid(s);
  EXPECT_EQ(s.fishing.level, 1);
  EXPECT_EQ(s.fishing.xp, 0);
  EXPECT_TRUE(s.fishing.baitInventory.empty());
  EXPECT_EQ(s.fishing.seagullMonetaRemainder, 0);
  EXPECT_EQ(s.shinyPityCatches, 0);
  EXPECT_EQ(s.lastPlayerShinyFishCaughtAt, 0);
}

TEST(FishingLoad, RepairsKeepWhatIsValid) {
  const GameState s = loadFishing(R"({"fishing": {"level": 7.9, "xp": 12.5,
      "ownedRods": ["rod_normal", "rod_ghost", "rod_pro", "rod_normal"], "equippedRodId": "rod_pro",
      "baitInventory": [{"baitId": "bait_crab", "count": 1e300, "note": "kept"}, {"baitId": "bait_crab", "count": 5},
                        {"baitId": "bait_mech", "count": 2.7}, {"baitId": "bait_spirit", "count": 0}],
      "equippedBaitId": "bait_spirit", "equippedHookId": "hook_iron", "unlockedHooks": ["hook_wood", "hook_nope"],
      "unlockedLures": ["lure_pro"], "equippedLureId": "lure_pro", "unpinnedNextRodId": "rod_ghost",
      "seagullMonetaRemainder": 4.2, "customKey": [1, 2]}})");
  const FishingState& f = s.fishing;
  EXPECT_EQ(f.level, 7);
  EXPECT_EQ(f.xp, 12.5);
  EXPECT_EQ(f.ownedRods, (std::vector<std::string>{"rod_simple", "rod_normal", "rod_pro"}));
  EXPECT_EQ(f.equippedRodId, "rod_pro");
  // The two bait_crab entries become one that keeps the first one's extra key. 1e300 is cut to the
  // cap, which hides whether the 5 was added; 2.7 is floored to 2, and a count of 0 removes the
  // entry. Comparing text also pins the key order and number format.
  EXPECT_EQ(js::stringify(f.baitInventory),
            R"([{"baitId":"bait_crab","count":1000000000,"note":"kept"},{"baitId":"bait_mech","count":2}])");
  EXPECT_FALSE(f.equippedBaitId);  // no stock left
  EXPECT_FALSE(f.equippedHookId);  // never bought
  EXPECT_EQ(f.unlockedHooks, (std::vector<std::string>{"hook_wood"}));
  EXPECT_EQ(f.unlockedLures, (std::vector<std::string>{"lure_basic", "lure_pro"}));
  EXPECT_EQ(f.equippedLureId, "lure_pro");
  EXPECT_TRUE(f.unpinnedNextRodId.isNull());
  // The remainder is a part of one moneta, so 4.2 is cut to just below 1.
  EXPECT_EQ(f.seagullMonetaRemainder, 0.999999);
  ASSERT_NE(f.keys.extra("customKey"), nullptr);  // unknown keys stay
}

TEST(FishingLoad, AMissingLureIsEquippedAndAnUnknownRodFallsBack) {
  // The absent equipped lure becomes lure_basic, which is also put into the empty unlocked list.
  // rod_normal is a known id, but the save has no ownedRods, so it can't stay equipped.
  const GameState s = loadFishing(R"({"fishing": {"unlockedLures": [], "equippedRodId": "rod_normal"}})");
  EXPECT_EQ(s.fishing.equippedLureId, "lure_basic");
  EXPECT_EQ(s.fishing.unlockedLures, (std::vector<std::string>{"lure_basic"}));
  EXPECT_EQ(s.fishing.equippedRodId, "rod_simple");  // not owned
}

TEST(FishingLoad, ManualCatchesAreSeededOnceAndGateAutoFishing) {
  // With no stored count and the tutorial seen, the count is the total capped at 10: 37 gives 10,
  // 4 gives 4. Unseen it is 0, and a stored 3 wins over a total of 37. Auto fishing stays on at 10
  // and goes off below it, so 14.5, cut to 10, keeps it even with the tutorial unseen.
  struct Case {
    const char* text;
    bool seen;
    double manual;
    bool autoOn;
  } cases[] = {
      {R"({"totalFishCaught": 37, "isAutoFishing": true})", true, 10, true},
      {R"({"totalFishCaught": 4, "isAutoFishing": true})", true, 4, false},
      {R"({"totalFishCaught": 37, "isAutoFishing": true})", false, 0, false},
      {R"({"totalFishCaught": 37, "manualFishingCatches": 3, "isAutoFishing": true})", true, 3, false},
      {R"({"manualFishingCatches": 14.5, "isAutoFishing": true})", false, 10, true},
      {R"({"manualFishingCatches": "x"})", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const GameState s = loadFishing(c.text, c.seen);
    EXPECT_EQ(s.manualFishingCatches.value_or(-1), c.manual);
    EXPECT_EQ(s.isAutoFishing.value_or(false), c.autoOn);
  }
}

TEST(FishingLoad, WeightRecordsKeepTheHeaviestValidEntryPerSpecies) {
  const GameState s = loadFishing(R"({"fishWeightRecords": [
      {"fishId": "fish_silver", "weightKg": 1.2, "caughtAt": 5},
      {"fishId": "fish_silver__shiny", "weightKg": 3.5, "caughtAt": 9},
      {"fishId": "fish_silver", "weightKg": 2, "caughtAt": 7},
      {"fishId": "gone_fish", "weightKg": 9},
      {"fishId": "huchen", "weightKg": -1},
      {"fishId": "huchen", "weightKg": 0},
      {"fishId": "huchen", "weightKg": 4, "caughtAt": "soon"},
      7]})");
  ASSERT_TRUE(s.fishWeightRecords);
  // Plain and shiny silver fish share one entry, so 3.5 beats 1.2 and 2 and brings its own time.
  // For huchen, -1 and 0 are no valid weights, and 4 is kept with its unreadable time set to 0.
  // The list isn't sorted by weight: 3.5 stands before 4.
  EXPECT_EQ(js::stringify(*s.fishWeightRecords),
            R"([{"fishId":"fish_silver","weightKg":3.5,"caughtAt":9},{"fishId":"huchen","weightKg":4,"caughtAt":0}])");
}

}  // namespace
}  // namespace qwib
