/*
 * Runs one step of the floor's enemies. update first refreshes what the whole step shares
 * (formation lanes, neighbour tree, id index), then takes the enemies in list order through leader
 * following, separation, death or respawn, the boss leash and the family behaviour. Enemies made
 * by a behaviour wait in pending_ and join the list after the loop, and dead transient ones are
 * erased after that, so indices and references into the list hold while the loop runs. Movement
 * and plain respawn countdowns use dt, while cooldowns, flashes and attack clips use r, which is
 * twice dt. separationPhase_ spreads the crowd work over several steps.
 */
#include "game/expedition/dungeon_enemy_runtime.h"

#include <algorithm>
#include <cmath>

#include "game/base/random.h"
#include "game/expedition/enemy_combat_ranges.h"
#include "game/expedition/run_parrot.h"

namespace qwib {
namespace {

// Larger than kSeparationRadius, so an enemy close enough to be separated is also active, which
// update asks for before it separates.
constexpr double kActiveRadius = 900;
constexpr double kSeparationRadius = 850;

double distanceBetween(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// One of the two within the radius is enough, and the radius itself counts as near. A null parrot
// leaves only the player to measure against.
bool nearEither(const DungeonEnemy& e, Vec2 player, const RunParrot* parrot, double radius) {
  if (distanceBetween(e.x, e.y, player.x, player.y) <= radius) return true;
  return parrot && distanceBetween(e.x, e.y, parrot->x, parrot->y) <= radius;
}

// Bosses walk home at this pace when their speed is unset.
constexpr double kDefaultBossLeashSpeed = 62;

// Kinds that leave the list at death instead of waiting for a respawn. handleDeath and the prune
// share this test, so a sacrificed cultist, left out here, is kept by both.
bool isTransient(const DungeonEnemy& e) {
  return e.family == EnemyFamily::MiniFly || e.family == EnemyFamily::Projectile || e.isMinion ||
         (e.family == EnemyFamily::Cultist && !e.sacrificed);
}

}  // namespace

DungeonEnemyRuntime::DungeonEnemyRuntime(DungeonEnemyRuntimeHost& host) : host_(host) {}

// Phase 0 makes the next step a separating one whatever the size of the crowd, so the neighbour
// tree is rebuilt before it is read. The id index is rebuilt by each step anyway.
void DungeonEnemyRuntime::clear() {
  pursuit_.clear();
  formation_.clear();
  separationPhase_ = 0;
}

// Null stands for a missing parrot and for a dead one, so callers need a single test.
RunParrot* DungeonEnemyRuntime::livingParrot() {
  RunParrot* parrot = host_.parrot();
  return parrot && parrot->isAlive() ? parrot : nullptr;
}

bool DungeonEnemyRuntime::parrotTargets(const DungeonEnemy& enemy) const { return host_.parrotTargets(enemy.id); }

// The formation chooses this enemy's spot around the parrot and how far short of it to stop; the
// pursuit then walks it there. Without a living parrot nothing moves and the answer is false.
bool DungeonEnemyRuntime::chaseParrot(DungeonEnemy& enemy, double range, double speed, double dt) {
  RunParrot* parrot = livingParrot();
  if (!parrot) return false;
  const FormationTarget target = formation_.target(enemy, *parrot, range, getEnemyCombatAnchorOffset(enemy));
  return moveToward(enemy, {target.x, target.y}, target.stop, speed, dt);
}

bool DungeonEnemyRuntime::moveToward(DungeonEnemy& enemy, Vec2 target, double stop, double speed, double dt) {
  return pursuit_.move(enemy, target, stop, speed, dt, host_.floorBounds(), host_.obstacles(), host_.obstaclesRevision(),
                       clock_);
}

bool DungeonEnemyRuntime::walkHome(DungeonEnemy& enemy, double dt, double defaultSpeed) {
  return moveEnemyBackToOriginalSpawn(enemy, dt, host_.floorBounds(), defaultSpeed);
}

// Bosses, minions and projectiles run on every step however far away they are; the others need the
// player or the living parrot near.
bool DungeonEnemyRuntime::isActive(const DungeonEnemy& e, const RunParrot* parrot) const {
  return e.isBoss || e.family == EnemyFamily::MiniFly || e.family == EnemyFamily::Projectile ||
         nearEither(e, player_, parrot, kActiveRadius);
}

// An enemy in the middle of a blow or a special phase is not pushed, so the crowd does not shift
// it while its reach is being measured.
bool DungeonEnemyRuntime::canSeparate(const DungeonEnemy& e, const RunParrot* parrot) const {
  if (e.isDead() || e.state == EnemyState::Death || e.family == EnemyFamily::MiniFly) return false;
  if (e.state == EnemyState::Attack || e.state == EnemyState::Hitting || isEnemyInSpecialPhase(e)) return false;
  if (e.family == EnemyFamily::Projectile) return false;
  return e.isBoss || nearEither(e, player_, parrot, kSeparationRadius);
}

bool DungeonEnemyRuntime::shouldStartBossLeash(const DungeonEnemy& e, const RunParrot* parrot) const {
  if (!e.isBoss || e.isDead()) return false;
  const double range = getEnemyRetaliationTriggerRange(e);
  // Straying this far sends even an unhurt boss home. The limit is 420 px until 2.25 x range
  // passes it: a range of 100 gives 225, so 420 holds, while a range of 200 gives 450.
  if (distanceBetween(e.x, e.y, e.originalX, e.originalY) > std::max(420.0, 2.25 * range)) return true;
  // From here on only a hurt boss can turn back, so one at full health waits near its spawn point.
  if (e.health >= e.maxHealth) return false;
  if (!parrot || !parrot->isAlive()) return true;
  if (host_.parrotAttacks(e.id)) return false;
  const Vec2 anchor = getEnemyCombatAnchor(e);
  // A hurt boss that is not being attacked gives up once the parrot is farther than 180 px, or
  // 1.75 x range when that is more (a range of 120 gives 210).
  return distanceBetween(parrot->x, parrot->y, anchor.x, anchor.y) > std::max(180.0, 1.75 * range);
}

void DungeonEnemyRuntime::updateBossLeash(DungeonEnemy& boss, double dt) {
  // The heal and the resets happen once, at the turn for home. The flag then keeps update coming
  // here until applyRespawnedEnemyState clears it on arrival.
  if (!boss.isLeashing) {
    boss.isLeashing = true;
    boss.health = boss.maxHealth;
    boss.hitFlash = 0;
    boss.stunTimer = 0;
    boss.attackCooldown = 0;
    host_.forgetParrotTarget(boss.id);
  }
  // A speed of 100 walks home at 110 px/s, an unset one at 68.2, and a speed below 1 counts as 1.
  const double speed = 1.1 * std::max(1.0, boss.speed > 0 ? boss.speed : kDefaultBossLeashSpeed);
  const double dx = boss.originalX - boss.x, dy = boss.originalY - boss.y;
  const double distance = std::hypot(dx, dy);
  // Ends the walk within 3 px, which also keeps the divisions below away from a distance of zero.
  if (distance <= 3) {
    boss.x = boss.originalX;
    boss.y = boss.originalY;
    applyRespawnedEnemyState(boss);
    return;
  }
  const double step = std::min(distance, speed * dt);
  boss.x += dx / distance * step;
  boss.y += dy / distance * step;
  boss.facingRight = dx >= 0;
  boss.state = EnemyState::Walk;
  // Tested again after the move, so the boss is reset in the step that brings it home and not one
  // step later.
  if (distance - step <= 3) {
    boss.x = boss.originalX;
    boss.y = boss.originalY;
    applyRespawnedEnemyState(boss);
  }
}

void DungeonEnemyRuntime::respawn(DungeonEnemy& e, Vec2 at) {
  e.x = at.x;
  e.y = at.y;
  // The roll comes before the refill because the health multiplier follows it, and health must be
  // filled to the new maximum.
  host_.rerollShiny(e);
  e.health = e.maxHealth;
  e.xpGranted = false;
  e.spawnedDeadFromCooldown = false;
  e.respawnTimer = 0;
  e.hitFlash = 0;
  e.stunTimer = 0;
  e.potionEffectTimer = 0;
  // Comes after the position is set, since it copies x and y into the drawn position.
  applyRespawnedEnemyState(e);
}

void DungeonEnemyRuntime::tryRespawn(DungeonEnemy& e, double retrySeconds, bool announce) {
  Vec2 at;
  if (!host_.collisionSafeSpawnPoint(e.originalX, e.originalY, at)) {
    // No free spot yet: wait and stamp the deadline again.
    e.respawnTimer = retrySeconds;
    // An enemy with a key is timed by the stored deadline and not by respawnTimer, so without a
    // new stamp the next step would find the time up and try again at once.
    if (!e.respawnKey.empty()) host_.setEnemyRespawnCooldown(e, retrySeconds);
    return;
  }
  if (!e.respawnKey.empty()) host_.clearEnemyRespawnCooldown(e);
  respawn(e, at);
  if (announce) host_.showEnemyText(e, "misc.bossRespawned", 0, "#ef4444", 1.8);
}

// Runs on every step while the enemy is dead. xpGranted tells the first step, which pays the
// rewards and sets the timer, from the later ones, which only count down.
void DungeonEnemyRuntime::handleDeath(DungeonEnemy& e, double dt, bool& prune) {
  host_.forgetParrotTarget(e.id);
  e.isLeashing = false;
  e.assassinPhase = {};
  if (isTransient(e)) {
    prune = true;
    return;
  }
  if (e.family == EnemyFamily::Cultist) return;  // a sacrificed cultist stays, unpaid, never back
  // Done once, before the rewards, because onBossDied expects the summons to be gone already.
  if (e.family == EnemyFamily::Anubis && !e.xpGranted) despawnAnubisSummons(host_.enemyList(), e.id);
  // A parrotReqwibCount of 2 or more halves the waits set below: 480 s becomes 240 for a boss, 300
  // becomes 150 for an elite.
  const double halve = host_.parrotReqwibCount() >= 2 ? 0.5 : 1.0;
  if (e.isBoss) {
    const bool archivist = e.type == "the-archivist";
    if (!e.xpGranted) {
      host_.grantBossKillRewards(e);
      e.xpGranted = true;
      host_.onBossDied(e);
      if (archivist) {
        host_.finalizeArchivistDefeat(e);
      } else {
        e.respawnTimer = kDungeonBossRespawnSeconds * halve;
        host_.setEnemyRespawnCooldown(e, e.respawnTimer);
      }
      e.state = EnemyState::Death;
      host_.showEnemyText(e, "misc.bossDown", 64, "#f59e0b", 2.2);
      return;
    }
    if (archivist) return;  // it never comes back
    // Keyed bosses read the time left from the stored deadline; one without a key counts its own
    // timer down by dt, not by r.
    e.respawnTimer = e.respawnKey.empty() ? std::max(0.0, e.respawnTimer - dt) : host_.enemyRespawnTimeRemaining(e);
    if (e.respawnTimer <= 0) tryRespawn(e, 2, true);
    return;
  }
  if (!e.xpGranted) {
    host_.grantRegularKillRewards(e);
    e.xpGranted = true;
    e.state = EnemyState::Death;
    if (e.isElite) {
      e.respawnTimer = kDungeonEliteRespawnSeconds * halve;
      if (!e.respawnKey.empty()) host_.setEnemyRespawnCooldown(e, e.respawnTimer);
    } else {
      // A roll of 0 gives 8 s and a roll of 1 gives 12 s, before halving, so enemies killed
      // together do not all return together.
      e.respawnTimer = kDungeonRegularRespawnSeconds * (0.8 + 0.4 * host_.random().next()) * halve;
    }
    return;
  }
  e.respawnTimer = e.respawnKey.empty() ? std::max(0.0, e.respawnTimer - dt) : host_.enemyRespawnTimeRemaining(e);
  if (e.respawnTimer <= 0) tryRespawn(e, 1, false);
}

// Counts the list and pending_, since minions released earlier in this step are not in the list
// yet. The empty projectileKind leaves out fireballs and ankhs, which use the same kind of record.
int DungeonEnemyRuntime::livingMinionsOf(const DungeonEnemy& fly) const {
  int n = 0;
  for (const DungeonEnemy& e : host_.enemyList())
    n += e.isAlive() && e.family == EnemyFamily::MiniFly && e.pattern.projectileKind.empty() && e.pattern.miniFlyParentId == fly.id;
  for (const DungeonEnemy& e : pending_)
    n += e.isAlive() && e.family == EnemyFamily::MiniFly && e.pattern.projectileKind.empty() && e.pattern.miniFlyParentId == fly.id;
  return n;
}

// A point on the edge of the bounds is walkable, a point on the edge of an obstacle is not.
bool DungeonEnemyRuntime::isWalkable(Vec2 p) const {
  const Rect& b = host_.floorBounds();
  if (p.x < b.left || p.x > b.right || p.y < b.top || p.y > b.bottom) return false;
  for (const Rect& r : host_.obstacles())
    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return false;
  return true;
}

// Tries the index first and checks the id found there, then scans the list in case the index no
// longer matches it. The pointer holds only until the list grows or shrinks, and an enemy still in
// pending_ is not found.
DungeonEnemy* DungeonEnemyRuntime::enemyById(EnemyId id) {
  const auto it = byId_.find(id);
  std::vector<DungeonEnemy>& list = host_.enemyList();
  if (it != byId_.end() && it->second < list.size() && list[it->second].id == id) return &list[it->second];
  for (DungeonEnemy& e : list)
    if (e.id == id) return &e;
  return nullptr;
}

// Queues the enemy instead of adding it to the list, because update holds a reference into the
// list while a behaviour runs and growth could move its storage. The id is given at once, so the
// caller can link to the newcomer before it joins.
EnemyId DungeonEnemyRuntime::addEnemy(DungeonEnemy enemy) {
  EnemyId id = host_.allocateEnemyId();
  if (id == 0) id = ++ownIds_;
  enemy.id = id;
  pending_.push_back(std::move(enemy));
  return id;
}

const DungeonEnemy* DungeonEnemyRuntime::findEnemy(EnemyId id) const {
  const auto it = byId_.find(id);
  const std::vector<DungeonEnemy>& list = host_.enemyList();
  return it != byId_.end() && it->second < list.size() && list[it->second].id == id ? &list[it->second] : nullptr;
}

void DungeonEnemyRuntime::pruneTransientEnemies() {
  std::erase_if(host_.enemyList(), [](const DungeonEnemy& e) { return e.isDead() && isTransient(e); });
}

void DungeonEnemyRuntime::update(double dt, double playerX, double playerY) {
  // Written as a negation so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // With a dt of 0.016, cooldowns and clips advance 0.032 s while movement covers 0.016 s.
  const double r = 2 * dt;
  clock_ += r;
  player_ = {playerX, playerY};
  host_.reconcileBossState();
  std::vector<DungeonEnemy>& list = host_.enemyList();
  RunParrot* parrot = livingParrot();

  formation_.update(host_.runKey(), list, parrot, dt);
  const size_t count = list.size();
  // Up to 18 enemies are separated on every step. A larger crowd moves the phase by one each step
  // and separates only on even values, so every second step.
  const bool separateNow = count <= 18 || separationPhase_ % 2 == 0;
  if (count > 18) ++separationPhase_;
  if (separateNow) separation_.rebuild(list, host_.quadtreeBoundary());
  byId_.clear();
  for (size_t i = 0; i < count; ++i) byId_[list[i].id] = i;
  if (host_.parrotDamageBatchReady()) host_.flushParrotDamageBatch();

  const int stride = count > 28 ? 4 : 3;
  bool prune = false;
  for (size_t i = 0; i < list.size(); ++i) {
    DungeonEnemy& e = list[i];
    // A follower's group centre moves with its living leader, and the families that leash to the
    // centre move along. When the leader is dead or not found, the last centre stays.
    if (e.leaderId != 0) {
      if (const DungeonEnemy* leader = findEnemy(e.leaderId); leader && leader->isAlive()) {
        e.groupCenterX = leader->x;
        e.groupCenterY = leader->y;
      }
    }
    const bool active = isActive(e, parrot);
    if (active) {
      e.hitFlash = std::max(0.0, e.hitFlash - r);
      e.potionEffectTimer = std::max(0.0, e.potionEffectTimer - r);
    }
    if (active && separateNow && canSeparate(e, parrot)) {
      double radius = enemySeparationBaseRadius(e);
      if (parrot) {
        radius = formation_.separationRadius(e, *parrot, getEnemyRetaliationTriggerRange(e),
                                             getEnemyCombatAnchorOffset(e), radius);
      }
      separation_.separate(list, i, radius, dt, separationPhase_);
    }
    if (e.isDead()) {
      handleDeath(e, dt, prune);
      continue;
    }
    // A boss on its way home does nothing else, so its behaviour and cooldown stand still until it
    // arrives.
    if (e.isLeashing || shouldStartBossLeash(e, parrot)) {
      updateBossLeash(e, dt);
      continue;
    }
    // Far from both, an enemy acts on every stride-th step; in between only its cooldown runs
    // (the behaviour counts it on the steps it runs).
    if (!active && (static_cast<int>(i) + separationPhase_) % stride != 0) {
      e.attackCooldown = std::max(0.0, e.attackCooldown - r);
      continue;
    }
    runEnemyBehaviour(e, *this, dt, r);
  }
  if (!pending_.empty()) {
    for (DungeonEnemy& e : pending_) list.push_back(std::move(e));
    pending_.clear();
  }
  if (prune) pruneTransientEnemies();
  if (host_.advanceParrotDamageBatch(dt)) host_.flushParrotDamageBatch();
  // Runs after the append, so newcomers are spread out too. Over 24 enemies it waits for a phase
  // that is a multiple of four.
  if (list.size() <= 24 || separationPhase_ % 4 == 0) resolveRuntimeEnemyOverlaps(list, host_.floorBounds(), separationPhase_);
  host_.syncExitPortal();
}

}  // namespace qwib
