#pragma once
// An enemy's numbers at the moment it spawns at a point: the depth-scaled health, the attack that
// follows from it, the floor-scaled skill point reward, the shiny roll and the elite bonus.
#include <string>
#include <string_view>

#include "game/expedition/enemy_floor_scaling.h"

namespace qwib {

class EnemyDepthBalance;
class Random;

inline constexpr double ELITE_HEALTH_MULTIPLIER = 5.5;
inline constexpr double ELITE_ATTACK_MULTIPLIER = 1.42;
inline constexpr double ELITE_SPEED_MULTIPLIER = 1.14;
inline constexpr double ELITE_XP_MULTIPLIER = 9.5;
inline constexpr double ELITE_SKILL_POINT_MULTIPLIER = 4.5;

// The balance versions a run map's floor is stamped with ("<map>:<floor>:<version>"); a floor whose
// stamp differs is rescaled: depth changes rescale every number, skill point changes the reward.
inline constexpr int ENEMY_DEPTH_BALANCE_VERSION = 19;
inline constexpr int ENEMY_SKILL_POINT_BALANCE_VERSION = 12;

struct EnemySpawnNumbers {
  double health = 1;
  double maxHealth = 1;
  double attack = 1;
  double defense = 0;
  double speed = 1;
  double xpReward = 0;
  double skillPointReward = 0;
  bool isShiny = false;
  double shinyHealthMultiplier = 1;
  bool isElite = false;
  double depthRatio = 0;  // of the spawn point
};

// Where and what: the floor-scaled stats of the kind (resolveEnemyStatsForMapSpawn), the map and
// point it spawns at, its floor key and the chance of a shiny (clamped to 0..1).
struct EnemySpawnPoint {
  int mapId = 0;
  double x = 0;
  double y = 0;
  double floorKey = 1;
  double shinyChance = 0;
};

// Draws the health quantile, then the shiny roll and its multiplier, from `random`.
EnemySpawnNumbers buildEnemySpawnNumbers(const EnemyDepthBalance& balance, std::string_view type,
                                         const EnemyFloorStats& stats, const EnemySpawnPoint& at, Random& random);
// The same numbers for a new point, keeping the enemy's shiny and elite factors (a group moved to
// another band). Health is full.
void rescaleEnemySpawnNumbers(const EnemyDepthBalance& balance, std::string_view type, const EnemyFloorStats& stats,
                              const EnemySpawnPoint& at, Random& random, EnemySpawnNumbers& numbers);
// A depth balance change on a live enemy: the numbers anew from its spawn point, its shiny and elite
// factors kept, its health keeping its fraction (at least 1 while alive, 0 when dead).
void rescaleEnemyForDepthBalance(const EnemyDepthBalance& balance, std::string_view type,
                                 const EnemyFloorStats& stats, const EnemySpawnPoint& spawnPoint, bool alive,
                                 Random& random, EnemySpawnNumbers& numbers);
// A skill point balance change: the reward anew from the stored max health without its shiny and
// elite factors.
double rescaleEnemySkillPointReward(const EnemyDepthBalance& balance, std::string_view type,
                                    const EnemyFloorStats& stats, const EnemySpawnPoint& spawnPoint,
                                    const EnemySpawnNumbers& numbers);
std::string enemyBalanceStamp(int mapId, int floor, int version);

// The half-boss bonus of an elite leader; a second call changes nothing.
void applyEliteHalfBossBonus(EnemySpawnNumbers& numbers);

}  // namespace qwib
