#pragma once
// What the ordinary enemy families do in combat, one step at a time: close in and strike, keep a
// casting distance, heal the wounded, charge, kite, hide and emerge, walk home when drawn too far.
// The runtime's step loop calls it for the living enemies it lets act; everything beyond the enemy
// record (the parrot, obstacle-aware moves, the parrot's damage batch, numbers, spawns) goes through
// the narrow host below, so each family is testable with a small fake.
//
// Time: dt moves (speed * dt px), r = 2 * dt is the combat time every timer, cooldown and animation
// frame runs on.
#include <span>

#include "game/base/random.h"
#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/run_parrot.h"

namespace qwib {

class BossPatternHost;

class EnemyBehaviourHost {
 public:
  // The patterns of the bosses and special kinds (boss_patterns.h); null: every kind fights in its family.
  virtual BossPatternHost* bossPatterns() { return nullptr; }
  virtual ~EnemyBehaviourHost() = default;
  // The run's parrot while it lives; null without one or once it died.
  virtual RunParrot* livingParrot() = 0;
  // Whether the parrot's current target is this enemy.
  virtual bool parrotTargets(const DungeonEnemy& enemy) const = 0;
  // The player (the pigeon) in world px.
  virtual Vec2 playerPosition() const = 0;
  // The run's walkable bounds; straight moves and charges are clamped to them.
  virtual const Rect& bounds() const = 0;
  // The game's one source of chance.
  virtual Random& random() = 0;
  // The parrot's damage-taken multiplier; 1 without artifacts.
  virtual double damageTakenMultiplier() const = 0;
  // A blow on the parrot through its damage batch (the batch keeps the largest stun and hit cooldown).
  virtual void queueParrotDamage(double damage, double stun, double hitCooldown) = 0;
  // A cobra blow of `damage` poisons the parrot.
  virtual void applyCobraVenom(double damage) = 0;
  // One chase step at `speed`: the formation's target for (enemy, range, its anchor offset), reached by
  // the obstacle-aware pursuit. Answers whether the enemy moved.
  virtual bool chaseParrot(DungeonEnemy& enemy, double range, double speed, double dt) = 0;
  // One obstacle-aware step toward `target` at `speed`, stopping `stop` px short. Answers whether it moved.
  virtual bool moveToward(DungeonEnemy& enemy, Vec2 target, double stop, double speed, double dt) = 0;
  // One step back to the spawn point (else the group centre) at 1.1 * max(1, speed, or `defaultSpeed`
  // when unset); snaps and idles within 3 px. Answers true once home.
  virtual bool walkHome(DungeonEnemy& enemy, double dt, double defaultSpeed) = 0;
  // The floor's enemies, the archpriest's allies among them (itself included).
  virtual std::span<DungeonEnemy> enemies() = 0;
  // A heal of `amount` on `ally`: its "+N" number in "#86efac".
  virtual void showHealNumber(const DungeonEnemy& ally, double amount) = 0;
  // The imp's fireball leaves its hand (the parrot lives).
  virtual void throwFireball(DungeonEnemy& imp) { (void)imp; }
  // The giant fly releases its minions (the parrot lives); answers how many came out.
  virtual int releaseMinions(DungeonEnemy& fly) {
    (void)fly;
    return 0;
  }
  // How many of the fly's minions live.
  virtual int livingMinionsOf(const DungeonEnemy& fly) const {
    (void)fly;
    return 0;
  }
};

// One step of the enemy's family behaviour. It counts the attack cooldown (and the archpriest's heal
// cooldown) down by r itself; a stunned enemy only counts its stun down by r and does nothing else,
// save an anubis warrior in mid-attack, which goes on. Kinds without a behaviour of their own here
// (ritual cultists, mini flies, projectiles) are left alone without a pattern host; with one, the
// patterned kinds run their own steps first. Called only for living enemies the step loop lets act this step.
void runEnemyBehaviour(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r);

// The state every respawn, and the end of a boss's leash, puts the enemy in: the drawn position on
// the position, animation, cooldown, leash and behaviour state reset; a zombie cultist (1.1 s), frost
// wisp or ghost (0.55 s) and the giant black pudding (1.35 s) rise in "respawn" and wait that long; the
// flower monster hides; the archivist goes dormant with attack mode "attack1"; every other kind idles.
void applyRespawnedEnemyState(DungeonEnemy& enemy);

// The behaviour fields a new enemy starts with: the anubis warrior's attack mode "range", the
// archpriest's "damage" with its first heal 2.6 s away. None of the ordinary families draws chance
// at spawn; `random` is there for the kinds that do.
void initEnemyBehaviourState(DungeonEnemy& enemy, Random& random);

}  // namespace qwib
