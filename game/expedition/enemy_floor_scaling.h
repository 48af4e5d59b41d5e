#pragma once
// A kind's stats on a floor before depth: the table's base stats grown by the floor key (with the
// kind's multipliers and a boss's extra), then any values a map-placed spawn names itself.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json_fwd.h"
#include "game/expedition/enemy_catalog.h"

namespace qwib {

struct EnemyFloorStats {
  double health = 1;
  double attack = 1;
  double defense = 0;
  double speed = 1;
  double xpBase = 0;
  double skillPointReward = 0;
  bool isBoss = false;
};

// The values a map's "enemy_spawn" object sets through its `enemyStats` record.
struct EnemyStatOverrides {
  std::optional<double> health, attack, defense, speed, xpBase, skillPointReward;
  bool isBoss = false;
};

// Reads an `enemyStats` record. Absent or null: no overrides. A record of another type, a field
// that is not a finite number at or above its minimum (health, attack, speed 1; the rest 0) or an
// `isBoss` that is not a boolean is left out, and `problems` gets one line naming it (the floor's
// own value stands).
EnemyStatOverrides parseEnemyStatOverrides(const Json* enemyStats, std::vector<std::string>* problems = nullptr);

// Step one: base x multiplier x the floor growth of each stat, a boss's factors on top.
EnemyFloorStats applyFloorTypeScaling(std::string_view type, const EnemyBaseStats& base, double floorKey,
                                      bool isBoss);
// Step two: the per-floor compounding of health, attack and xp.
EnemyFloorStats applyFloorGrowth(const EnemyFloorStats& stats, double floorKey, bool isBoss);
// Both steps and the overrides; nullopt for a kind without base stats.
std::optional<EnemyFloorStats> resolveEnemyStatsForMapSpawn(std::string_view type, double floorKey, bool isBoss,
                                                            const EnemyStatOverrides* overrides = nullptr);

}  // namespace qwib
