/*
 * Checks how crowded enemies push each other apart, stay inside the level and walk home, using
 * hand-computed positions. Separation works in two steps: rebuild fills a quadtree from the enemy
 * list, then separate moves one indexed enemy away from the neighbours the tree returns. The
 * overlap pass needs no tree; it shifts both members of a close pair and then clamps to the
 * bounds. The enemies start from default fields plus a position, and a test changes just the field
 * under study. Random-looking directions come from indices and a phase number, so results can be
 * compared exactly between runs.
 */
#include "game/expedition/enemy_crowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/base/vec2.h"

namespace qwib {
namespace {

constexpr QuadtreeRange kCrowdTree{1000, 1000, 1000, 1000};
constexpr Rect kCrowdBounds{0, 0, 2000, 2000};

// Health, state, family and group keep their defaults, and the tests rely on those defaults
// meaning a living, ordinary enemy that pushes and is pushed.
DungeonEnemy crowdEnemy(double x, double y) {
  DungeonEnemy e;
  e.type = "ghoul";
  e.x = x;
  e.y = y;
  return e;
}

// The rebuild has to come first, since separate finds neighbours through the tree. With radius 50
// and dt 0.1 a push of weight 1 is 175 * 0.1 = 17.5 px, the factor used in the expectations below.
void separateOne(std::vector<DungeonEnemy>& enemies, size_t index, double dt = 0.1, int phase = 0) {
  EnemySeparation separation;
  separation.rebuild(enemies, kCrowdTree);
  separation.separate(enemies, index, 50, dt, phase);
}

TEST(EnemySeparation, NeighboursPushByNearnessAndTheEnemyMovesByTheAverage) {
  // One neighbour 20 px east inside 50: weight 0.6, times 175 px/s for 0.1 s.
  std::vector<DungeonEnemy> pair{crowdEnemy(500, 500), crowdEnemy(520, 500)};
  // Weight falls linearly with distance: 1 - 20/50 = 0.6, so the enemy moves 10.5 px west, to
  // 489.5.
  separateOne(pair, 0);
  EXPECT_DOUBLE_EQ(pair[0].x, 500 - 0.6 * 17.5);
  EXPECT_DOUBLE_EQ(pair[0].y, 500);
  EXPECT_DOUBLE_EQ(pair[1].x, 520);  // only the enemy asked about moves

  // Two neighbours, west and south: the pushes are averaged, not added.
  std::vector<DungeonEnemy> corner{crowdEnemy(500, 500), crowdEnemy(480, 500), crowdEnemy(500, 520)};
  separateOne(corner, 0);
  // Each neighbour weighs 0.6 on its own axis; dividing by two neighbours leaves 0.3 per axis, or
  // 5.25 px east and 5.25 px north.
  EXPECT_DOUBLE_EQ(corner[0].x, 500 + 0.3 * 17.5);
  EXPECT_DOUBLE_EQ(corner[0].y, 500 - 0.3 * 17.5);

  // Out of the radius, nothing.
  std::vector<DungeonEnemy> apart{crowdEnemy(500, 500), crowdEnemy(550, 500), crowdEnemy(500, 440)};
  // One neighbour sits exactly on the radius, where the weight reaches 0, and the other is 60 px
  // away.
  separateOne(apart, 0);
  EXPECT_DOUBLE_EQ(apart[0].x, 500);
  EXPECT_DOUBLE_EQ(apart[0].y, 500);
}

TEST(EnemySeparation, DeadDyingMiniFlyAndSpecialPhaseNeighboursDoNotPush) {
  const std::vector<std::function<void(DungeonEnemy&)>> cases = {
      [](DungeonEnemy& e) { e.health = 0; },
      [](DungeonEnemy& e) { e.state = EnemyState::Death; },
      [](DungeonEnemy& e) { e.family = EnemyFamily::MiniFly; },
      [](DungeonEnemy& e) { e.assassinPhase = "vanish"; },
      [](DungeonEnemy& e) { e.state = EnemyState::Ritual; },
      [](DungeonEnemy& e) { e.state = EnemyState::Sacrifice; },
      [](DungeonEnemy& e) { e.state = EnemyState::Transform; },
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<DungeonEnemy> pair{crowdEnemy(500, 500), crowdEnemy(520, 500)};
    // The change is made before separateOne rebuilds, so a neighbour may be dropped either while
    // the tree is filled or during the query; this test accepts both.
    cases[i](pair[1]);
    separateOne(pair, 0);
    EXPECT_DOUBLE_EQ(pair[0].x, 500) << i;
  }
}

TEST(EnemySeparation, ACoincidentPairPartsTheSameWayEveryTime) {
  // Builds a new pair on every call, so a result depends on the index and phase alone and not on
  // an earlier push.
  const auto firstPush = [](size_t index, int phase) {
    std::vector<DungeonEnemy> pair{crowdEnemy(500, 500), crowdEnemy(500, 500)};
    separateOne(pair, index, 0.1, phase);
    return Vec2{pair[index].x - 500, pair[index].y - 500};
  };
  for (int phase : {0, 1, 2}) {
    const Vec2 a = firstPush(0, phase), b = firstPush(1, phase);
    EXPECT_NEAR(std::hypot(a.x, a.y), 17.5, 1e-9);  // a full push (weight 1)
    EXPECT_NEAR(a.x, -b.x, 1e-9);                   // the two are pushed opposite ways
    EXPECT_NEAR(a.y, -b.y, 1e-9);
    const Vec2 again = firstPush(0, phase);
    // Exact equality, not a tolerance: the same index and phase must give the same direction to
    // the last bit.
    EXPECT_EQ(again.x, a.x);
    EXPECT_EQ(again.y, a.y);
  }
  // The direction comes from the phase too.
  const Vec2 p0 = firstPush(0, 0), p1 = firstPush(0, 1);
  EXPECT_GT(std::hypot(p0.x - p1.x, p0.y - p1.y), 1e-3);

  // Both asked in turn end apart.
  std::vector<DungeonEnemy> pair{crowdEnemy(500, 500), crowdEnemy(500, 500)};
  EnemySeparation separation;
  separation.rebuild(pair, kCrowdTree);
  separation.separate(pair, 0, 50, 0.1, 0);
  separation.separate(pair, 1, 50, 0.1, 0);
  // The first call opens a 17.5 px gap. The second enemy then sees its neighbour at that distance,
  // weight 0.65, and backs off another 11.375 px, so the gap ends near 28.9.
  EXPECT_GT(std::hypot(pair[0].x - pair[1].x, pair[0].y - pair[1].y), 17.5);
}

TEST(EnemySeparation, TheTreeIsRebuiltOverTheLivingNonFlies) {
  std::vector<DungeonEnemy> enemies{crowdEnemy(500, 500), crowdEnemy(520, 500)};
  EnemySeparation separation;
  separation.rebuild(enemies, kCrowdTree);
  // Moved after the rebuild: still found where it was inserted, measured where it is.
  enemies[1].x = 510;
  separation.separate(enemies, 0, 50, 0.1, 0);
  // Distance is taken from the current x of 510, so the weight is 1 - 10/50 = 0.8; the inserted
  // position would have given 0.6.
  EXPECT_DOUBLE_EQ(enemies[0].x, 500 - 0.8 * 17.5);
  // A rebuild after the neighbour died forgets it, and reuses the tree.
  enemies[0].x = 500;
  enemies[1].health = 0;
  separation.rebuild(enemies, kCrowdTree);
  // Alive again, but absent from the tree until the next rebuild, so it still does not push.
  enemies[1].health = 10;
  separation.separate(enemies, 0, 50, 0.1, 0);
  EXPECT_DOUBLE_EQ(enemies[0].x, 500);
  // A stale index past the list is ignored.
  separation.rebuild(std::vector<DungeonEnemy>{crowdEnemy(500, 500), crowdEnemy(520, 500)}, kCrowdTree);
  // The list given to rebuild was a temporary and no longer exists here, so separate has to read
  // enemies from the list it is passed. The tree still holds index 1, which this list lacks.
  std::vector<DungeonEnemy> shorter{crowdEnemy(500, 500)};
  separation.separate(shorter, 0, 50, 0.1, 0);
  EXPECT_DOUBLE_EQ(shorter[0].x, 500);
}

TEST(EnemyCrowd, BaseSeparationRadius) {
  const struct {
    EnemyFamily family;
    const char* groupId;
    double expected;
  } cases[] = {
      {EnemyFamily::MiniFly, "pack_3_0_123", 14},  // a fly in a group is still a fly
      {EnemyFamily::Melee, "pack_3_0_123", 52 * 1.1},
      {EnemyFamily::Witch, "witch_guard_2_5", 52 * 1.1},
      {EnemyFamily::Melee, "", 50},              // no group
      {EnemyFamily::Melee, "solo_enemy_1", 50},  // the solo name some records carry
  };
  for (const auto& c : cases) {
    DungeonEnemy e;
    e.family = c.family;
    e.groupId = c.groupId;
    EXPECT_DOUBLE_EQ(enemySeparationBaseRadius(e), c.expected) << c.groupId;
  }
}

TEST(EnemyCrowd, OverlappingPairsAreKeptApartByTheLargerMinimum) {
  const auto boss = [](DungeonEnemy& e) { e.isBoss = true; };
  const auto nothing = [](DungeonEnemy&) {};
  // The minimum distance is 28, or 34 when either enemy is a boss; two bosses do not raise it
  // further. One pass closes 55% of the overlap: at gap 20 the overlap is 8, so the pair parts by
  // 4.4 to 24.4. At gap 27.5 that share would be 0.275, so the 0.5 floor applies.
  const struct {
    const char* name;
    double gap;
    std::function<void(DungeonEnemy&)> first, second;
    double expectedGap;
  } cases[] = {
      {"regular pair", 20, nothing, nothing, 20 + 0.55 * 8},
      {"a boss: 34", 30, boss, nothing, 30 + 0.55 * 4},
      {"two bosses", 30, boss, boss, 30 + 0.55 * 4},
      {"a small overlap moves at least 0.5", 27.5, nothing, nothing, 28},
      {"not overlapping", 30, nothing, nothing, 30},
      {"a mini fly", 5, [](DungeonEnemy& e) { e.family = EnemyFamily::MiniFly; }, nothing, 5},
      {"dead", 5, [](DungeonEnemy& e) { e.health = 0; }, nothing, 5},
      {"dying", 5, [](DungeonEnemy& e) { e.state = EnemyState::Death; }, nothing, 5},
      {"special phase", 5, nothing, [](DungeonEnemy& e) { e.assassinPhase = "blink"; }, 5},
  };
  for (const auto& c : cases) {
    std::vector<DungeonEnemy> pair{crowdEnemy(500, 500), crowdEnemy(500 + c.gap, 500)};
    c.first(pair[0]);
    c.second(pair[1]);
    resolveRuntimeEnemyOverlaps(pair, kCrowdBounds, 0);
    EXPECT_NEAR(pair[1].x - pair[0].x, c.expectedGap, 1e-9) << c.name;
    // An unchanged sum of the two x values means the midpoint stayed put, so neither enemy took
    // more than its half.
    EXPECT_NEAR(pair[0].x + pair[1].x, 1000 + c.gap, 1e-9) << c.name;  // each moves half
    EXPECT_EQ(pair[0].y, 500) << c.name;
  }

  // A pair on one spot parts along a line drawn from the indices and the phase, the same each time.
  const auto part = [](int phase) {
    std::vector<DungeonEnemy> pair{crowdEnemy(500, 500), crowdEnemy(500, 500)};
    resolveRuntimeEnemyOverlaps(pair, kCrowdBounds, phase);
    return pair;
  };
  const std::vector<DungeonEnemy> parted = part(4);
  // At distance zero the whole minimum of 28 counts as overlap, giving 15.4 px.
  EXPECT_NEAR(std::hypot(parted[0].x - parted[1].x, parted[0].y - parted[1].y), 0.55 * 28, 1e-9);
  EXPECT_NEAR(parted[0].x + parted[1].x, 1000, 1e-9);
  EXPECT_EQ(part(4)[0].x, parted[0].x);
  EXPECT_EQ(part(4)[0].y, parted[0].y);
}

TEST(EnemyCrowd, OverlapResolutionClampsTheLivingIntoTheBounds) {
  std::vector<DungeonEnemy> enemies{crowdEnemy(-10, 2100), crowdEnemy(2050, -5), crowdEnemy(-10, -10),
                                    crowdEnemy(2500, 500)};
  enemies[1].state = EnemyState::Ritual;  // special phases are clamped too
  enemies[2].health = 0;                  // the dead are left where they lie
  // Flies skip the overlap push but not the clamp, so this one is still brought back from 2500 to
  // 2000.
  enemies[3].family = EnemyFamily::MiniFly;
  resolveRuntimeEnemyOverlaps(enemies, kCrowdBounds, 0);
  EXPECT_EQ(enemies[0].x, 0);
  EXPECT_EQ(enemies[0].y, 2000);
  EXPECT_EQ(enemies[1].x, 2000);
  EXPECT_EQ(enemies[1].y, 0);
  EXPECT_EQ(enemies[2].x, -10);
  EXPECT_EQ(enemies[3].x, 2000);
  // Pushed out by an overlap near the edge, then clamped.
  std::vector<DungeonEnemy> edge{crowdEnemy(1, 500), crowdEnemy(11, 500)};
  resolveRuntimeEnemyOverlaps(edge, kCrowdBounds, 0);
  EXPECT_EQ(edge[0].x, 0);
  // The overlap is 28 - 10 = 18, so each side moves 4.95. The left one would reach -3.95 and is
  // clamped to 0; the right one does not take over the lost distance and ends at 15.95.
  EXPECT_NEAR(edge[1].x, 11 + 0.5 * 0.55 * 18, 1e-9);
}

TEST(EnemyCrowd, SpecialPhasesAndSpawnReturningTypes) {
  DungeonEnemy e;
  EXPECT_FALSE(isEnemyInSpecialPhase(e));
  e.assassinPhase = "fall";
  EXPECT_TRUE(isEnemyInSpecialPhase(e));
  // Cleared so that the states below are tested alone; a non-empty phase name would already make
  // the answer true.
  e.assassinPhase = "";
  for (EnemyState s : {EnemyState::Ritual, EnemyState::Sacrifice, EnemyState::Transform}) {
    e.state = s;
    EXPECT_TRUE(isEnemyInSpecialPhase(e)) << enemyStateName(s);
  }
  e.state = EnemyState::Attack;
  EXPECT_FALSE(isEnemyInSpecialPhase(e));

  for (const char* type : {"hell-critter", "imp", "cacodaemon", "cultist-brute", "the-archivist"}) {
    e.type = type;
    EXPECT_TRUE(returnsToOriginalSpawn(e)) << type;
  }
  // The whole type name has to match: "imp" returns but "imp-lord" does not, and "cultist-brute"
  // does but "cultist" does not.
  for (const char* type : {"ghoul", "witch", "cultist", "imp-lord", ""}) {
    e.type = type;
    EXPECT_FALSE(returnsToOriginalSpawn(e)) << type;
  }
}

TEST(EnemyCrowd, WalkingHomeSnapsWithin3Px) {
  // The walk home runs at 1.1 times the speed: 50 * 1.1 * 0.1 = 5.5 px. Zero and NaN fall back to
  // the default speed, while a small positive speed is raised to 1.
  const struct {
    double speed, defaultSpeed;
    double expectedStep;  // px in 0.1 s
  } speeds[] = {
      {50, 62, 5.5},
      {0, 62, 6.82},    // unset: the default
      {0.5, 62, 0.11},  // at least 1 px/s
      {NAN, 40, 4.4},
  };
  for (const auto& c : speeds) {
    DungeonEnemy e = crowdEnemy(100, 0);
    e.originalX = 0;
    e.originalY = 0;
    e.speed = c.speed;
    e.state = EnemyState::Walk;
    // False means still on the way; true is returned by the call that reaches the spawn point.
    EXPECT_FALSE(moveEnemyBackToOriginalSpawn(e, 0.1, kCrowdBounds, c.defaultSpeed));
    EXPECT_NEAR(e.x, 100 - c.expectedStep, 1e-9) << c.speed;
    EXPECT_EQ(e.y, 0);
    EXPECT_FALSE(e.facingRight);
    EXPECT_EQ(e.state, EnemyState::Walk);
  }

  DungeonEnemy e = crowdEnemy(100, 0);
  e.originalX = 0;
  e.originalY = 0;
  e.speed = 50;
  // Counts the calls that return false. After 17 of them x is 100 - 93.5 = 6.5; the next step
  // reaches 1.0 and snaps to 0 within the same call. The cap of 100 ends the loop if arrival never
  // comes.
  int steps = 0;
  while (!moveEnemyBackToOriginalSpawn(e, 0.1, kCrowdBounds, 62) && steps < 100) ++steps;
  EXPECT_EQ(steps, 17);  // 5.5 px a step: the 18th ends within 3 px
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.y, 0);
  EXPECT_EQ(e.state, EnemyState::Idle);

  // Already within 3 px: snaps without a step.
  DungeonEnemy near = crowdEnemy(302, 402);
  near.originalX = 300;
  near.originalY = 400;
  // The distance is about 2.83 px, and with dt 0 no step could cover it, so the snap check must
  // also run before moving.
  EXPECT_TRUE(moveEnemyBackToOriginalSpawn(near, 0, kCrowdBounds, 62));
  EXPECT_EQ(near.x, 300);
  EXPECT_EQ(near.y, 400);

  // No spawn point: the group centre.
  DungeonEnemy grouped = crowdEnemy(500, 500);
  // A NaN in x alone is enough to discard the spawn point. The walk then heads for (500, 600) at
  // 100 * 1.1 * 0.1 = 11 px a step.
  grouped.originalX = NAN;
  grouped.groupCenterX = 500;
  grouped.groupCenterY = 600;
  grouped.speed = 100;
  EXPECT_FALSE(moveEnemyBackToOriginalSpawn(grouped, 0.1, kCrowdBounds, 62));
  EXPECT_NEAR(grouped.y, 511, 1e-9);
}

}  // namespace
}  // namespace qwib
