/*
 * Checks the numeric rules behind a catch: the shiny chance, the specimen's mass, the gate to auto
 * fishing, the reel and cooldown times, and the weighted pool a species is picked from. The
 * formula tests run tables of worked values, several with NaN, infinite or negative input beside
 * the normal rows. The pool tests fill a FishRollSetup from rollFixture(), hand it to
 * buildFishingRollPool and compare ids, weights and recorded contributions; the last one passes
 * the finished pool to pickFromRollPool. Random draws are given as fixed numbers, so results
 * repeat exactly.
 */
#include "game/fishing/fishing_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/fishing/fish_roll_pool.h"

namespace qwib {
namespace {

// A random source that answers the given draws in turn (the last one repeats).
RandomSource draws(std::vector<double> values) {
  // The lambda owns its values and its position, so each call to draws() starts a fresh sequence.
  // It needs at least one value: with none, size() - 1 would wrap around and the index would be
  // out of range.
  return [values = std::move(values), i = size_t{0}]() mutable {
    const double v = values[std::min(i, values.size() - 1)];
    ++i;
    return v;
  };
}

// The factor is 1 + (catches / 2000)², with catches floored first: 4000 gives 1 + 4 = 5 and 14000
// gives 1 + 49 = 50, exactly the cap. Negative, NaN and infinite counts are treated as no catches,
// so infinity gives 1 and not 50.
TEST(FishingShinyChance, PityGrowsWithTheSquareAndStopsAtFifty) {
  struct Case {
    double catches, factor;
  } cases[] = {
      {0, 1},   {1000, 1.25}, {1999.9, 1.25 + 0.25 * 0}, {2000, 2}, {4000, 5}, {14000, 50}, {100000, 50}, {-5, 1},
      {NAN, 1}, {INFINITY, 1}};
  // 1999.9 floors to 1999: (1999/2000)^2 + 1.
  cases[2].factor = 1 + (1999.0 / 2000) * (1999.0 / 2000);
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(getShinyPityMultiplier(c.catches), c.factor) << c.catches;
}

TEST(FishingShinyChance, ChancesAboveATenthAreCompressedAndTheResultStaysInZeroOne) {
  struct Case {
    double raw, moonlit, contract, expected, tolerance;
  } cases[] = {
      {0.05, 1, 0, 0.05, 1e-15},    // kept
      {0.1, 1, 0, 0.1, 1e-15},      // the edge is kept
      {0.2, 1, 0, 0.19623, 1e-5},   // about 0.196
      {0.5, 1, 0, 0.46186, 1e-5},   // about 0.462
      {0.05, 2, 0.5, 0.15, 1e-15},  // moonlit and contract after the compression
      {0.9, 3, 1, 1, 0},            // never above 1
      {-1, 1, 0, 0, 0},             // never below 0
  };
  for (const Case& c : cases)
    EXPECT_NEAR(computeShinyChance(c.raw, 1, c.moonlit, c.contract), c.expected, c.tolerance) << c.raw;
  EXPECT_EQ(computeShinyChance(NAN, 1, 1, 0), 0);
  EXPECT_EQ(getShinyBaseChance(kRarityLegendary), 1e-5);
  EXPECT_EQ(getShinyBaseChance(kRarityMythic), 1e-5);
  EXPECT_EQ(getShinyBaseChance(kRarityEpic), 2e-5);
}

TEST(FishingShinyChance, MoonlitOnlyAfterSeventyFiveMigrationsAndAPlayerShiny) {
  const double now = 1.7e12, hour = 3600000;
  EXPECT_EQ(getMoonlitShinyMultiplier(74, now - 10 * hour, now), 1);
  // A last-shiny time of 0 means there has been none. Taken literally it would lie about 472000
  // hours back and earn a bonus.
  EXPECT_EQ(getMoonlitShinyMultiplier(80, 0, now), 1);
  EXPECT_DOUBLE_EQ(getMoonlitShinyMultiplier(75, now - 10 * hour, now), 5);
  EXPECT_DOUBLE_EQ(getMoonlitShinyMultiplier(500, now - 2.5 * hour, now), 2);  // clamped to 100
  EXPECT_EQ(getMoonlitShinyMultiplier(NAN, now - hour, now), 1);
}

TEST(FishingMass, RodTierScalesTheRangeAndShinyWidensTheTop) {
  const FishMassRange base{1, 10};
  const FishMassRange full = scaleFishMassRange(base, {});  // no tier: the highest
  EXPECT_DOUBLE_EQ(full.lo, 1);
  EXPECT_DOUBLE_EQ(full.hi, 10);
  // The tier factor is ((tier + 1) / (highest + 1))^0.9, here (1/9)^0.9, about 0.138. The top of
  // the range becomes 1 + 9 × 0.138, about 2.25, and the low end about 0.655, so a weak rod
  // narrows the range mainly from above.
  const FishMassRange low = scaleFishMassRange(base, {0, 8, 1, false});
  const double c = std::pow(1.0 / 9, 0.9);
  EXPECT_DOUBLE_EQ(low.hi, 1 + 9 * c);
  EXPECT_DOUBLE_EQ(low.lo, 0.6 + 0.4 * c);
  // The lure factor 1.25 × 1.5 = 1.875 scales both ends, while shiny in the next check raises the
  // top tenfold.
  const FishMassRange lured = scaleFishMassRange(base, {8, 8, 1.25 * 1.5, false});
  EXPECT_DOUBLE_EQ(lured.lo, 1.875);
  EXPECT_DOUBLE_EQ(lured.hi, 18.75);
  EXPECT_DOUBLE_EQ(scaleFishMassRange(base, {8, 8, 1, true}).hi, 100);
  // A range of zeros still ends with a top of 10, so the tenfold is not a bare product of the
  // given top.
  EXPECT_DOUBLE_EQ(scaleFishMassRange({0, 0}, {8, 8, 1, true}).hi, 10);
}

TEST(FishingMass, BandsPickPointsInsideTheRangeAndTheTopBandGoesPastIt) {
  // The range is 10 wide. The first draw picks a band and the second a point in it: the lowest
  // band runs from 2 + 1 = 3 to 2 + 5 = 7, and the second starts at 5.5, so bands overlap.
  const FishMassRange r{2, 12};
  struct Case {
    double u, v;
    bool shiny;
    double expected;
  } cases[] = {
      {0, 0, false, 2 + 10 * 0.1},      // lowest band, its low end
      {0.69, 1, false, 2 + 10 * 0.5},   // lowest band, its high end
      {0.8, 0, false, 2 + 10 * 0.35},   // second band
      {0.9996, 0, false, 12},           // top band: g = 1
      {0.9999, 0.999999, false, 14.4},  // top band: hi × 1.2 at most
      {0.9999, 0.999999, true, 14.4},   // a shiny's clamp is 1.35, the band ends at 1.2
  };
  // The tolerance of 0.006 leaves room for the result's rounding to two decimals, which can move
  // it by 0.005.
  for (const Case& c : cases) EXPECT_NEAR(rollFishMass(r, c.shiny, draws({c.u, c.v})), c.expected, 0.006) << c.u;
  // A shiny specimen reaches 12× the top of its plain range: 10 × hi × 1.2.
  const FishMassRange plain = scaleFishMassRange({1, 5}, {});
  // The shiny top is 5 × 10 = 50 and the top band reaches 1.2 times that, 60, which is 12 times
  // the plain top of 5.
  const FishMassRange shiny = scaleFishMassRange({1, 5}, {-1, 8, 1, true});
  EXPECT_NEAR(rollFishMass(shiny, true, draws({0.99999, 0.9999999})) / plain.hi, 12, 0.01);
  // Two decimals.
  const double m = rollFishMass({0.123, 0.987}, false, draws({0.3, 0.3}));
  EXPECT_DOUBLE_EQ(m, std::round(m * 100) / 100);
}

// Fractions are floored, so 3.7 counts as 3 and leaves 7, and counts above 10 show as 10. An
// infinite count reads as 0, so broken input keeps the gate shut.
TEST(FishingGate, TenManualCatchesUnlockAutoFishing) {
  struct Case {
    double manual;
    int caught, remaining;
    bool unlocked;
  } cases[] = {{0, 0, 10, false},  {3.7, 3, 7, false},  {10, 10, 0, true},       {25, 10, 0, true},
               {-2, 0, 10, false}, {NAN, 0, 10, false}, {INFINITY, 0, 10, false}};
  for (const Case& c : cases) {
    const AutoFishingGate g = getAutoFishingGate(c.manual);
    EXPECT_EQ(g.caught, c.caught) << c.manual;
    EXPECT_EQ(g.remaining, c.remaining) << c.manual;
    EXPECT_EQ(g.unlocked, c.unlocked) << c.manual;
  }
}

TEST(FishingDurations, ReelAndCooldownHaveTheirFloors) {
  EXPECT_DOUBLE_EQ(computeReelingDuration(1, false, 1), 4);
  EXPECT_DOUBLE_EQ(computeReelingDuration(1, true, 2), 1.5);
  // 4 s × 0.01 would be 0.04 s, so the floor of 0.2 s applies.
  EXPECT_DOUBLE_EQ(computeReelingDuration(0.01, false, 1), 0.2);
  EXPECT_DOUBLE_EQ(computeReelingDuration(1, false, 0), 4);  // a broken multiplier counts as 1
  EXPECT_DOUBLE_EQ(computeFishingCooldown(3, 1, 1), 3);
  // Reduction counts levels above the first: level 11 gives 10 × 2 % = 20 %, hence the factor 0.8.
  EXPECT_DOUBLE_EQ(computeFishingCooldown(3, 1.25, 11), 3 / 1.25 * 0.8);
  EXPECT_DOUBLE_EQ(computeFishingCooldown(3, 1, 1000), 3 * 0.1);  // level reduction capped at 90 %
  EXPECT_DOUBLE_EQ(computeFishingCooldown(0.01, 1, 1), 0.05);
}

// A small catalogue: two bridge species per tier step, a floor with one of each rarity.
std::vector<FishRollSpecies> rollFixture() {
  // In the expedition rows the last number is the lowest rod tier that can catch the species: 0,
  // 2, 4 and 8.
  return {
      {"silver", kRarityCommon, "coastal", 50, 0},
      {"perch", kRarityUncommon, "reef", 10, 1},
      {"trout", kRarityRare, "river", 4, 2},
      {"f1_common", kRarityCommon, "expedition", 1, 8, 1, 1.0 / 45, 0},
      {"f1_uncommon", kRarityUncommon, "expedition", 1, 8, 1, 1.0 / 400, 2},
      {"f1_rare", kRarityRare, "expedition", 1, 8, 1, 1.0 / 3000, 4},
      {"f10_mythic", kRarityMythic, "expedition", 1, 8, 10, 1.0 / 36e8, 8},
  };
}

std::vector<std::string> poolIds(const FishingRollPool& pool) {
  std::vector<std::string> ids;
  for (const FishRollEntry& e : pool.entries) ids.emplace_back(e.fish->id);
  return ids;
}

TEST(FishingRollPool, TierZeroRodAtTheBridgeCatchesOneTierUpAtFifteenPercent) {
  // Pool entries point at their species, so the list is a named local that outlives the pool.
  const std::vector<FishRollSpecies> species = rollFixture();
  FishRollSetup setup;
  setup.species = species;
  const FishingRollPool pool = buildFishingRollPool(setup);
  EXPECT_EQ(poolIds(pool), (std::vector<std::string>{"silver", "perch"}));
  // The perch is one tier above the rod, so its weight of 10 drops to 1.5. The trout is two above
  // and left out, which makes the total 50 + 1.5.
  EXPECT_DOUBLE_EQ(pool.entries[1].weight, 10 * 0.15);
  EXPECT_EQ(pool.entries[1].contributions[1].kind, "rod-access");
  EXPECT_DOUBLE_EQ(pool.totalWeight, 51.5);
  EXPECT_DOUBLE_EQ(pool.entries[0].probability, 50 / 51.5);
}

TEST(FishingRollPool, ExpeditionFloorsGateRaritiesByTheRodTier) {
  const std::vector<FishRollSpecies> species = rollFixture();
  struct Case {
    int floor, tier;
    std::vector<std::string> ids;
  } cases[] = {
      {1, 0, {"f1_common"}},
      {1, 1, {"f1_common"}},
      {1, 2, {"f1_common", "f1_uncommon"}},
      {1, 8, {"f1_common", "f1_uncommon", "f1_rare"}},
      {10, 7, {}},
      {10, 8, {"f10_mythic"}},
      {3, 8, {}},  // a floor without species of its own
  };
  for (const Case& c : cases) {
    FishRollSetup setup;
    setup.species = species;
    setup.expedition = true;
    setup.floor = c.floor;
    setup.rodTier = c.tier;
    EXPECT_EQ(poolIds(buildFishingRollPool(setup)), c.ids) << c.floor << "/" << c.tier;
  }
}

TEST(FishingRollPool, FactorsMultiplyInOrderAndAreRecorded) {
  const std::vector<FishRollSpecies> species = rollFixture();
  FishRollSetup setup;
  setup.species = species;
  // Tier 2 matches the trout's own tier, so no rod-access factor is recorded for it below.
  setup.rodTier = 2;
  setup.hookId = "hook_iron";
  setup.hookMultiplier = [](int rarity) { return rarity == kRarityRare ? 2.5 : 1; };
  setup.lure = LureObjective::Progression;
  setup.lureId = "lure_basic";
  setup.progressionFishIds = {"trout"};
  setup.rodChanceNode = true;
  setup.deepDiveNode = true;
  setup.fishingLuckBonus = 0.5;
  setup.specificFish = {{"hook_x", 2, {"trout"}}};
  const FishingRollPool pool = buildFishingRollPool(setup);
  ASSERT_EQ(poolIds(pool), (std::vector<std::string>{"silver", "perch", "trout"}));
  EXPECT_DOUBLE_EQ(pool.entries[0].weight, 50);        // common: no luck
  EXPECT_DOUBLE_EQ(pool.entries[1].weight, 10 * 1.5);  // luck only
  const FishRollEntry& trout = pool.entries[2];
  // The product is 124.2. The trout is the one species here that meets every condition; perch gets
  // luck alone and silver nothing, so a factor leaking to the wrong species would show in the two
  // checks above.
  EXPECT_NEAR(trout.weight, 4 * 2.5 * 3 * 1.15 * 1.2 * 1.5 * 2, 1e-9);
  std::vector<std::string> kinds, sources;
  for (const FishRollContribution& c : trout.contributions) {
    kinds.push_back(c.kind);
    sources.push_back(c.sourceId);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"location-pool", "hook-profile", "lure-objective", "permanent-modifier",
                                             "permanent-modifier", "permanent-modifier", "specific-fish"}));
  EXPECT_EQ(sources, (std::vector<std::string>{"bridge", "hook_iron", "lure_basic", "d_rod_chance", "d_deep_dive",
                                               "fishing_luck_mult", "hook_x"}));
}

TEST(FishingRollPool, BaitFiltersByTypeOrFallsBackUnapplied) {
  const std::vector<FishRollSpecies> species = rollFixture();
  FishRollSetup setup;
  setup.species = species;
  setup.rodTier = 1;
  setup.baitId = "bait_reef_coral";
  setup.baitTargetType = "reef";
  FishingRollPool pool = buildFishingRollPool(setup);
  EXPECT_TRUE(pool.baitApplied);
  EXPECT_EQ(poolIds(pool), (std::vector<std::string>{"perch"}));
  // No bridge species has this type. Filtering would empty the pool, so the whole pool is returned
  // and baitApplied tells the caller that the bait had no effect.
  setup.baitTargetType = "cosmic";
  pool = buildFishingRollPool(setup);
  EXPECT_FALSE(pool.baitApplied);
  EXPECT_EQ(poolIds(pool), (std::vector<std::string>{"silver", "perch", "trout"}));
}

TEST(FishingRollPool, PickWalksTheWeightsAndEmptyPoolsCatchNothing) {
  const std::vector<FishRollSpecies> species = rollFixture();
  FishRollSetup setup;
  setup.species = species;
  const FishingRollPool pool = buildFishingRollPool(setup);  // silver 50, perch 1.5
  // The draw is scaled by the total weight and walked through the entries in order, so silver ends
  // at 50 / 51.5, about 0.971.
  EXPECT_EQ(pickFromRollPool(pool, 0)->fish->id, "silver");
  EXPECT_EQ(pickFromRollPool(pool, 50 / 51.5 - 1e-9)->fish->id, "silver");
  EXPECT_EQ(pickFromRollPool(pool, 50 / 51.5 + 1e-9)->fish->id, "perch");
  EXPECT_EQ(pickFromRollPool(pool, 1)->fish->id, "perch");  // clamped below 1
  EXPECT_EQ(pickFromRollPool(pool, NAN)->fish->id, "silver");
  // An empty pool yields nullptr, so a caller has to test the result before reading fish.
  EXPECT_EQ(pickFromRollPool(FishingRollPool{}, 0.5), nullptr);
}

}  // namespace
}  // namespace qwib
