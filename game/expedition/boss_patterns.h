#pragma once
// The enemies with patterns of their own: the floor-9 archivist with its cultist ritual, its
// transformation and its chains and seals; the night guardian's slash, thrust and ascend; the elven
// assassin's blink and the zombie cultist's lunge; Anubis's ankhs and mummy coffins; the imp's
// fireball and the giant fly's minions; the doppelganger's disguise. Each step answers whether it
// handled the enemy this step; when it did not, the enemy fights in its ordinary family.
//
// New enemies (summons, projectiles, minions, cultists) go through the host, which appends them
// after the step loop, so the enemy list never grows while it is walked.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/random.h"
#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/enemy_behaviours.h"
#include "game/expedition/run_parrot.h"
#include "game/world/map_object.h"

namespace qwib {

namespace boss_tuning {
// The archivist's ritual.
inline constexpr int kCultistCount = 5;
inline constexpr double kRingRadiusX = 176, kRingRadiusY = 144;
inline constexpr double kSacrificeSeconds = 1.05;
inline constexpr double kTransformationSeconds = 2.32;
inline constexpr double kWakeRadius = 260;
inline constexpr double kCultistSpeed = 46;
inline constexpr double kActiveAttackCooldown = 0.45;
inline constexpr double kAttack2Chance = 0.35;
// The archivist's spells.
inline constexpr double kEnrageHealthRatio = 0.5, kFirstCastDelay = 2.4, kSpellCooldown = 5, kEnragedSpellCooldown = 3.6;
inline constexpr double kCastRange = 560, kChainWindup = 1.35, kChainTravel = 0.3, kChainRadius = 46, kChainDamage = 1.35;
inline constexpr double kSealWindup = 1.4, kSealInterval = 0.34, kSealRadius = 40, kSealDamage = 0.7, kSpellRecovery = 0.65;
inline constexpr double kEnragedCooldownCap = 0.8;
// The ice-fire guardian.
inline constexpr double kGuardianAttackRange = 108, kGuardianHitReach = 108 + 36, kGuardianParrotDistance = 72;
inline constexpr double kGuardianEnrageSpeed = 1.1, kGuardianEnrageCooldown = 0.7;
// The elven assassin.
inline constexpr double kAssassinDisappear = 0.32, kAssassinFall = 0.24, kAssassinLanding = 0.3, kAssassinRecovery = 0.2;
inline constexpr double kAssassinCooldown = 5, kAssassinImpact = 0.06, kAssassinDamage = 1.15, kAssassinBlinkRadius = 180;
// The zombie cultist.
inline constexpr double kLungeMinRange = 80, kLungeMaxRange = 240, kLungeWindup = 0.15, kLungeFlight = 0.27;
inline constexpr double kLungeRecovery = 0.18, kLungeHeight = 18, kLungeCooldown = 4.8, kLungeMeleeRecovery = 0.8;
// Both night patterns.
inline constexpr double kNightLeashBoss = 420, kNightLeash = 280, kNightPatternSpacing = 480;
// Anubis.
inline constexpr double kAnkhCooldown = 3.8, kCoffinCooldown = 12.5;
inline constexpr int kMaxAnubisSummons = 3;
inline constexpr double kAnubisFrameSeconds = 0.09;
inline constexpr double kAnkhSpeed = 260, kAnkhAppear = 0.9, kAnkhLifetime = 3.5, kAnkhHitRadius = 18, kAnkhLinger = 0.4;
// The imp's fireball.
inline constexpr double kFireballSpeed = 380, kFireballAppear = 0.18, kFireballLifetime = 2.2, kFireballRange = 380;
inline constexpr double kFireballHitRadius = 15, kFireballLinger = 0.28, kFireballWallMargin = 6;
// Mini flies.
inline constexpr int kMaxMiniFlies = 4, kMiniFlyAttackAlive = 2, kMiniFliesPerRelease = 2;
inline constexpr double kMiniFlySpeed = 120, kMiniFlyAcceleration = 95, kMiniFlyTopSpeed = 430, kMiniFlyLanding = 10;
// The doppelganger.
inline constexpr double kDoppelgangerWakeRadius = 104, kDoppelgangerFrameSeconds = 0.085;
inline constexpr int kDoppelgangerFrames = 8;
}  // namespace boss_tuning

// What the patterns need beyond the ordinary families: walls, free points, the other enemies by
// id, new enemies, names.
class BossPatternHost : public EnemyBehaviourHost {
 public:
  // The first contact of the segment a-b with the floor's collision rectangles grown by `margin`.
  virtual std::optional<Vec2> wallImpact(Vec2 a, Vec2 b, double margin) const = 0;
  // The point lies inside the bounds and outside every collision rectangle.
  virtual bool isWalkable(Vec2 p) const = 0;
  // The parrot could be sent at this enemy by a click (some strike point beside it is allowed).
  virtual bool reachableByParrotCommand(const DungeonEnemy& enemy) const = 0;
  virtual DungeonEnemy* enemyById(EnemyId id) = 0;
  // A new enemy: the host gives it its id (answered) and adds it after the step.
  virtual EnemyId addEnemy(DungeonEnemy enemy) = 0;
  // The enemies added this step and not yet in the list.
  virtual std::span<DungeonEnemy> pendingEnemies() = 0;
  // A kind made like any spawn at this point (floor and depth scaling); false when it cannot be.
  virtual bool makeSpawnedEnemy(std::string_view type, Vec2 at, DungeonEnemy& out) = 0;
  // The kind's display name, shiny prefix included when asked.
  virtual std::string enemyDisplayName(std::string_view key, bool shiny) = 0;

  bool wallBetween(Vec2 a, Vec2 b, double margin) const { return wallImpact(a, b, margin).has_value(); }
};

// --- the steps the behaviour dispatch calls; each answers whether it handled the enemy ---

// Before the stun check: a spell under way keeps the archivist unstunned.
void keepCastingArchivistUnstunned(DungeonEnemy& enemy);
// The archivist in every phase (ritual, transformation, spells); false hands it to the melee family.
bool stepArchivist(DungeonEnemy& archivist, BossPatternHost& host, double dt, double r);
// After a melee step: a new attack picks "attack2" with probability 0.35, else "attack1".
void pickArchivistBlow(DungeonEnemy& archivist, bool wasAttacking, Random& random);
bool stepRitualCultist(DungeonEnemy& cultist, BossPatternHost& host, double dt, double r);
bool stepGuardianBoss(DungeonEnemy& guardian, BossPatternHost& host, double r);
bool stepElvenAssassin(DungeonEnemy& assassin, BossPatternHost& host, double dt);
bool stepZombieCultist(DungeonEnemy& cultist, BossPatternHost& host, double dt);
bool stepAnubis(DungeonEnemy& anubis, BossPatternHost& host, double dt, double r);
// Projectiles and minions (family MiniFly).
bool stepMiniFlyRecord(DungeonEnemy& record, BossPatternHost& host, double dt, double r);
bool stepDoppelganger(DungeonEnemy& enemy, BossPatternHost& host, double r);
// The fishfolk pugilist's alternating blows and its charged release after three landed blows.
// `melee` runs the ordinary melee step when the combo does not take the step.
bool stepFishfolkPugilist(DungeonEnemy& enemy, BossPatternHost& host, double dt, double r,
                          const std::function<void()>& melee);
// The elemental's orbiting special when its special cooldown (4.5 s, then 6 s) has run out.
bool stepElemental(DungeonEnemy& enemy, BossPatternHost& host, double dt, double r, const std::function<void()>& melee);
// After a black pudding's melee step: a new attack draws "attack" or "attack2" with equal chance.
void pickBlackPuddingBlow(DungeonEnemy& enemy, bool wasAttacking, Random& random);

// --- manager operations ---

// The ritual circle's centre on floor 9: the lowest large circle sprite's middle, else none.
std::optional<Vec2> getArchivistRitualCenter(const MapObjectList* objects);
// The ring point of a worship angle around `center`.
Vec2 archivistRingPoint(Vec2 center, double angle);
// Places the ritual: pins a dormant archivist to the centre, snaps its cultists to their ring
// points, and while it is dormant adds the missing ones (up to 5) at the free angles. Nothing once
// it is defeated. `list` is the floor's list; new cultists get ids through `makeId`.
void ensureArchivistCultists(std::vector<DungeonEnemy>& list, Vec2 center, const Rect& bounds,
                             const std::function<bool(Vec2)>& walkable, const std::function<EnemyId()>& makeId,
                             std::string_view cultistName, bool archivistDefeated);
// The giant fly releases min(2, 4 - its live minions) mini flies; answers how many.
int spawnMiniFlies(DungeonEnemy& fly, BossPatternHost& host);
int countMiniFliesOf(BossPatternHost& host, EnemyId fly);
// At most 2 live minions.
bool canGiantFlyStartMiniFlyAttack(BossPatternHost& host, const DungeonEnemy& fly);
void spawnImpFireball(DungeonEnemy& imp, BossPatternHost& host);
void spawnAnubisAnkhProjectile(DungeonEnemy& anubis, BossPatternHost& host, int side);
int spawnAnubisMummySummons(DungeonEnemy& anubis, BossPatternHost& host);
int getAnubisActiveSummonCount(BossPatternHost& host, EnemyId anubis);
// Anubis died: its live summons vanish (health 0, removed with the transient dead).
void despawnAnubisSummons(std::span<DungeonEnemy> list, EnemyId anubis);
// The first contact along a-b with the rectangles grown by `margin` (a start inside one is its own
// contact), or none.
std::optional<Vec2> getProjectileWallImpact(std::span<const Rect> rects, Vec2 a, Vec2 b, double margin = 6);
// The frame a spell shows: min(5, floor(elapsed / 0.12)) before the first mark, then min(11, 6 + ...).
int archivistSpellFrame(const ArchivistSpells& spells);

}  // namespace qwib
