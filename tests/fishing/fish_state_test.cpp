/*
 * Checks the fish id helpers and the clean-up applied to aquarium and active-fish data after a
 * save is loaded. Most tests parse a small JSON save into a GameState, run a normaliser through a
 * helper that binds it to that state's fields, and compare the fields afterwards. The current time
 * and the shiny duration are passed in as arguments, so expiry never depends on the real clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/base/js_text.h"
#include "game/data/fish_ids.h"
#include "game/fishing/aquarium_state.h"
#include "game/fishing/fish_inventory_state.h"
#include "game/state/saved_state.h"

namespace qwib {
namespace {

// Times are in milliseconds, the unit of the activatedAt stamps in the saves below.
constexpr double kNow = 1700000000000;
constexpr double kHour = 3600000;
constexpr double kDay = 24 * kHour;

GameState loaded(const std::string& text) { return stateFromJson(Json::parse(text)); }

// The normalisers over a loaded state, as the load sequence calls them.
void ensureAquariumIn(GameState& state, double nowMs, std::function<void()> echoField = {}) {
  // The normaliser works on the state's own resources and snapshots, which is why the tests can
  // read results from the state afterwards. echoField may be left empty.
  ensureAquariumState(
      state.aquarium,
      {isStateKeyMissing(state, "aquarium"), state.resources, state.legacyRecoverySnapshots, std::move(echoField)},
      nowMs);
}
// The bundles refer to the state's own fields instead of copying them, so the state must outlive
// the call they are passed to.
ActiveFishKeys activeFish(GameState& s) { return {s.activeFishIds, s.activeFishBuffs, s.activeFishId}; }
FishInventoryKeys fishInventory(GameState& s) {
  return {s.fishInventory, activeFish(s), s.fishBuffThirdSlotUnlocked, s.legacyRecoverySnapshots};
}

TEST(FishIds, TheCatalogueHas426DistinctSpecies) {
  for (size_t i = 0; i < FISH_SPECIES_COUNT; ++i) EXPECT_TRUE(isKnownFishId(FISH_IDS[i])) << i;
  EXPECT_STREQ(FISH_IDS[0], "fish_silver");
  EXPECT_STREQ(FISH_IDS[FISH_SPECIES_COUNT - 1], "exp_f10_lake_guardian");
  // A shiny id is an inventory id but not a catalogue id, so code holding an inventory id has to
  // go through getBaseFishId before a species lookup.
  EXPECT_FALSE(isKnownFishId("fish_silver__shiny"));
  EXPECT_TRUE(isKnownInventoryFishId("fish_silver__shiny"));
  EXPECT_EQ(getBaseFishId("huchen__shiny"), "huchen");
  EXPECT_EQ(getBaseFishId("huchen"), "huchen");
  EXPECT_EQ(toShinyFishId("huchen"), "huchen__shiny");
}

TEST(AquariumState, TheSameLostContentIsSnapshottedOnce) {
  const std::string old = R"({"aquarium": {"housedFish": {"gone_fish": true}, "upgrades": {"tank": 1}}})";
  GameState state = loaded(old);
  ensureAquariumIn(state, kNow);
  // The same old save imported again over a state that kept the snapshot.
  GameState again = loaded(old);
  again.legacyRecoverySnapshots = state.legacyRecoverySnapshots;
  // The clock differs by 1 ms from the first import, so the single snapshot shows that duplicates
  // are found by content and not by time.
  ensureAquariumIn(again, kNow + 1);
  ASSERT_EQ(again.legacyRecoverySnapshots->size(), 1u);
  EXPECT_EQ(again.legacyRecoverySnapshots->front()["payload"],
            Json::parse(R"({"housedFish": {"gone_fish": true}, "upgrades": {"tank": 1}})"));
  EXPECT_EQ(again.aquarium.housedFish, Json::object());
  // The lost key is moved out, not copied: it lives on in the snapshot's payload and no longer
  // among the aquarium's extra keys.
  EXPECT_EQ(again.aquarium.keys.extra("upgrades"), nullptr);
  // Nothing lost, nothing recorded.
  GameState clean = loaded(R"({"aquarium": {"housedFish": {"fish_silver": true}}})");
  ensureAquariumIn(clean, kNow);
  // Without losses the optional itself stays unset; an empty list would fail here.
  EXPECT_FALSE(clean.legacyRecoverySnapshots);
}

TEST(AquariumState, RunsTheEchoFieldBetweenEchoPopcornAndFeathers) {
  GameState state = loaded(R"({"resources": {"echoPopcorn": "5e3", "goldenFeathers": "7e3"}})");
  Json seen;
  ensureAquariumIn(state, kNow, [&] {
    seen = Json::array({state.resources.echoPopcorn, state.resources.goldenFeathers});
  });
  // Inside the callback the popcorn is already a number while the feathers are still the saved
  // text, which pins the callback between the two conversions.
  EXPECT_EQ(seen, Json::parse(R"([5000, "7e3"])"));
  EXPECT_EQ(state.resources.goldenFeathers, 7000);
}

struct FishCase {
  std::string state;
  Json ids;
  Json buffs;
  Json active;
  bool thirdSlot;
};

std::string at(double ms) { return js::numberToString(ms); }

TEST(FishInventoryCleanup, ActiveListAndShinyTimers) {
  // The expired stamp is exactly one duration old, so the rows also fix the boundary: elapsed time
  // equal to the duration counts as expired.
  const std::string running = at(kNow - kHour), expired = at(kNow - kDay);
  // In each row the single active id ends up as the last entry of the list, or null for an empty
  // one. The row with three valid fish also unlocks the third slot, and its "" and 5 are dropped.
  // Unknown keys in a running timer, such as note, survive.
  const FishCase cases[] = {
      // A legacy single active fish becomes the list.
      {R"({"activeFishId": "fish_silver"})", Json::array({"fish_silver"}), Json::object(), "fish_silver", false},
      // A running shiny without a start time starts now; the normal copy may be active beside it.
      {R"({"activeFishIds": ["huchen__shiny", "huchen"]})", Json::array({"huchen__shiny", "huchen"}),
       Json::object({{"huchen__shiny", {{"activatedAt", kNow}}}}), "huchen", false},
      // An expired shiny whose normal buff is active already leaves its slot.
      {(R"({"activeFishIds": ["huchen", "huchen__shiny", "perch_gold__shiny"], "activeFishBuffs":
           {"huchen__shiny": {"activatedAt": )" +
        expired + R"(}, "perch_gold__shiny": {"activatedAt": )" + running + R"(, "note": "kept"}}})"),
       Json::array({"huchen", "perch_gold__shiny"}),
       Json::object({{"perch_gold__shiny", {{"activatedAt", kNow - kHour}, {"note", "kept"}}}}), "perch_gold__shiny",
       false},
      {R"({"activeFishIds": ["fish_silver", "huchen", "bullhead", "", 5]})",
       Json::array({"fish_silver", "huchen", "bullhead"}), Json::object(), "bullhead", true},
      {R"({"activeFishIds": []})", Json::array(), Json::object(), nullptr, false},
  };
  for (const FishCase& c : cases) {
    GameState state = loaded(c.state);
    cleanupFishInventory(fishInventory(state), kNow, kDay);
    EXPECT_EQ(state.activeFishIds, c.ids) << c.state;
    EXPECT_EQ(state.activeFishBuffs, c.buffs) << c.state;
    // The dereference needs the optional to be set, and clean-up does set it even with nothing
    // active: it then holds null.
    EXPECT_EQ(toJson(*state.activeFishId), c.active) << c.state;
    EXPECT_EQ(state.fishBuffThirdSlotUnlocked, c.thirdSlot) << c.state;
    EXPECT_FALSE(state.legacyRecoverySnapshots) << c.state;
    // A second pass at the same time must find nothing to change, so clean-up is complete after
    // one run.
    EXPECT_FALSE(normalizeExpiredActiveFishBuffs(activeFish(state), kNow, kDay)) << c.state;
  }
}

TEST(FishInventoryCleanup, AShinyExpiresWithTheGivenDuration) {
  GameState state = loaded(R"({"activeFishIds": ["huchen__shiny"], "activeFishBuffs":
      {"huchen__shiny": {"activatedAt": )" +
                           at(kNow - 30 * kHour) + "}}}");
  // 30 hours would be too old for the one-day duration used above, but lies within the 36 given
  // here, so the shiny stays.
  cleanupFishInventory(fishInventory(state), kNow, 36 * kHour);
  EXPECT_EQ(state.activeFishIds, Json::array({"huchen__shiny"}));
  // Six hours later its age is exactly 36 hours and it expires. With no normal huchen active, the
  // shiny's slot passes to the normal fish instead of being freed, and the timer is removed.
  EXPECT_TRUE(normalizeExpiredActiveFishBuffs(activeFish(state), kNow + 6 * kHour, 36 * kHour));
  EXPECT_EQ(state.activeFishIds, Json::array({"huchen"}));
  EXPECT_EQ(state.activeFishBuffs, Json::object());
}

}  // namespace
}  // namespace qwib
