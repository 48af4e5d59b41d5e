/*
 * Eats fish through a fake host and checks which buffs become active, what multipliers they give
 * and when they run out. The fixture stacks the buffs on an inventory and both on one host, so
 * tests set the host's state, clock and bonuses, call the buffs, then read back the state and the
 * side effects the host recorded. Steps within a test build on each other: slots must be unlocked
 * and fish stocked before eating, and time moves when a test changes the clock. gtest builds a new
 * fixture for each test, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_inventory.h"
#include "tests/fishing/fish_test_host.h"

namespace qwib {
namespace {

struct FishBuffsTest : ::testing::Test {
  // Must stay first: members are initialised in declaration order, and the two below take
  // references to the ones above them.
  FishTestHost host;
  FishInventory inventory{host};
  FishBuffs buffs{host, inventory};

  // The ASSERT leaves this helper but not the calling test, which runs on after a failure.
  // Confirmation defaults to true so that a shiny goes straight through.
  void eat(const char* id, bool confirmed = true) {
    ASSERT_EQ(buffs.activateFishBuff(id, confirmed), FishBuffResult::Activated) << id;
  }
};

TEST_F(FishBuffsTest, SlotsAndTheStickyThirdSlot) {
  struct Case {
    bool doubled;
    double bonus;
    bool flag;
    const char* active;
    int slots;
    bool flagAfter;
  };
  // One slot is the base, the node adds a second, and three is the cap even with a bonus of 7. The
  // bonus opens the third slot without setting the flag, while three ids already active do set it.
  const Case cases[] = {
      {false, 0, false, "[]", 1, false},
      {true, 0, false, "[]", 2, false},
      {true, 1, false, "[]", 3, false},
      {false, 7, false, "[]", 3, false},
      {false, 0, true, "[]", 1, true},  // the flag alone gives nothing without the node
      {true, 0, true, "[]", 3, true},
      {true, 0, false, R"(["huchen", "loach", "bullhead"])", 3, true},
  };
  for (const Case& c : cases) {
    // The rows share one fixture, so a node left from the row before would add a slot to this one.
    host.sunflowers.clear();
    if (c.doubled) host.sunflowers.insert("d_double_fish_buff");
    host.slotBonus = c.bonus;
    host.state.fishBuffThirdSlotUnlocked = c.flag;
    host.state.activeFishIds = Json::parse(c.active);
    // Has to run before the flag is read, because the getter itself can set it: the last row
    // enters with false and leaves with true.
    EXPECT_EQ(buffs.getMaxActiveFishBuffs(), c.slots) << c.doubled << c.bonus << c.flag << c.active;
    EXPECT_EQ(host.state.fishBuffThirdSlotUnlocked, c.flagAfter) << c.doubled << c.bonus << c.flag << c.active;
  }
}

TEST_F(FishBuffsTest, EatingAFish) {
  host.sunflowers.insert("d_double_fish_buff");
  host.setInventory(R"([{"fishId": "huchen", "count": 2}, {"fishId": "huchen__shiny", "count": 1},
                        {"fishId": "golden_creature", "count": 1}, {"fishId": "loach", "count": 1}])");
  EXPECT_EQ(buffs.activateFishBuff("fish_silver"), FishBuffResult::Refused);  // none held
  EXPECT_EQ(buffs.activateFishBuff("gone_fish"), FishBuffResult::Refused);
  eat("huchen");
  EXPECT_EQ(host.floats.back(), (std::pair<std::string, std::string>{"Buff Activated: Huchen!", "#2ecc71"}));
  EXPECT_EQ(host.sounds, std::vector<std::string>{"click"});
  EXPECT_EQ(host.forcedSaves, 1);
  EXPECT_EQ(host.parrotRefreshes, 1);
  // One huchen of the two is still held, so the refusal comes from the active list and not from an
  // empty stock.
  EXPECT_EQ(buffs.activateFishBuff("huchen"), FishBuffResult::AlreadyActive);
  EXPECT_EQ(host.floats.back(), (std::pair<std::string, std::string>{"Already Active!", "#ef4444"}));

  // A shiny waits for the confirmation and changes nothing until then.
  EXPECT_EQ(buffs.activateFishBuff("huchen__shiny"), FishBuffResult::NeedsConfirmation);
  EXPECT_EQ(inventory.getFishEntryCount("huchen__shiny"), 1);
  eat("huchen__shiny");
  EXPECT_EQ(host.floats.back().first, "Buff Activated: Huchen SHINY!");
  EXPECT_EQ(host.state.activeFishIds, Json::array({"huchen", "huchen__shiny"}));
  // Only the shiny gets a start time; the plain huchen is active without a record here.
  EXPECT_EQ(host.state.activeFishBuffs, Json::parse(R"({"huchen__shiny": {"activatedAt": 1700000000000}})"));
  EXPECT_EQ(toJson(*host.state.activeFishId), "huchen__shiny");
  // One entry per successful activation, 0 then 1; the refused and unconfirmed calls added none.
  EXPECT_EQ(host.simultaneousShiny, (std::vector<int>{0, 1}));
  // The huchen count fell from 2 to 1, while the shiny's entry reached zero and was removed.
  EXPECT_EQ(host.state.fishInventory, Json::parse(R"([{"fishId": "huchen", "count": 1},
      {"fishId": "golden_creature", "count": 1}, {"fishId": "loach", "count": 1}])"));

  // Both slots in use: the replacement window decides.
  EXPECT_EQ(buffs.activateFishBuff("golden_creature"), FishBuffResult::NeedsReplacement);
  // Slots count from 0, so with two of them index 2 is out of range.
  EXPECT_EQ(buffs.executeBuffReplacement(2, "golden_creature"), FishBuffResult::Refused);
  // The huchen already sits in slot 0; accepting it here would list it twice.
  EXPECT_EQ(buffs.executeBuffReplacement(1, "huchen"), FishBuffResult::AlreadyActive);
  EXPECT_EQ(buffs.executeBuffReplacement(1, "golden_creature"), FishBuffResult::Activated);
  EXPECT_EQ(host.floats[host.floats.size() - 2],
            (std::pair<std::string, std::string>{"Replaced: Huchen SHINY", "#f59e0b"}));
  EXPECT_EQ(host.state.activeFishIds, Json::array({"huchen", "golden_creature"}));
  EXPECT_EQ(host.state.activeFishBuffs, Json::object());  // the replaced shiny is gone, not returned
  EXPECT_EQ(inventory.getFishSpeciesCount("huchen"), 1);
  EXPECT_EQ(host.legendaryPopcornEaten, 1);
  EXPECT_EQ(host.simultaneousShiny, (std::vector<int>{0, 1, 0}));
}

TEST_F(FishBuffsTest, AShinyAndItsNormalCopyUntilTheShinyExpires) {
  host.sunflowers.insert("d_double_fish_buff");
  host.setInventory(R"([{"fishId": "huchen", "count": 1}, {"fishId": "huchen__shiny", "count": 1}])");
  eat("huchen__shiny");
  eat("huchen");
  // The huchen's 1.75 is a bonus of 0.75, which a shiny triples: 1 + 2.25 = 3.25. With the plain
  // copy the bonuses add, 1 + 2.25 + 0.75 = 4, rather than multiply.
  EXPECT_DOUBLE_EQ(buffs.getDisplayedActiveFishBuffValue("huchen__shiny"), 3.25);
  EXPECT_DOUBLE_EQ(buffs.getFishMultiplier("feather_mult"), 4);
  EXPECT_EQ(buffs.getActiveFishEffects().size(), 2u);
  EXPECT_TRUE(buffs.isActiveFishShinyMultiplierActive("huchen__shiny"));
  EXPECT_EQ(buffs.getActiveFishShinyBuffTimeRemaining("huchen__shiny"), 24 * kFishHour);

  // Exactly 24 hours is already expired, not the last valid moment.
  host.now += 24 * kFishHour;
  host.saveRequests = 0;
  // Reading the multiplier is what clears the expired shiny, so the state checks must follow it.
  // An expired shiny falls back to its plain id, and as that is active already, a single huchen
  // remains.
  EXPECT_DOUBLE_EQ(buffs.getFishMultiplier("feather_mult"), 1.75);
  EXPECT_EQ(host.state.activeFishIds, Json::array({"huchen"}));
  EXPECT_EQ(host.state.activeFishBuffs, Json::object());
  EXPECT_EQ(host.saveRequests, 1);
  EXPECT_FALSE(buffs.isActiveFishShinyMultiplierActive("huchen__shiny"));
}

TEST_F(FishBuffsTest, BuffValuesAddUpPerEffectType) {
  struct Case {
    const char* active;
    double normalFactor;
    const char* type;
    double multiplier;
  };
  // Bonuses are summed as distances from 1, and the normal factor scales the sum, debuffs
  // included: 1 - 0.5 + 0.35 = 0.85, 1 - 0.5 * 1.25 = 0.375, and 1 + (0.05 + 0.4) * 1.25 = 1.5625.
  const Case cases[] = {
      {R"(["dead_fish"])", 1, "popcorn_mult", 0.5},
      {R"(["dead_fish", "perch_gold"])", 1, "popcorn_mult", 0.85},
      {R"(["dead_fish"])", 1.25, "popcorn_mult", 0.375},
      {R"(["perch_gold", "golden_creature"])", 1, "popcorn_mult", 3.85},
      {R"(["perch_gold", "golden_creature"])", 1, "seed_mult", 1},
      {R"(["fish_silver", "perch_neon_green"])", 1.25, "reel_speed_mult", 1.5625},
  };
  for (const Case& c : cases) {
    host.state.activeFishIds = Json::parse(c.active);
    host.normalBuffMultiplier = c.normalFactor;
    EXPECT_DOUBLE_EQ(buffs.getActiveFishEffectMultiplier(c.type), c.multiplier) << c.active << c.normalFactor;
  }
}

TEST_F(FishBuffsTest, TheMonetaMultiplierAddsTheLevelAndDoublesFromEvolutionSix) {
  host.state.activeFishIds = Json::array({"sea_angel"});
  host.state.fishing.level = 5;
  // The sea angel alone gives 2.5, and level 5 lifts it to 2.7; six evolutions then double the
  // whole to 5.4. Popcorn stays at 1, so neither step leaks into other effects.
  EXPECT_DOUBLE_EQ(buffs.getFishMultiplier("xp_mult"), 2.7);
  host.evolutions = 6;
  EXPECT_DOUBLE_EQ(buffs.getFishMultiplier("xp_mult"), 5.4);
  EXPECT_DOUBLE_EQ(buffs.getFishMultiplier("popcorn_mult"), 1);
}

TEST_F(FishBuffsTest, TheFishMultiplierGathersEverySource) {
  host.state.activeFishIds = Json::array({"fish_silver"});  // reel speed x1.05
  host.hybrid = {{"reel_speed_mult", 2}, {"expedition_mult", 3}};
  host.aquariumModifier = {{"reel_speed_mult", 1.5}, {"expedition_mult", 5}};
  host.contractBonus = {{"reel_speed_mult", 0.1}, {"seed_mult", 0.5}};
  EXPECT_DOUBLE_EQ(buffs.getActiveFishEffectMultiplier("reel_speed_mult"), 1.05);
  // The contract bonus is a fraction, so 0.1 enters as a factor of 1.1. The call above returns the
  // fish's share alone, before these sources.
  EXPECT_DOUBLE_EQ(buffs.getFishMultiplier("reel_speed_mult"), 1.05 * 2 * 1.5 * 1.1);
  // The aquarium's modifiers leave the expedition alone; the contracts speak only to reel speed and moneta.
  EXPECT_DOUBLE_EQ(buffs.getFishMultiplier("expedition_mult"), 3);
  EXPECT_DOUBLE_EQ(buffs.getFishMultiplier("seed_mult"), 1);
}

TEST_F(FishBuffsTest, TimedBuffsPauseWhileTheGameIsClosed) {
  const double closedAt = kFishNow - 10 * kFishHour;
  host.state.activeFishIds = Json::array({"huchen__shiny", "loach__shiny", "bullhead"});
  // At closing the huchen had run 22 of its 24 hours and the loach 25, so one has 2 hours left and
  // the other is over.
  host.state.activeFishBuffs = Json{{"huchen__shiny", {{"activatedAt", closedAt - 22 * kFishHour}}},
                                    {"loach__shiny", {{"activatedAt", closedAt - 25 * kFishHour}}}};
  buffs.applyTimedBuffOfflinePause(closedAt, 1);
  buffs.applyTimedBuffOfflinePause(closedAt, 1);  // once per absence
  // The ten hours away are not counted. A second shift by the repeated call would show 12 hours
  // here instead of 2.
  EXPECT_EQ(buffs.getActiveFishShinyBuffTimeRemaining("huchen__shiny"), 2 * kFishHour);
  EXPECT_EQ(host.marketShifts, (std::vector<std::pair<double, double>>{{closedAt, 10 * kFishHour}}));
  EXPECT_TRUE(buffs.timedBuffOfflinePause()->shinyBuffsPaused);
  // The one that had run out before the game closed is not revived.
  buffs.normalizeExpiredActiveFishBuffs(host.now);
  // The expired shiny loach turns into a plain one in the same position, and the untimed bullhead
  // is untouched.
  EXPECT_EQ(host.state.activeFishIds, Json::array({"huchen__shiny", "loach", "bullhead"}));
  // No absence to measure: nothing moves.
  for (double at : {0.0, kFishNow, kFishNow + kFishHour, std::numeric_limits<double>::quiet_NaN()})
    buffs.applyTimedBuffOfflinePause(at, 2);
  EXPECT_EQ(host.marketShifts.size(), 1u);
}

TEST_F(FishBuffsTest, TimeTexts) {
  // Time left rounds up to a full minute, so 1 ms reads 1m and a millisecond short of 125 minutes
  // still reads 2h 05m. Zero and below count as expired.
  const std::pair<double, const char*> remaining[] = {
      {0, "Shiny expired"}, {-5, "Shiny expired"}, {1, "1m"}, {45 * 60000, "45m"},
      {125 * 60000 - 1, "2h 05m"}, {36 * kFishHour, "36h 00m"},
  };
  for (const auto& [ms, text] : remaining) EXPECT_EQ(buffs.formatShinyBuffTimeRemaining(ms), text) << ms;
  // A duration never reads as expired: zero becomes 1m. Whole hours drop the minutes, 36h here
  // against 36h 00m above.
  const std::pair<double, const char*> durations[] = {
      {0, "1m"}, {45 * 60000, "45m"}, {125 * 60000, "2h 05m"}, {36 * kFishHour, "36h"},
  };
  for (const auto& [ms, text] : durations) EXPECT_EQ(buffs.formatShinyBuffDuration(ms), text) << ms;
}

}  // namespace
}  // namespace qwib
