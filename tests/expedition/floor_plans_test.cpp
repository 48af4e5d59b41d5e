/*
 * Pins the fixed data behind an expedition: the plan a floor number resolves to, what evolution
 * opens, how depth converts to a y position, how densely a depth band is filled, and what the
 * catalog holds for an enemy kind. The lookups are called directly with no set-up, and the tests
 * keep no state between them, so their order doesn't matter. Expected values are written out as
 * literals rather than derived from the tables, so retuning a table means changing the matching
 * row here.
 */
#include "game/expedition/floor_plans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/expedition/enemy_catalog.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// The floor arrives as a double, so the lookup must turn fractions, out-of-range values and NaN
// into a whole floor from 1 to 9: 4.7 drops to 4, 12 stops at 9, and both -3 and NaN land on 1.
TEST(FloorPlans, FloorsAreClampedAndAgreeWithTheFloorRegistry) {
  const struct {
    double floor;
    int planned;
  } cases[] = {{0, 1}, {1, 1}, {4.7, 4}, {9, 9}, {12, 9}, {-3, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& c : cases) EXPECT_EQ(getExpeditionFloorPlan(c.floor, false).floor, c.planned) << c.floor;
  // The plan table and the floor registry hold the same map and title separately and must agree
  // row by row. The -1 given to getFloorForMap is its answer for a map without a floor, as the hub
  // shows below, so an unregistered map can't pass for a real floor.
  for (const ExpeditionFloor& row : EXPEDITION_FLOORS()) {
    const ExpeditionFloorPlan& plan = getExpeditionFloorPlan(row.id, false);
    EXPECT_EQ(plan.mapId, row.mapId) << row.id;
    EXPECT_EQ(plan.titleKey, row.titleKey) << row.id;
    EXPECT_EQ(getFloorForMap(row.mapId, -1), row.id);
    EXPECT_EQ(plan.bounds.left, 160);
    EXPECT_EQ(plan.bounds.bottom, 3680);
  }
  // The night map also answers floor 1, so a floor number alone doesn't identify the map; the
  // night flag is needed as well.
  EXPECT_EQ(getFloorForMap(map_id::kEdenNight, -1), 1);
  EXPECT_EQ(getFloorForMap(map_id::kExpeditionHub, -1), -1);
  EXPECT_EQ(getExpeditionFloorPlan(9, false).bossType, "the-archivist");
  EXPECT_EQ(getExpeditionFloorPlan(2, false).packs.size(), 3u);
}

// Evolution opens floors in one step: 4 still gives a limit of 3, while 5 gives 9. NaN gets the
// locked answer from both gates, so a broken value never opens content.
TEST(FloorPlans, EvolutionAndReqwibGates) {
  const struct {
    double evolution;
    int maxFloor;
  } floors[] = {{0, 3}, {4, 3}, {5, 9}, {7, 9}, {std::numeric_limits<double>::quiet_NaN(), 3}};
  for (const auto& f : floors) EXPECT_EQ(getMaxFloorForEvolution(f.evolution), f.maxFloor) << f.evolution;
  EXPECT_EQ(getEvolutionRequiredForFloor(3), 0);
  EXPECT_EQ(getEvolutionRequiredForFloor(4), 5);
  EXPECT_EQ(getEvolutionRequiredForFloor(12), 5);
  EXPECT_FALSE(isNightModeUnlocked(2));
  EXPECT_TRUE(isNightModeUnlocked(3));
  EXPECT_FALSE(isNightModeUnlocked(std::numeric_limits<double>::quiet_NaN()));
}

TEST(FloorPlans, TheNightFloor) {
  const ExpeditionFloorPlan& night = getExpeditionFloorPlan(1, true);
  EXPECT_TRUE(night.night);
  EXPECT_EQ(night.mapId, map_id::kEdenNight);
  EXPECT_EQ(night.bossType, "ice-fire-guardian");
  EXPECT_EQ(night.titleKey, "misc.nightModeTitle");
  // The night bounds are scaled by the square root of 2 and then inset: right is 2828.43 - 160 =
  // 2668.43 and bottom is 5656.85 - 320 = 5336.85. The results are irrational, hence the
  // tolerance.
  EXPECT_NEAR(night.bounds.right, 2000 * std::sqrt(2.0) - 160, 1e-9);
  EXPECT_NEAR(night.bounds.bottom, 4000 * std::sqrt(2.0) - 320, 1e-9);
  // 32 enemies split evenly over the three night kinds, the remainder to the first.
  int total = 0;
  for (const FloorPack& p : night.packs) {
    EXPECT_TRUE(isNightEnemyType(p.type)) << p.type;
    total += p.count;
  }
  // 32 over three kinds is 10 each with 2 left over, so the first two packs get 11 and the last
  // gets 10.
  EXPECT_EQ(total, 32);
  ASSERT_EQ(night.packs.size(), 3u);
  EXPECT_EQ(night.packs[0].count, 11);
  EXPECT_EQ(night.packs[2].count, 10);
  // Key 10 lies outside the floor numbers 1 to 9, so the night floor can't collide with a key that
  // equals its floor, such as floor 2's.
  EXPECT_EQ(getExpeditionFloorKey(1, true), 10);
  // Night mode exists on floor 1 only.
  EXPECT_FALSE(getExpeditionFloorPlan(2, true).night);
  EXPECT_EQ(getExpeditionFloorKey(2, true), 2);
  EXPECT_EQ(getRunMapForFloor(1, true), map_id::kEdenNight);
}

// Depth is the share of the way through the bounds, clamped to 1 past the far end. On a day map it
// is (y - 160) / 3520, so y 1920 gives 1760 / 3520 = 0.5. The night map is run from bottom to top,
// so its top edge is depth 1 and its bottom edge depth 0.
TEST(FloorPlans, DepthRunsDownwardAndUpwardOnTheNightMap) {
  const Rect day = getRunBoundsForMap(6), night = getRunBoundsForMap(map_id::kEdenNight);
  EXPECT_EQ(getDepthRatio(6, 160, day), 0);
  EXPECT_EQ(getDepthRatio(6, 3680, day), 1);
  EXPECT_EQ(getDepthRatio(6, 9999, day), 1);
  EXPECT_NEAR(getDepthRatio(6, 1920, day), 0.5, 1e-12);
  EXPECT_EQ(getDepthRatio(map_id::kEdenNight, night.top, night), 1);
  EXPECT_EQ(getDepthRatio(map_id::kEdenNight, night.bottom, night), 0);
  // getDepthY must undo getDepthRatio in both directions of travel; otherwise an enemy placed for
  // one depth would be counted and scaled at another.
  for (double r : {0.0, 0.1, 0.56, 0.9, 1.0}) {
    EXPECT_NEAR(getDepthRatio(6, getDepthY(6, r, day), day), r, 1e-12);
    EXPECT_NEAR(getDepthRatio(map_id::kEdenNight, getDepthY(map_id::kEdenNight, r, night), night), r, 1e-12);
  }
  // Bands are 0.2 deep and numbered from 0, so band 2 covers 0.4 to 0.6 with its centre at 0.5.
  // The array has five entries, so raising kDepthBandCount needs more of them or the loop reads
  // past its end.
  const double centres[] = {0.1, 0.3, 0.5, 0.7, 0.9};
  for (int b = 0; b < kDepthBandCount; ++b) EXPECT_NEAR(getDepthBandCenterRatio(b), centres[b], 1e-12);
}

TEST(FloorPlans, BandTargetsSpacingAndPools) {
  const struct {
    int floor, coverage, maxRegulars, minGroups, elites, effective;
    int coverMin, coverMax;
    double guard, avoid;
  } cases[] = {
      {1, 8, 6, 3, 1, 6, 2, 3, 170, 80},    {2, 10, 8, 4, 2, 8, 2, 4, 190, 96},
      {3, 6, 9, 2, 3, 6, 2, 3, 200, 108},   {4, 6, 7, 2, 1, 6, 2, 3, 210, 120},
      {5, 13, 11, 5, 3, 11, 3, 5, 210, 120}, {9, 13, 11, 5, 3, 11, 3, 5, 210, 120},
  };
  // The effective count is the smaller of the coverage target and the cap: floor 1 wants 8 but may
  // hold 6, so 6; floor 3 wants 6 and may hold 9, so 6 again. Filling beyond the cap would only
  // add enemies that the cap then removes.
  for (const auto& c : cases) {
    const FloorBandPopulation p = getFloorBandPopulation(c.floor);
    EXPECT_EQ(p.coverageTargetPerBand, c.coverage) << c.floor;
    EXPECT_EQ(p.maximumRegularsPerBand, c.maxRegulars) << c.floor;
    EXPECT_EQ(p.minimumGroupsPerBand, c.minGroups) << c.floor;
    EXPECT_EQ(p.eliteLeaderGroups, c.elites) << c.floor;
    EXPECT_EQ(p.effectiveRegularsPerBand, c.effective) << c.floor;
    EXPECT_EQ(p.maximumEscortsPerElite, 2);
    const FloorSpacing s = getFloorSpacing(c.floor);
    EXPECT_EQ(s.coverageGroupSize.min, c.coverMin) << c.floor;
    EXPECT_EQ(s.coverageGroupSize.max, c.coverMax) << c.floor;
    EXPECT_EQ(s.depthGuardDistance, c.guard) << c.floor;
    EXPECT_EQ(s.proceduralCenterAvoidRadius, c.avoid) << c.floor;
  }
  // std::span has no operator==, so the pools are copied into vectors. The comparison includes
  // order, which matters: floor 1's coverage and escort pools hold the same three kinds in a
  // different sequence.
  auto names = [](std::span<const std::string_view> pool) { return std::vector<std::string_view>(pool.begin(), pool.end()); };
  using V = std::vector<std::string_view>;
  EXPECT_EQ(names(getDepthCoverageTypePoolForFloor(1, false)), (V{"twig-blight", "masked-forest-spirit", "flower-monster"}));
  EXPECT_EQ(names(getEliteEscortTypePoolForFloor(1, false)), (V{"masked-forest-spirit", "twig-blight", "flower-monster"}));
  EXPECT_EQ(names(getDepthCoverageTypePoolForFloor(8, false)), (V{"black-pudding", "ghost"}));
  EXPECT_EQ(names(getEliteEscortTypePoolForFloor(1, true)), (V{"elven-assassin", "zombie-cultist", "shardsoul-slayer"}));
  // The limit of two per kind within a group applies on floor 9 and is off on floor 8. The floor 9
  // group test in the population tests relies on it.
  EXPECT_TRUE(getGroupDiversity(9).active());
  EXPECT_EQ(getGroupDiversity(9).maxPerType, 2);
  EXPECT_FALSE(getGroupDiversity(8).active());
  EXPECT_EQ(getGroupSizeRange(4, false).max, 3);
}

// A kind's name isn't a reliable sheet name: the archivist draws from "cultist-horror", and the
// forest spirit's sheet uses underscores. fishfolk-brute is listed twice because the boss flag
// changes its name key while the kind stays the same.
TEST(EnemyCatalog, KindsCarryTheirSheetRangeAndNameKey) {
  const struct {
    const char* type;
    bool boss;
    const char* sheet;
    int columns, rows, frameW, frameH;
    double range;
    EnemyRole role;
    const char* nameKey;
  } cases[] = {
      {"masked-forest-spirit", false, "masked_forest_spirit", 4, 6, 64, 64, 40, EnemyRole::Front,
       "misc.enemyMaskedForestSpiritName"},
      {"skeleton-warrior", false, "skeleton-warrior", 10, 10, 32, 32, 34, EnemyRole::Front,
       "misc.enemySkeletonWarriorName"},
      {"witch", true, "witch", 10, 6, 32, 32, 220, EnemyRole::Support, "misc.enemyWitchBossName"},
      {"anubis", true, "anubis", 12, 14, 64, 96, 280, EnemyRole::Ranged, "misc.enemyAnubisBossName"},
      {"frosty-slime", true, "frosty-slime", 16, 7, 64, 96, 68, EnemyRole::Front, "misc.enemyFrostySlimeBossName"},
      {"fishfolk-brute", true, "fishfolk-brute", 8, 6, 32, 32, 38, EnemyRole::Front, "misc.enemyFishfolkBruteBossName"},
      {"fishfolk-brute", false, "fishfolk-brute", 8, 6, 32, 32, 38, EnemyRole::Front, "misc.enemyFishfolkBruteName"},
      {"cultist", false, "cultist", 9, 5, 32, 32, 0, EnemyRole::Front, "misc.enemyCultistName"},
      {"the-archivist", true, "cultist-horror", 16, 7, 96, 96, 68, EnemyRole::Front, "misc.enemyTheArchivistName"},
      {"elven-assassin", false, "elven-assassin", 0, 0, 0, 0, 40, EnemyRole::Front, "misc.nightModeEnemyElvenAssassin"},
      {"giant-black-pudding", true, "giant-black-pudding", 16, 7, 224, 128, 74, EnemyRole::Front,
       "misc.enemyGiantBlackPuddingName"},
      {"imp", false, "imp", 8, 12, 32, 32, 260, EnemyRole::Ranged, "misc.enemyImpName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const EnemyKind* kind = findEnemyKind(c.type);
    // A fatal check, since the lines below dereference the pointer. It leaves the whole test, so
    // kinds later in the table go unchecked after a miss.
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->sheet, c.sheet);
    EXPECT_EQ(kind->columns, c.columns);
    EXPECT_EQ(kind->rows, c.rows);
    EXPECT_EQ(kind->frameWidth, c.frameW);
    EXPECT_EQ(kind->frameHeight, c.frameH);
    EXPECT_EQ(kind->attackRange, c.range);
    EXPECT_EQ(kind->role, c.role);
    EXPECT_EQ(enemyNameKey(c.type, c.boss), c.nameKey);
  }
  // The exact count makes adding or removing a kind a deliberate change here. An unknown kind
  // gives a null pointer and an empty name key, so callers must check before using either.
  EXPECT_EQ(enemyKinds().size(), 43u);
  EXPECT_EQ(findEnemyKind("dragon"), nullptr);
  EXPECT_EQ(enemyNameKey("dragon", false), "");
  EXPECT_EQ(enemyNameKey(kMiniFlyType, false), "misc.enemyMiniFlyName");
  // A doppelganger spawns under the lost wanderer's name and has its own name key besides, so the
  // two lookups aren't interchangeable.
  EXPECT_EQ(enemySpawnNameKey("doppelganger", false), "misc.enemyLostWandererName");
  EXPECT_EQ(enemyNameKey("doppelganger", false), "misc.enemyDoppelgangerName");
  EXPECT_EQ(enemySpawnState("flower-monster"), "hide");
  EXPECT_EQ(enemySpawnState("zombie-cultist"), "respawn");
  EXPECT_EQ(enemySpawnAttackCooldown("zombie-cultist"), 1.1);
  EXPECT_EQ(enemySpawnState("cobra"), "idle");
  // Multipliers: listed, listed all-1 (night), unlisted.
  EXPECT_EQ(getEnemyTypeMultipliers("twig-blight").hp, 0.9);
  EXPECT_EQ(getEnemyTypeMultipliers("mini-fly").atk, 0.65);
  EXPECT_EQ(getEnemyTypeMultipliers("zombie-cultist").xp, 1);
  EXPECT_EQ(getEnemyTypeMultipliers("fishfolk-whipe").sp, 1);
  // An unknown kind gets neutral multipliers of 1, so scaling by them leaves its numbers
  // unchanged.
  EXPECT_EQ(getEnemyTypeMultipliers("dragon").rareChest, 1);
}

}  // namespace
}  // namespace qwib
