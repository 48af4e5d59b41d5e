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
  Anubis,  // ankhs and coffin summons (boss_patterns.cpp)
  Harpy,
  Cacodaemon,
  Imp,
  TwigBlight,
  GiantFly,
  Cultist,   // floor-9 ritual cultists (boss_patterns.cpp)
  MiniFly,   // the giant fly's minions
  Projectile,
};
EnemyFamily enemyFamilyOf(std::string_view type);

// A spell mark of the archivist: where it strikes and when (s of the spell's time).
struct ArchivistMark {
  double x = 0, y = 0;
  double hitAt = 0;
  bool resolved = false;
};

struct ArchivistSpells {
  std::string_view spell;  // "chains", "seals" or "" (none running)
  double elapsed = 0;
  double cooldown = 0;
  int sequence = 0;  // spells cast: even starts "chains"
  bool enraged = false;
  double enrageAge = 0;  // s since the rage began
  std::array<ArchivistMark, 4> marks{};
  uint8_t markCount = 0;
};

// Which pattern step a kind runs, resolved on its first step so the step never compares names.
enum class BossPatternKind : uint8_t {
  Unresolved,
  None,
  Archivist,
  Guardian,
  Assassin,
  ZombieCultist,
  Doppelganger,
  Pugilist,
  Elemental,
  Pudding,
};

struct BossPatternState {
  BossPatternKind kind = BossPatternKind::Unresolved;
  // The archivist and its ritual cultists.
  double archivistTransformationTimer = 0;
  int archivistSacrificesReceived = 0;
  bool hasArchivistSpells = false;  // made on the first active step, dropped outside it
  ArchivistSpells archivistSpells;
  EnemyId cultistArchivistId = 0;
  double cultistWorshipAngle = 0;
  double cultistRitualTimer = 0;
  double cultistSacrificeTimer = 0;
  // The ice-fire guardian boss.
  std::string_view guardianAttack;  // "slash", "thrust", "ascend" or ""
  double guardianElapsed = 0;
  int guardianSequence = 0;
  int guardianHitsApplied = 0;
  bool guardianEnraged = false;
  // The elven assassin's blink and the zombie cultist's lunge.
  std::string_view nightPhase = "hunt";  // assassin: hunt, disappear, fall, landing, recovery; cultist: hunt, windup, flight, recovery
  double nightElapsed = 0;
  double nightCooldown = 0;
  int bladeAttacks = 0;
  bool wasAttacking = false;
  bool nightHitApplied = false;
  double nightTargetX = 0, nightTargetY = 0;
  double lungeStartX = 0, lungeStartY = 0, lungeOffsetX = 0, lungeOffsetY = 0;
  // Anubis.
  std::string_view anubisAction;  // "ankh", "coffin" or ""
  int anubisAttackSide = 1;
  double anubisAnkhCooldown = 0;
  double anubisCoffinCooldown = 0;
  bool anubisActionApplied = false;
  std::string_view anubisCoffinPhase;  // "emerge", "open" or ""
  int anubisFrame = 0;
  double anubisFrameTimer = 0;
  bool anubisCoffinSpawned = false;
  EnemyId anubisLeaderId = 0;  // a summon's Anubis
  // Projectiles ("mini-fly" records): the imp's fireball and Anubis's ankh.
  std::string_view projectileKind;   // "imp-fireball", "ankh" or "" (a giant fly's minion)
  std::string_view projectilePhase;  // "appear", "move", "hit"
  double projectilePhaseTimer = 0;
  double projectileLifetime = 0;
  double projectileVelocityX = 0, projectileVelocityY = 0;
  bool projectileHitApplied = false;
  double projectileSpawnX = 0, projectileSpawnY = 0;
  double projectileMaxRange = 0;
  // A giant fly's minion.
  EnemyId miniFlyParentId = 0;
  bool miniFlyHitApplied = false;
  // The fishfolk's combos and the puddings' drawn blow.
  std::string_view fishfolkAttackMode;  // pugilist "left", "right", "charge", "release"; elemental "special"; "" else
  bool pugilistNextLeft = true;
  int pugilistLandedBlows = 0;
  double elementalSpecialCooldown = 4.5;
  double elementalOrbitAngle = 0;
  std::string_view blackPuddingAttackMode = "attack";  // "attack" or "attack2"
  // The doppelganger's transformation and the night jump's drawn height.
  double transformElapsed = 0;
  double jumpHeight = 0;
};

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
  std::string_view archivistPhase = "dormant";  // "dormant", "sacrificing", "transforming", "active"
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
  std::string_view archivistAttackMode;  // "attack1" or "attack2", chosen at each attack start

  // The patterns of the bosses and special kinds (boss_patterns.cpp).
  BossPatternState pattern;

  bool isDead() const { return health <= 0; }
  bool isAlive() const { return health > 0; }
};

}  // namespace qwib
