#pragma once
// A live enemy of the floor in combat: made from a planned spawn when the floor fills, moved,
// fought, killed and respawned by the enemy runtime, drawn by the run's renderer. Lives in the
// run's enemy list until the floor is left; never stored (respawn deadlines are, by key).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/expedition/enemy_catalog.h"

namespace qwib {

// 0 is no enemy. Unique within a run.
using EnemyId = uint32_t;

enum class EnemyState : uint8_t {
  Idle,
  Move,
  Walk,
  Attack,
  Hitting,
  Hide,
  Scared,
  Respawn,
  Transform,
  Ritual,
  Sacrifice,
  Death,
};
std::string_view enemyStateName(EnemyState state);

// Which behaviour moves a kind; resolved once from the type at spawn so the step never
// compares type names.
enum class EnemyFamily : uint8_t {
  Melee,         // the melee family, and every kind without one of its own
  MaskedSpirit,  // any type containing "masked-forest-spirit"
  Flower,
  Witch,
  Archpriest,
  AnubisWarrior,
  Anubis,  // ranged leash check, then melee until the boss patterns come
  Harpy,
  Cacodaemon,
  Imp,
  TwigBlight,
  GiantFly,
  Cultist,   // floor-9 ritual cultists: no behaviour of their own here
  MiniFly,   // the giant fly's minions
  Projectile,
};
EnemyFamily enemyFamilyOf(std::string_view type);

struct DungeonEnemy {
  EnemyId id = 0;
  std::string textId;  // "enemy_<epoch ms>_<serial>", what the text view shows
  std::string name;    // translated display name, shiny prefix included
  std::string type;
  EnemyFamily family = EnemyFamily::Melee;
  EnemyRole role = EnemyRole::Front;

  double x = 0, y = 0;
  double targetX = 0, targetY = 0;  // roam or move target
  double renderX = 0, renderY = 0;  // drawn position
  double speed = 1;
  double health = 1, maxHealth = 1;
  double attack = 0, defense = 0;
  bool isShiny = false;
  double shinyHealthMultiplier = 1;
  bool mineralTrackerShiny = false;
  double xpReward = 0;
  double skillPointReward = 0;

  double attackCooldown = 0;
  double maxAttackCooldown = 1;
  double attackRange = 40;
  double hitFlash = 0;
  int animFrame = 0;
  double animTimer = 0;
  bool facingRight = true;
  EnemyState state = EnemyState::Idle;
  double roamTimer = 0;

  bool isBoss = false;
  bool isElite = false;
  double depthRatio = 0;  // of its spawn point (flock orders count the deepest third)
  std::string respawnKey;   // persistent deadline key of a boss or elite; "" for others
  double respawnTimer = 0;  // s left while dead
  double respawnAtMs = 0;   // persistent deadline (epoch ms); 0: none
  bool spawnedDeadFromCooldown = false;
  bool xpGranted = false;  // the kill was paid

  double originalX = 0, originalY = 0;  // spawn point
  std::string groupId;
  double groupCenterX = 0, groupCenterY = 0;
  EnemyId leaderId = 0;

  double stunTimer = 0;
  bool isLeashing = false;
  bool attackDamageApplied = false;  // this attack's blow landed
  double potionEffectTimer = 0;

  // Per-type states the parrot's targeting reads; the boss patterns drive them.
  bool flowerEmerged = false;
  std::string_view archivistPhase = "dormant";  // "dormant", "transforming", "active"
  std::string_view assassinPhase;               // "" or "vanish", "blink", "fall"
  std::string_view doppelgangerForm;            // "human", "transforming", "monster" ("" for others)
  bool sacrificed = false;                      // a floor-9 cultist given to the ritual
  bool isMinion = false;                        // an Anubis summon

  // Behaviour state
  int16_t meleeRow = -1;                                // the melee family's frame-table row, resolved on first use
  bool roamWalking = false;                             // a masked spirit walking to its roam point (targetX, targetY)
  double flowerEmergeTimer = 0;                         // s of combat time the flower's emergence still runs
  double cacodaemonChargeX = 0, cacodaemonChargeY = 0;  // the charge's direction (unit vector)
  double cacodaemonChargeTimer = 0;                     // s of combat time the charge may still run
  std::string_view anubisWarriorAttackMode;             // "range" or "close"
  std::string_view archpriestAttackMode;                // "damage" or "heal"
  double archpriestHealCooldown = 0;                    // s of combat time before a heal may start
  std::array<EnemyId, 4> archpriestHealTargetIds{};     // the allies the heal under way mends
  uint8_t archpriestHealTargetCount = 0;
  std::string_view archivistAttackMode;  // "attack1" after a respawn; its second attack is a boss pattern

  bool isDead() const { return health <= 0; }
  bool isAlive() const { return health > 0; }
};

}  // namespace qwib
