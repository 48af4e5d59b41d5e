#pragma once
// The expedition's enemy kinds (assets/expedition/enemies.def and enemy_multipliers.def, compiled
// in and checked row by row): base stats, sprite sheet layout, attack range and role at spawn, the
// per-kind multipliers of the floor scaling, and the translation keys of their display names.
// Plain data and pure functions; the enemy runtime, combat and drawing read them.
#include <span>
#include <string_view>

namespace qwib {

// The three roles the floor-9 group mix balances.
enum class EnemyRole { Front, Ranged, Support };

struct EnemyBaseStats {
  double health = 1;
  double attack = 0;
  double defense = 0;
  double speed = 1;
  double xpBase = 0;
  double skillPointReward = 0;
};

struct EnemyKind {
  std::string_view type;  // "cobra", "skeleton-warrior" ...
  EnemyBaseStats base;
  std::string_view sheet;  // sprite sheet id
  // Grid (columns x rows) and frame size in px; all 0 for a kind whose own sheet's metadata lays
  // it out (the three night kinds).
  int columns = 0;
  int rows = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  double attackRange = 40;  // px, at spawn
  EnemyRole role = EnemyRole::Front;
};

// hp, atk, xp and sp scale the floor's stats; the chest columns are carried, no drop rule reads them.
struct EnemyTypeMultipliers {
  double hp = 1;
  double atk = 1;
  double xp = 1;
  double sp = 1;
  double commonChest = 1;
  double rareChest = 1;
};

// The summoned minion: no base stats (its minions are built directly), but multipliers.
inline constexpr std::string_view kMiniFlyType = "mini-fly";
inline constexpr std::string_view kEnemyShinyNameKey = "misc.enemyShinyName";  // "Shiny {name}"

// Every kind with base stats, in the table's order.
std::span<const EnemyKind> enemyKinds();
// The kind's row, or nullptr for an unknown type (its spawns are skipped).
const EnemyKind* findEnemyKind(std::string_view type);
// The kind's base stats, or nullptr for an unknown type.
const EnemyBaseStats* findEnemyBaseStats(std::string_view type);
// The kind's multipliers; 1 in every column for a kind without a row (unknown types too).
EnemyTypeMultipliers getEnemyTypeMultipliers(std::string_view type);
// Front for a kind not in the table.
EnemyRole getEnemyRole(std::string_view type);
// The range at spawn in px; 40 for a kind not in the table.
double getEnemyAttackRange(std::string_view type);
// "elven-assassin", "zombie-cultist" and "shardsoul-slayer".
bool isNightEnemyType(std::string_view type);

// The translation key of the kind's name: "misc.enemy" + the type in PascalCase + "Name"
// ("misc.enemySkeletonWarriorName"), but the named bosses ("witch", "anubis", "frosty-slime" and a
// boss "fishfolk-brute": "misc.enemy<Type>BossName") and the night kinds
// ("misc.nightModeEnemy<Type>"). "" for a type that is neither in the table nor "mini-fly".
std::string_view enemyNameKey(std::string_view type, bool isBoss);
// The name a freshly spawned enemy shows: the doppelganger hides as "misc.enemyLostWandererName"
// until it transforms; every other kind its enemyNameKey.
std::string_view enemySpawnNameKey(std::string_view type, bool isBoss);
// The state at spawn: "hide" (flower-monster), "respawn" (zombie-cultist), else "idle".
std::string_view enemySpawnState(std::string_view type);
// The attack cooldown at spawn in s: 1.1 for the zombie cultist rising from the ground, else 0.
double enemySpawnAttackCooldown(std::string_view type);

}  // namespace qwib
