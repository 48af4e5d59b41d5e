#pragma once
// The run's recent parrot hit effects, which the drawing turns into sparks: short-lived, at most one
// per enemy in a blink, and few, so a fast parrot on a crowd does not flood the screen.
#include <cstddef>
#include <span>
#include <vector>

#include "game/expedition/dungeon_enemy.h"

namespace qwib {

struct ParrotHitEffect {
  double x = 0, y = 0;  // the enemy's hit effect anchor
  bool lethal = false;
  int direction = 1;  // -1 struck toward the left, 1 toward the right
  EnemyId enemyId = 0;
  double time = 0;  // s of run time when it was struck
};

class ParrotHitEffects {
 public:
  static constexpr std::size_t kCapacity = 18;
  static constexpr double kLifetime = 0.26;     // s
  static constexpr double kMergeWindow = 0.08;  // s

  ParrotHitEffects();

  // Drops the effects older than the lifetime, then either folds the hit into its enemy's effect
  // younger than the merge window (lethal flags combined; answers false: no new spark, flash or
  // callback) or adds it, the oldest going when the list is full (answers true).
  bool record(const ParrotHitEffect& hit);
  // Drops the effects older than the lifetime at `now`.
  void prune(double now);
  std::span<const ParrotHitEffect> entries() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::vector<ParrotHitEffect> entries_;  // oldest first
};

}  // namespace qwib
