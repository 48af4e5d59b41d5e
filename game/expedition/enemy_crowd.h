#pragma once
// How the floor's enemies keep out of each other's way: a soft push between neighbours each step,
// a hard pass that pulls overlapping pairs apart, and the walk back home. Positions only; the enemy
// runtime decides who takes part and when.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "game/base/rect.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/world/quadtree.h"

namespace qwib {

// Enemies in a special phase (assassinPhase set, or state Ritual / Sacrifice / Transform) neither push nor
// are pushed.
bool isEnemyInSpecialPhase(const DungeonEnemy& enemy);

class EnemySeparation {
 public:
  // Rebuilds the neighbour tree over the living enemies (mini flies, family MiniFly, are not inserted);
  // `boundary` from getCombatQuadtreeBoundary (spawn_geometry.h). Reuses its nodes and scratch buffers.
  void rebuild(std::span<const DungeonEnemy> enemies, const QuadtreeRange& boundary);
  // Pushes enemies[index] away from its living neighbours inside `radius` (dying, mini fly and special-phase
  // ones aside): each by (radius - distance) / radius along the line between them, one on the same spot in a
  // direction drawn from the two indices and `phase`; the enemy moves by the average push × 175·dt.
  // Neighbours come from the last rebuild, measured at their current positions.
  void separate(std::span<DungeonEnemy> enemies, size_t index, double radius, double dt, int phase);

 private:
  struct Point {
    double x = 0;
    double y = 0;
    size_t index = 0;
  };
  std::unique_ptr<Quadtree<Point>> tree_;
  std::vector<Point> found_;
};

// Base separation radius: 14 for a mini fly, 52 × 1.1 for a member of a group (a groupId of its own, not a
// "solo_" one), else 50.
double enemySeparationBaseRadius(const DungeonEnemy& enemy);
// Keeps living pairs apart by their minimum distances (34 when either is a boss, else 28; mini flies, dying
// and special-phase enemies take no part), then clamps every living enemy into bounds.
void resolveRuntimeEnemyOverlaps(std::span<DungeonEnemy> enemies, const Rect& bounds, int phase);
// The types that walk back to their spawn point rather than their group centre.
bool returnsToOriginalSpawn(const DungeonEnemy& enemy);
// Walks toward the spawn point (else, when that is not a number, the group centre) at
// 1.1*max(1, speed or defaultSpeed); within 3 px it snaps, idles (state Idle) and answers true.
bool moveEnemyBackToOriginalSpawn(DungeonEnemy& enemy, double dt, const Rect& bounds, double defaultSpeed);

}  // namespace qwib
