// The fish inventory, sales and buffs in a game loaded from a save: the economy's fish
// hooks read them, the closed time pauses a shiny buff, a hostile save loads valid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/base/amounts.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_selling.h"
#include "game/data/fish_ids.h"
#include "game/parrot/equipment_stats.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// All times in this suite are milliseconds held in doubles. The clock is fixed, so the time
// between a save's last activity and its load is a known number, not the real time of the run.
constexpr double kWall = 1800000000000;
constexpr double kHourMs = 3600000;

// Only the wall clock is replaced; the rig's other start options keep their defaults.
SavedGameRig::Start at(double wall) {
  SavedGameRig::Start start;
  start.wallClockMs = wall;
  return start;
}

TEST(GameFishInventory, TheEconomyReadsTheFish) {
  SavedGameRig rig(Json::parse(R"({
    "fishInventory": [{"fishId": "fish_silver", "count": 5}, {"fishId": "fish_silver__shiny", "count": 3}],
    "activeFishIds": ["golden_creature"],
    "fishWeightRecords": [{"fishId": "fish_silver", "weightKg": 99, "caughtAt": 1}, {"fishId": "huchen", "weightKg": 120.5}],
    "sunflowerUpgrades": {"d_fish_seeds": 1}
  })"),
                   at(kWall));
  Game& game = *rig.game;
  // The active golden creature gives the 3.5. A multiplier that no active fish feeds reads as 1,
  // the neutral factor, so callers can multiply by it without a check.
  EXPECT_DOUBLE_EQ(game.getFishMultiplier("popcorn_mult"), 3.5);
  EXPECT_DOUBLE_EQ(game.getFishMultiplier("seed_mult"), 1);
  EXPECT_EQ(game.getHighestFishWeight(), 120.5);

  UpgradeManager& upgrades = game.upgradeManager();
  // Plain and shiny fish of one species count as one currency: 5 + 3 = 8.
  EXPECT_EQ(upgrades.getFishCurrencyCount("fish_silver"), 8);
  // Nine are asked and eight held, so the call refuses and takes nothing; the next spend still
  // finds all eight.
  EXPECT_FALSE(upgrades.consumeFishCurrency("fish_silver", 9));
  EXPECT_TRUE(upgrades.consumeFishCurrency("fish_silver", 6));
  // Plain fish are spent first: six take the 5 plain and 1 shiny, which leaves 2 shiny. The
  // emptied plain entry is removed, not kept with a count of 0.
  EXPECT_EQ(game.state().fishInventory, Json::parse(R"([{"fishId": "fish_silver__shiny", "count": 2}])"));

  // A 99 kg best triples the price; a shiny pays ten times: floor(10 x 3 x 1.005 x 10).
  const Decimal before = readAmount(game.state().resources.sunflowerSeeds);
  ASSERT_TRUE(game.fishSelling().sellFish("fish_silver__shiny"));
  // The product is 301.5 and the floor makes it 301. Subtracting the amount held before leaves
  // just the income of this one sale.
  EXPECT_EQ(readAmount(game.state().resources.sunflowerSeeds).sub(before).toNumber(), 301);
}

TEST(GameFishInventory, TheParrotReadsItsFishEffects) {
  SavedGameRig none(Json::object());
  EXPECT_DOUBLE_EQ(none.game->getParrotSkillAdditions().damageMult, 0);
  // The lake guardian's x3.8 damage and the moon serpent's x3.5 move speed.
  SavedGameRig fed(Json::parse(R"({"activeFishIds": ["exp_f10_lake_guardian", "exp_f10_moon_serpent"],
    "sunflowerUpgrades": {"d_double_fish_buff": 1}})"));
  const ParrotSkillAdditions a = fed.game->getParrotSkillAdditions();
  // An addition is the factor less one, so x3.8 reads 2.8 and x3.5 reads 2.5. The tolerance
  // absorbs the rounding of that subtraction.
  EXPECT_NEAR(a.damageMult, 2.8, 1e-9);
  EXPECT_NEAR(a.moveSpeedMult, 2.5, 1e-9);
  EXPECT_DOUBLE_EQ(a.hpMult, 0);
}

TEST(GameFishInventory, AShinyBuffWaitsWhileTheGameIsClosed) {
  // The buff had run 22 hours when the game closed, 10 hours before this load. With 2 hours left
  // it lasts 24 in all; counting the closed time would make 32 hours and end it.
  const double closedAt = kWall - 10 * kHourMs;
  Json save = Json::parse(R"({"activeFishIds": ["huchen__shiny"]})");
  save["lastActiveAt"] = closedAt;
  save["activeFishBuffs"] = {{"huchen__shiny", {{"activatedAt", closedAt - 22 * kHourMs}}}};
  SavedGameRig rig(save, at(kWall));
  FishBuffs& buffs = rig.game->fishBuffs();
  EXPECT_EQ(buffs.getActiveFishShinyBuffTimeRemaining("huchen__shiny"), 2 * kHourMs);
  EXPECT_DOUBLE_EQ(rig.game->getFishMultiplier("feather_mult"), 1 + 3 * 0.75);
}

TEST(GameFishInventory, AHostileSaveLoadsValid) {
  const double inf = std::numeric_limits<double>::infinity();
  Json entries = Json::array();
  // As many as a save text of the largest size holds.
  for (int i = 0; i < 20000; ++i) entries.push_back({{"fishId", "fish_silver"}, {"count", 1}});
  // Each entry breaks one rule: unknown id, doubled suffix, negative, infinite or huge count,
  // count as text, no object at all. JSON text has no infinity, so they are built as values
  // instead of parsed.
  for (Json bad : {Json{{"fishId", "gone_fish"}, {"count", 3}}, Json{{"fishId", "huchen__shiny__shiny"}, {"count", 3}},
                   Json{{"fishId", "huchen"}, {"count", -7}}, Json{{"fishId", "huchen"}, {"count", inf}},
                   Json{{"fishId", "loach"}, {"count", 1e300}}, Json{{"fishId", "bullhead"}, {"count", "9"}}, Json(4)})
    entries.push_back(bad);
  Json save = Json::object();
  save["fishInventory"] = entries;
  // A duplicate, an unknown fish and a number surround one good id, which must survive exactly
  // once.
  save["activeFishIds"] = Json::array({"huchen__shiny", "gone_fish__shiny", "huchen__shiny", 3});
  save["activeFishBuffs"] = {{"huchen__shiny", {{"activatedAt", kWall + 1e9}}}};
  save["lockedFish"] = "everything";
  save["discoveredFish"] = Json::object();

  // The rig loads the save in its constructor, so the pointer lets that step run inside the
  // no-throw check and still outlive it.
  std::unique_ptr<SavedGameRig> rig;
  ASSERT_NO_THROW(rig = std::make_unique<SavedGameRig>(save, at(kWall)));
  Game& game = *rig->game;
  const GameState& s = game.state();
  for (const Json& entry : s.fishInventory) {
    EXPECT_TRUE(isKnownInventoryFishId(entry["fishId"].get<std::string>())) << entry;
    EXPECT_GE(FishInventory::entryCount(entry), 1) << entry;
  }
  EXPECT_EQ(game.fishInventory().getFishSpeciesCount("fish_silver"), 20000);
  EXPECT_EQ(s.activeFishIds, Json::array({"huchen__shiny"}));
  // An activation later than the clock would stretch the buff past its full length, so loading
  // pulls it back.
  EXPECT_LE(s.activeFishBuffs["huchen__shiny"]["activatedAt"].get<double>(), kWall);
  EXPECT_TRUE(std::isfinite(game.getFishMultiplier("feather_mult")));

  // What is left of the bad keys answers as empty and mends on the first change.
  EXPECT_FALSE(game.fishInventory().isFishLocked("fish_silver"));
  game.fishInventory().toggleFishLock("fish_silver");
  EXPECT_EQ(*s.lockedFish, Json::array({"fish_silver"}));
  EXPECT_TRUE(game.fishInventory().addFishToInventory("loach", false));
  // The wrong-typed object becomes a list with the new fish alone; the silver fish already in the
  // inventory are not entered.
  EXPECT_EQ(*s.discoveredFish, Json::array({"loach"}));
}

}  // namespace
}  // namespace qwib
