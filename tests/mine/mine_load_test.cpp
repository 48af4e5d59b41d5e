// ensureMineState: each step, and hostile saves that load normalised.
#include "game/mine/mine_load.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/amounts.h"
#include "game/economy/resources_state.h"
#include "game/mine/mine_formulas.h"
#include "game/mine/mine_rewards.h"
#include "game/mine/mine_state.h"
#include "game/parrot/parrot_state.h"
#include "mine_test_levels.h"

namespace qwib {
namespace {

// Holds what a load pass works on, so a test can parse a save, set levels or parrot items, call
// ensure() and read the changes back here. A second ensure() runs the pass again over its own
// result.
struct Loaded {
  MineState mine;
  ResourcesState resources;
  MapMineLevels levels;
  ParrotState parrot;
  bool entrance = false;

  explicit Loaded(const char* mineText, const char* resourcesText = "{}") {
    EXPECT_TRUE(readValue(Json::parse(mineText), mine));
    readValue(Json::parse(resourcesText), resources);
  }
  void ensure() { ensureMineState({mine, resources, levels, &parrot, entrance}); }
};

TEST(EnsureMineState, OldAreaCountersAndMigrations) {
  // Steps 2, 3, 7, 8: an old save at collapse level 3 without the migration marker.
  Loaded l(R"({"milestoneLevel": 2.7, "collapseLevel": 3.2, "totalCollapses": 1, "collapseRewardsClaimed": [3, 3, 9, "x", 2.5, 2],
               "autoCollectEnabled": true})",
           R"({"bruteOre": 10, "oreBars": 2, "deepCores": 1})");
  l.ensure();
  EXPECT_FALSE(l.mine.autoCollectEnabled);
  // The save has no highestArea. It comes out as 3, in line with collapseLevel 3.2 less its
  // fraction, and the lower milestoneLevel and totalCollapses end at 3 as well.
  EXPECT_EQ(l.mine.highestArea, 3);
  EXPECT_EQ(l.mine.collapseLevel, 3);
  EXPECT_EQ(l.mine.milestoneLevel, 3);
  EXPECT_EQ(l.mine.totalCollapses, 3);
  // The list is not merely filtered: the repeated 3, the 9, the text and 2.5 are gone, and 1
  // appears although the save did not list it.
  EXPECT_EQ(l.mine.collapseRewardsClaimed, Json::parse("[1, 2, 3]"));
  // At least 2 old cores, then bars × 500 + cores × 50000 become brute ore; the old keys go.
  EXPECT_EQ(compareAmounts(l.resources.bruteOre, 10 + 2 * 500 + 2 * 50000), 0);
  EXPECT_EQ(l.resources.find("oreBars"), nullptr);
  EXPECT_EQ(l.resources.find("deepCores"), nullptr);
  EXPECT_EQ(l.mine.currencyVersion, 1);
  EXPECT_EQ(l.mine.deepCoreMigrationVersion, 3);
  EXPECT_EQ(l.mine.journeyVersion, 1);
  // Step 4 (before the conversion): the run's earnings rise to the brute ore owned.
  EXPECT_EQ(compareAmounts(l.mine.runBruteOreEarned, 10), 0);
  // Step 11: an area won creates the expedition cycle, its giants already rewarded.
  ASSERT_TRUE(l.mine.expeditionCycle.has_value());
  // Highest area 3 means the giants of areas 0, 1 and 2 have fallen, hence three.
  EXPECT_EQ(l.mine.expeditionCycle->rewardedGiants, 3);
}

TEST(EnsureMineState, RoyalCoreCacheIsRebought) {
  EXPECT_EQ(rebuyRoyalCoreCache(0), 0);
  EXPECT_EQ(rebuyRoyalCoreCache(1), 1);  // 250 pays 250
  EXPECT_EQ(rebuyRoyalCoreCache(2), 1);  // 500 pays 250, not 275 more
  // An old level is worth a flat 250 while new ones cost 250, 275, 302 and so on. Three old levels
  // give 750, which buys two for 525; a third would bring the sum to 827.
  EXPECT_EQ(rebuyRoyalCoreCache(3), 2);
  EXPECT_EQ(rebuyRoyalCoreCache(10), 7);  // 250 + 275 + 302 + 332 + 366 + 402 + 442 = 2369 ≤ 2500
  EXPECT_LE(rebuyRoyalCoreCache(1e308), 999);
  Loaded l(R"({"deepCoreMigrationVersion": 2})");
  l.levels.nodes["d_mine_royal_core_cache"] = 3;
  l.ensure();
  EXPECT_EQ(l.levels.nodes["d_mine_royal_core_cache"], 2);
  l.ensure();  // version 3 now: no second rebuy
  // A repeated rebuy would show here, because two levels would shrink to one.
  EXPECT_EQ(l.levels.nodes["d_mine_royal_core_cache"], 2);
}

TEST(EnsureMineState, CrowFieldsPlatingAndDrainRate) {
  Loaded l(R"({"deepCoreMigrationVersion": 3, "currencyVersion": 1, "crowLevel": 0, "crowXp": -4,
               "crowDrainTarget": "speed", "crowArmorPlatingLevel": 4, "crowArmorPlatingXp": 30,
               "crowDamageLevel": 2.9, "armorDrainRatePercent": 33, "crowReqwibCount": 12.5,
               "crowTrainingLevel": 0})");
  l.ensure();
  EXPECT_EQ(l.mine.crowLevel, 1);
  EXPECT_EQ(l.mine.crowXp, 0);
  EXPECT_EQ(l.mine.crowDrainTarget, "armor");
  // The plating level and experience move into the armor fields, and the old key must not stay
  // behind among the extra keys.
  EXPECT_EQ(l.mine.crowArmorLevel, 4);
  EXPECT_EQ(l.mine.crowArmorXp, 30);
  EXPECT_EQ(l.mine.keys.extra("crowArmorPlatingLevel"), nullptr);
  EXPECT_EQ(l.mine.crowDamageLevel, 2);
  EXPECT_EQ(l.mine.armorDrainRatePercent, 0);
  EXPECT_EQ(l.mine.crowReqwibCount, 12);
  // The save carries no legacy count; the load fills it in beside the 12 whole reqwibs.
  EXPECT_EQ(l.mine.crowReqwibLegacyCount, 8);
  EXPECT_EQ(l.mine.crowTrainingLevel, 1);
}

TEST(EnsureMineState, CampaignMigrationPickaxeAndGoldOreRecords) {
  Loaded l(R"({"campaign": {"version": 1, "areaDamage": {"0": 5}}, "goldOre": 3})");
  l.levels.shop["m_mining_power"] = 11;
  l.levels.shop["m_ore_value"] = 6;
  l.levels.shop["m_pickaxe"] = 4;
  ParrotItem ore;
  ore.name = "Gold Ore";
  ore.count = 5;
  ore.instanceId = "g1";
  l.parrot.artifactInventory.push_back(ore);
  l.ensure();
  EXPECT_FALSE(l.levels.hasShopLevel("m_pickaxe"));
  // Level 11 is 10 steps of 1.05, about 1.63 in total. In steps of 1.1 that takes 5.12, rounded up
  // to 6, so the new level is 7 and the player loses no power.
  EXPECT_EQ(l.levels.shop["m_mining_power"], 1 + std::ceil(10 * std::log(1.05) / std::log(1.1)));
  // The same conversion from steps of 1.06: 5 steps become 3.06, rounded up to 4, which gives
  // level 5.
  EXPECT_EQ(l.levels.shop["m_ore_value"], 1 + std::ceil(5 * std::log(1.06) / std::log(1.1)));
  EXPECT_EQ(l.mine.campaign->version, 2);
  EXPECT_EQ(l.mine.campaign->areaDamage[0], 5);
  // The 3 in the save and the 5 carried as a parrot item are added together. The item has to leave
  // the inventory, or the next load would count it again.
  EXPECT_EQ(mineGoldOre(l.mine), 8);
  EXPECT_TRUE(l.parrot.artifactInventory.empty());
  // A second pass migrates nothing again.
  const double power = l.levels.shop["m_mining_power"];
  l.ensure();
  // Converting level 7 a second time would lower it to 5, so an unchanged level proves that the
  // migration ran once.
  EXPECT_EQ(l.levels.shop["m_mining_power"], power);
  EXPECT_EQ(mineGoldOre(l.mine), 8);
}

TEST(EnsureMineState, HostileSavesLoadNormalised) {
  Loaded l(R"({"goldOre": "lots", "highestArea": 1e308, "journeyVersion": 1, "bossRespawnAt": -7,
    "runBruteOreEarned": "nonsense", "totalCollapses": 1e308,
    "expeditionCycle": {"projects": 9, "rewardedGiants": -2, "refinements": {"beak": 2.7, "armor": "x", "aura": -1}},
    "campaign": {"version": 2, "normalBreaks": -3, "chargeHits": 99, "coffer": {"breaks": 1e308, "income": -5},
      "areaDamage": {"0": 12, "01": 5, "-1": 3, "1e3": 4, "__proto__": 9, "x": 1, "12": -4},
      "areaMilestones": {"0": 7.5, "2": 1.9},
      "oreDiscoveries": {
        "0": {"breaks": 2.5, "pending": "rare", "drought": [3, 99, 1e308, -1, "x"], "goldWork": 80, "pendingGolden": "yes"},
        "1": {"breaks": 1, "pending": "rare"},
        "3": {"breaks": 4, "pending": "mythic", "surveyWork": 7},
        "__proto__": {"breaks": 1}}}})");
  l.ensure();
  EXPECT_EQ(mineGoldOre(l.mine), 0);
  EXPECT_LE(*l.mine.highestArea, 100000);
  // The collapse level stops at 6 however large the highest area is.
  EXPECT_EQ(l.mine.collapseLevel, 6);
  EXPECT_EQ(l.mine.bossRespawnAt, 0);
  EXPECT_EQ(compareAmounts(l.mine.runBruteOreEarned, 0), 0);
  const MineCampaign& c = *l.mine.campaign;
  EXPECT_EQ(c.normalBreaks, 0);
  // The counter holds at most 3 because the fourth crow peck is the charged one. In the same way
  // the coffer holds at most 5 breaks, as the sixth pays out.
  EXPECT_EQ(c.chargeHits, 3);
  EXPECT_EQ(c.cofferBreaks, 5);
  EXPECT_EQ(c.cofferIncome, 0);
  // Only plain non-negative whole numbers survive as area keys, so "01", "-1", "1e3" and the words
  // are dropped. Area 12 has a valid key and stays, with its negative damage raised to 0.
  EXPECT_EQ(toJson(c)["areaDamage"], Json::parse(R"({"0": 12, "12": 0})"));
  // Milestones are cut to whole numbers and capped at 4, so 7.5 becomes 4 and 1.9 becomes 1.
  EXPECT_EQ(c.areaMilestones.at(0), 4);
  EXPECT_EQ(c.areaMilestones.at(2), 1);
  const MineOreDiscovery& d0 = c.oreDiscoveries.at(0);
  EXPECT_EQ(d0.breaks, 2);
  EXPECT_FALSE(d0.pending.has_value());  // rare is not unlocked in area 0
  // Each rarity's drought is limited to its own guarantee. Common has none, so 3 becomes 0;
  // uncommon stops at 8 and rare at 30.
  EXPECT_EQ(d0.drought[0], 0);
  EXPECT_EQ(d0.drought[1], 8);
  EXPECT_EQ(d0.drought[2], 30);
  EXPECT_EQ(d0.drought[3], 0);
  // Gold work is capped at 30, the amount that forces a golden ore.
  EXPECT_EQ(d0.goldWork, 30);
  EXPECT_FALSE(d0.pendingGolden.has_value());
  EXPECT_EQ(c.oreDiscoveries.at(1).pending, "rare");
  // An unknown rarity loses only the pending roll; the rest of the area's record is kept.
  EXPECT_FALSE(c.oreDiscoveries.at(3).pending.has_value());
  EXPECT_EQ(c.oreDiscoveries.at(3).surveyWork, 7);
  EXPECT_EQ(c.oreDiscoveries.size(), 3u);
  const MineExpeditionCycle& cycle = *l.mine.expeditionCycle;
  EXPECT_EQ(cycle.projects, 3);
  // A cycle already in the save keeps its own count, here raised from -2 to 0, and does not take
  // one from the highest area.
  EXPECT_EQ(cycle.rewardedGiants, 0);
  EXPECT_EQ(mineRefinementLevel(l.mine, "beak"), 2);
  EXPECT_EQ(mineRefinementLevel(l.mine, "armor"), 0);
  EXPECT_EQ(mineRefinementLevel(l.mine, "aura"), 0);
  // The normalised record loads to itself.
  MineState again;
  ASSERT_TRUE(readValue(toJson(l.mine), again));
  // The empty save is only a shell for the reloaded mine. A limit that gave a different value on
  // its second run would make the two JSON texts differ.
  Loaded twice("{}");
  twice.mine = again;
  twice.ensure();
  EXPECT_EQ(toJson(twice.mine), toJson(l.mine));
}

TEST(MineGoldOre, SpendingIsAllOrNothing) {
  MineState mine;
  addMineGoldOre(mine, 10.7);
  EXPECT_EQ(mineGoldOre(mine), 10);
  // These are more than is owned, zero, a negative, a fraction, NaN and infinity. A refused spend
  // must leave the balance as it was.
  for (double bad : {11.0, 0.0, -1.0, 2.5, std::nan(""), HUGE_VAL}) {
    EXPECT_FALSE(spendMineGoldOre(mine, bad)) << bad;
    EXPECT_EQ(mineGoldOre(mine), 10);
  }
  EXPECT_TRUE(spendMineGoldOre(mine, 10));
  EXPECT_EQ(mineGoldOre(mine), 0);
  addMineGoldOre(mine, 1e308);
  // The plain sum, 2e308, is beyond the range of a double and would become infinite.
  addMineGoldOre(mine, 1e308);
  EXPECT_TRUE(std::isfinite(mineGoldOre(mine)));
}

TEST(MineVictory, GiantsPayOnceAndOpenTheNextArea) {
  MineState mine;
  mine.highestArea = 0;
  mine.journeyVersion = 1;
  MineVictory v = applyMineGiantVictory(mine, 0, 1000, 6);
  ASSERT_TRUE(v.accepted);
  EXPECT_EQ(v.bruteOre, 2880);
  EXPECT_EQ(v.firstGold, 6);
  EXPECT_TRUE(v.resetTreasureTutorial);
  EXPECT_EQ(mine.highestArea, 1);
  // The giant returns 60000 ms after the victory at 1000.
  EXPECT_EQ(mine.bossRespawnAt, 61000);
  EXPECT_EQ(mineGoldOre(mine), 6);
  // An area that is no longer the highest is refused.
  EXPECT_FALSE(applyMineGiantVictory(mine, 0, 2000, 0).accepted);
  EXPECT_EQ(mine.highestArea, 1);
  // A second victory over an already rewarded giant pays no gold.
  mine.highestArea = 1;
  // Two rewarded giants cover areas 0 and 1, so winning area 1 still pays brute ore but no first
  // gold.
  mine.expeditionCycle->rewardedGiants = 2;
  v = applyMineGiantVictory(mine, 1, 0, 0);
  EXPECT_EQ(v.bruteOre, 86400);
  EXPECT_EQ(v.firstGold, 0);
  EXPECT_EQ(mineGoldOre(mine), 6);
}

TEST(MineBreakRewards, MilestonesAndGoldDrops) {
  MineState mine;
  mine.campaign = MineCampaign{};
  mine.campaign->areaDamage[0] = 500;
  MineOre ore;
  ore.collapseLevel = 0;
  MineBreakRewards r = settleMineOreBreak(mine, ore, 1);
  EXPECT_EQ(r.milestonesReached, 2);
  EXPECT_EQ(r.milestoneReward, 2 * (240 + mineUpgradeCost("m_mining_power", 3)));
  EXPECT_EQ(mine.campaign->areaMilestones[0], 2);
  // The two milestones are now recorded in the campaign, so the same damage does not pay for them
  // again.
  EXPECT_EQ(settleMineOreBreak(mine, ore, 1).milestonesReached, 0);
  MineOre golden;
  golden.golden = true;
  golden.collapseLevel = 3;
  golden.rank = 2;
  r = settleMineOreBreak(mine, golden, 1.15);
  // 7 × 1.75 × 3 is 36.75, rounded to 37 before the multiplier; 37 × 1.15 is 42.55, cut to 42.
  // Rounding in another order could change the payout.
  EXPECT_EQ(r.goldOre, std::floor(std::round(7 * 1.75 * 3) * 1.15));
  EXPECT_EQ(mineGoldOre(mine), r.goldOre);
}

}  // namespace
}  // namespace qwib
