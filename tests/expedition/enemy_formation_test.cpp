#include "game/expedition/enemy_formation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qwib {
namespace {

DungeonEnemy fighterAt(EnemyId id, double x, double y) {
  DungeonEnemy e;
  e.id = id;
  e.type = "ghoul";
  e.x = x;
  e.y = y;
  return e;
}

RunParrot parrotAt(double x, double y) {
  RunParrot p;
  p.x = x;
  p.y = y;
  return p;
}

TEST(EnemyFormation, LanesAreKeptAcrossRefreshesAndReassignedEvery400Ms) {
  const std::string run = "run-1";
  const RunParrot parrot = parrotAt(500, 500);
  std::vector<DungeonEnemy> enemies{fighterAt(1, 600, 510), fighterAt(2, 500, 600)};
  EnemyFormation formation;
  formation.update(run, enemies, &parrot, 0.016);
  EXPECT_EQ(formation.laneOf(1), 0);  // east
  EXPECT_EQ(formation.laneOf(2), 2);  // south (y grows downward)

  // A newcomer nearer to the parrot, just east of it, waits for the next refresh ...
  enemies.push_back(fighterAt(3, 590, 500));
  // Enemy 2 moves round to the south-west (lane 3's direction), now the nearest of all.
  enemies[1].x = 440;
  enemies[1].y = 560;
  for (int i = 0; i < 3; ++i) formation.update(run, enemies, &parrot, 0.1);
  EXPECT_EQ(formation.laneOf(3), -1);
  EXPECT_EQ(formation.laneOf(1), 0);
  // ... which hands out lanes nearest first: enemy 2 keeps its lane though it moved; the newcomer takes
  // east before enemy 1, who takes the free lane nearest its own direction.
  formation.update(run, enemies, &parrot, 0.1);
  EXPECT_EQ(formation.laneOf(3), 0);
  EXPECT_EQ(formation.laneOf(1), 1);
  EXPECT_EQ(formation.laneOf(2), 2);

  // A new run re-assigns at once, from scratch.
  enemies[1].x = 500;
  enemies[1].y = 400;  // north
  formation.update("run-2", enemies, &parrot, 0.016);
  EXPECT_EQ(formation.laneOf(2), 6);

  // Without a living parrot nobody has a lane.
  RunParrot dead = parrot;
  dead.health = 0;
  formation.update("run-2", enemies, &dead, 0.016);
  EXPECT_EQ(formation.laneOf(3), -1);
  formation.update("run-2", enemies, &parrot, 0.5);
  EXPECT_EQ(formation.laneOf(3), 0);
  formation.update("run-2", enemies, nullptr, 0.016);
  EXPECT_EQ(formation.laneOf(3), -1);
}

TEST(EnemyFormation, OnlyTheEightNearestFrontEnemiesWithin240PxGetLanes) {
  const RunParrot parrot = parrotAt(1000, 1000);
  std::vector<DungeonEnemy> enemies;
  // Ten front enemies on a spiral, nearest first by id.
  for (EnemyId id = 1; id <= 10; ++id) {
    const double angle = id * 0.7, d = 60 + id * 15;
    enemies.push_back(fighterAt(id, 1000 + std::cos(angle) * d, 1000 + std::sin(angle) * d));
  }
  // Right next to the parrot, but none of them takes part.
  DungeonEnemy boss = fighterAt(20, 1010, 1000);
  boss.isBoss = true;
  DungeonEnemy shot = fighterAt(21, 1000, 1010);
  shot.family = EnemyFamily::Projectile;
  DungeonEnemy archer = fighterAt(22, 990, 1000);
  archer.role = EnemyRole::Ranged;
  DungeonEnemy dead = fighterAt(23, 1000, 990);
  dead.health = 0;
  for (const DungeonEnemy& e : {boss, shot, archer, dead}) enemies.push_back(e);
  EnemyFormation formation;
  formation.update("run", enemies, &parrot, 0.016);
  for (EnemyId id = 1; id <= 10; ++id) EXPECT_EQ(formation.laneOf(id) >= 0, id <= 8) << id;
  for (EnemyId id = 20; id <= 23; ++id) EXPECT_EQ(formation.laneOf(id), -1) << id;
  std::vector<int> lanes;
  for (EnemyId id = 1; id <= 8; ++id) lanes.push_back(formation.laneOf(id));
  std::sort(lanes.begin(), lanes.end());
  EXPECT_EQ(lanes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  // One far away gets none, even alone.
  EnemyFormation lone;
  const std::vector<DungeonEnemy> far{fighterAt(1, 1241, 1000)};
  lone.update("run", far, &parrot, 0.016);
  EXPECT_EQ(lone.laneOf(1), -1);
}

TEST(EnemyFormation, TargetsStandOnTheLaneAtRangeMinus8OrOnTheParrot) {
  const RunParrot parrot = parrotAt(500, 500);
  const std::vector<DungeonEnemy> enemies{fighterAt(1, 500, 600)};  // lane 2, straight below
  EnemyFormation formation;
  formation.update("run", enemies, &parrot, 0.016);
  ASSERT_EQ(formation.laneOf(1), 2);
  const struct {
    double range, anchorOffset;
    FormationTarget expected;
  } cases[] = {
      {40, 0, {500, 532, 2}},
      {40, 27, {500, 559, 2}},  // the anchor, 27 px above the feet, ends on the lane point
      {12, 0, {500, 510, 2}},   // never nearer than 10 px
  };
  for (const auto& c : cases) {
    const FormationTarget t = formation.target(enemies[0], parrot, c.range, c.anchorOffset);
    EXPECT_NEAR(t.x, c.expected.x, 1e-9) << c.range;
    EXPECT_NEAR(t.y, c.expected.y, 1e-9) << c.range;
    EXPECT_EQ(t.stop, c.expected.stop) << c.range;
  }
  // Lane 0 points east.
  const std::vector<DungeonEnemy> east{fighterAt(2, 600, 500)};
  EnemyFormation other;
  other.update("run", east, &parrot, 0.016);
  const FormationTarget e = other.target(east[0], parrot, 40, 0);
  EXPECT_NEAR(e.x, 532, 1e-9);
  EXPECT_NEAR(e.y, 500, 1e-9);

  // Without a lane, or with the anchor beyond 240 px: the parrot itself, stop range - 2.
  const DungeonEnemy laneless = fighterAt(9, 520, 500);
  DungeonEnemy strayed = enemies[0];
  strayed.y = 768;  // anchor at 741
  for (const DungeonEnemy& who : {laneless, strayed}) {
    const FormationTarget t = formation.target(who, parrot, 40, 27);
    EXPECT_EQ(t.x, 500);
    EXPECT_EQ(t.y, 527);
    EXPECT_EQ(t.stop, 38);
  }
}

TEST(EnemyFormation, FrontEnemiesNearTheParrotSeparateLess) {
  const RunParrot parrot = parrotAt(500, 500);
  EnemyFormation formation;
  const struct {
    double distance, range;
    EnemyRole role;
    double expected;
  } cases[] = {
      {60, 40, EnemyRole::Front, 20},   // within range + base: max(12, range / 2)
      {60, 10, EnemyRole::Front, 12},   // never below 12
      {60, 200, EnemyRole::Front, 50},  // never above the base
      {91, 40, EnemyRole::Front, 50},   // beyond range + base
      {60, 40, EnemyRole::Ranged, 50},  // only the front role
      {60, 40, EnemyRole::Support, 50},
  };
  for (const auto& c : cases) {
    DungeonEnemy e = fighterAt(1, 500 + c.distance, 500);
    e.role = c.role;
    EXPECT_EQ(formation.separationRadius(e, parrot, c.range, 0, 50), c.expected) << c.distance << " " << c.range;
  }
  // Measured from the anchor: feet 100 px below, anchor 30 px below.
  const DungeonEnemy tall = fighterAt(1, 500, 600);
  EXPECT_EQ(formation.separationRadius(tall, parrot, 40, 70, 50), 20);
}

}  // namespace
}  // namespace qwib
