/*
 * Checks what opening chests yields, one at a time and in bulk, by drawing many results from
 * seeded generators. The fixed seeds make a run repeatable, and observed shares are compared with
 * expected ones inside a margin wide enough for random spread. The bulk tests also demand that the
 * chests behind the rewards add up exactly to the number opened, so grouping can neither lose nor
 * double one.
 */
#include "game/parrot/chest_resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/base/random.h"

namespace qwib {
namespace {

// The lookup result is dereferenced unchecked, so the type name must be one the chest table holds.
const ChestTypeConfig& chestConfig(std::string_view type) { return *findChestTypeConfig(type); }

double chestsIn(const std::vector<ChestReward>& rewards) {
  double sum = 0;
  for (const ChestReward& reward : rewards) sum += reward.chestsStoodFor();
  return sum;
}

TEST(ChestResolution, OneEquipmentChestIsAlwaysAnArtifactOfItsPool) {
  Random random(3);
  ChestResolveContext context;
  std::map<std::string, int> seen;
  const int opens = 6000;
  for (int i = 0; i < opens; ++i) {
    const ChestReward reward = resolveChestReward(chestConfig("equipment_legendary"), context, random);
    ASSERT_EQ(reward.type, "artifact");
    EXPECT_EQ(reward.rarity, "legendary");
    EXPECT_EQ(reward.amount, 1);
    ++seen[*reward.artifactName];
  }
  EXPECT_EQ(seen.size(), 6u);
  // Each of the six names is due about 1000 of the 6000 opens; 0.02 allows 120 either way, roughly
  // four standard deviations.
  EXPECT_NEAR(seen["Gold Ore"] / double(opens), 1.0 / 6, 0.02);
}

TEST(ChestResolution, MaterialChestAuraChanceAndTheBlossomBonus) {
  struct Case {
    double bonus;
    double chance;
  };
  // The bonus is added to a base chance of 0.1, and the sum stops at 1: a bonus of 5 makes every
  // open an aura.
  for (const Case c : {Case{0, 0.1}, Case{0.05, 0.15}, Case{5, 1}}) {
    Random random(5);
    ChestResolveContext context;
    context.materialChanceBonus = c.bonus;
    int auras = 0;
    const int opens = 20000;
    for (int i = 0; i < opens; ++i) {
      const ChestReward reward = resolveChestReward(chestConfig("material_common"), context, random);
      if (reward.type == "artifact") {
        EXPECT_EQ(*reward.artifactName, "Spirit Aura");
        ++auras;
      } else {
        EXPECT_GE(reward.amount, 10);
        EXPECT_LE(reward.amount, 13);
      }
    }
    EXPECT_NEAR(auras / double(opens), c.chance, 0.01) << c.bonus;
  }
}

TEST(ChestResolution, SkillPointsScaleByTheSacrificeMultiplier) {
  const ChestTypeConfig& config = chestConfig("material_common");
  struct Case {
    double base, sacrifice, points;
  };
  // 13 x 2.5 is 32.5 and gives 32, so the fraction is dropped. A multiplier of 0.2 does not shrink
  // the 10 points, and NaN leaves the base as it was.
  for (const Case c : {Case{10, 2.5, 25}, Case{13, 2.5, 32}, Case{10, 0.2, 10}, Case{11, NAN, 11}})
    EXPECT_EQ(scaledChestSkillPoints(c.base, config, c.sacrifice), c.points) << c.base << " x " << c.sacrifice;
}

TEST(ChestResolution, BinomialIsExactThenApproximateAndRejectsBadCounts) {
  Random random(9);
  EXPECT_EQ(sampleChestBinomial(NAN, 0.5, random), 0);
  EXPECT_EQ(sampleChestBinomial(-4, 0.5, random), 0);
  EXPECT_EQ(sampleChestBinomial(INFINITY, 0.5, random), 0);
  // The fractional count is cut to 12 before drawing, and probability 1 makes every trial a hit.
  EXPECT_EQ(sampleChestBinomial(12.7, 1, random), 12);
  EXPECT_EQ(sampleChestBinomial(40, 0, random), 0);
  for (double n : {1000.0, 1e6}) {
    const double hits = sampleChestBinomial(n, 0.1, random);
    // Five standard deviations of slack: for 1e6 trials that is 100000 give or take 1500. The
    // result must also be a whole number, since it is used as a count.
    EXPECT_NEAR(hits, n * 0.1, 5 * std::sqrt(n * 0.09)) << n;
    EXPECT_EQ(hits, std::floor(hits));
  }
}

TEST(ChestResolution, BulkMaterialChestsBecomeOneSkillRewardAndOneAuraReward) {
  for (double n : {600.0, 50000.0}) {
    Random random(13);
    const std::vector<ChestReward> rewards =
        resolveChestRewardsBulk(chestConfig("material_rare"), n, ChestResolveContext{}, {}, random);
    ASSERT_EQ(rewards.size(), 2u) << n;
    EXPECT_EQ(chestsIn(rewards), n);
    const ChestReward& points = rewards[0];
    const ChestReward& aura = rewards[1];
    EXPECT_EQ(points.type, "skillPoints");
    // This reward covers the chests that missed the aura. Its amount sums their rolls of 19 to 23
    // points, hence the bounds and the average near 21.
    const double misses = points.chestsStoodFor();
    EXPECT_GE(points.amount, misses * 19);
    EXPECT_LE(points.amount, misses * 23);
    EXPECT_NEAR(points.amount / misses, 21, 0.2) << n;
    EXPECT_EQ(*aura.artifactName, "Rare Spirit Aura");
    EXPECT_EQ(aura.amount, aura.chestsStoodFor());
    EXPECT_NEAR(aura.amount, n * 0.1, 5 * std::sqrt(n * 0.09)) << n;
  }
}

TEST(ChestResolution, BulkEquipmentChestsSpreadOverThePoolWhenFiltered) {
  const std::vector<std::string> common = {"common"};
  for (double n : {600.0, 50000.0}) {
    Random random(17);
    const std::vector<ChestReward> rewards =
        resolveChestRewardsBulk(chestConfig("equipment_common"), n, ChestResolveContext{}, common, random);
    ASSERT_EQ(rewards.size(), 4u) << n;
    EXPECT_EQ(chestsIn(rewards), n);
    for (const ChestReward& reward : rewards) {
      // A reward without a source count stands for one chest. Each equipment chest gives one item,
      // so amount and chest count must agree.
      EXPECT_EQ(reward.amount, reward.sourceChestCount.value_or(1));
      EXPECT_NEAR(reward.amount, n / 4, 5 * std::sqrt(n * 0.25 * 0.75)) << *reward.artifactName;
    }
  }
  // Unfiltered, or filtered for another rarity, every chest stands alone.
  Random random(19);
  for (const std::vector<std::string>& filter : {std::vector<std::string>{}, std::vector<std::string>{"rare"}}) {
    const auto single = resolveChestRewardsBulk(chestConfig("equipment_common"), 30, ChestResolveContext{}, filter, random);
    ASSERT_EQ(single.size(), 30u);
    for (const ChestReward& reward : single) EXPECT_EQ(reward.chestsStoodFor(), 1);
  }
  // Gold Ore has no aura value but is a material: the legendary pool still goes in bulk.
  EXPECT_TRUE(canResolveEquipmentChestsInBulk(chestConfig("equipment_legendary"), {"legendary"}, nullptr));
  EXPECT_TRUE(resolveChestRewardsBulk(chestConfig("equipment_rare"), NAN, ChestResolveContext{}, {"rare"}, random).empty());
}

}  // namespace
}  // namespace qwib
