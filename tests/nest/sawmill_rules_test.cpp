#include "game/nest/sawmill_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/nest/carpentry_state.h"

namespace qwib {
namespace {

TEST(SawmillCurve, TotalsAndLevelBoundaries) {
  EXPECT_EQ(sawmillXpTotal(1), 150);
  EXPECT_EQ(sawmillXpTotal(2), 320);
  EXPECT_EQ(sawmillXpTotal(3), 520);
  EXPECT_EQ(sawmillXpTotal(4), 770);
  EXPECT_EQ(sawmillXpTotal(9), 3540);
  // The automation level starts at exactly 770.
  EXPECT_EQ(sawmillLevel(769), 4);
  EXPECT_FALSE(sawmillAutoAvailable(769));
  EXPECT_EQ(sawmillLevel(770), 5);
  EXPECT_TRUE(sawmillAutoAvailable(770));
  EXPECT_EQ(sawmillLevel(0), 1);
  EXPECT_EQ(sawmillLevel(149.999), 1);
  EXPECT_EQ(sawmillLevel(150), 2);
  EXPECT_EQ(sawmillLevel(sawmillMaxXp() - 1), 98);
  EXPECT_EQ(sawmillLevel(sawmillMaxXp()), 99);
  EXPECT_EQ(sawmillLevel(1e308), 99);
  EXPECT_EQ(sawmillLevel(NAN), 1);
}

TEST(SawmillCurve, LevelInfoFractionWithinTheLevel) {
  const SawmillLevelInfo mid = sawmillLevelInfo(150 + 85);
  EXPECT_EQ(mid.level, 2);
  EXPECT_EQ(mid.current, 85);
  EXPECT_EQ(mid.next, 170);
  EXPECT_DOUBLE_EQ(mid.fraction, 0.5);
  const SawmillLevelInfo master = sawmillLevelInfo(sawmillMaxXp());
  EXPECT_EQ(master.level, 99);
  EXPECT_EQ(master.fraction, 1);
}

// Every level's cost, summed one at a time, against the closed form over a range that
// crosses the soft cap.
TEST(SawmillCurve, NextMilestone) {
  using Kind = SawmillMilestone::Kind;
  EXPECT_EQ(nextSawmillMilestone(1)->kind, Kind::Auto);
  EXPECT_EQ(nextSawmillMilestone(5)->level, 10);
  EXPECT_EQ(nextSawmillMilestone(5)->kind, Kind::Tools);
  // Level 20 opens both the second bench stage and a tools step: the bench is named.
  EXPECT_EQ(nextSawmillMilestone(15)->kind, Kind::Bench);
  EXPECT_EQ(nextSawmillMilestone(15)->step, 2);
  EXPECT_EQ(nextSawmillMilestone(66)->step, 15);
  EXPECT_EQ(nextSawmillMilestone(70)->kind, Kind::Master);
  EXPECT_FALSE(nextSawmillMilestone(99));
}

TEST(SawmillCosts, ClosedFormSumMatchesThePlainSum) {
  for (SawmillScaling id : {SawmillScaling::Forestry, SawmillScaling::Timber, SawmillScaling::Saw}) {
    for (double expansion : {0.0, 3.0}) {
      for (double from : {0.0, 7.0, 24.0, 29.0, 40.0, 120.0}) {
        SawmillCosts plain;
        for (double k = from; k < from + 60; ++k) plain += sawmillScalingCost(id, k, expansion);
        const SawmillCosts closed = sawmillScalingCostSum(id, from, 60, expansion);
        EXPECT_DOUBLE_EQ(closed.twigs, plain.twigs) << static_cast<int>(id) << " from " << from;
        EXPECT_DOUBLE_EQ(closed.wood, plain.wood) << static_cast<int>(id) << " from " << from;
      }
    }
  }
}

TEST(SawmillCosts, SingleLevelsAroundTheSoftCap) {
  // Below the cap: ceil(base × growth^k).
  EXPECT_EQ(sawmillScalingCost(SawmillScaling::Forestry, 0, 0).wood, 100);
  EXPECT_EQ(sawmillScalingCost(SawmillScaling::Forestry, 1, 0).wood, 130);
  EXPECT_EQ(sawmillScalingCost(SawmillScaling::Forestry, 0, 0).twigs, 0);
  EXPECT_EQ(sawmillScalingCost(SawmillScaling::Saw, 0, 0).twigs, 1000000);
  // From the cap: ceil(base × growth^cap / r²) × (r + k − cap)², r = 7 for forestry.
  const double unit = std::ceil(100 * std::pow(1.3, 40) / 49);
  EXPECT_EQ(sawmillScalingCost(SawmillScaling::Forestry, 40, 0).wood, unit * 49);
  EXPECT_EQ(sawmillScalingCost(SawmillScaling::Forestry, 43, 0).wood, unit * 100);
  // The expansion factor scales both bases: E(2) = 2.25.
  EXPECT_EQ(sawmillScalingCost(SawmillScaling::Timber, 0, 2).wood, std::ceil(25 * 2.25));
  // Past the cap the step between neighbours keeps widening.
  double previousStep = 0;
  for (double k = 41; k < 60; ++k) {
    const double step = sawmillScalingCost(SawmillScaling::Forestry, k, 0).wood -
                        sawmillScalingCost(SawmillScaling::Forestry, k - 1, 0).wood;
    EXPECT_GT(step, previousStep) << k;
    previousStep = step;
  }
}

TEST(SawmillCosts, ExpansionCost) {
  EXPECT_EQ(sawmillExpansionCost(0), (SawmillCosts{1000000000, 5000, 24000}));
  // x = 4: E = 4, × 1.4.
  EXPECT_EQ(sawmillExpansionCost(4), (SawmillCosts{5600000000, 28000, 134400}));
}

TEST(SawmillEffects, Formulas) {
  EXPECT_DOUBLE_EQ(sawmillTwigFactor(0, 0, 0), 1);
  EXPECT_DOUBLE_EQ(sawmillTwigFactor(40, 0, 0), std::pow(1.08, 40));
  EXPECT_DOUBLE_EQ(sawmillTwigFactor(50, 0, 0), std::pow(1.08, 40) * 1.8);
  EXPECT_DOUBLE_EQ(sawmillTwigFactor(0, 15, 0), std::pow(2.5, 3));
  EXPECT_DOUBLE_EQ(sawmillTwigFactor(0, 0, 4), 4);
  EXPECT_DOUBLE_EQ(sawmillWoodPerBaseHp(30, 0), std::pow(1.15, 25) * 1.75);
  // Workbench 3 and saw 10 without expansion: six planks a cut.
  EXPECT_DOUBLE_EQ(sawmillPlanksPerCut(3, 10, 0), 6);
  EXPECT_DOUBLE_EQ(sawmillPlanksPerCut(9, 0, 0), 3);
  EXPECT_DOUBLE_EQ(sawmillXpPerPlank(1, 0), 10);
  EXPECT_DOUBLE_EQ(sawmillXpPerPlank(2, 5), 12.5 + 2.5);
  EXPECT_DOUBLE_EQ(sawmillXpPerPlank(3, 15), 15 + 7.5);
}

TEST(SawmillHarvest, RemainderCarriesBetweenTrees) {
  CarpentryState c;
  bool first = false, second = false;
  EXPECT_EQ(harvestTreeWood(c, true, first, 12.0, 99), 0);
  EXPECT_TRUE(first);
  EXPECT_EQ(c.woodRemainderHp, 12);
  EXPECT_EQ(harvestTreeWood(c, true, second, 12.0, 99), 1);
  EXPECT_EQ(c.woodRemainderHp, 0);
  // A tree is harvested once; without the lumberyard there is no wood and no mark.
  EXPECT_EQ(harvestTreeWood(c, true, second, 120.0, 99), 0);
  bool third = false;
  EXPECT_EQ(harvestTreeWood(c, false, third, 120.0, 99), 0);
  EXPECT_FALSE(third);
  // Without a base HP the max HP counts.
  EXPECT_EQ(harvestTreeWood(c, true, third, std::nullopt, 50), 2);
  EXPECT_EQ(c.woodRemainderHp, 2);
}

}  // namespace
}  // namespace qwib
