/*
 * Moves and fights one living enemy for one step. runEnemyBehaviour counts its cooldowns down,
 * lets a stun take the step, offers the enemy to the boss patterns and, when they decline, hands
 * it to its family's function. There the first case that applies ends the step, so the order of
 * the tests is part of the behaviour. Attacks run as frame clips: beginAttack starts one,
 * advanceAttackClip counts it, attackDamageApplied limits it to one blow and endAttack sets the
 * cooldown. Movement takes dt, timers and clips take r. applyRespawnedEnemyState sets the same
 * fields back when an enemy returns.
 */
#include "game/expedition/enemy_behaviours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

#include "game/expedition/boss_patterns.h"
#include "game/expedition/enemy_combat_ranges.h"

namespace qwib {
// Named rather than anonymous: the folder is compiled in unity batches, and these helpers
// (isAttacking, beginAttack ...) are names other files of the runtime may well use too.
namespace enemy_behaviours_impl {

// The distance to a parrot that is not there: larger than any finite range, so "within range"
// tests fail without a null check of their own.
constexpr double kBehaviourFarAway = std::numeric_limits<double>::infinity();
// How far ahead a backing-off or fleeing enemy aims, so the pursuit walks it straight away.
constexpr double kBehaviourBackOffLook = 48;
// A roaming spirit counts as arrived this near its point.
constexpr double kRoamArrival = 4;
// Walking home speed of a melee kind whose speed is unset.
constexpr double kMeleeHomeSpeed = 62;

// ---------------------------------------------------------------------------------------------
// The melee family's attack clips. A row is looked up once per enemy (DungeonEnemy::meleeRow).

struct MeleeRow {
  std::string_view type;
  // Frames count from 0 at the start of the attack and last 0.1 s of combat time each, so the
  // cobra's 2 and 5 mean a blow at 0.2 s and the end at 0.5 s.
  int hitFrame;
  // The clip ends as soon as this frame is reached; it is not held for a frame's time.
  int lastFrame;
  // Starts at the end of the clip, so two blows lie a whole clip plus this apart: 0.5 + 1.2 = 1.7
  // s of combat time for the cobra.
  double cooldown;
  bool venom = false;           // the blow poisons
  bool returnsHome = false;     // home is the spawn point; walks back there when the parrot is away
  double chaseFactor = 1;       // on top of the chase's 1.06
  double reachBonus = 0;        // 0: range + 4 (bosses + 10)
  bool waitsForActive = false;  // acts only in its "active" phase
};

// The type must match the enemy's exactly. The values are positional and trailing ones left out
// keep their defaults, so a new field belongs at the end of MeleeRow. An enemy remembers its row
// by index.
constexpr MeleeRow kMeleeRows[] = {
    {"elven-assassin", 1, 6, 1.2},
    {"zombie-cultist", 4, 8, 1.2},
    {"shardsoul-slayer", 3, 5, 1.2},
    {"cobra", 2, 5, 1.2, true},
    {"ghoul", 2, 5, 1.2},
    {"skeleton-warrior", 4, 10, 1.2},
    {"mummy", 3, 6, 1.2},
    {"fishfolk-whipe", 4, 7, 1.2},
    {"fishfolk-inkbender", 8, 16, 1.6},
    {"fishfolk-brute", 5 + 4, 5 + 8, 1.8},  // a 5-frame wind-up before its blow
    {"fishfolk-horror", 4, 8, 1.8},
    {"fishfolk-pugilist", 3, 6, 1.05},
    {"sea-horror", 4, 8, 1.3},
    {"sea-gramlin", 4, 8, 1.15},
    {"elemental", 4, 8, 1.25, false, false, 1.08},
    {"frost-wisp", 4, 8, 1},
    {"ghost", 4, 8, 1.15},
    {"doppelganger", 4, 8, 1.2},
    {"black-pudding", 4, 8, 1.25},
    {"giant-black-pudding", 8, 16, 2.2},
    {"hell-critter", 3, 5, 1.05, false, true},
    {"cultist-brute", 3, 6, 1.25, false, true},
    {"the-archivist", 7, 12, 1.5, false, true, 1, 0, true},
    {"arctic-whisper", 5, 8, 1.35},
    {"frozy-cube", 4, 8, 1.2},
    {"frosty-slime", 10, 16, 2.6, false, false, 1, 22},
    {"ice-fire-guardian", 4, 6, 1.55},
    {"frogfolk-wizard", 4, 8, 1.45},
    {"frogfolk-brute", 4, 8, 1.8},
    {"frogfolk-chieftain", 4, 8, 2},
};
// Kinds without a row of their own (unknown kinds).
constexpr MeleeRow kMeleeFallbackRow{"", 4, 8, 1.2};
// One past the last row, so a kind without a row also has a non-negative index and is searched for
// only once.
constexpr int16_t kMeleeFallbackIndex = static_cast<int16_t>(std::size(kMeleeRows));

// The search runs only while meleeRow is negative. resetBehaviourFields sets it back to -1, so a
// respawned enemy looks its row up again.
const MeleeRow& meleeRowOf(DungeonEnemy& enemy) {
  if (enemy.meleeRow < 0) {
    enemy.meleeRow = kMeleeFallbackIndex;
    for (size_t i = 0; i < std::size(kMeleeRows); ++i) {
      if (kMeleeRows[i].type == enemy.type) {
        enemy.meleeRow = static_cast<int16_t>(i);
        break;
      }
    }
  }
  return enemy.meleeRow < kMeleeFallbackIndex ? kMeleeRows[enemy.meleeRow] : kMeleeFallbackRow;
}

// ---------------------------------------------------------------------------------------------
// Geometry and movement.

double behaviourDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
Vec2 enemyPosition(const DungeonEnemy& enemy) { return {enemy.x, enemy.y}; }
// Moves along with a living leader, whose position the runtime copies here on each step; spawnHome
// stays where the enemy was placed.
Vec2 groupHome(const DungeonEnemy& enemy) { return {enemy.groupCenterX, enemy.groupCenterY}; }
Vec2 spawnHome(const DungeonEnemy& enemy) { return {enemy.originalX, enemy.originalY}; }

Vec2 clampToBehaviourBounds(Vec2 p, const Rect& b) {
  return {std::max(b.left, std::min(b.right, p.x)), std::max(b.top, std::min(b.bottom, p.y))};
}

// The speed an enemy moves at; an unset (or broken) speed stands still.
double movingSpeed(const DungeonEnemy& enemy) {
  return std::isfinite(enemy.speed) && enemy.speed > 0 ? enemy.speed : 0;
}
// For walks home, where the standing still of movingSpeed would leave an enemy without a speed
// stuck outside its leash.
double speedOrDefault(const DungeonEnemy& enemy, double fallback) {
  return std::isfinite(enemy.speed) && enemy.speed > 0 ? enemy.speed : fallback;
}

// A straight step (no obstacles) toward `target`, `stop` px short, clamped to the bounds.
bool stepStraightToward(DungeonEnemy& enemy, Vec2 target, double stop, double speed, double dt, const Rect& bounds) {
  const double dx = target.x - enemy.x;
  const double dy = target.y - enemy.y;
  const double distance = std::hypot(dx, dy);
  // Never more than the way left to the stop distance: 10 px away with a stop of 0, a step of 15
  // px is cut to 10. Already inside the stop distance it turns negative and the next line ends the
  // step.
  const double step = std::min(speed * dt, distance - stop);
  // The negated tests also catch NaN, and they keep the divisions below from dividing by zero.
  if (!(step > 0) || !(distance > 0)) return false;
  const Vec2 next = clampToBehaviourBounds({enemy.x + dx / distance * step, enemy.y + dy / distance * step}, bounds);
  enemy.x = next.x;
  enemy.y = next.y;
  return true;
}

// One step straight away from `from`, around obstacles.
bool backOffFrom(DungeonEnemy& enemy, EnemyBehaviourHost& host, Vec2 from, double speed, double dt) {
  double dx = enemy.x - from.x;
  double dy = enemy.y - from.y;
  const double distance = std::hypot(dx, dy);
  if (distance > 0 && std::isfinite(distance)) {
    dx /= distance;
    dy /= distance;
  } else {
    // On the same spot: back away behind its own facing.
    dx = enemy.facingRight ? -1 : 1;
    dy = 0;
  }
  // Clamping each axis on its own lets an enemy at the edge of the bounds slide along it; in a
  // corner the aim can shrink to its own position.
  const Vec2 aim = clampToBehaviourBounds({enemy.x + dx * kBehaviourBackOffLook, enemy.y + dy * kBehaviourBackOffLook},
                                          host.bounds());
  return host.moveToward(enemy, aim, 0, speed, dt);
}

// An equal x keeps the present facing, so an enemy right above or below the point does not flip.
void faceToward(DungeonEnemy& enemy, Vec2 point) {
  if (point.x != enemy.x) enemy.facingRight = point.x > enemy.x;
}

void settleMoved(DungeonEnemy& enemy, bool moved, EnemyState moving = EnemyState::Move) {
  enemy.state = moved ? moving : EnemyState::Idle;
}

void walkHomeThroughHost(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double defaultSpeed) {
  const bool home = host.walkHome(enemy, dt, defaultSpeed);
  enemy.state = home ? EnemyState::Idle : EnemyState::Move;
}

// ---------------------------------------------------------------------------------------------
// Attacks.

bool isAttacking(const DungeonEnemy& enemy) {
  // Both states count because the twig blight and the anubis warrior's close blow play under
  // Hitting, the other clips under Attack.
  return enemy.state == EnemyState::Attack || enemy.state == EnemyState::Hitting;
}

// Clearing attackDamageApplied is what allows the next clip to land its blow, so a clip must not
// start or be dropped without this.
void resetAttackClip(DungeonEnemy& enemy) {
  enemy.animFrame = 0;
  enemy.animTimer = 0;
  enemy.attackDamageApplied = false;
}

void beginAttack(DungeonEnemy& enemy, EnemyState state, Vec2 facing) {
  enemy.state = state;
  resetAttackClip(enemy);
  faceToward(enemy, facing);
}

// The state has to leave Attack or Hitting here, or the next step would take the enemy for still
// attacking and play the clip again from frame 0.
void endAttack(DungeonEnemy& enemy, double cooldown) {
  enemy.state = EnemyState::Idle;
  resetAttackClip(enemy);
  enemy.attackCooldown = cooldown;
}

struct ClipStep {
  bool atHitFrame = false;  // the strike frame is (or was, this step) showing: the blow may land now
  bool finished = false;    // the last frame was reached
};

// Advances an attack's frames by r of combat time.
ClipStep advanceAttackClip(DungeonEnemy& enemy, double r, double frameSeconds, int hitFrame, int lastFrame) {
  ClipStep step;
  enemy.animTimer += r;
  // A loop, because one long step can cross several frames: with 0.1 s frames an r of 0.25 crosses
  // two and leaves 0.05 s in the timer.
  while (enemy.animTimer >= frameSeconds) {
    enemy.animTimer -= frameSeconds;
    ++enemy.animFrame;
    // Noted in passing, so a step that jumps over the strike frame still lets the blow land.
    if (enemy.animFrame == hitFrame) step.atHitFrame = true;
    if (enemy.animFrame >= lastFrame) {
      step.finished = true;
      return step;
    }
  }
  // Reported on each step that the strike frame is showing, so a parrot entering the reach during
  // that frame is still hit. The caller's attackDamageApplied keeps this to one blow.
  if (enemy.animFrame == hitFrame) step.atHitFrame = true;
  return step;
}

// A blow on the parrot: attack x the parrot's damage-taken multiplier. Answers the damage queued (0
// when there was nothing to deal).
double strikeParrot(const DungeonEnemy& enemy, EnemyBehaviourHost& host, double stun, double hitCooldown) {
  const double damage = enemy.attack * host.damageTakenMultiplier();
  // An attack of zero, or a product that is negative, infinite or NaN, queues nothing.
  if (!(damage > 0) || !std::isfinite(damage)) return 0;
  host.queueParrotDamage(damage, stun, hitCooldown);
  return damage;
}

// ---------------------------------------------------------------------------------------------
// Shared pieces of the ranged and support families.

// Farther than 1.08 x the leash radius from its group centre: one straight step home, the attack
// under way dropped. Answers whether it did (the enemy does nothing else this step).
bool walkStraightHomeWhenLeashed(DungeonEnemy& enemy, EnemyBehaviourHost& host, double leash, double speedFactor,
                                 double fallbackSpeed, double dt) {
  const Vec2 home = groupHome(enemy);
  // A leash of 420 sends the enemy back beyond 453.6 px. The step is taken again on each step
  // until it is inside that line, not until it reaches the centre.
  if (!(behaviourDistance(enemyPosition(enemy), home) > 1.08 * leash)) return false;
  resetAttackClip(enemy);
  enemy.state = EnemyState::Move;
  stepStraightToward(enemy, home, 0, speedFactor * speedOrDefault(enemy, fallbackSpeed), dt, host.bounds());
  return true;
}

// Between backOffBelow and preferred the caster stands still, which keeps it from swinging between
// approach and retreat. A common witch with a cast range of 130 approaches beyond 88.4 px and
// backs off inside 67.2 px.
struct CasterSpacing {
  double aggro;
  double preferred;  // approaches beyond it
  double approachFactor;
  double backOffBelow;  // backs off inside it
  double backOffFactor;
};

// A caster not attacking: holds its distance to the parrot inside its aggro radius, else idles.
void keepCastingDistance(DungeonEnemy& enemy, EnemyBehaviourHost& host, const RunParrot* parrot, double distance,
                         const CasterSpacing& spacing, double dt) {
  if (!parrot || distance > spacing.aggro) {
    enemy.state = EnemyState::Idle;
    return;
  }
  const Vec2 at{parrot->x, parrot->y};
  const double speed = movingSpeed(enemy);
  bool moved = false;
  if (distance > spacing.preferred) {
    moved = host.moveToward(enemy, at, spacing.preferred, spacing.approachFactor * speed, dt);
  } else if (distance < spacing.backOffBelow) {
    moved = backOffFrom(enemy, host, at, spacing.backOffFactor * speed, dt);
  }
  settleMoved(enemy, moved);
}

double parrotDistanceFrom(Vec2 point, const RunParrot* parrot) {
  return parrot ? behaviourDistance(point, {parrot->x, parrot->y}) : kBehaviourFarAway;
}

// ---------------------------------------------------------------------------------------------
// The families.

void runMelee(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  // The tests run in a fixed order: the leash first, then the clip under way, then giving up, a
  // new attack, the chase and standing still. Moving the clip below the attack test would restart
  // attacks that are already running.
  const MeleeRow& row = meleeRowOf(enemy);
  if (row.waitsForActive && enemy.archivistPhase != "active") return;
  if (enemy.state == EnemyState::Respawn) {
    // During Respawn the attack cooldown serves as the length of the rising, as set by
    // applyRespawnedEnemyState: 0.55 s for a ghost. The enemy acts from the step after it.
    if (enemy.attackCooldown <= 0) enemy.state = EnemyState::Idle;
    return;
  }
  const bool boss = enemy.isBoss;
  const double range = getEnemyRetaliationTriggerRange(enemy);
  // Inside this distance the enemy stands still; between it and the range it keeps closing in
  // while its cooldown runs. A range of 40 gives 26 px, or 30 for a boss.
  const double closeEnough = (boss ? 0.75 : 0.65) * range;
  const double aggro = boss ? 340 : 260;
  const double leash = boss ? 420 : 280;
  RunParrot* parrot = host.livingParrot();
  const double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  // Being inside the aggro radius does not loosen the leash by itself: the parrot must be within
  // striking range or have this enemy as its target.
  const bool engaged = parrot && (distance < range || (distance <= aggro && host.parrotTargets(enemy)));
  const Vec2 home = row.returnsHome ? spawnHome(enemy) : groupHome(enemy);

  // Only an enemy that is not engaged turns back, beyond 302.4 px, or 453.6 for a boss. One that
  // is engaged may follow the parrot past that line.
  if (!engaged && behaviourDistance(enemyPosition(enemy), home) > 1.08 * leash) {
    resetAttackClip(enemy);
    walkHomeThroughHost(enemy, host, dt, kMeleeHomeSpeed);
    return;
  }
  if (isAttacking(enemy)) {
    const ClipStep step = advanceAttackClip(enemy, r, 0.1, row.hitFrame, row.lastFrame);
    // A little more than the range that starts an attack, so a parrot stepping back slightly is
    // still hit. A range of 40 reaches 44 px, a boss 50, the frosty slime 62.
    const double reach = range + (row.reachBonus > 0 ? row.reachBonus : boss ? 10 : 4);
    if (step.atHitFrame && !enemy.attackDamageApplied && parrot &&
        parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot) <= reach) {
      enemy.attackDamageApplied = true;
      const double damage = strikeParrot(enemy, host, 0.25, 1);
      if (row.venom && damage > 0) host.applyCobraVenom(damage);
    }
    // The clip runs to its end whether or not the blow landed, so a miss costs the enemy the same
    // cooldown.
    if (step.finished) endAttack(enemy, row.cooldown);
    return;
  }
  if (!parrot || distance > aggro) {
    if (row.returnsHome) {
      walkHomeThroughHost(enemy, host, dt, kMeleeHomeSpeed);
    } else {
      enemy.state = EnemyState::Idle;
    }
    return;
  }
  if (distance <= range && enemy.attackCooldown <= 0) {
    beginAttack(enemy, EnemyState::Attack, {parrot->x, parrot->y});
    return;
  }
  if (distance > closeEnough) {
    // The row's factor comes on top of 1.06, so the elemental chases at 1.06 x 1.08 = 1.1448 times
    // its speed. An unset speed gives 0 and the enemy stays where it is.
    const double speed = 1.06 * row.chaseFactor * movingSpeed(enemy);
    settleMoved(enemy, host.chaseParrot(enemy, range, speed, dt));
    return;
  }
  enemy.state = EnemyState::Idle;
}

// Inside the box of (dx, dy) from the enemy: `side` px either way, `above` px up, `below` px down.
bool insideSpiritBox(const DungeonEnemy& enemy, const RunParrot& parrot, double side, double above, double below) {
  // Measured from the enemy's own position, unlike the radius tests, which go by its combat
  // anchor.
  const double dx = parrot.x - enemy.x;
  const double dy = parrot.y - enemy.y;
  return std::abs(dx) <= side && dy >= -above && dy <= below;
}

// The boss strikes by boxes and pursues the parrot within 320 px. A common spirit never pursues
// it: it strikes a parrot within 45 px, flees from the player and otherwise roams around its group
// centre.
void runMaskedSpirit(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  const bool boss = enemy.isBoss;
  const double attackRadius = boss ? 78 : 45;
  const double hitRadius = boss ? 92 : 55;
  RunParrot* parrot = host.livingParrot();
  double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  const double speed = movingSpeed(enemy);
  const Vec2 home = groupHome(enemy);

  double leash = boss ? 340 : 180;
  // A parrot within 420 px loosens the boss's leash, so it turns back beyond 441 px instead of
  // 357.
  if (boss && distance <= 420) leash = 420;
  if (behaviourDistance(enemyPosition(enemy), home) > 1.05 * leash) {
    resetAttackClip(enemy);
    // Drops the roam point, so the spirit does not set out for it again once it is back inside the
    // leash.
    enemy.roamWalking = false;
    enemy.state = EnemyState::Move;
    host.moveToward(enemy, home, 0, 1.2 * speed, dt);
    return;
  }
  if (enemy.state == EnemyState::Attack) {
    // The boss keeps closing in during its swing, at 0.65 of its speed and down to 54.6 px. The
    // distance is measured again after the move because the old one no longer holds.
    if (boss && parrot && distance > 0.7 * attackRadius) {
      host.moveToward(enemy, {parrot->x, parrot->y}, 0.7 * attackRadius, 0.65 * speed, dt);
      distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
    }
    const ClipStep step = advanceAttackClip(enemy, r, 0.08, 2, 4);
    // The box for landing the boss's blow (140, 230, 145) is larger than the one that starts it
    // (120, 190, 125), so a small step away during the swing does not save the parrot. The common
    // spirit's 55 against 45 px does the same.
    if (step.atHitFrame && !enemy.attackDamageApplied && parrot &&
        (boss ? insideSpiritBox(enemy, *parrot, 140, 230, 145) : distance <= hitRadius)) {
      enemy.attackDamageApplied = true;
      strikeParrot(enemy, host, 0.25, 0.8);
    }
    if (step.finished) endAttack(enemy, 1.2);
    return;
  }
  if (parrot && enemy.attackCooldown <= 0 &&
      (boss ? insideSpiritBox(enemy, *parrot, 120, 190, 125) : distance <= attackRadius)) {
    enemy.roamWalking = false;
    beginAttack(enemy, EnemyState::Attack, {parrot->x, parrot->y});
    return;
  }
  if (boss && parrot && distance <= 320) {
    enemy.roamWalking = false;
    // The distance is tested first, so no move is requested within 70.2 px and the boss settles to
    // Idle there.
    const bool moved = distance > 0.9 * attackRadius &&
                       host.moveToward(enemy, {parrot->x, parrot->y}, 0.9 * attackRadius, 1.05 * speed, dt);
    settleMoved(enemy, moved);
    return;
  }
  if (!boss) {
    const Vec2 player = host.playerPosition();
    const double fromPlayer = behaviourDistance(enemyPosition(enemy), player);
    // Fright starts inside 60 px of the player and ends only at 200 px; the wide gap keeps the
    // spirit from turning around at once. It then rests for 1 s before it roams.
    if (enemy.state == EnemyState::Scared && fromPlayer >= 200) {
      enemy.state = EnemyState::Idle;
      enemy.roamTimer = 1;
      return;
    }
    if (enemy.state == EnemyState::Scared || fromPlayer < 60) {
      enemy.roamWalking = false;
      enemy.state = EnemyState::Scared;
      backOffFrom(enemy, host, player, 1.4 * speed, dt);
      return;
    }
  }
  // Roaming around the group centre.
  if (enemy.roamWalking) {
    const Vec2 point{enemy.targetX, enemy.targetY};
    const bool moved = host.moveToward(enemy, point, 0, 0.8 * speed, dt);
    // A move that got nowhere also ends the walk, so a blocked spirit gives its point up instead
    // of pushing on forever. The rest is 1 s plus up to two more by the roll.
    if (!moved || behaviourDistance(enemyPosition(enemy), point) <= kRoamArrival) {
      enemy.roamWalking = false;
      enemy.state = EnemyState::Idle;
      enemy.roamTimer = 1 + 2 * host.random().next();
    } else {
      enemy.state = EnemyState::Move;
    }
    return;
  }
  enemy.state = EnemyState::Idle;
  enemy.roamTimer -= r;
  if (enemy.roamTimer <= 0) {
    Random& random = host.random();
    // A roll of 0.75 puts the point 60 px to the right of the centre, since (1.5 - 1) x 120 = 60;
    // 0.5 is the centre itself.
    const double x = home.x + (random.next() * 2 - 1) * 120;
    const double y = home.y + (random.next() * 2 - 1) * 120;
    const Vec2 point = clampToBehaviourBounds({x, y}, host.bounds());
    enemy.targetX = point.x;
    enemy.targetY = point.y;
    // Only the point is chosen here; the walk starts with the next step.
    enemy.roamWalking = true;
  }
}

// Returns the flower to the state in which a parrot coming near is the one thing that wakes it.
// The attack cooldown is left as it is.
void hideFlower(DungeonEnemy& enemy) {
  enemy.flowerEmerged = false;
  enemy.flowerEmergeTimer = 0;
  enemy.state = EnemyState::Hide;
  resetAttackClip(enemy);
}

void runFlower(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  const bool boss = enemy.isBoss;
  RunParrot* parrot = host.livingParrot();
  double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  if (!enemy.flowerEmerged) {
    if (parrot && distance <= (boss ? 240 : 170)) {
      enemy.flowerEmerged = true;
      enemy.flowerEmergeTimer = 0.45;
      // Attack is used here for the emergence. It deals no damage, because flowerEmergeTimer alone
      // times it and no strike frame is looked at.
      beginAttack(enemy, EnemyState::Attack, {parrot->x, parrot->y});
    } else {
      enemy.state = EnemyState::Hide;
    }
    return;
  }
  if (enemy.flowerEmergeTimer > 0) {
    enemy.flowerEmergeTimer = std::max(0.0, enemy.flowerEmergeTimer - r);
    // Handing back its own cooldown leaves that unchanged; the call is there to leave the Attack
    // state and clear the clip.
    if (enemy.flowerEmergeTimer <= 0) endAttack(enemy, enemy.attackCooldown);
    return;
  }
  if (!parrot) {
    hideFlower(enemy);
    return;
  }
  const double speed = movingSpeed(enemy);
  const Vec2 home = groupHome(enemy);
  if (behaviourDistance(enemyPosition(enemy), home) > (boss ? 420 : 280)) {
    enemy.state = EnemyState::Move;
    host.moveToward(enemy, home, 0, 1.2 * speed, dt);
    return;
  }
  // Larger than the waking distance (170 px, boss 240), so a parrot hovering at that border does
  // not make the flower rise and hide over and over.
  if (distance > (boss ? 360 : 260)) {
    hideFlower(enemy);
    return;
  }
  const double range = getEnemyRetaliationTriggerRange(enemy);
  const double reach = boss ? std::max(range + 6, 28.0) : range;
  const Vec2 at{parrot->x, parrot->y};
  bool moved = false;
  if (distance > 0.65 * reach) {
    moved = host.moveToward(enemy, at, 0.65 * reach, 1.1 * speed, dt);
    // Measured again after the move, so the flower can strike in the same step that brings it into
    // reach.
    distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  }
  settleMoved(enemy, moved);
  // There is no clip: the blow is queued at once, and the cooldown of 1 s alone sets the rhythm.
  // Moving and striking can therefore share a step.
  if (enemy.attackCooldown <= 0 && distance <= reach) {
    faceToward(enemy, at);
    strikeParrot(enemy, host, 0.25, 1);
    enemy.attackCooldown = 1;
  }
}

void runWitch(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  const bool boss = enemy.isBoss;
  // A trigger range of 100 is raised to 130 for a common witch; for a boss 130 + 20 = 150 is
  // raised to 240.
  double castRange = std::max(130.0, getEnemyRetaliationTriggerRange(enemy));
  if (boss) castRange = std::max(castRange + 20, 240.0);
  const double preferred = (boss ? 0.72 : 0.68) * castRange;
  const double aggro = boss ? 520 : 420;
  if (walkStraightHomeWhenLeashed(enemy, host, boss ? 560 : 420, 1.08, 56, dt)) return;
  RunParrot* parrot = host.livingParrot();
  const double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  if (isAttacking(enemy)) {
    const ClipStep step = advanceAttackClip(enemy, r, 0.09, 4, 8);
    // The spell still lands 28 px (boss 40) beyond the range at which it can start, which makes up
    // for a parrot drifting off before the strike frame.
    if (step.atHitFrame && !enemy.attackDamageApplied && parrot && distance <= castRange + (boss ? 40 : 28)) {
      enemy.attackDamageApplied = true;
      strikeParrot(enemy, host, 0.22, 1);
      // Written on the parrot directly, so the null test in the condition above has to stay in
      // front of it.
      parrot->witchHexEffectTimer = 0.75;
    }
    if (step.finished) endAttack(enemy, 1.6);
    return;
  }
  if (parrot && distance <= aggro && distance <= castRange && enemy.attackCooldown <= 0) {
    beginAttack(enemy, EnemyState::Attack, {parrot->x, parrot->y});
    return;
  }
  keepCastingDistance(enemy, host, parrot, distance, {aggro, preferred, 1.04, 0.76 * preferred, 0.82}, dt);
}

struct HealCandidate {
  EnemyId id = 0;
  double missing = 0;
  double distance = 0;
};

// Equal candidates answer false both ways, so the one found earlier in the list keeps its place.
bool healsBefore(const HealCandidate& a, const HealCandidate& b) {
  if (a.missing != b.missing) return a.missing > b.missing;
  return a.distance < b.distance;
}

// The most wounded allies inside the heal radius (ties: the nearest), up to `most`, into the
// archpriest's heal targets. Answers how many.
int chooseHealTargets(DungeonEnemy& priest, EnemyBehaviourHost& host, double radius, int most) {
  // Kept sorted, the best first, by insertion. `most` must be from 1 to 4, the size of this array
  // and of the priest's target ids; the caller passes 3 or 4.
  std::array<HealCandidate, 4> best{};
  int count = 0;
  const Vec2 at = enemyPosition(priest);
  for (const DungeonEnemy& ally : host.enemies()) {
    // The priest is not left out: with wounds of its own it can be among its targets, at distance
    // 0.
    if (!ally.isAlive() || ally.family == EnemyFamily::MiniFly || ally.family == EnemyFamily::Projectile) continue;
    const double missing = ally.maxHealth - ally.health;
    // Asks for at least one whole point missing, so scratches do not trigger a heal; the negated
    // form also skips NaN.
    if (!(missing >= 1)) continue;
    const double distance = behaviourDistance(at, enemyPosition(ally));
    if (!(distance <= radius)) continue;
    const HealCandidate candidate{ally.id, missing, distance};
    if (count == most && !healsBefore(candidate, best[count - 1])) continue;
    // A full list gives up its last place and the newcomer moves forward from there. With three
    // places holding 50, 30 and 10 missing, a candidate with 40 replaces the 10, passes the 30 and
    // leaves 50, 40, 30.
    int slot = count < most ? count++ : most - 1;
    while (slot > 0 && healsBefore(candidate, best[slot - 1])) {
      best[slot] = best[slot - 1];
      --slot;
    }
    best[slot] = candidate;
  }
  // Ids are stored, not pointers, because the heal lands some steps later and the list may have
  // changed by then.
  for (int i = 0; i < count; ++i) priest.archpriestHealTargetIds[i] = best[i].id;
  priest.archpriestHealTargetCount = static_cast<uint8_t>(count);
  return count;
}

// The heal lands on the chosen allies still wounded; answers whether any was mended.
bool landHeal(DungeonEnemy& priest, EnemyBehaviourHost& host) {
  const bool boss = priest.isBoss;
  bool healed = false;
  const std::span<DungeonEnemy> allies = host.enemies();
  for (int i = 0; i < priest.archpriestHealTargetCount; ++i) {
    const EnemyId id = priest.archpriestHealTargetIds[i];
    const auto it = std::find_if(allies.begin(), allies.end(), [id](const DungeonEnemy& e) { return e.id == id; });
    // A target that died or left the list since the choice is passed over, and nobody takes its
    // place.
    if (it == allies.end() || !it->isAlive()) continue;
    DungeonEnemy& ally = *it;
    const double missing = ally.maxHealth - ally.health;
    if (!(missing > 0.25)) continue;
    // A share of the ally's full health with a floor, never more than is missing. At 200 maximum
    // health a common priest mends 28 and a boss 40; at 50 the common priest's 7 is raised to 12.
    const double amount =
        std::min(missing, boss ? std::max(20.0, 0.2 * ally.maxHealth) : std::max(12.0, 0.14 * ally.maxHealth));
    if (!(amount > 0) || !std::isfinite(amount)) continue;
    ally.health = std::min(ally.maxHealth, ally.health + amount);
    host.showHealNumber(ally, amount);
    healed = true;
  }
  // Emptied once the heal has landed, so these targets are not mended a second time.
  priest.archpriestHealTargetCount = 0;
  return healed;
}

void runArchpriest(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  const bool boss = enemy.isBoss;
  double castRange = std::max(130.0, getEnemyRetaliationTriggerRange(enemy));
  if (boss) castRange = std::max(castRange + 20, 190.0);
  const double healRadius = boss ? 210 : 180;
  const double preferred = (boss ? 0.68 : 0.64) * castRange;
  const double aggro = boss ? 540 : 440;
  if (walkStraightHomeWhenLeashed(enemy, host, boss ? 600 : 470, 1.08, 56, dt)) return;
  RunParrot* parrot = host.livingParrot();
  const double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  if (isAttacking(enemy)) {
    if (enemy.archpriestAttackMode == "heal") {
      const ClipStep step = advanceAttackClip(enemy, r, 0.1, 4, 9);
      if (step.atHitFrame && !enemy.attackDamageApplied) {
        enemy.attackDamageApplied = true;
        // A heal that mended nobody, because its targets died or recovered during the wind-up,
        // waits only 3.2 s before the next try instead of 9 (boss 7.8).
        enemy.archpriestHealCooldown = landHeal(enemy, host) ? (boss ? 7.8 : 9) : 3.2;
      }
      if (step.finished) endAttack(enemy, 1.4);
    } else {
      const ClipStep step = advanceAttackClip(enemy, r, 0.1, 3, 7);
      // Unlike the heal, the harming spell needs a living parrot in reach at the strike frame;
      // otherwise the clip ends without a blow.
      if (step.atHitFrame && !enemy.attackDamageApplied && parrot && distance <= castRange + (boss ? 30 : 22)) {
        enemy.attackDamageApplied = true;
        strikeParrot(enemy, host, 0.22, 1);
      }
      if (step.finished) endAttack(enemy, 1.2);
    }
    return;
  }
  // Healing is tried before harming and without asking for a parrot. The cooldowns are tested
  // first, so the search through all enemies, which overwrites the stored targets, runs only when
  // a heal could start.
  if (enemy.archpriestHealCooldown <= 0 && enemy.attackCooldown <= 0 &&
      chooseHealTargets(enemy, host, healRadius, boss ? 4 : 3) > 0) {
    enemy.archpriestAttackMode = "heal";
    // Facing its own position changes nothing, so the priest keeps looking the way it did.
    beginAttack(enemy, EnemyState::Attack, enemyPosition(enemy));
    return;
  }
  if (parrot && distance <= aggro && distance <= castRange && enemy.attackCooldown <= 0) {
    enemy.archpriestAttackMode = "damage";
    beginAttack(enemy, EnemyState::Attack, {parrot->x, parrot->y});
    return;
  }
  keepCastingDistance(enemy, host, parrot, distance, {aggro, preferred, 1.05, 0.72 * preferred, 0.84}, dt);
}

void runAnubisWarrior(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  const bool boss = enemy.isBoss;
  double rangedReach = std::max(130.0, getEnemyRetaliationTriggerRange(enemy));
  if (boss) rangedReach = std::max(rangedReach + 20, 200.0);
  const double closeRadius = boss ? 48 : 42;
  const double preferred = (boss ? 0.66 : 0.62) * rangedReach;
  const double aggro = boss ? 520 : 430;
  if (walkStraightHomeWhenLeashed(enemy, host, boss ? 580 : 460, 1.08, 58, dt)) return;
  RunParrot* parrot = host.livingParrot();
  const double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  // The state tells the two clips apart: Hitting is the close blow, Attack the ranged one. A stun
  // does not interrupt either, as runBehaviourStep lets an attacking warrior go on.
  if (enemy.state == EnemyState::Hitting) {
    const ClipStep step = advanceAttackClip(enemy, r, 0.1, 2, 4);
    if (step.atHitFrame && !enemy.attackDamageApplied && parrot && distance <= closeRadius + 10) {
      enemy.attackDamageApplied = true;
      strikeParrot(enemy, host, 0.25, 1);
    }
    if (step.finished) endAttack(enemy, 1.15);
    return;
  }
  if (enemy.state == EnemyState::Attack) {
    const ClipStep step = advanceAttackClip(enemy, r, 0.1, 3, 5);
    // The strike at range keeps 26 px of slack (boss 34) for a parrot that moved since the start.
    if (step.atHitFrame && !enemy.attackDamageApplied && parrot && distance <= rangedReach + (boss ? 34 : 26)) {
      enemy.attackDamageApplied = true;
      strikeParrot(enemy, host, 0.22, 1);
      parrot->anubisWarriorRangeEffectTimer = 0.75;
    }
    if (step.finished) endAttack(enemy, 1.45);
    return;
  }
  if (parrot && distance <= aggro && enemy.attackCooldown <= 0) {
    // Tested before the ranged attack because the close radius lies inside the ranged reach, which
    // is at least 130 px; the other way round the close blow would never start.
    if (distance <= closeRadius) {
      enemy.anubisWarriorAttackMode = "close";
      beginAttack(enemy, EnemyState::Hitting, {parrot->x, parrot->y});
      return;
    }
    if (distance <= rangedReach) {
      enemy.anubisWarriorAttackMode = "range";
      beginAttack(enemy, EnemyState::Attack, {parrot->x, parrot->y});
      return;
    }
  }
  // It backs off only inside 37.8 px (boss 43.2), less than the close radius, so a parrot can stay
  // near enough for the close blow.
  keepCastingDistance(enemy, host, parrot, distance, {aggro, preferred, 1.05, 0.9 * closeRadius, 0.86}, dt);
}

void runHarpy(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  const bool boss = enemy.isBoss;
  const double range = getEnemyRetaliationTriggerRange(enemy);
  const double strikeRange = boss ? std::max(range + 8, 36.0) : range;
  const double closeEnough = (boss ? 0.8 : 0.7) * strikeRange;
  const double aggro = boss ? 380 : 290;
  // Unlike in runMelee, this leash holds even while the parrot is in reach: beyond 324 px (boss
  // 475.2) the harpy drops its attack and goes back.
  if (walkStraightHomeWhenLeashed(enemy, host, boss ? 440 : 300, 1.1, 68, dt)) return;
  RunParrot* parrot = host.livingParrot();
  const double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  if (isAttacking(enemy)) {
    const ClipStep step = advanceAttackClip(enemy, r, 0.1, 2, 5);
    if (step.atHitFrame && !enemy.attackDamageApplied && parrot && distance <= strikeRange + (boss ? 10 : 4)) {
      enemy.attackDamageApplied = true;
      strikeParrot(enemy, host, 0.25, 1);
    }
    if (step.finished) endAttack(enemy, 1);
    return;
  }
  if (!parrot || distance > aggro) {
    enemy.state = EnemyState::Idle;
    return;
  }
  if (distance <= strikeRange && enemy.attackCooldown <= 0) {
    beginAttack(enemy, EnemyState::Attack, {parrot->x, parrot->y});
    return;
  }
  // As in runMelee, the harpy keeps closing in between this distance and its strike range while
  // the cooldown runs.
  if (distance > closeEnough) {
    settleMoved(enemy, host.chaseParrot(enemy, strikeRange, movingSpeed(enemy), dt));
    return;
  }
  enemy.state = EnemyState::Idle;
}

Vec2 nearestPointOnSegment(Vec2 a, Vec2 b, Vec2 p) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  // Two equal ends, as when a charge makes no headway, leave no direction to project on, so the
  // end itself is the answer.
  if (!(lengthSquared > 0)) return a;
  // The projection is cut to the segment. From (0, 0) to (10, 0) the point (4, 3) gives 40 / 100 =
  // 0.4 and so (4, 0); a point behind the start gives the start.
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
  return {a.x + dx * t, a.y + dy * t};
}

constexpr double kCacodaemonChargeSpeed = 285;
constexpr double kCacodaemonChargeSeconds = 0.75;
constexpr double kCacodaemonChargeCooldown = 1.45;

void endCacodaemonCharge(DungeonEnemy& enemy) {
  enemy.cacodaemonChargeTimer = 0;
  endAttack(enemy, kCacodaemonChargeCooldown);
}

// The direction was fixed when the charge began, so a parrot that moves aside is not followed.
// Obstacles are not looked at; only the bounds, a hit or the time end the charge.
void continueCacodaemonCharge(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  // The last step runs only for the charge time left, so a charge covers 285 px/s x 0.75 s of combat time.
  const double share = r > 0 ? std::min(1.0, enemy.cacodaemonChargeTimer / r) : 1;
  // With 0.01 s left on the timer and an r of 0.04, the share is 0.25 and only a quarter of the
  // step is covered.
  const double length = kCacodaemonChargeSpeed * dt * std::max(0.0, share);
  const Vec2 from = enemyPosition(enemy);
  const Vec2 intended{from.x + enemy.cacodaemonChargeX * length, from.y + enemy.cacodaemonChargeY * length};
  const Vec2 to = clampToBehaviourBounds(intended, host.bounds());
  // Any change made by the clamp means that the charge ran into the edge, which ends it below even
  // with time left.
  const bool stoppedByBounds = to.x != intended.x || to.y != intended.y;
  enemy.x = to.x;
  enemy.y = to.y;
  enemy.cacodaemonChargeTimer -= r;
  RunParrot* parrot = host.livingParrot();
  if (parrot && !enemy.attackDamageApplied) {
    const Vec2 at{parrot->x, parrot->y};
    // Tests the whole path of this step and not only its end, so a long step cannot jump over the
    // parrot.
    const Vec2 nearest = nearestPointOnSegment(from, to, at);
    if (behaviourDistance(nearest, at) <= 28) {
      // Puts the enemy at the point of contact instead of letting it finish the step beyond the
      // parrot.
      enemy.x = nearest.x;
      enemy.y = nearest.y;
      enemy.attackDamageApplied = true;
      strikeParrot(enemy, host, 0.25, 1);
      endCacodaemonCharge(enemy);
      return;
    }
  }
  if (stoppedByBounds || enemy.cacodaemonChargeTimer <= 0) endCacodaemonCharge(enemy);
}

void runCacodaemon(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  // Comes before the leash test, so a charge already begun is finished even when it carries the
  // enemy past its leash.
  if (enemy.state == EnemyState::Attack) {
    continueCacodaemonCharge(enemy, host, dt, r);
    return;
  }
  const double chargeRange = std::max(230.0, getEnemyRetaliationTriggerRange(enemy));
  RunParrot* parrot = host.livingParrot();
  const double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  if (!parrot || distance > 420 || behaviourDistance(enemyPosition(enemy), spawnHome(enemy)) > 1.08 * 440) {
    walkHomeThroughHost(enemy, host, dt, 58);
    return;
  }
  const Vec2 at{parrot->x, parrot->y};
  if (distance <= chargeRange && enemy.attackCooldown <= 0) {
    const double dx = at.x - enemy.x;
    const double dy = at.y - enemy.y;
    const double length = std::hypot(dx, dy);
    // Standing exactly on the parrot gives no direction, so the charge goes the way the enemy
    // faces.
    if (length > 0) {
      enemy.cacodaemonChargeX = dx / length;
      enemy.cacodaemonChargeY = dy / length;
    } else {
      enemy.cacodaemonChargeX = enemy.facingRight ? 1 : -1;
      enemy.cacodaemonChargeY = 0;
    }
    enemy.cacodaemonChargeTimer = kCacodaemonChargeSeconds;
    beginAttack(enemy, EnemyState::Attack, at);
    return;
  }
  // While its cooldown runs it closes in only as far as 0.72 of the charge range, 165.6 px at the
  // least range, and waits there.
  const bool moved =
      distance > 0.72 * chargeRange && host.moveToward(enemy, at, 0.72 * chargeRange, 1.04 * movingSpeed(enemy), dt);
  settleMoved(enemy, moved);
}

void runImp(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  constexpr double kNearest = 105;
  constexpr double kPreferredFarthest = 185;
  constexpr double kReach = 430;  // aggro and leash
  RunParrot* parrot = host.livingParrot();
  if (isAttacking(enemy)) {
    const ClipStep step = advanceAttackClip(enemy, r, 0.088, 3, 6);
    if (step.atHitFrame && !enemy.attackDamageApplied) {
      // Marked even when no parrot lives, so a clip throws one fireball at most and a parrot
      // returning during the strike frame does not set off a late one.
      enemy.attackDamageApplied = true;
      if (parrot) host.throwFireball(enemy);
    }
    if (step.finished) endAttack(enemy, 1.55);
    return;
  }
  const double farthest = std::max(220.0, getEnemyRetaliationTriggerRange(enemy));
  const double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  if (!parrot || distance > kReach || behaviourDistance(enemyPosition(enemy), spawnHome(enemy)) > 1.08 * kReach) {
    walkHomeThroughHost(enemy, host, dt, 62);
    return;
  }
  const Vec2 at{parrot->x, parrot->y};
  // Inside 105 px the imp does not throw but backs away, at 1.12 of its speed. From 105 to 185 px
  // it stands, and farther out it approaches while it cannot throw.
  if (distance >= kNearest && distance <= farthest && enemy.attackCooldown <= 0) {
    beginAttack(enemy, EnemyState::Attack, at);
    return;
  }
  const double speed = movingSpeed(enemy);
  bool moved = false;
  if (distance < kNearest) {
    moved = backOffFrom(enemy, host, at, 1.12 * speed, dt);
  } else if (distance > kPreferredFarthest) {
    moved = host.moveToward(enemy, at, kPreferredFarthest, 1.02 * speed, dt);
  }
  settleMoved(enemy, moved);
}

// The two kinds share the leash and the engagement test. The blight strikes by itself under
// Hitting, while the fly's Attack clip only releases minions and backs away from a parrot that
// comes close.
void runTwigBlightOrFly(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  const bool blight = enemy.family == EnemyFamily::TwigBlight;
  const bool boss = enemy.isBoss;
  const bool flashing = blight && enemy.hitFlash > 0;
  const double range = getEnemyRetaliationTriggerRange(enemy);
  const double reach = blight && boss ? std::max(range, 72.0) : range;
  // A blight still flashing from a hit follows farther: a leash of 200 px becomes 270 instead of
  // 210, and the engagement distance grows from 300 to 375.
  const double leash = (blight ? (boss ? 340 : 200) : (boss ? 400 : 260)) * (flashing ? 1.35 : 1.05);
  const double engagement = flashing ? 375 : 300;
  const EnemyState walking = blight ? EnemyState::Walk : EnemyState::Move;
  const double speed = movingSpeed(enemy);
  RunParrot* parrot = host.livingParrot();
  double distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
  const Vec2 home = groupHome(enemy);

  // A parrot within 1.25 x reach holds the enemy even outside its leash. Without a parrot the
  // distance is infinite, so the walk home goes ahead.
  if (behaviourDistance(enemyPosition(enemy), home) > leash && !(distance <= 1.25 * reach)) {
    resetAttackClip(enemy);
    enemy.state = walking;
    host.moveToward(enemy, home, 0, 1.15 * speed, dt);
    return;
  }
  if (blight && enemy.state == EnemyState::Hitting) {
    // About 0.84 of the reach, so a boss with a reach of 72 keeps stepping in until it is 60.2 px
    // away.
    const double closeIn = std::sqrt(0.7) * reach;
    if (parrot && distance > closeIn) {
      host.moveToward(enemy, {parrot->x, parrot->y}, closeIn, 0.55 * speed, dt);
      distance = parrotDistanceFrom(getEnemyCombatAnchor(enemy), parrot);
    }
    const ClipStep step = advanceAttackClip(enemy, r, 0.1, 3, 6);
    // Wider than the reach that starts the blow, since the blight is still closing in: 100 px for
    // a boss with a reach of 72, and at least 70 for the others.
    const double blowReach = boss ? reach + 28 : std::max(70.0, reach + 18);
    if (step.atHitFrame && !enemy.attackDamageApplied && parrot && distance <= blowReach) {
      enemy.attackDamageApplied = true;
      strikeParrot(enemy, host, 0.3, 1);
    }
    if (step.finished) endAttack(enemy, 1);
    return;
  }
  if (!blight && enemy.state == EnemyState::Attack) {
    const ClipStep step = advanceAttackClip(enemy, r, 0.1, 2, 4);
    if (step.atHitFrame && !enemy.attackDamageApplied) {
      enemy.attackDamageApplied = true;
      const int released = parrot ? host.releaseMinions(enemy) : 0;
      // With nothing released the clip is cut short and the fly may try again after 0.35 s instead
      // of 3. The return matters: a step that also finished the clip would otherwise put the 3 s
      // back.
      if (released <= 0) {
        endAttack(enemy, std::max(0.35, enemy.attackCooldown));
        return;
      }
    }
    if (step.finished) endAttack(enemy, 3);
    return;
  }
  if (!parrot || distance > engagement) {
    enemy.state = EnemyState::Idle;
    return;
  }
  const Vec2 at{parrot->x, parrot->y};
  if (blight) {
    if (distance <= reach && enemy.attackCooldown <= 0) {
      beginAttack(enemy, EnemyState::Hitting, at);
      return;
    }
    // The blight goes on walking inside its reach while the cooldown runs, and stops only at this
    // distance.
    const double stop = boss ? 52 : 30;
    settleMoved(enemy, distance > stop && host.moveToward(enemy, at, stop, speed, dt), walking);
    return;
  }
  // Two living minions still allow another release, three do not. The count comes last, as it goes
  // through the whole list.
  if (distance <= 200 && enemy.attackCooldown <= 0 && host.livingMinionsOf(enemy) <= 2) {
    beginAttack(enemy, EnemyState::Attack, at);
    return;
  }
  bool moved = false;
  // Between 100 and 150 px the fly hovers in place; it retreats at only half its speed, so a
  // determined parrot can catch it.
  if (distance > 150) {
    moved = host.moveToward(enemy, at, 150, speed, dt);
  } else if (distance < 100) {
    moved = backOffFrom(enemy, host, at, 0.5 * speed, dt);
  }
  settleMoved(enemy, moved);
}

// Spawn defaults of the behaviour fields; a respawn starts from them again.
void resetBehaviourFields(DungeonEnemy& enemy) {
  enemy.meleeRow = -1;
  enemy.roamWalking = false;
  enemy.flowerEmergeTimer = 0;
  enemy.cacodaemonChargeX = 0;
  enemy.cacodaemonChargeY = 0;
  enemy.cacodaemonChargeTimer = 0;
  enemy.archpriestHealTargetCount = 0;
  if (enemy.type == "anubis-warrior") {
    enemy.anubisWarriorAttackMode = "range";
  } else if (enemy.type == "fishfolk-archpriest") {
    enemy.archpriestAttackMode = "damage";
    // Makes the first heal wait 2.6 s of combat time after a spawn or respawn, so a priest does
    // not open the fight with it.
    enemy.archpriestHealCooldown = 2.6;
  }
}

// The kinds with patterns of their own; false hands the step to the family.
bool runBossPattern(DungeonEnemy& enemy, BossPatternHost& host, double dt, double r) {
  // These families are settled before the kind is looked at, and the answer of their step decides
  // whether a family function still runs.
  switch (enemy.family) {
    case EnemyFamily::Cultist: return stepRitualCultist(enemy, host, dt, r);
    case EnemyFamily::MiniFly:
    case EnemyFamily::Projectile: return stepMiniFlyRecord(enemy, host, dt, r);
    case EnemyFamily::Anubis: return stepAnubis(enemy, host, dt, r);
    default: break;
  }
  BossPatternKind& kind = enemy.pattern.kind;
  // None is stored as well, so a kind without a pattern is not compared by name again until a
  // respawn starts its pattern over.
  if (kind == BossPatternKind::Unresolved) {
    const std::string_view type = enemy.type;
    // An ice-fire guardian that is not a boss becomes None and fights as plain melee. Types must
    // match whole, unlike the masked spirits, which go by a part of the name.
    kind = type == "the-archivist"                                  ? BossPatternKind::Archivist
           : type == "ice-fire-guardian" && enemy.isBoss            ? BossPatternKind::Guardian
           : type == "elven-assassin"                               ? BossPatternKind::Assassin
           : type == "zombie-cultist"                               ? BossPatternKind::ZombieCultist
           : type == "doppelganger"                                 ? BossPatternKind::Doppelganger
           : type == "fishfolk-pugilist"                            ? BossPatternKind::Pugilist
           : type == "elemental"                                    ? BossPatternKind::Elemental
           : type == "black-pudding" || type == "giant-black-pudding" ? BossPatternKind::Pudding
                                                                    : BossPatternKind::None;
  }
  // The ordinary melee step as a value, so the pugilist's and the elemental's patterns can run it
  // from inside their own step.
  const auto melee = [&] { runMelee(enemy, host, dt, r); };
  switch (kind) {
    case BossPatternKind::Archivist: {
      // True means that the pattern used up the step. Otherwise the melee step runs here, and
      // `was` keeps whether an attack was on before it, so the blow picker can tell an attack that
      // has just begun. Answering true afterwards keeps the family from running the melee step
      // twice.
      if (stepArchivist(enemy, host, dt, r)) return true;
      const bool was = isAttacking(enemy);
      melee();
      pickArchivistBlow(enemy, was, host.random());
      return true;
    }
    case BossPatternKind::Guardian: return stepGuardianBoss(enemy, host, r);
    case BossPatternKind::Assassin: return stepElvenAssassin(enemy, host, dt);
    case BossPatternKind::ZombieCultist: return stepZombieCultist(enemy, host, dt);
    case BossPatternKind::Doppelganger: return stepDoppelganger(enemy, host, r);
    case BossPatternKind::Pugilist: return stepFishfolkPugilist(enemy, host, dt, r, melee);
    case BossPatternKind::Elemental: return stepElemental(enemy, host, dt, r, melee);
    case BossPatternKind::Pudding: {
      // Read before the melee step, which may start or end an attack; taken afterwards it could
      // not show a change.
      const bool was = isAttacking(enemy);
      melee();
      pickBlackPuddingBlow(enemy, was, host.random());
      return true;
    }
    default: return false;
  }
}

void runBehaviourStep(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  if (!enemy.isAlive() || !std::isfinite(dt) || !std::isfinite(r)) return;
  dt = std::max(0.0, dt);
  r = std::max(0.0, r);
  // Both cooldowns run before the stun test, so a stunned enemy may have its next attack ready
  // when it comes round.
  enemy.attackCooldown = std::max(0.0, enemy.attackCooldown - r);
  enemy.archpriestHealCooldown = std::max(0.0, enemy.archpriestHealCooldown - r);
  keepCastingArchivistUnstunned(enemy);
  if (enemy.stunTimer > 0) {
    enemy.stunTimer = std::max(0.0, enemy.stunTimer - r);
    // An anubis warrior finishes the attack it has begun. Any other stunned enemy loses the step,
    // and its clip stays at the frame it had reached.
    const bool attackGoesOn = enemy.family == EnemyFamily::AnubisWarrior && isAttacking(enemy);
    if (!attackGoesOn) return;
  }
  // A host without patterns gives null, and the enemy then goes straight to its family.
  if (BossPatternHost* patterns = host.bossPatterns(); patterns && runBossPattern(enemy, *patterns, dt, r)) return;
  switch (enemy.family) {
    case EnemyFamily::Melee:
      runMelee(enemy, host, dt, r);
      break;
    case EnemyFamily::MaskedSpirit:
      runMaskedSpirit(enemy, host, dt, r);
      break;
    case EnemyFamily::Flower:
      runFlower(enemy, host, dt, r);
      break;
    case EnemyFamily::Witch:
      runWitch(enemy, host, dt, r);
      break;
    case EnemyFamily::Archpriest:
      runArchpriest(enemy, host, dt, r);
      break;
    case EnemyFamily::AnubisWarrior:
      runAnubisWarrior(enemy, host, dt, r);
      break;
    case EnemyFamily::Anubis:
      // Reached only when stepAnubis declines the step. It catches an Anubis that is engaged and
      // would be let past the melee leash: beyond 540 px, or 691.2 for a boss, it goes back in any
      // case.
      if (walkStraightHomeWhenLeashed(enemy, host, enemy.isBoss ? 640 : 500, 1.08, 54, dt)) return;
      runMelee(enemy, host, dt, r);
      break;
    case EnemyFamily::Harpy:
      runHarpy(enemy, host, dt, r);
      break;
    case EnemyFamily::Cacodaemon:
      runCacodaemon(enemy, host, dt, r);
      break;
    case EnemyFamily::Imp:
      runImp(enemy, host, dt, r);
      break;
    case EnemyFamily::TwigBlight:
    case EnemyFamily::GiantFly:
      runTwigBlightOrFly(enemy, host, dt, r);
      break;
    // These kinds act only through the boss patterns, so with a host that has none they stay as
    // they are.
    case EnemyFamily::Cultist:
    case EnemyFamily::MiniFly:
    case EnemyFamily::Projectile:
      break;
  }
}

}  // namespace enemy_behaviours_impl

void runEnemyBehaviour(DungeonEnemy& enemy, EnemyBehaviourHost& host, double dt, double r) {
  enemy_behaviours_impl::runBehaviourStep(enemy, host, dt, r);
}

// Serves a respawn and a boss that has walked home alike. Health, rewards and position belong to
// the caller, and x and y must be set before the call because the drawn position is copied from
// them.
void applyRespawnedEnemyState(DungeonEnemy& enemy) {
  enemy.assassinPhase = {};
  {
    // A respawn starts every pattern over; the ritual's ties stay.
    BossPatternState fresh;
    fresh.cultistArchivistId = enemy.pattern.cultistArchivistId;
    fresh.cultistWorshipAngle = enemy.pattern.cultistWorshipAngle;
    fresh.anubisLeaderId = enemy.pattern.anubisLeaderId;
    fresh.miniFlyParentId = enemy.pattern.miniFlyParentId;
    enemy.pattern = fresh;
  }
  enemy.renderX = enemy.x;
  enemy.renderY = enemy.y;
  enemy.animFrame = 0;
  enemy.animTimer = 0;
  enemy.attackDamageApplied = false;
  enemy.attackCooldown = 0;
  // Ends a boss's walk home; while this is set, the runtime sends it to updateBossLeash instead of
  // its behaviour.
  enemy.isLeashing = false;
  enemy_behaviours_impl::resetBehaviourFields(enemy);
  // The common start; the kinds below that rise, hide or wait replace it, so it has to come before
  // them.
  enemy.state = EnemyState::Idle;
  const std::string_view type = enemy.type;
  if (type == "zombie-cultist") {
    // The cooldown gives the length of the rising in combat time, so it must be set after the
    // general reset to 0 above.
    enemy.state = EnemyState::Respawn;
    enemy.attackCooldown = 1.1;
  } else if (type == "frost-wisp" || type == "ghost") {
    enemy.state = EnemyState::Respawn;
    enemy.attackCooldown = 0.55;
  } else if (type == "giant-black-pudding") {
    enemy.state = EnemyState::Respawn;
    enemy.attackCooldown = 1.35;
  } else if (type == "flower-monster") {
    // The flag has to go together with the state, or runFlower would take the flower for awake and
    // let it move off at once.
    enemy.state = EnemyState::Hide;
    enemy.flowerEmerged = false;
  } else if (type == "the-archivist") {
    // runMelee does nothing for the archivist until its phase is "active", so a boss returned home
    // waits for its pattern to wake it again.
    enemy.archivistPhase = "dormant";
    enemy.archivistAttackMode = "attack1";
  }
}

void initEnemyBehaviourState(DungeonEnemy& enemy, Random& random) {
  (void)random;
  // Sets the behaviour fields only. State, cooldown and pattern keep what the enemy came with,
  // unlike after applyRespawnedEnemyState.
  enemy_behaviours_impl::resetBehaviourFields(enemy);
}

}  // namespace qwib
