/*
 * Runs the live side of an expedition floor: it holds the run parrot, the enemy list and the
 * floating numbers, and passes work between the enemy runtime, the parrot's fight, the rewards and
 * the game's host callbacks. In a combat step the enemy runtime goes first and the parrot second,
 * both on the same enemies_ and parrot_. Stats flow one way: refreshParrotBonuses composes the
 * loadout into bonuses_ and stats_, and the fight is handed stats_ before it updates the parrot.
 * Kills come back through the two grant methods, which share payKill. Host callbacks are optional,
 * so they are tested before they are called.
 */
#include "game/expedition/expedition_combat.h"

#include <algorithm>
#include <cmath>

#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/artifact_effects.h"
#include "game/expedition/combat_numbers.h"
#include "game/expedition/enemy_combat_ranges.h"
#include "game/expedition/parrot_afflictions.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/floor_plans.h"
#include "game/parrot/parrot_manager.h"
#include "game/world/map_registry.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_state.h"

namespace qwib {
namespace {

constexpr std::string_view kArchivistType = "the-archivist";
constexpr int kArchivistFloor = 9;

}  // namespace

// Its construction, a floor's enemies and a respawn's shiny roll: expedition_combat_floor.cpp.

ExpeditionCombat::~ExpeditionCombat() = default;

// --- the floor ---

int ExpeditionCombat::runFloorKey() const { return getExpeditionFloorKey(floor_, night_); }

// Without a saved record the count is 0, which keeps rules gated on it, such as the halved respawn
// waits in onEnemyKilledByParrot, switched off.
double ExpeditionCombat::parrotReqwibCount() const {
  const ParrotState* record = host_.parrotRecord ? host_.parrotRecord() : nullptr;
  return record ? qwib::parrotReqwibCount(*record) : 0;
}

// Sets bounds_ before building the geometry, because SpawnGeometry is constructed from them. The
// previous geometry is destroyed here, so a span taken earlier from obstacles() must not be kept
// across this call.
void ExpeditionCombat::loadFloorGeometry(int mapId) {
  mapId_ = mapId;
  bounds_ = getRunBoundsForMap(mapId);
  const MapObjectList* objects = host_.mapObjects ? host_.mapObjects(mapId) : nullptr;
  geometry_ = std::make_unique<SpawnGeometry>(mapId, objects, bounds_);
  // obstaclesRevision() reports this counter. It rises on each load, even of the same map, so
  // whoever holds data derived from the obstacles can tell that it is stale.
  ++floorRevision_;
}

QuadtreeRange ExpeditionCombat::quadtreeBoundary() const { return getCombatQuadtreeBoundary(mapId_); }

std::span<const Rect> ExpeditionCombat::obstacles() const {
  // Before a floor is loaded and after onRunEnd there is no geometry, and the empty span then
  // means no walls.
  return geometry_ ? geometry_->collisionRects() : std::span<const Rect>();
}

// Keeps a pointer to the caller's run, not a copy, so the run has to stay alive until onRunEnd
// clears the pointer. Dropping the parrot makes the next ensureParrot build a new one at full
// health.
void ExpeditionCombat::onRunStart(ExpeditionRun& run) {
  run_ = &run;
  combatRun_ = ParrotCombatRun();
  parrot_.reset();
  enemies_.clear();
  numbers_.clear();
  batcher_.clear();
  planner_->clearTransientCaches();
  runtime_->clear();
  dummy_->clearTarget();
}

void ExpeditionCombat::onRunEnd() {
  run_ = nullptr;
  // With the flag down, the next updateTrainingDummy recomposes the bonuses, and as run_ is null
  // by then, that pass collects no run artifacts.
  bonusesComposed_ = false;  // the hub's training parrot fights without the run's artifacts
  parrot_.reset();
  enemies_.clear();
  numbers_.clear();
  batcher_.clear();
  hitEffects_.clear();
  rewards_->clearFloor();
  mineEntrance_->reset();
  planner_->clearTransientCaches();
  runtime_->clear();
  // Without geometry isOnRunMap() answers false and collisionSafeSpawnPoint accepts a point as it
  // is.
  geometry_.reset();
  mapId_ = 0;
}

// An existing parrot is carried from floor to floor with its position and its share of health;
// only its bonuses are composed again. A missing one is created here.
void ExpeditionCombat::ensureParrot(ExpeditionRun& run, int mapId) {
  if (parrot_) {
    refreshParrotBonuses();  // a new floor: the scaling artifacts follow its key
    return;
  }
  parrot_.emplace();
  // The parrot has to exist before this call, because the refresh writes maximum health and damage
  // only into a parrot that is there.
  refreshParrotBonuses();
  // The refresh carries over a health fraction rather than healing, so full health is set once the
  // new maximum is known.
  parrot_->health = parrot_->maxHealth;
  if (run.nightMode) {
    if (const auto portal = manager_.getPortalTriggerForMap(mapId, "return_hub")) {
      // A night run starts the parrot beside the return portal: a portal at (400, 300) puts it at
      // (364, 350). By day, or without that portal, the position stays as constructed, and
      // parkParrot treats exactly (0, 0) as not yet placed.
      parrot_->x = portal->x - 36;
      parrot_->y = portal->y + 50;
    }
  }
}

// Rebuilds bonuses_ and stats_ from the saved record, the loadout and the run's picked artifacts.
// It works without a run (no run artifacts, no run context) and without a parrot (the composed
// values are stored and nothing else changes), which is how the hub uses it.
void ExpeditionCombat::refreshParrotBonuses() {
  const ParrotState* record = host_.parrotRecord ? host_.parrotRecord() : nullptr;
  const ParrotLoadoutInputs inputs = host_.parrotLoadout ? host_.parrotLoadout() : ParrotLoadoutInputs();
  std::vector<const ArtifactDefinition*> runArtifacts;
  std::optional<ArtifactRunContext> runContext;
  if (run_) {
    for (const std::string& picked : run_->artifacts) {
      // A pick may be stored as a name or as an id, so the name is tried first and the id second.
      // A pick that matches neither is skipped.
      const ArtifactDefinition* item = findArtifactByName(canonicalArtifactName(picked));
      if (!item) item = findArtifactById(picked);
      if (item) runArtifacts.push_back(item);
    }
    // Before a floor number is set the floor key falls back to 1. payKill raises enemiesDefeated
    // without recomposing by itself, so the bonuses reflect the count at the last refresh.
    runContext = ArtifactRunContext{floor_ > 0 ? runFloorKey() : 1, run_->enemiesDefeated};
  }
  bonuses_ = composeParrotFightBonuses(inputs, record ? record->skills : ParrotSkills(), runArtifacts, runContext);
  bonusesComposed_ = true;
  const ParrotComposedStats& composed = bonuses_.stats;
  // Starting from a fresh struct returns the fields not assigned below to their defaults instead
  // of keeping values from the last loadout.
  stats_ = ParrotCombatStats();
  stats_.lifeRegen = composed.lifeRegen;
  // The composed speeds are factors while stats_ holds the added part, so a factor of 1.25 is
  // stored as 0.25.
  stats_.attackSpeedMult = composed.attackSpeedMultiplier - 1;
  stats_.moveSpeedMult = composed.moveSpeedMultiplier - 1;
  stats_.rangeMult = bonuses_.skills.rangeMult;
  if (host_.sacrificeRadiusMultiplier) stats_.radiusMultiplier = host_.sacrificeRadiusMultiplier();
  stats_.combatRegenPenaltyReduction = bonuses_.combatRegenPenaltyReduction;
  stats_.copies.splitterHaste = bonuses_.splitterHasteCopies;
  stats_.copies.hunterMomentum = bonuses_.hunterMomentumCopies;
  stats_.copies.openingStrike = bonuses_.powers.openingStrike.copies;
  stats_.copies.focusedAssault = bonuses_.powers.focusedAssault.copies;
  if (!parrot_) return;
  // The fraction must be read before maxHealth is overwritten below. A maximum of 0 or less counts
  // as full health.
  const double fraction = parrot_->maxHealth > 0 ? parrot_->health / parrot_->maxHealth : 1;
  parrot_->maxHealth = composed.maxHealth;
  parrot_->damage = composed.damage;
  parrot_->lifeRegen = composed.lifeRegen;
  // Health keeps its share of the maximum: 40 of 80 is 0.5, so a new maximum of 120 gives 60. Zero
  // health stays zero, so a refresh does not revive the parrot, and a fraction that is not finite
  // counts as full.
  parrot_->health = std::clamp(std::isfinite(fraction) ? fraction : 1.0, 0.0, 1.0) * parrot_->maxHealth;
}

// Heals a living parrot to its new maximum. A dead one just gets the new stats, so a level-up does
// not bring it back.
void ExpeditionCombat::onParrotLevelUp(ExpeditionRun&) {
  refreshParrotBonuses();
  if (parrot_ && parrot_->isAlive()) parrot_->health = parrot_->maxHealth;
}

// Empties what belongs to the floor but leaves parrot_, combatRun_ and geometry_ alone, so the
// parrot's health and running buffs survive. Damage still waiting in batcher_ is dropped with the
// enemies that dealt it.
void ExpeditionCombat::clearFloor(ExpeditionRun&) {
  enemies_.clear();
  numbers_.clear();
  hitEffects_.clear();
  rewards_->clearFloor();
  batcher_.clear();
  planner_->clearTransientCaches();
  runtime_->clear();
}

// --- bosses and respawn deadlines ---

double ExpeditionCombat::respawnSecondsLeft(std::string_view respawnKey) const {
  return manager_.getRespawnTimeRemaining(std::string(respawnKey));
}

namespace {

// The one boss a floor keeps: a live one drops its dead copies; else the first dead one stays with
// the latest deadline under the primary key.
template <typename Enemy, typename IsDead, typename Timer>
void reconcileBossList(std::vector<Enemy>& list, ExpeditionManager& manager, int mapId, int floor, double nowMs,
                       IsDead isDead, Timer timerOf, bool archivistDefeated) {
  // Once the archivist is defeated, it and its cultists are removed outright and the stored boss
  // keys go too, so no deadline is left to bring it back. This has to come before the normal
  // handling, which would give a dead boss a new timer.
  if (floor == kArchivistFloor && archivistDefeated) {
    std::erase_if(list, [](const Enemy& e) { return e.type == kArchivistType || e.type == "cultist"; });
    manager.clearBossRespawnKeys(mapId);
    return;
  }
  const std::string primary = primaryBossRespawnKey(mapId, floor);
  // The deadline is an absolute time in milliseconds on the same clock as nowMs, while enemy
  // timers are seconds left; hence the factor 1000 in both directions below.
  double deadline = manager.collapseBossRespawnKeys(mapId, floor);
  bool live = false;
  for (const Enemy& e : list) live = live || (e.isBoss && !isDead(e));
  if (live) {
    // Dead copies also give up their stored cooldown, since no enemy remains to wait for it. Live
    // bosses are all kept, even if there is more than one.
    std::erase_if(list, [&](const Enemy& e) {
      if (!e.isBoss || !isDead(e)) return false;
      if (!e.respawnKey.empty()) manager.clearRespawnCooldown(e.respawnKey);
      return true;
    });
    return;
  }
  bool any = false;
  for (const Enemy& e : list) {
    if (!e.isBoss) continue;
    any = true;
    // The longest wait wins. At now = 10000 with a stored deadline of 40000, two dead copies with
    // 20 and 45 seconds left give 30000 and 55000, so the boss that stays waits 45 seconds.
    deadline = std::max(deadline, nowMs + 1000 * timerOf(e));
  }
  if (!any) return;
  bool kept = false;
  std::erase_if(list, [&](Enemy& e) {
    if (!e.isBoss) return false;
    if (kept) return true;
    kept = true;
    e.respawnKey = primary;
    // A deadline that has already passed gives a timer of 0 instead of a negative one.
    e.respawnTimer = std::max(0.0, (deadline - nowMs) / 1000);
    e.spawnedDeadFromCooldown = true;
    return false;
  });
  // Written back only while the deadline lies ahead, so an expired wait is not stored again.
  if (deadline > nowMs) manager.setRespawnCooldown(primary, (deadline - nowMs) / 1000);
}

}  // namespace

// Works on the plan before live enemies are made, so a boss counts as dead by its
// spawnedDeadFromCooldown flag. mapId_ and floor_ must already describe the floor being planned,
// because the respawn key is formed from them.
void ExpeditionCombat::reconcileBosses(std::vector<PlannedEnemy>& planned) {
  const double now = manager_.nowMs();
  reconcileBossList(
      planned, manager_, mapId_, floor_, now, [](const PlannedEnemy& e) { return e.spawnedDeadFromCooldown; },
      [](const PlannedEnemy& e) { return e.respawnTimer; }, manager_.record().archivistDefeated.value_or(false));
}

void ExpeditionCombat::reconcileBossState() {
  // The usual floor holds one boss that keeps the primary key: nothing to do.
  int bosses = 0;
  bool settled = true;
  for (const DungeonEnemy& e : enemies_) {
    if (!e.isBoss) continue;
    ++bosses;
    if (e.isDead() && e.respawnKey != primaryBossKey_) settled = false;
  }
  // Two bosses, or a dead one under another key, need the full pass. So does the archivist's floor
  // after its defeat, where even a single settled boss still has to be removed.
  if (bosses == 0 || (bosses == 1 && settled && !(floor_ == kArchivistFloor && manager_.record().archivistDefeated.value_or(false)))) {
    return;
  }
  reconcileBossList(
      enemies_, manager_, mapId_, floor_, manager_.nowMs(), [](const DungeonEnemy& e) { return e.isDead(); },
      [](const DungeonEnemy& e) { return e.respawnTimer; }, manager_.record().archivistDefeated.value_or(false));
}

// An enemy without a respawn key has no stored cooldown, and its respawnAtMs is left as it was.
// Otherwise respawnAtMs takes the value that the manager returns for the stored wait.
void ExpeditionCombat::setEnemyRespawnCooldown(DungeonEnemy& enemy, double seconds) {
  if (enemy.respawnKey.empty()) return;
  enemy.respawnAtMs = manager_.setRespawnCooldown(enemy.respawnKey, seconds);
}

// For a keyed enemy the manager's stored deadline decides, not the enemy's own respawnTimer, which
// counts only when there is no key.
double ExpeditionCombat::enemyRespawnTimeRemaining(DungeonEnemy& enemy) {
  if (enemy.respawnKey.empty()) return enemy.respawnTimer;
  return manager_.getRespawnTimeRemaining(enemy.respawnKey);
}

void ExpeditionCombat::clearEnemyRespawnCooldown(DungeonEnemy& enemy) {
  if (!enemy.respawnKey.empty()) manager_.clearRespawnCooldown(enemy.respawnKey);
  enemy.respawnAtMs = 0;
}

// Writes out only when it returns true, so a caller must not read it after false. Without geometry
// the requested point is accepted unchanged.
bool ExpeditionCombat::collisionSafeSpawnPoint(double x, double y, Vec2& out) {
  if (!geometry_) {
    out = {x, y};
    return true;
  }
  const std::optional<Vec2> point = geometry_->resolveCollisionSafeSpawnPoint(x, y, &bounds_, &random_);
  if (!point) return false;
  out = *point;
  return true;
}

std::optional<Vec2> ExpeditionCombat::deadBossOnTimer(const ExpeditionRun&) const {
  for (const DungeonEnemy& e : enemies_) {
    // The archivist counts even when its timer is 0, since its defeat does not depend on a respawn
    // wait. The first match in list order gives the position.
    if (e.isBoss && e.isDead() && (e.respawnTimer > 0 || e.type == kArchivistType)) return Vec2{e.x, e.y};
  }
  return std::nullopt;
}

void ExpeditionCombat::syncExitPortal() { manager_.syncNextFloorPortalWithBossCooldown(); }

void ExpeditionCombat::showEnemyText(const DungeonEnemy& enemy, std::string_view key, double rise,
                                     std::string_view color, double seconds) {
  if (!host_.showWorldText) return;
  // Without a translator the key itself is shown.
  const std::string text = host_.translate ? host_.translate(key) : std::string(key);
  host_.showWorldText(text, enemy.x, enemy.y - rise, color, seconds);
}

// --- portals ---

std::vector<ExpeditionPortalObject> ExpeditionCombat::portalsOf(int mapId) const {
  std::vector<ExpeditionPortalObject> portals;
  // Reads the objects of the map asked for, not the loaded floor's geometry, so it also answers
  // for other maps. A map that is not loaded gives an empty list.
  const MapObjectList* objects = host_.mapObjects ? host_.mapObjects(mapId) : nullptr;
  if (!objects) return portals;
  for (const MapObject& o : *objects) {
    // An object of the right type but without a portalType is skipped; missing sizes fall back to
    // 0 and a missing scale to 1.
    if (o.type != "expedition_portal" || !o.portalType) continue;
    ExpeditionPortalObject portal;
    portal.portalType = *o.portalType;
    portal.x = o.x;
    portal.y = o.y;
    portal.portalRadius = o.portalRadius.value_or(0);
    portal.sw = o.sw.value_or(0);
    portal.scale = o.scale.value_or(1);
    portals.push_back(std::move(portal));
  }
  return portals;
}

}  // namespace qwib

namespace qwib {

// --- the fight ---

void ExpeditionCombat::stopParrot(ExpeditionRun&) {
  if (!parrot_) return;
  combat_->resetTargets(*parrot_);
  // The Death state is kept, because switching to Idle here would cut the parrot's death short.
  if (parrot_->state != ParrotCombatState::Death) parrot_->state = ParrotCombatState::Idle;
  parrot_->vx = parrot_->vy = 0;
}

void ExpeditionCombat::updateCombat(ExpeditionRun& run, double dt, int mapId, Vec2 player) {
  run_ = &run;
  // enemies_ and the geometry belong to mapId_, so on another map the fight stands still. run_ is
  // refreshed before this check and stays current either way.
  if (!parrot_ || mapId != mapId_) return;
  lastPlayer_ = player;
  // The runtime steps before the parrot, so the parrot acts on enemy positions and deaths of this
  // same step.
  runtime_->update(dt, player.x, player.y);
  if (host_.ownsSunflower && host_.ownsSunflower(DESERT_MINERAL_TRACKER_UPGRADE)) {
    rewards_->markMineralTrackerShiny(enemies_, *parrot_);
  }
  // Stats are handed over again at each step, so a refresh between two steps takes effect at the
  // next one.
  combat_->setStats(stats_);
  combat_->updateParrot(*parrot_, combatRun_, dt, player);
}

void ExpeditionCombat::parkParrot(ExpeditionRun&, Vec2 player) {
  if (!parrot_) return;
  combat_->resetTargets(*parrot_);
  if (parrot_->state != ParrotCombatState::Death) parrot_->state = ParrotCombatState::Idle;
  // The distance grows or shrinks with the parrot's current range multiplier, including temporary
  // buffs held in combatRun_.
  const double snap = getParrotSafetySnapDistance(combat_->rangeMultiplier(combatRun_));
  const bool unplaced = parrot_->x == 0 && parrot_->y == 0;
  // The test is strict: with a snap distance of 300, a parrot offset by (180, 240) is exactly 300
  // away and stays, while a farther one is put 40 before the player on both axes. An unplaced
  // parrot is moved at any distance.
  if (unplaced || std::hypot(parrot_->x - player.x, parrot_->y - player.y) > snap) {
    parrot_->x = player.x - 40;
    parrot_->y = player.y - 40;
  }
}

void ExpeditionCombat::updateEffects(ExpeditionRun& run, double dt, int mapId, Vec2 player) {
  run_ = &run;
  // dt is in seconds, so a step of 0.016 adds 16 milliseconds. acceptHitEffect stamps hits from
  // this clock and the prune below reads it, so both must keep using it.
  combatClockMs_ += dt * 1000;
  // A floor number of 0 means the map is not a run floor. On run floors updateCombat already steps
  // the parrot, and stepping it here as well would move it twice.
  const bool runMap = ExpeditionManager::getFloorForRunMap(mapId) > 0;
  if (!runMap && parrot_) {
    // A secret room: the parrot follows and the mine entrance may use it.
    combat_->setStats(stats_);
    combat_->updateParrot(*parrot_, combatRun_, dt, player);
  }
  if (runMap) rewards_->updateLootDrops(dt, player);
  updateCombatNumbers(numbers_, dt, kRunCombatNumberCap);
  hitEffects_.prune(combatClockMs_ / 1000);
}

// --- the damage the parrot takes ---

void ExpeditionCombat::queueParrotDamage(double damage, double stun, double hitCooldown) {
  // Damage is collected here and reaches the parrot's health when flushParrotDamageBatch runs;
  // without a parrot it is dropped.
  if (parrot_) batcher_.queue(*parrot_, damage, stun, hitCooldown);
}

void ExpeditionCombat::applyCobraVenom(double damage) {
  // The qwib:: prefix picks the free function, which the member of the same name would otherwise
  // hide.
  if (parrot_) qwib::applyCobraVenom(*parrot_, damage);
}

void ExpeditionCombat::flushParrotDamageBatch() {
  if (!parrot_) return;
  // Taken before the flush so that onParrotDeath fires on the change from alive to dead, and not
  // again when a later batch hits a parrot already dead.
  const bool wasAlive = parrot_->isAlive();
  ParrotDamageBatcher::FlushOptions options;
  // While the mine entrance is being broken the batch may not kill the parrot, so the sequence is
  // not cut off by its death.
  options.keepParrotAlive = mineEntrance_->isActive();
  // Each call sets the regeneration penalty back to its full length; penalties do not add up.
  options.onCombat = [this] { combatRun_.combatRegenPenaltyRemaining = ParrotCombatRun::kRegenPenaltySeconds; };
  options.onParrotHurt = [this] {
    if (host_.onParrotHurt) host_.onParrotHurt();
  };
  batcher_.flush(*parrot_, numbers_, options);
  if (wasAlive && !parrot_->isAlive() && host_.onParrotDeath) host_.onParrotDeath();
}

// Poison skips the batcher but has the same side effects as a batched hit: the regeneration
// penalty restarts and the host hears that the parrot was hurt.
void ExpeditionCombat::updatePoison(RunParrot& parrot, double dt) {
  tickParrotPoison(parrot, dt, numbers_, [this] {
    combatRun_.combatRegenPenaltyRemaining = ParrotCombatRun::kRegenPenaltySeconds;
    if (host_.onParrotHurt) host_.onParrotHurt();
  });
}

void ExpeditionCombat::applyContactDamage(RunParrot& parrot, double) {
  applyGiantFlyContactDamage(parrot, enemies_, parrotDamageTakenMultiplier(), numbers_);
}

double ExpeditionCombat::parrotDamageTakenMultiplier() const { return bonuses_.damageTakenMultiplier; }

bool ExpeditionCombat::parrotTargets(EnemyId id) const { return parrot_ && parrot_->targetEnemyId == id; }

bool ExpeditionCombat::parrotAttacks(EnemyId id) const {
  if (!parrot_ || parrot_->targetEnemyId != id) return false;
  const ParrotCombatState s = parrot_->state;
  // The wait between strikes counts as attacking too. A parrot that is still on its way to the
  // enemy answers false here while parrotTargets answers true.
  return s == ParrotCombatState::Attack || s == ParrotCombatState::Attacking || s == ParrotCombatState::AttackWait;
}

// Drops the opening strike mark and the focused assault streak for this id, so the same id seen
// again starts without strike history. Id 0 can stand for no target because ids are handed out
// from 1.
void ExpeditionCombat::forgetParrotTarget(EnemyId id) {
  combatRun_.openingStrikeTargetIds.erase(id);
  if (combatRun_.focusedAssaultTargetId == id) {
    combatRun_.focusedAssaultTargetId = 0;
    combatRun_.focusedAssaultHits = 0;
  }
}

// --- what the fight reads and tells ---

DungeonEnemy* ExpeditionCombat::findEnemy(EnemyId id) {
  // The pointer leads into enemies_ and is good only until the vector grows or loses an element.
  // Dead enemies are found as well, so a caller that needs a live one must check.
  for (DungeonEnemy& e : enemies_) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

bool ExpeditionCombat::isAutoAttackEnabled() const { return manager_.isAutoAttackEnabled(); }

bool ExpeditionCombat::isInSecretRoom() const {
  return run_ && host_.currentMap && isSecretRoomMap(host_.currentMap());
}

// Asks whether a run is live with its floor loaded; the map the player stands on is not consulted.
bool ExpeditionCombat::isOnRunMap() const { return run_ != nullptr && geometry_ != nullptr; }

void ExpeditionCombat::armCombatGate() { manager_.registerPlayerCombatAction(); }

void ExpeditionCombat::pushCombatNumber(const CombatNumber& number) { qwib::pushCombatNumber(numbers_, number); }

bool ExpeditionCombat::acceptHitEffect(double x, double y, bool lethal, int direction, EnemyId enemy) {
  return hitEffects_.record({x, y, lethal, direction, enemy, combatClockMs_ / 1000});
}

void ExpeditionCombat::onEnemyKilledByParrot(DungeonEnemy& enemy) {
  if (enemy.type == kArchivistType) return;  // its defeat is final, handled with the boss
  if (!enemy.isBoss && !enemy.isElite) return;
  // With a reqwib count of 2 or more the wait is halved, so 600 seconds would be stored as 300.
  // Regular enemies have already returned above and get no stored wait here.
  const double halve = parrotReqwibCount() >= 2 ? 0.5 : 1.0;
  setEnemyRespawnCooldown(enemy, (enemy.isBoss ? kDungeonBossRespawnSeconds : kDungeonEliteRespawnSeconds) * halve);
}

void ExpeditionCombat::onParrotHit(double x, double y) {
  if (host_.onParrotHit) host_.onParrotHit(x, y);
}

void ExpeditionCombat::onParrotHealthChanged() {
  if (host_.onParrotHealthUpdate) host_.onParrotHealthUpdate();
}

void ExpeditionCombat::updateMineEntrance(RunParrot& parrot, double dt, Vec2) {
  // The time step is scaled by the combat tempo, so the break sequence keeps pace with the
  // parrot's fighting speed.
  mineEntrance_->update(parrot, dt * kCombatFeelSpeedMult, combat_->attackSpeedFactor(combatRun_), combat_->moveSpeedFactor(combatRun_),
                        host_.currentMap && host_.currentMap() == ExpeditionManager::FLOOR_ONE_SECRET_ROOM_MAP_ID);
}

bool ExpeditionCombat::handleTrainingDummyCommand(double x, double y) {
  // toggleTraining is reached only on the hub map; elsewhere this returns false and the dummy
  // stays untouched.
  return host_.currentMap && host_.currentMap() == ExpeditionManager::HUB_MAP_ID && dummy_->toggleTraining(x, y);
}

void ExpeditionCombat::updateTrainingDummy(double dt, Vec2 player) {
  std::optional<TrainingDummyPortal> portal;
  if (const auto trigger = manager_.getPortalTriggerForMap(ExpeditionManager::HUB_MAP_ID, "enter_expedition")) {
    portal = TrainingDummyPortal{trigger->x, trigger->y, trigger->radius};
  }
  dummy_->setPortal(portal);
  // Composes once when nothing has done so yet, for instance after onRunEnd lowered the flag;
  // later steps reuse the result.
  if (!bonusesComposed_) refreshParrotBonuses();
  ParrotTrainingStats stats;
  // Damage comes from bonuses_ and not from parrot_, because the run parrot is dropped when a run
  // ends.
  stats.damage = bonuses_.stats.damage;
  stats.attackSpeedMult = stats_.attackSpeedMult;
  stats.moveSpeedMult = stats_.moveSpeedMult;
  dummy_->update(dt, player, stats);
}

// --- kills ---

void ExpeditionCombat::payKill(DungeonEnemy& e, bool boss) {
  const int floorKey = runFloorKey();
  const double rise = boss ? 44 : 40;
  if (boss) {
    rewards_->handleEnemyLootDrops(e, floorKey);
    // Takes the plain floor number, while the loot and potion calls take the key that also depends
    // on night_.
    rewards_->tryAwardLegendaryKeyFromFloor2WitchBoss(e, floor_);
  } else {
    rewards_->handleEnemyLootDrops(e, floorKey);
  }
  rewards_->tryDropPotionFromEnemyKill(e, floorKey);
  if (run_) rewards_->grantParrotSkillPoints(e, *run_, e.x, e.y - rise);
  if (host_.ownsSunflower && host_.ownsSunflower(DESERT_MINERAL_TRACKER_UPGRADE)) {
    rewards_->countMineralTrackerKill(e);
    if (e.isShiny) rewards_->revertMineralTrackerShinies(e, enemies_);
  }
  manager_.trackQuestKill(floor_, {e.type, e.isBoss, e.family == EnemyFamily::MiniFly});
  if (run_ && run_->nightMode && (e.isBoss || e.isElite) && host_.onNightEliteKill) host_.onNightEliteKill(e.isBoss);
  // Flock records are written only for kills that came through grantRegularKillRewards. The skill
  // points are floored, so a reward of 2.7 is recorded as 2.
  if (!boss)
    manager_.recordFlockFarmKill({.floor = floor_,
                                  .isElite = e.isElite,
                                  .isMiniFly = e.family == EnemyFamily::MiniFly,
                                  .isSummon = e.isMinion,
                                  .isShiny = e.isShiny,
                                  .baseSkillPoints = std::floor(e.skillPointReward)});
  if (!boss)
    manager_.recordFlockOrderKill({.floor = floor_,
                                   .isBoss = e.isBoss,
                                   .isElite = e.isElite,
                                   .isMiniFly = e.family == EnemyFamily::MiniFly,
                                   .isSummon = e.isMinion,
                                   .depthRatio = e.depthRatio});
  // Counted last, so the steps above still see the total without this kill.
  if (run_) run_->enemiesDefeated += 1;
}

void ExpeditionCombat::grantBossKillRewards(DungeonEnemy& boss) { payKill(boss, true); }
void ExpeditionCombat::grantRegularKillRewards(DungeonEnemy& enemy) { payKill(enemy, false); }

void ExpeditionCombat::showHealNumber(const DungeonEnemy& ally, double amount) {
  CombatNumber n;
  n.kind = CombatNumberKind::Heal;
  n.format = CombatNumberFormat::Plain;
  n.amount = amount;
  // The text is rounded with halves going away from zero, so 12.5 shows as +13, while amount keeps
  // the exact value.
  n.value = "+" + std::to_string(static_cast<long long>(std::round(amount)));
  n.color = "#86efac";
  n.x = n.anchorX = ally.x;
  n.y = n.anchorY = ally.y - 20;
  n.sortY = ally.y;
  qwib::pushCombatNumber(numbers_, n);
}

// --- rewards' host ---

void ExpeditionCombat::showFloatText(std::string_view text, double x, double y, std::string_view color,
                                     double seconds) {
  if (host_.showWorldText) host_.showWorldText(text, x, y, color, seconds);
}

Vec2 ExpeditionCombat::parrotPosition() const { return parrot_ ? Vec2{parrot_->x, parrot_->y} : Vec2{}; }

bool ExpeditionCombat::offerArtifact(std::string_view artifactId, double amount) {
  ParrotManager* items = host_.parrotManager ? host_.parrotManager() : nullptr;
  const ArtifactDefinition* item = findArtifactById(artifactId);
  // An unknown id or a missing item manager refuses the offer, and the caller sees false just as
  // when the inventory itself declines.
  if (!items || !item) return false;
  ParrotAddOptions options;
  options.amount = amount;
  options.showPopup = false;
  return items->addArtifactToParrotInventory(*item, options);
}

// Auras are looked up by id in the same catalogue as artifacts, so the same path serves both.
bool ExpeditionCombat::offerAura(std::string_view auraId, double amount) { return offerArtifact(auraId, amount); }

void ExpeditionCombat::addRunEquipmentChest(std::string_view rarity) { manager_.addRunEquipmentChest(rarity); }

void ExpeditionCombat::onChestAwarded() {
  if (host_.onChestAwarded) host_.onChestAwarded();
}

void ExpeditionCombat::onParrotSkillPointsAwarded(double points, double x, double y) {
  if (host_.onParrotSkillPointsAwarded) host_.onParrotSkillPointsAwarded(points, x, y);
}

bool ExpeditionCombat::ownsDesertUpgrade(std::string_view id) const {
  return host_.ownsSunflower && host_.ownsSunflower(id);
}

bool ExpeditionCombat::hasLegendaryKeyOrDesertUnlock() const {
  return host_.hasLegendaryKeyOrDesertUnlock && host_.hasLegendaryKeyOrDesertUnlock();
}

// Hands out the run's own totals, so additions land there directly; outside a run there is nothing
// to add to and the result is null.
ExpeditionResourceTotals* ExpeditionCombat::collectedResources() { return run_ ? &run_->collectedResources : nullptr; }

// The carry lives in the manager's record, so clearing a floor or ending the run in this class
// does not reset it.
ExpeditionLootCarry& ExpeditionCombat::lootQuantityCarry() { return manager_.record().lootQuantityCarry; }

double ExpeditionCombat::commonKillsWithoutShiny() const {
  return host_.commonKillsWithoutShiny ? host_.commonKillsWithoutShiny() : 0;
}

void ExpeditionCombat::setCommonKillsWithoutShiny(double count) {
  if (host_.setCommonKillsWithoutShiny) host_.setCommonKillsWithoutShiny(count);
}

// --- the loadout's effects ---

ParrotRewardModifiers ExpeditionCombat::rewardModifiers() const {
  ParrotRewardModifiers m;
  m.artifactAuraChance = bonuses_.lootAuraChance;
  // Negative bonuses are raised to 0 here. The quest and sacrifice callbacks then write into the
  // same struct, so they see these values and their changes are not clamped afterwards.
  if (host_.externalSkillPointMult) m.externalSkillPointMult = std::max(0.0, host_.externalSkillPointMult());
  if (host_.externalChestRewardMult) m.chestRewardMult = std::max(0.0, host_.externalChestRewardMult());
  if (host_.questRewardModifiers) host_.questRewardModifiers(m);
  if (host_.sacrificeRewards) host_.sacrificeRewards(m);
  return m;
}

namespace {

// Applies the copy limit to the names, so the rolled and the expected flock multipliers are
// computed from the same capped loadout.
AcceptedArtifactLoadout flockLoadoutOf(std::span<const std::string> equippedNames) {
  EquippedArtifactNames names(equippedNames.begin(), equippedNames.end());
  return limitEquippedArtifactCopies({}, names);
}

}  // namespace

double ExpeditionCombat::skillPointMult() const {
  // onRunEnd lowers this flag as well, so after a run the answer comes from the records below
  // until the next refresh.
  if (bonusesComposed_) return bonuses_.skills.skillPointMult;
  // Not composed yet (the hub before any loadout change): from the records directly.
  const ParrotState* record = host_.parrotRecord ? host_.parrotRecord() : nullptr;
  const ParrotLoadoutInputs inputs = host_.parrotLoadout ? host_.parrotLoadout() : ParrotLoadoutInputs();
  return parrotSkillAdditions(record ? record->skills : ParrotSkills(), inputs.progression).skillPointMult;
}

double ExpeditionCombat::artifactSkillPointMultiplier(std::span<const std::string> equippedNames) const {
  return qwib::artifactSkillPointMultiplier(flockLoadoutOf(equippedNames));
}

double ExpeditionCombat::expectedArtifactSkillPointMultiplier(std::span<const std::string> equippedNames) const {
  return qwib::expectedArtifactSkillPointMultiplier(flockLoadoutOf(equippedNames));
}

ParrotSkillPointRoll ExpeditionCombat::rollSkillPointArtifacts() {
  // Rolls on the loadout as last composed. The draws come from the random_ that spawn placement
  // also uses, so an extra draw here shifts later results there.
  const ArtifactSkillPointRoll roll =
      rollArtifactSkillPointMultiplier(bonuses_.loadout, [this] { return random_.next(); });
  return {roll.multiplier, roll.pointHoardTriggered, roll.pointHoardCopies};
}

// A new jackpot replaces the running one: the timer restarts and the bonuses are overwritten, not
// added.
void ExpeditionCombat::startPointHoardJackpotBuff(double attackSpeedBonus, double rangeBonus, double seconds) {
  combatRun_.pointHoardJackpotBuffTimer = seconds;
  combatRun_.pointHoardJackpotAttackSpeedBonus = attackSpeedBonus;
  combatRun_.pointHoardJackpotRangeBonus = rangeBonus;
}

double ExpeditionCombat::conditionalDamageMultiplier(const ParrotStrikeConditions& c) {
  // The braces fill the conditions by position, so the order must follow the struct's declaration.
  return conditionalArtifactDamageMultiplier(
      bonuses_.powers,
      {c.parrotHealth, c.parrotMaxHealth, c.targetHealth, c.targetMaxHealth, c.openingStrike, c.focusHits});
}

double ExpeditionCombat::resonantRecoveryFactor(double healthFraction) {
  return qwib::resonantRecoveryFactor(bonuses_.powers.resonantRecovery, healthFraction);
}

// Returns how many enemies the pulse killed, or 0 when the parrot's hit counter does not trigger
// one.
int ExpeditionCombat::applyStormChainPulse(RunParrot&, ParrotCombatRun& run, DungeonEnemy& struck, double damage) {
  const StormChainPulse pulse = stormChainPulse(bonuses_.powers.stormChain, run.parrotHitCounter);
  if (!pulse.active) return 0;
  int kills = 0;
  // The damage is dealt before the loop body runs; the body reports each hit. The hits point into
  // enemies_, so nothing in the loop may add or remove enemies.
  for (const StormChainHit& hit : applyStormChainPulseTo(pulse, enemies_, struck, damage)) {
    DungeonEnemy& e = *hit.enemy;
    if (host_.onStormChainHit) host_.onStormChainHit(e.x, e.y - 20);
    CombatNumber n;
    n.x = n.anchorX = e.x;
    n.y = n.anchorY = e.y - 20;
    n.sortY = e.y;
    n.amount = hit.damage;
    n.format = CombatNumberFormat::Damage;
    n.color = "#67e8f9";
    n.timer = n.duration = 0.75;
    n.kind = CombatNumberKind::Damage;
    n.priority = 1;
    pushCombatNumber(n);
    // Lethal hits are reported one by one so that bosses and elites among them get their respawn
    // wait. Rewards are not paid in this method.
    if (hit.lethal) {
      ++kills;
      onEnemyKilledByParrot(e);
    }
  }
  return kills;
}

// --- the player's clicks, potions, the hub ---

bool ExpeditionCombat::handleParrotCommand(double x, double y, Vec2 player) {
  if (!parrot_) return combat_->handleParrotCommand(x, y);
  return combat_->handleParrotCommand(*parrot_, combatRun_, x, y, player);
}

bool ExpeditionCombat::hasParrotCommandTarget(double x, double y) const { return combat_->hasParrotCommandTarget(x, y); }

bool ExpeditionCombat::useExpeditionPotion(std::string_view effectId) {
  // Without a parrot the potion is refused before the rewards are asked to use it.
  return parrot_ && rewards_->useExpeditionPotion(*parrot_, effectId);
}

bool ExpeditionCombat::startFloorOneMineEntranceBreakSequence(std::function<void()> onHit,
                                                              std::function<void()> onComplete) {
  return parrot_ && mineEntrance_->start(*parrot_, std::move(onHit), std::move(onComplete));
}

bool ExpeditionCombat::isFloorOneMineEntranceBreakActive() const { return mineEntrance_->isActive(); }
void ExpeditionCombat::resetFloorOneMineEntranceBreakSequence() { mineEntrance_->reset(); }
void ExpeditionCombat::cancelMineEntrance() { mineEntrance_->reset(); }

// --- the parrot totem ---

bool ExpeditionCombat::handleTotemDeath(RunParrot& parrot, double dt) {
  return host_.totemDeath && host_.totemDeath(parrot, dt);
}

bool ExpeditionCombat::isTotemFightingInBackground() const {
  return host_.totemFightsInBackground && host_.totemFightsInBackground();
}

void ExpeditionCombat::recordTotemSkillPoints(double points) {
  if (host_.recordTotemReward) host_.recordTotemReward("skillPoints", points);
}

// Kind and id are ignored: the totem's record adds up plain amounts under one items heading.
void ExpeditionCombat::recordTotemItem(TotemLootKind, std::string_view, double amount) {
  if (host_.recordTotemReward) host_.recordTotemReward("items", amount);
}

void ExpeditionCombat::placeRunParrot(Vec2 at) {
  if (!parrot_) return;
  parrot_->x = at.x;
  parrot_->y = at.y;
  // Speed is cleared with the move, otherwise the parrot would drift on from its new place with
  // its old motion.
  parrot_->vx = 0;
  parrot_->vy = 0;
}

}  // namespace qwib
