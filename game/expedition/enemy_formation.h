#pragma once
// The ring of lanes melee enemies take around the parrot, so a crowd surrounds it instead of piling
// onto one spot. Lanes are handed out a few times a second, and an enemy keeps its lane while it can,
// so the ring does not reshuffle as enemies jostle. Owned by the enemy runtime.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/run_parrot.h"

namespace qwib {

struct FormationTarget {
  double x = 0;
  double y = 0;
  double stop = 0;
};

class EnemyFormation {
 public:
  static constexpr int kLaneCount = 8;  // lane k points at angle k·π/4 from the parrot

  // Every 0.4 s (or when runKey changes) re-assigns the 8 lanes among the nearest living non-boss,
  // non-projectile front-role enemies within 240 px of the parrot (enemy.role == EnemyRole::Front;
  // projectiles: enemy.family == EnemyFamily::Projectile). `parrot` null or dead: no lanes.
  // Distances are from the enemies' combat anchors.
  void update(const std::string& runKey, std::span<const DungeonEnemy> enemies, const RunParrot* parrot, double dt);
  // Where the enemy's feet should head so that its anchor (`anchorOffset` above them) ends on its lane
  // point, max(10, range - 8) from the parrot, stop 2; without a lane, or with its anchor beyond 240 px,
  // the parrot itself, stop range - 2.
  FormationTarget target(const DungeonEnemy& enemy, const RunParrot& parrot, double range, double anchorOffset) const;
  // A front enemy within range + base of the parrot crowds in closer: min(base, max(12, range / 2)).
  double separationRadius(const DungeonEnemy& enemy, const RunParrot& parrot, double range, double anchorOffset,
                          double base) const;
  void clear();

  // The enemy's lane, -1 when it has none.
  int laneOf(EnemyId id) const;

 private:
  void assign(std::span<const DungeonEnemy> enemies, const RunParrot& parrot);

  std::array<EnemyId, kLaneCount> laneOwners_{};  // 0: free
  double refreshIn_ = 0;
  bool seenRun_ = false;
  std::string runKey_;
  // Reused per assignment: candidates by distance, and the lanes before it.
  struct Candidate {
    double distanceSquared;
    size_t index;
  };
  std::vector<Candidate> candidates_;
};

}  // namespace qwib
