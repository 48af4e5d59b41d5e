/*
 * Keeps a placed totem with its break cooldown and statistics, and lets the expedition run go on
 * at its map while the player is elsewhere. ParrotTotem holds the placement and reads the cooldown
 * through its host; TotemRuntime asks it whether a map is guarded, and getRunMapId is the gate
 * nearly every decision passes through. While a map is guarded, update steps that map around the
 * totem instead of the player's. The parrot's death breaks the totem and stores a recovery, which
 * a later update turns into a restarted run once the old run is gone and the cooldown is over.
 * Host callbacks are optional and are tested before use.
 */
#include "game/expedition/parrot_totem.h"

#include <algorithm>
#include <cmath>

#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/run_parrot.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

bool totemFinite(double v) { return std::isfinite(v); }

}  // namespace

// --- ParrotTotem ---

ParrotTotem::ParrotTotem(ParrotTotemHost host) : host_(std::move(host)) {}

double ParrotTotem::now() const { return host_.nowMs ? host_.nowMs() : 0; }

bool ParrotTotem::isUnlocked() const {
  const double count = host_.reqwibCount ? host_.reqwibCount() : 0;
  return totemFinite(count) && count >= kUnlockReqwibs;
}

double ParrotTotem::remaining(double now) const {
  // The cooldown lives with the host. A null pointer, an empty optional and a time that is not
  // finite all mean no cooldown.
  const std::optional<double>* until = host_.cooldownUntil ? host_.cooldownUntil() : nullptr;
  if (!until || !*until || !totemFinite(**until) || !totemFinite(now)) return 0;
  return std::max(0.0, **until - now);
}

bool ParrotTotem::isActive() const { return position_.has_value() && isUnlocked() && remaining() <= 0; }

void ParrotTotem::place(const TotemPosition& at) {
  position_ = at;
  // A totem can be placed during the cooldown; it then keeps its break time and stays inactive
  // until the cooldown ends.
  if (remaining() <= 0) brokenAt_ = 0;
}

void ParrotTotem::breakAt(double now) {
  if (!totemFinite(now)) return;
  brokenAt_ = now;
  if (std::optional<double>* until = host_.cooldownUntil ? host_.cooldownUntil() : nullptr) {
    *until = now + kBreakCooldownMs;
    // Notified after the new end time is written, so a listener reads the updated value.
    if (host_.onCooldownChange) host_.onCooldownChange();
  }
}

void ParrotTotem::resetPlacement(bool keepOnCooldown) {
  // Position, break time and statistics survive together while the cooldown runs, so the broken
  // totem can still be recovered.
  if (keepOnCooldown && remaining() > 0) return;
  position_.reset();
  brokenAt_ = 0;
  stats_ = {};
}

void ParrotTotem::recordReward(std::string_view kind, double amount) {
  // Rewards count only while the totem is active; kinds other than the two below are ignored.
  if (!isActive() || !totemFinite(amount) || amount <= 0) return;
  if (kind == "skillPoints") {
    stats_.skillPoints += amount;
  } else if (kind == "items") {
    stats_.items += amount;
  }
}

void ParrotTotem::recordCombat(double dt, double kills) {
  if (!isActive()) return;
  // Time and kills are checked separately, so a bad value in one does not lose the other.
  if (totemFinite(dt) && dt > 0) stats_.seconds += dt;
  if (totemFinite(kills) && kills > 0) stats_.kills += kills;
}

// --- TotemRuntime ---

TotemRuntime::TotemRuntime(ParrotTotem& totem, TotemRuntimeHost host) : totem_(totem), host_(std::move(host)) {}

bool TotemRuntime::parrotAlive() const {
  const RunParrot* parrot = host_.parrot ? host_.parrot() : nullptr;
  return parrot && parrot->isAlive();
}

bool TotemRuntime::parrotDying() const {
  const RunParrot* parrot = host_.parrot ? host_.parrot() : nullptr;
  return parrot && parrot->state == ParrotCombatState::Death;
}

std::optional<int> TotemRuntime::getRunMapId() const {
  const ExpeditionRun* run = host_.run ? host_.run() : nullptr;
  const std::optional<TotemPosition>& at = totem_.position();
  if (!run || !at || !totem_.isUnlocked()) return std::nullopt;
  const int runMap = host_.runMap ? host_.runMap() : 0;
  if (at->mapId != runMap) return std::nullopt;
  // Breaking the totem starts its cooldown and makes it inactive at once. The dying parrot keeps
  // the map guarded, so the death can play out there before the run ends.
  if (totem_.isActive() || parrotDying()) return at->mapId;
  return std::nullopt;
}

bool TotemRuntime::isBackground() const {
  const std::optional<int> guarded = getRunMapId();
  // Compares with the player's map as last passed to update or collect, so it is only as fresh as
  // that call.
  return guarded && *guarded != playerMapId_;
}

bool TotemRuntime::isClearGround(int mapId, double x, double y) const {
  if (!totemFinite(x) || !totemFinite(y)) return false;
  const Rect b = host_.bounds ? host_.bounds(mapId) : Rect{};
  // The margins are inclusive: a point exactly kSideMargin from an edge passes.
  if (x < b.left + kSideMargin || x > b.right - kSideMargin) return false;
  if (y < b.top + kTopMargin || y > b.bottom - kBottomMargin) return false;
  if (host_.spawnBlocked && host_.spawnBlocked(mapId, x, y)) return false;
  if (host_.portalBlocked && host_.portalBlocked(mapId, x, y)) return false;
  return true;
}

bool TotemRuntime::canPlace(int mapId, double x, double y) const {
  const ExpeditionRun* run = host_.run ? host_.run() : nullptr;
  if (!totem_.isUnlocked() || !run || run->isPaused || !parrotAlive()) return false;
  // Map 0 is refused by itself because a missing runMap callback also yields 0, and the two would
  // otherwise match.
  if (mapId == 0 || mapId != (host_.runMap ? host_.runMap() : 0)) return false;
  return isClearGround(mapId, x, y);
}

bool TotemRuntime::place(int mapId, double x, double y) {
  if (!canPlace(mapId, x, y)) return false;
  // A new placement drops a pending recovery, which belonged to the earlier one.
  recovery_.reset();
  if (host_.enableAutoAttack) host_.enableAutoAttack();
  if (host_.armCombat) host_.armCombat();
  totem_.place({mapId, x, y});
  return true;
}

void TotemRuntime::collect(int playerMapId) {
  playerMapId_ = playerMapId;
  // Must be read before the totem is collected, since the answer depends on its placement, and
  // after playerMapId_ is set.
  const bool background = isBackground();
  recovery_.reset();
  totem_.collect();
  // The run is ended only when it was going on away from the player; on the same map it continues.
  if (background && host_.endRunInPlace) host_.endRunInPlace(playerMapId);
}

bool TotemRuntime::returnToTotem() {
  const std::optional<int> guarded = getRunMapId();
  // A guarded map is not enough: during the death animation the totem is already inactive and
  // there is no way back to it.
  if (!guarded || !totem_.isActive() || !host_.changeMap) return false;
  host_.changeMap(*guarded, Vec2{totem_.position()->x, totem_.position()->y});
  return true;
}

bool TotemRuntime::canVisit(int floor, bool nightMode) const {
  if (!getRunMapId()) return true;
  const ExpeditionRun* run = host_.run ? host_.run() : nullptr;
  return run && run->currentFloor == floor && run->nightMode == nightMode;
}

bool TotemRuntime::visit(int floor, const TotemVisitOptions& options) {
  // False means no map is guarded and the visit is not handled here. Every other path returns
  // true, even when the visit is refused.
  if (!getRunMapId()) return false;
  // The mine and secret rooms of floor 1 by day stay open whatever floor the run is on; other
  // visits must match the run's floor and night mode.
  const bool floorOneRoom = floor == 1 && !options.nightMode && (options.enterMineRoom || options.enterSecretRoom);
  if (!floorOneRoom && !canVisit(floor, options.nightMode)) return true;  // the wheel showed why
  int target = 0;
  if (options.enterMineRoom) {
    target = ExpeditionManager::MINE_ROOM_MAP_ID;
  } else if (options.enterSecretRoom) {
    target = getSecretRoomMapForFloor(floor);
  } else {
    target = ExpeditionManager::getRunMapForFloor(floor, options.nightMode);
  }
  // Without a valid map the player stays put, yet the visit still counts as handled.
  if (target > 0 && host_.changeMap) host_.changeMap(target, std::nullopt);
  return true;
}

bool TotemRuntime::canAdvanceFloor() const {
  if (!getRunMapId() || !totem_.isActive()) return true;
  const ExpeditionRun* run = host_.run ? host_.run() : nullptr;
  // An active totem holds the run on its floor, except in night mode or on the last floor, where
  // the exit leads to the hub.
  return run && (run->nightMode || run->currentFloor >= ExpeditionManager::MAX_EXPEDITION_FLOOR);
}

std::optional<bool> TotemRuntime::advanceFloor() {
  // Three answers: empty when the totem has no say, false when the floor is locked, true when the
  // player was sent to the hub.
  if (!getRunMapId() || !totem_.isActive()) return std::nullopt;
  if (!canAdvanceFloor()) {
    if (host_.showFloorLocked) host_.showFloorLocked();
    return false;
  }
  // The last floor's exit walks to the hub; the fight goes on.
  if (host_.changeMap) host_.changeMap(ExpeditionManager::HUB_MAP_ID, std::nullopt);
  return true;
}

bool TotemRuntime::pushedInBackground(const DungeonEnemy& enemy, Vec2 totem, std::optional<Vec2> parrot) {
  if (!enemy.isAlive() || enemy.type.find("fireball") != std::string::npos) return false;
  // A boss is pushed at any distance; other enemies only within kPushRadius of the totem or the
  // parrot.
  if (enemy.isBoss) return true;
  const auto near = [&](Vec2 at) { return std::hypot(enemy.x - at.x, enemy.y - at.y) <= kPushRadius; };
  return near(totem) || (parrot && near(*parrot));
}

void TotemRuntime::resolveBackgroundCollisions(int mapId) {
  if (!host_.enemies || !host_.collisionObjects || !totem_.position()) return;
  const MapObjectListPtr objects = host_.collisionObjects(mapId);
  if (!objects) return;
  const Vec2 at{totem_.position()->x, totem_.position()->y};
  const RunParrot* parrot = host_.parrot ? host_.parrot() : nullptr;
  const std::optional<Vec2> parrotAt = parrot ? std::optional<Vec2>(Vec2{parrot->x, parrot->y}) : std::nullopt;
  for (DungeonEnemy& enemy : host_.enemies()) {
    if (!pushedInBackground(enemy, at, parrotAt)) continue;
    // Resolved on a copy, so the enemy keeps its position unless the collision check reports a
    // change.
    CollisionEntity box{enemy.x, enemy.y, std::nullopt, std::nullopt};
    if (!totem_.collisions().resolve(box, 20, 10, objects)) continue;
    enemy.x = box.x;
    enemy.y = box.y;
    // A walker that was pushed pauses for a moment instead of pressing on into the obstacle.
    if (enemy.state == EnemyState::Walk) {
      enemy.state = EnemyState::Idle;
      enemy.roamTimer = 0.5;
    }
  }
}

void TotemRuntime::update(double dt, int playerMapId, double playerX, double playerY) {
  playerMapId_ = playerMapId;
  // Runs before the guard is looked up, so a run restarted here is already updated at the totem in
  // this same step.
  recoverWhenReady();
  const std::optional<int> guarded = getRunMapId();
  if (!guarded) {
    if (host_.updateMap) host_.updateMap(dt, playerMapId, playerX, playerY);
    return;
  }
  // Copied, because the map update below may change or clear the placement.
  const TotemPosition at = *totem_.position();
  const ExpeditionRun* before = host_.run ? host_.run() : nullptr;
  const double killsBefore = before ? before->enemiesDefeated : 0;
  if (host_.updateMap) host_.updateMap(dt, *guarded, at.x, at.y);
  const ExpeditionRun* run = host_.run ? host_.run() : nullptr;
  // Kills are the growth of the run's counter, 12 to 15 giving 3. If the update replaced the run,
  // the difference would mix two counters, so nothing is recorded.
  if (run && run == before && !run->isPaused && totem_.isActive() && parrotAlive())
    totem_.recordCombat(dt, run->enemiesDefeated - killsBefore);
  if (run && *guarded != playerMapId) resolveBackgroundCollisions(*guarded);
  if (host_.restoreMap) host_.restoreMap(playerMapId);
}

bool TotemRuntime::takesDeath() const { return getRunMapId().has_value() && totem_.isActive(); }

bool TotemRuntime::updateDeath(RunParrot& parrot, double dt) {
  if (!playingDeath_) {
    if (parrot.health > 0 || !takesDeath()) return false;
    const ExpeditionRun* run = host_.run ? host_.run() : nullptr;
    // Position, floor and mode are saved now because the restart happens after this run is gone.
    recovery_ = TotemRecovery{*totem_.position(), {run ? run->currentFloor : 1, run && run->nightMode}};
    totem_.breakAt(totem_.now());
    parrot.health = 0;
    parrot.state = ParrotCombatState::Death;
    parrot.animFrame = 0;
    parrot.animTimer = 0;
    playingDeath_ = true;
    deathTimer_ = 0;
    return true;
  }
  if (totemFinite(dt) && dt > 0) deathTimer_ += dt;
  // The frame follows from elapsed time, so a long step skips frames: 2.5 frame lengths show frame
  // 2. The last frame is held.
  parrot.animFrame = std::min(kDeathFrames - 1, static_cast<int>(deathTimer_ / kDeathFrameSeconds));
  if (deathTimer_ + 1e-9 < kDeathFrames * kDeathFrameSeconds) return true;
  // Reported once.
  playingDeath_ = false;
  // Still answered as for a live placement, since the parrot's Death state keeps the map guarded.
  // Away from the player the run ends in place; otherwise the usual death handling takes over.
  if (isBackground()) {
    if (host_.endRunInPlace) host_.endRunInPlace(playerMapId_);
  } else if (host_.onParrotDeath) {
    host_.onParrotDeath();
  }
  return true;
}

void TotemRuntime::recoverWhenReady() {
  if (!recovery_) return;
  // A totem that was moved, removed or locked since the break cancels the recovery for good.
  if (!totem_.position() || !(*totem_.position() == recovery_->position) || !totem_.isUnlocked()) {
    recovery_.reset();
    return;
  }
  // A run still going, like a cooldown still running, only postpones the recovery; it is tried
  // again on the next update.
  if (host_.run && host_.run()) return;
  if (totem_.remaining() > 0) return;
  const TotemRecovery recovery = *recovery_;
  // Cleared before the attempt, so blocked ground or a refused restart is not retried each step.
  // The local copy keeps the data valid.
  recovery_.reset();
  playingDeath_ = false;
  const TotemPosition& at = recovery.position;
  if (!isClearGround(at.mapId, at.x, at.y)) return;
  if (!host_.restartRun || !host_.restartRun(recovery.run, Vec2{at.x, at.y})) return;
  // The break is lifted only after the run has really restarted.
  totem_.clearBreak();
  if (host_.enableAutoAttack) host_.enableAutoAttack();
  if (host_.armCombat) host_.armCombat();
}

// --- ExpeditionTotemHooks ---

bool TotemRuntime::guardsOtherMap(int mapId) const {
  const std::optional<int> guarded = getRunMapId();
  // Needs a living parrot, so it turns false during the death animation while isFighting stays
  // true.
  return guarded && *guarded != mapId && parrotAlive();
}

bool TotemRuntime::isFighting() const { return getRunMapId().has_value(); }

bool TotemRuntime::allowsFloor(int floor) const {
  const ExpeditionRun* run = host_.run ? host_.run() : nullptr;
  // Passes the run's own night mode, so only the floor number can rule a visit out.
  return canVisit(floor, run && run->nightMode);
}

bool TotemRuntime::visitMineRoom() {
  TotemVisitOptions options;
  options.enterMineRoom = true;
  return visit(1, options);
}

void TotemRuntime::resetPlacement(bool evenOnCooldown) {
  playingDeath_ = false;
  // The flag has the opposite sense of ParrotTotem::resetPlacement. When false, the recovery is
  // kept along with a totem on cooldown, and the run can still restart.
  if (evenOnCooldown) recovery_.reset();
  totem_.resetPlacement(!evenOnCooldown);
}

bool TotemRuntime::drivesUpdate(double dt, int mapId, double playerX, double playerY) {
  update(dt, mapId, playerX, playerY);
  // True in both cases, since update also steps the player's own map when nothing is guarded.
  return true;
}

}  // namespace qwib
