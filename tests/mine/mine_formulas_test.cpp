// The mine's balance formulas against their telling values.
#include "game/mine/mine_formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/mine/mine_mechanics.h"
#include "mine_test_levels.h"

namespace qwib {
namespace {

// One row of expected figures. The HP and multiplier columns are rounded, so they are compared
// with a tolerance, while giantReward must match as a double.
struct AreaCase {
  double area;
  double oreBaseHp, giantHp, rewardMult, giantReward;
};

TEST(MineFormulas, AreasHaveTheirTellingValues) {
  const AreaCase cases[] = {
      {0, 7.66, 275.72, 1.306, 1440},
      {1, 49.1, 1276.7, 4.07, 86400},
      {2, 29983.0 / 32, 29983, 11.1, std::floor(967680.0 * 6 * 0.5)},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.area);
    // The margin scales with the expected figure, so one factor suits small and large areas: 2e-3
    // of 7.66 allows about 0.015 HP.
    EXPECT_NEAR(mineOreBaseHp(c.area), c.oreBaseHp, c.oreBaseHp * 2e-3);
    EXPECT_NEAR(mineGiantHp(c.area), c.giantHp, c.giantHp * 2e-4);
    EXPECT_NEAR(mineAreaRewardMult(c.area), c.rewardMult, c.rewardMult * 3e-3);
    EXPECT_DOUBLE_EQ(mineGiantReward(c.area), c.giantReward);
  }
  // The giant's HP is not rounded.
  EXPECT_NE(mineGiantHp(0), std::round(mineGiantHp(0)));
  // Area 0's milestones: about 184 / 414 / 643 / 827 HP.
  const auto m = mineAreaMilestones(0);
  const double expected[] = {184, 414, 643, 827};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i], expected[i], 1.0) << i;
}

// MINE_VALUE_COST[7] is the last step, so index 8 lies one past it and the exponent 8 - 8 + 1 = 1
// gives a single factor of 30.
TEST(MineFormulas, TablesExtendByTheirGrowthAndStayFinite) {
  // Past the table: last × growth^(i − length + 1).
  EXPECT_DOUBLE_EQ(mineStepValue(MINE_VALUE_COST, 8, 30), MINE_VALUE_COST[7] * 30);
  // Interpolation between steps rounds up.
  EXPECT_DOUBLE_EQ(mineInterpolatedValue(MINE_POWER_COST, 0, 12, 400), 240);
  EXPECT_DOUBLE_EQ(mineInterpolatedValue(MINE_POWER_COST, 12, 12, 400), 14400);
  // Steps are joined by a constant ratio, not a straight line. From 240 to 14400 is a factor of
  // 60, so halfway costs 240 × 60^0.5 = 1859.03, rounded up to 1860.
  EXPECT_DOUBLE_EQ(mineInterpolatedValue(MINE_POWER_COST, 6, 12, 400), std::ceil(240 * std::sqrt(60.0)));
  // Area 7 on: the royal tier scaled by 5.8 per area; huge areas cap at the largest number.
  EXPECT_NEAR(mineGiantHp(7), mineGiantHp(6) * 5.8, 1);
  EXPECT_DOUBLE_EQ(mineGiantReward(8), mineGiantReward(6) * 64);
  // Growth by a power of the area would overflow a double at these sizes, so each result must be
  // capped before it turns infinite.
  for (double area : {1e6, 1e308, std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(std::isfinite(mineGiantHp(area))) << area;
    EXPECT_TRUE(std::isfinite(mineAreaRewardMult(area))) << area;
    EXPECT_TRUE(std::isfinite(mineMilestoneReward(area, 3))) << area;
  }
  // Negative and NaN areas read as area 0.
  EXPECT_DOUBLE_EQ(mineOreBaseHp(-3), mineOreBaseHp(0));
  // NaN compares false with everything, so a plain "below zero" test would let it through; it
  // needs its own handling to land on area 0.
  EXPECT_DOUBLE_EQ(mineOreBaseHp(std::nan("")), mineOreBaseHp(0));
}

// Level 0 is priced as level 1. Mining power goes up one table step in 12 levels, so level 13
// costs the second step, 14400; ore value does so in 10, from level 1 to 11. The id p_value costs
// 0.
TEST(MineFormulas, ShopRowsCostTheirRules) {
  struct Cost {
    const char* id;
    double level, cost;
  } cases[] = {
      {"m_mining_power", 1, 240},   {"m_mining_power", 0, 240},   {"m_mining_power", 13, 14400},
      {"m_ore_value", 1, 180},      {"m_ore_value", 11, 9000},    {"m_charged_strike", 1, 4800},
      {"m_charged_strike", 3, 4800 * 576.0}, {"m_rupture", 2, std::ceil(2000000 * 2.7)}, {"p_value", 1, 0},
  };
  for (const Cost& c : cases) EXPECT_DOUBLE_EQ(mineUpgradeCost(c.id, c.level), c.cost) << c.id << " " << c.level;
  EXPECT_TRUE(std::isfinite(mineUpgradeCost("m_mining_power", 9999)));
  // Milestone rewards: 2 × P(11a + 1 + 2k) below area 2.
  EXPECT_DOUBLE_EQ(mineMilestoneReward(0, 0), 2 * mineUpgradeCost("m_mining_power", 1));
  // Area 1, milestone 2: 11 × 1 + 1 + 2 × 2 = 16, so the reward is twice the price of power level
  // 16.
  EXPECT_DOUBLE_EQ(mineMilestoneReward(1, 2), 2 * mineUpgradeCost("m_mining_power", 16));
  // From area 2 on another rule holds: here it is 0.75 of the price of level 43, where the final 2
  // is again 2k for milestone 1.
  EXPECT_DOUBLE_EQ(mineMilestoneReward(3, 1), 0.75 * mineUpgradeCost("m_mining_power", 47 - 6 + 2));
  EXPECT_DOUBLE_EQ(mineTreeNodeCost(2, 0), 86400);
  EXPECT_DOUBLE_EQ(mineTreeNodeCost(7, 0), std::ceil(19733715257131.0 * 6));
  // Beyond the eight steps the tree grows by 36.
  EXPECT_DOUBLE_EQ(mineTreeNodeCost(9, 0), std::ceil(1326105665279205.0 * 36 * 6));
}

TEST(MineFormulas, GoldDropsAndFirstGold) {
  EXPECT_DOUBLE_EQ(mineGiantFirstGold(0), 6);
  EXPECT_DOUBLE_EQ(mineGiantFirstGold(9), 384);
  EXPECT_DOUBLE_EQ(mineGoldDrop(1, 0), 2);
  // 32 × 4 × 6 = 768. Raising the first argument from 6 to 30 only doubles that, to 1536.
  EXPECT_DOUBLE_EQ(mineGoldDrop(6, 4), std::round(32 * 4 * 6.0));
  EXPECT_DOUBLE_EQ(mineGoldDrop(30, 4), std::round(32 * 4 * 6.0 * 2));
}

TEST(MineMechanics, NodesCountOnlyWithTheirWholeChain) {
  MapMineLevels levels;
  levels.ownChain({"seismic_strike", "impact_transfer", "precise_peck"});
  EXPECT_FALSE(mineNodeOwned(levels, "seismic_strike"));  // the root is missing
  levels.ownChain({"work_perch"});
  EXPECT_TRUE(mineNodeOwned(levels, "seismic_strike"));
  // Ids are accepted with or without the d_mine_ prefix.
  EXPECT_TRUE(mineNodeOwned(levels, "d_mine_precise_peck"));
  // Deep reqwib needs both of its parents' chains.
  levels.ownChain({"deep_reqwib", "abyssal_forge", "seismic_echo", "royal_impact", "deep_mine"});
  EXPECT_FALSE(mineNodeOwned(levels, "deep_reqwib"));
  levels.ownChain({"abyssal_treasure", "royal_cut", "mineral_coffers"});
  EXPECT_TRUE(mineNodeOwned(levels, "deep_reqwib"));
  // royal_cut keeps its own entry here, but a parent at level 0 breaks the chain above it, so it
  // stops counting.
  levels.nodes["d_mine_deep_mine"] = 0;
  EXPECT_FALSE(mineNodeOwned(levels, "royal_cut"));
  EXPECT_FALSE(mineNodeOwned(levels, "d_mine_unknown"));
}

TEST(MineMechanics, MechanicsFollowTheOwnedNodes) {
  MapMineLevels levels;
  // With nothing owned, an interval of 0 stands for a mechanic that is switched off, while the
  // break bonus already starts at 0.25.
  MineMechanics plain = buildMineMechanics(levels, 0, nullptr);
  EXPECT_EQ(plain.chargeInterval, 0);
  EXPECT_EQ(plain.richInterval, 0);
  EXPECT_EQ(plain.breakBonus, 0.25);
  EXPECT_EQ(plain.cofferBonus, 0);
  levels.ownChain({"work_perch", "precise_peck", "rich_vein", "impact_transfer", "seismic_strike", "deep_survey",
                   "clean_extraction", "gold_beacon", "fine_cut", "deep_mine", "mineral_coffers", "royal_cut"});
  levels.shop["m_charged_strike"] = 4;
  levels.shop["m_rupture"] = 9;  // hidden: changes nothing
  const MineMechanics m = buildMineMechanics(levels, 2, nullptr);
  EXPECT_EQ(m.chargeInterval, 4);
  // Charged strike gives 3 at level 1 and 1 more per level, so level 4 gives 3 + 3; the last 3 is
  // the seismic bonus.
  EXPECT_EQ(m.chargeMultiplier, 3 + 3 + 3);
  EXPECT_EQ(m.richInterval, 3);
  EXPECT_EQ(m.epicInterval, 12);
  EXPECT_NEAR(m.richMultiplier, 1.5 * 1.08, 1e-12);
  EXPECT_EQ(m.breakBonus, 0.35);
  EXPECT_NEAR(m.rarityDiscoveryMultiplier, 1.2, 1e-12);
  EXPECT_NEAR(m.goldDiscoveryMultiplier, 1.3 * 1.2, 1e-12);
  EXPECT_EQ(m.cofferBonus, 1);
  EXPECT_TRUE(m.retainedImpact);
}

TEST(MineMechanics, ShopEffectColumn) {
  MineShopStats s;
  s.area = 1;
  s.powerLevel = 3;
  s.valueLevel = 2;
  s.oreValue = 1.1 * 1.5;
  s.crowDamage = 2;
  s.seismicBonus = 3;
  // The column shows what the asked level would give, starting from current stats: crowDamage 2
  // already holds level 3, so level 4 adds just one factor of 1.1.
  EXPECT_NEAR(mineShopPowerEffect(s, 4), 2 * 1.1, 1e-12);
  EXPECT_NEAR(mineShopValueEffect(s, 3), 1.1 * 1.5 * 1.1 * mineAreaRewardMult(1) * 2, 1e-9);
  EXPECT_EQ(mineShopChargedEffect(s, 2), 4 + 3);
  EXPECT_EQ(mineShopChargedEffect(s, 0), 3 + 3);  // a missing level counts as 1
}

TEST(MineMechanics, DamageValueAndGoldenChance) {
  MapMineLevels levels;
  EXPECT_DOUBLE_EQ(mineOreDamageBonus(levels, {}), 0);
  levels.shop["m_mining_power"] = 3;
  levels.ownChain({"work_perch", "precise_peck", "impact_transfer"});
  MineDamageInputs in;
  in.areaMilestones = 2;
  in.damageTrackUnlocked = true;
  in.damageTrackLevel = 25;  // d = 2
  // Power level 3 gives 1.1² = 1.21. The function returns the share above the base, hence the - 1,
  // and so no upgrades at all give 0.
  EXPECT_NEAR(mineOreDamageBonus(levels, in), 3 * 1.21 * 1.08 * 1.25 - 1, 1e-9);
  EXPECT_NEAR(minePlayerMiningDamage(0, 0.55), 0.3 * 0.28 / 0.55, 1e-12);
  // The interval has a floor of 0.18 s, so 0.01 s is divided as 0.18 and a tiny interval can't
  // blow up the damage.
  EXPECT_NEAR(minePlayerMiningDamage(0, 0.01), 0.3 * 0.28 / 0.18, 1e-12);
  levels.shop["m_ore_value"] = 2;
  levels.nodes["d_mine_core_mark"] = 1;  // a retired value node an old save still holds
  EXPECT_NEAR(mineOreValue(levels, {1, 6}), 1.1 * 1.15 * 1.12 * 2, 1e-9);
  EXPECT_DOUBLE_EQ(mineGoldenOreChance(0, 0), 0);
  EXPECT_DOUBLE_EQ(mineGoldenOreChance(3, 0), 0.03);
  // The first argument stops adding: at 0.01 each, 40 would give 0.4, but the chance holds at
  // 0.06. The second argument can still lift it to 0.1.
  EXPECT_DOUBLE_EQ(mineGoldenOreChance(40, 0), 0.06);
  EXPECT_DOUBLE_EQ(mineGoldenOreChance(6, 30), 0.1);
}

}  // namespace
}  // namespace qwib
