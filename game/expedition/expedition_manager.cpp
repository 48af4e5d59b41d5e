/*
 * Carries an expedition from start to end, holding the lasting record in state_ and the current
 * run in run_, which is null between runs. A start and a finished floor change both pass through
 * initializeFloor, which fills the floor; after that the update step lets enemies and parrot act
 * only while the combat gate is armed for that floor. Loot stays with the run until endRun folds
 * it into the record, yet saves, displays and chest spending can count it earlier. Fighting, totem
 * decisions and map changes are delegated to the content, hooks and host given from outside. Run
 * time and respawn deadlines both come from the host's clock.
 */
#include "game/expedition/expedition_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/base/js_text.h"
#include "game/expedition/enemy_depth_balance.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_state.h"
#include "game/quests/quest_catalogue.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

constexpr const char* kManagerArchivistType = "the-archivist";
constexpr const char* kManagerLevelUpColor = "#ffd700";
constexpr double kManagerLevelUpRise = 50;
// Beyond this many level-ups in one gain the progress is rebuilt from its total.
constexpr int kManagerStepwiseLevelUps = 64;

// One shared do-nothing object stands in when no content is plugged in, so content_ is never null
// and callers need no check.
ExpeditionRunContent& neutralExpeditionRunContent() {
  static ExpeditionRunContent content;
  return content;
}

ExpeditionTotemHooks& neutralExpeditionTotemHooks() {
  static ExpeditionTotemHooks totem;
  return totem;
}

const FlockRewardSources& neutralFlockRewardSources() {
  static const FlockRewardSources sources;
  return sources;
}

// An unknown rarity gives the list's size, one past the last index, so a caller must test the
// result before indexing with it.
size_t managerChestIndex(std::string_view rarity) {
  for (size_t i = 0; i < kExpeditionChestRarities.size(); ++i)
    if (kExpeditionChestRarities[i] == rarity) return i;
  return kExpeditionChestRarities.size();
}

// Counts stop at the cap instead of growing past it.
double managerAddCapped(double a, double b) { return std::min(EXPEDITION_MAX_COUNT, a + b); }

// A requested chest count: a finite number, floored; 0 otherwise.
double managerRequestedCount(const Json& value) {
  if (!value.is_number()) return 0;
  return sanitizeExpeditionCount(value.get<double>());
}

// Changes only the target, so it serves both the real record in endRun and throwaway copies in
// getState and getDisplayResources. The slots are dereferenced unchecked because the rarities come
// from the fixed list.
void foldRunTotals(ExpeditionResourceTotals& into, const ExpeditionResourceTotals& run) {
  into.twigs = managerAddCapped(into.twigs, run.twigs);
  into.seeds = managerAddCapped(into.seeds, run.seeds);
  into.shinies = managerAddCapped(into.shinies, run.shinies);
  for (std::string_view rarity : kExpeditionChestRarities)
    *into.chestSlot(rarity) = managerAddCapped(into.chestCount(rarity), run.chestCount(rarity));
}

void foldRunChests(ExpeditionChestCounts& into, const ExpeditionChestCounts& run) {
  for (std::string_view rarity : kExpeditionChestRarities)
    *into.slot(rarity) = managerAddCapped(into.count(rarity), run.count(rarity));
}

}  // namespace

double ExpeditionChestTally::of(std::string_view rarity) const {
  const size_t i = managerChestIndex(rarity);
  return i < byRarity.size() ? byRarity[i] : 0;
}

// The neutral collaborators are in place before rebuild runs, and host_ is too, because rebuild
// reads the clock through it.
ExpeditionManager::ExpeditionManager(ExpeditionHost host, const Json& stored)
    : host_(std::move(host)),
      content_(&neutralExpeditionRunContent()),
      totem_(&neutralExpeditionTotemHooks()),
      flockSources_(&neutralFlockRewardSources()) {
  rebuild(stored);
}

ExpeditionManager::~ExpeditionManager() = default;

// Null returns to the neutral content. The pointer is not owned, and swapping it sends neither a
// run end to the old content nor a run start to the new one.
void ExpeditionManager::setRunContent(ExpeditionRunContent* content) {
  content_ = content ? content : &neutralExpeditionRunContent();
}

void ExpeditionManager::setTotemHooks(ExpeditionTotemHooks* totem) {
  totem_ = totem ? totem : &neutralExpeditionTotemHooks();
}

// --- state ---

void ExpeditionManager::rebuild(const Json& stored) {
  // The content hears of the end while the run still exists, since it may hold a pointer to it.
  // Nothing is banked on this path: the run's loot goes with the run.
  if (run_) content_->onRunEnd();
  run_.reset();
  gate_.reset();
  pendingSpawnPortalType_.clear();
  flockFarm_.reset();
  state_ = ensureExpeditionState(stored, now());
}

// Saves as if the run ended now, but on a copy. With 10 twigs banked and 4 in the run the save
// says 14 while state_ stays at 10, so endRun can still add the 4 once.
Json ExpeditionManager::getState() const {
  if (!run_) return toJson(state_);
  ExpeditionState saved = state_;
  foldRunTotals(saved.totalResourcesCollected, run_->collectedResources);
  foldRunChests(saved.equipmentChests, run_->equipmentChestsCollected);
  return toJson(saved);
}

void ExpeditionManager::setState(const Json& stored, bool notify) {
  // An import is a reload: no totem stands and no restart at one is pending.
  totem_->resetPlacement(true);
  rebuild(stored);
  if (notify) notifyStateChange();
}

void ExpeditionManager::unlock() {
  if (state_.unlocked) return;
  state_.unlocked = true;
  notifyStateChange();
}

ExpeditionResourceTotals ExpeditionManager::getDisplayResources() const {
  ExpeditionResourceTotals shown = state_.totalResourcesCollected;
  if (run_) foldRunTotals(shown, run_->collectedResources);
  return shown;
}

// A defeated archivist counts as the top floor whatever the stored number says; otherwise the
// stored value is held between 1 and the last floor.
int ExpeditionManager::getHighestFloorReached() const {
  if (isArchivistDefeated(state_)) return MAX_EXPEDITION_FLOOR;
  return static_cast<int>(std::clamp(state_.highestFloorReached, 1.0, double(MAX_EXPEDITION_FLOOR)));
}

double ExpeditionManager::getUpgradeLevel(std::string_view id) const {
  auto it = state_.upgrades.find(std::string(id));
  if (it == state_.upgrades.end() || !it->is_number()) return 0;
  const double level = it->get<double>();
  return std::isfinite(level) && level > 0 ? std::floor(level) : 0;
}

// The expedition's record wins over the parrot's own numbers. Level is repaired first because the
// requirement depends on it, and XP is then kept one below that requirement, so a loaded parrot
// isn't already due a level.
void ExpeditionManager::reconcileParrotProgress(ParrotState& parrot) {
  ExpeditionProgress& p = state_.progress;
  p.level = std::isfinite(p.level) ? std::clamp(std::floor(p.level), 1.0, EXPEDITION_MAX_LEVEL) : 1;
  p.xpToNextLevel = getXpRequirementForLevel(p.level);
  p.xp = std::isfinite(p.xp) ? std::clamp(p.xp, 0.0, std::max(0.0, p.xpToNextLevel - 1)) : 0;
  parrot.level = p.level;
  parrot.xp = p.xp;
}

void ExpeditionManager::notifyStateChange() {
  if (host_.onStateChange) host_.onStateChange();
}

void ExpeditionManager::progressionUpdate() {
  if (host_.onProgressionUpdate) host_.onProgressionUpdate();
}

// A missing or non-finite clock reads as 0, which keeps NaN out of deadlines and run times.
double ExpeditionManager::now() const {
  const double t = host_.nowMs ? host_.nowMs() : 0;
  return std::isfinite(t) ? t : 0;
}

int ExpeditionManager::currentMap() const { return host_.currentMap ? host_.currentMap() : lastMap_; }

// The target is noted before the host is called, because the host may ask for the spawn portal
// type inside that very call.
void ExpeditionManager::changeMap(int mapId) {
  mapChangeTarget_ = mapId;
  if (host_.onMapChange) host_.onMapChange(mapId);
}

// --- runs ---

int ExpeditionManager::getMaxFloorForEvolution(double evolutionCount) { return evolutionCount >= 5 ? 9 : 3; }

// Night mode has a map of its own only for floor 1. A floor absent from the plans gives 0.
int ExpeditionManager::getRunMapForFloor(int floor, bool nightMode) {
  if (nightMode && floor == 1) return NIGHT_FLOOR_MAP_ID;
  for (const ExpeditionFloor& plan : EXPEDITION_FLOORS())
    if (plan.id == floor) return plan.mapId;
  return 0;
}

// The night map also answers 1, so day and night share a floor number; 0 means the map is no run
// floor.
int ExpeditionManager::getFloorForRunMap(int mapId) {
  if (mapId == NIGHT_FLOOR_MAP_ID) return 1;
  for (const ExpeditionFloor& plan : EXPEDITION_FLOORS())
    if (plan.mapId == mapId) return plan.id;
  return 0;
}

bool ExpeditionManager::isNightModeUnlocked() const {
  const double reqwibs = host_.getParrotReqwibCount ? host_.getParrotReqwibCount() : 0;
  return reqwibs >= 3;
}

// All refusals come before the first change, so a refused start leaves the record untouched and
// only sets startRefusal_. A start from the totem keeps the player on the present map.
bool ExpeditionManager::startRun(const ExpeditionStartOptions& options) {
  auto refuse = [this](const char* reason) {
    startRefusal_ = reason;
    return false;
  };
  if (run_) return refuse("run_in_progress");
  const double asked = std::floor(options.floor);
  // Tested after rounding, as NaN and infinity pass through floor unchanged. A request of 2.9
  // becomes 2, and -2 becomes 1.
  if (!std::isfinite(asked)) return refuse("invalid_floor");
  const double floor = std::max(1.0, asked);
  if (options.nightMode && (!isNightModeUnlocked() || floor > 1)) return refuse("night_mode_locked");
  const double evolution = host_.getEvolutionCount ? host_.getEvolutionCount() : 0;
  if (floor > getMaxFloorForEvolution(evolution)) return refuse("floor_locked");
  startRefusal_.clear();

  const bool fromTotem = options.totemSpawn.has_value();
  if (!fromTotem) totem_->cancelPendingRecovery();
  normalizeRespawnCooldowns(state_, now());
  // A floor beyond the player's best is lowered, not refused: asking for 5 with 3 reached starts
  // on 3.
  const int start = static_cast<int>(std::min({double(getHighestFloorReached()), double(MAX_EXPEDITION_FLOOR), floor}));

  run_ = std::make_unique<ExpeditionRun>();
  run_->startTime = now();
  run_->currentFloor = start;
  run_->nightMode = options.nightMode;
  run_->loadout = options.loadout;
  // The content resets its per-run counters before initializeFloor asks it to fill a floor.
  content_->onRunStart(*run_);

  state_.highestFloorReached = std::max(state_.highestFloorReached, double(start));
  state_.totalRuns = managerAddCapped(state_.totalRuns, 1);
  notifyStateChange();
  progressionUpdate();
  if (!fromTotem) {
    // Set ahead of the map change, since the host may consume it during the callback.
    pendingSpawnPortalType_ = "return_hub";
    changeMap(getRunMapForFloor(start, options.nightMode));
  }
  // Must precede initializeFloor, which can start the portal's appearance at once when the boss is
  // still on its cooldown; resetting later would cancel it.
  portalAppearing_ = false;
  portalFrame_ = 0;
  portalTimer_ = 0;
  initializeFloor(start);
  return true;
}

// Names one filling of one floor. A new run, another floor or a seed reset changes it, for example
// from "5000:3:0" to "5000:3:1".
std::string ExpeditionManager::gateKey() const {
  if (!run_) return {};
  return js::numberToString(run_->startTime) + ":" + std::to_string(run_->currentFloor) + ":" +
         js::numberToString(run_->floorResetNonce);
}

// The floor number is stored first because gateKey reads it. The old floor is cleared and its
// portal dropped before filling, and the portal check comes last since it asks the content whether
// the new floor's boss lies dead.
void ExpeditionManager::initializeFloor(int floor) {
  if (!run_) return;
  run_->currentFloor = floor;
  gate_.prepare(gateKey());
  content_->stopParrot(*run_);
  content_->clearFloor(*run_);
  run_->exitPortal.reset();
  run_->spawnTimer = 0;
  content_->populateFloor(*run_, getRunMapForFloor(floor, run_->nightMode));
  syncNextFloorPortalWithBossCooldown();
}

// Keeps the way down open exactly while a boss lies dead on its timer. The last day floor gets no
// such portal; a night run passes this test although it has a single floor.
void ExpeditionManager::syncNextFloorPortalWithBossCooldown() {
  if (!run_) return;
  if (run_->currentFloor >= MAX_EXPEDITION_FLOOR && !run_->nightMode) return;
  const std::optional<Vec2> boss = content_->deadBossOnTimer(*run_);
  const bool wasOpen = run_->exitPortal && run_->exitPortal->active;
  if (!boss) {
    // Only switched off, not removed, so its position can serve again when the boss next falls.
    if (wasOpen) run_->exitPortal->active = false;
    return;
  }
  // An open portal is left alone; going on would replay its appearance.
  if (wasOpen) return;
  // The boss's resting place is the last resort: a portal object on the map comes first, then the
  // place of an earlier portal.
  Vec2 at = *boss;
  const int mapId = getRunMapForFloor(run_->currentFloor, run_->nightMode);
  if (auto portal = getPortalTriggerForMap(mapId, "next_floor")) {
    at = {portal->x, portal->y};
  } else if (run_->exitPortal) {
    at = {run_->exitPortal->x, run_->exitPortal->y};
  }
  run_->exitPortal = ExpeditionExitPortal{at.x, at.y, true};
  startPortalAppearance();
}

// Throws the run away without banking it. endRun folds the loot in before calling this.
void ExpeditionManager::dropRun() {
  if (run_) content_->onRunEnd();
  run_.reset();
  gate_.reset();
}

// Banks the run, then drops it and reports. Without a run the result carries only the previous
// best time and no map change follows, even when asked for.
ExpeditionRunResult ExpeditionManager::endRun(bool success, int targetMap, bool changeMapToTarget) {
  ExpeditionRunResult result;
  result.previousBest = state_.bestSurvivalTime;
  if (!run_) return result;
  ExpeditionRun& run = *run_;
  // Brings the time up to the present, as the last step may be a while ago. A paused run keeps the
  // time it had. A start at 1000 ms and a clock of 61000 give 60 seconds.
  if (!run.isPaused) run.elapsedTime = std::max(run.elapsedTime, std::max(0.0, (now() - run.startTime) / 1000));
  // Compared before the record is raised two lines on; afterwards no run could be a new best.
  result.isNewBest = run.elapsedTime > state_.bestSurvivalTime;
  if (success) state_.successfulRuns = managerAddCapped(state_.successfulRuns, 1);
  state_.bestSurvivalTime = std::max(state_.bestSurvivalTime, run.elapsedTime);
  state_.highestWaveReached = std::max(state_.highestWaveReached, run.wavesCleared);
  state_.totalEnemiesDefeated = managerAddCapped(state_.totalEnemiesDefeated, run.enemiesDefeated);
  foldRunTotals(state_.totalResourcesCollected, run.collectedResources);
  foldRunChests(state_.equipmentChests, run.equipmentChestsCollected);

  result.success = success;
  result.survivalTime = run.elapsedTime;
  result.wavesCleared = run.wavesCleared;
  result.enemiesDefeated = run.enemiesDefeated;
  result.xpGained = run.combatXpGained;
  result.resourcesCollected = run.collectedResources;
  result.xpFromCombat = run.combatXpGained;
  result.xpFromEndRunBonus = 0;
  // Counts only the chests among the collected resources; equipment chests are banked above but do
  // not appear in this tally.
  for (size_t i = 0; i < kExpeditionChestRarities.size(); ++i) {
    result.chestsByType.byRarity[i] = run.collectedResources.chestCount(kExpeditionChestRarities[i]);
    result.chestsByType.total += result.chestsByType.byRarity[i];
  }

  // Frees the object behind the local reference, so everything the result needs has been copied by
  // now.
  dropRun();
  totem_->resetPlacement(false);
  // A portal type left from an earlier move would otherwise decide where the player appears after
  // the map change.
  pendingSpawnPortalType_.clear();
  notifyStateChange();
  if (changeMapToTarget) changeMap(targetMap);
  return result;
}

void ExpeditionManager::retreat() {
  if (!run_) return;
  run_->phase = "returning";
  endRun(false);
}

// If the totem is guarding another map, the run goes on and only the player moves. Otherwise the
// run ends. Without a run this acts only from a run map.
void ExpeditionManager::returnToHub() {
  const int map = currentMap();
  if (run_) {
    if (totem_->guardsOtherMap(HUB_MAP_ID)) {
      changeMap(HUB_MAP_ID);
    } else {
      endRun(false);
    }
    return;
  }
  if (isExpeditionRunMap(map)) changeMap(HUB_MAP_ID);
}

// Moves the player and leaves any run going, unlike returnToHub.
void ExpeditionManager::goToHub() { changeMap(HUB_MAP_ID); }

// Ends a run even while the totem guards a map; there is no exception for it here.
void ExpeditionManager::returnToNest() {
  if (run_) {
    endRun(false, NEST_MAP_ID, true);
    return;
  }
  changeMap(NEST_MAP_ID);
}

// The totem may decide first and its answer is final. False means the player stays: no run, or the
// next floor needs a higher evolution. True covers both a descent and a run that ended on its last
// floor.
bool ExpeditionManager::advanceToNextFloor() {
  if (std::optional<bool> decision = totem_->advanceDecision()) return *decision;
  if (!run_) return false;
  ExpeditionRun& run = *run_;
  const int last = run.nightMode ? 1 : MAX_EXPEDITION_FLOOR;
  if (run.currentFloor >= last) {
    run.exitPortal.reset();
    endRun(run.nightMode);
    return true;
  }
  const double evolution = host_.getEvolutionCount ? host_.getEvolutionCount() : 0;
  if (run.currentFloor + 1 > getMaxFloorForEvolution(evolution)) return false;
  // The floor number moves on here, but the new floor is filled only when finalizeFloorTransition
  // is called. Until then the run is paused and its steps do nothing.
  run.currentFloor += 1;
  // Resets belong to the floor being left, so the next one starts from nonce 0.
  run.floorResetNonce = 0;
  run.exitPortal.reset();
  content_->clearFloor(run);
  run.isPaused = true;
  content_->stopParrot(run);
  state_.highestFloorReached =
      std::min(double(MAX_EXPEDITION_FLOOR), std::max(state_.highestFloorReached, double(run.currentFloor)));
  progressionUpdate();
  if (host_.onFloorChange) host_.onFloorChange(run.currentFloor, getRunMapForFloor(run.currentFloor, run.nightMode));
  return true;
}

// The check for an open portal lives here; advanceToNextFloor itself descends without one.
bool ExpeditionManager::tryAdvanceToNextFloor() {
  if (!run_ || !run_->exitPortal || !run_->exitPortal->active) return false;
  return advanceToNextFloor();
}

void ExpeditionManager::finalizeFloorTransition() {
  if (!run_) return;
  initializeFloor(run_->currentFloor);
  // Looks at run_ again because filling the floor hands control to the content. The pause ends
  // only once the floor is ready.
  if (run_) run_->isPaused = false;
}

bool ExpeditionManager::canResetCurrentFloorSeed(int mapId) const {
  return run_ && run_->phase == "active" && !run_->isPaused && isExpeditionFloorMap(mapId) &&
         !totem_->guardsOtherMap(mapId);
}

// Raising the nonce alters both the gate key and the planner's request, so the refilled floor
// differs and the gate is prepared anew. The floor is taken from the map the player stands on.
bool ExpeditionManager::resetCurrentFloorSeed(int mapId) {
  if (!canResetCurrentFloorSeed(mapId)) return false;
  ExpeditionRun& run = *run_;
  run.currentFloor = getFloorForRunMap(mapId);
  run.floorResetNonce += 1;
  run.exitPortal.reset();
  content_->clearFloor(run);
  run.spawnTimer = 0;
  content_->stopParrot(run);
  initializeFloor(run.currentFloor);
  notifyStateChange();
  return true;
}

// --- rooms ---

bool ExpeditionManager::tryEnterSecretRoom() {
  // Entry works only from a floor map, which is remembered as the place to return to.
  const int map = currentMap();
  if (!run_ || run_->nightMode || !isExpeditionFloorMap(map)) return false;
  run_->secretRoomOriginMapId = map;
  pendingSpawnPortalType_ = "secret_room_return";
  changeMap(getSecretRoomMapForFloor(run_->currentFloor));
  return true;
}

// Does not ask where the player is, so the way back is computed from the run's floor instead of
// read from the present map.
bool ExpeditionManager::enterCurrentFloorSecretRoom() {
  if (!run_ || run_->nightMode) return false;
  run_->secretRoomOriginMapId = getRunMapForFloor(run_->currentFloor, false);
  pendingSpawnPortalType_ = "secret_room_return";
  changeMap(getSecretRoomMapForFloor(run_->currentFloor));
  return true;
}

bool ExpeditionManager::enterFloorOneSecretMineRoom() {
  if (currentMap() != FLOOR_ONE_SECRET_ROOM_MAP_ID) return false;
  content_->cancelMineEntrance();
  changeMap(MINE_ROOM_MAP_ID);
  return true;
}

bool ExpeditionManager::exitFloorOneSecretMineRoom() {
  if (currentMap() != MINE_ROOM_MAP_ID) return false;
  content_->cancelMineEntrance();
  changeMap(FLOOR_ONE_SECRET_ROOM_MAP_ID);
  return true;
}

// A totem fight takes the visit over entirely. Otherwise the run is set to floor 1 with that
// floor's day map as origin.
bool ExpeditionManager::enterFloorOneSecretMineRoomDirect() {
  if (totem_->isFighting()) return totem_->visitMineRoom();
  if (!run_ || run_->nightMode || !totem_->allowsFloor(1)) return false;
  run_->currentFloor = 1;
  run_->secretRoomOriginMapId = getRunMapForFloor(1, false);
  content_->cancelMineEntrance();
  changeMap(MINE_ROOM_MAP_ID);
  return true;
}

// Leads one level out: from the mine room to floor 1's secret room, from a secret room to its
// floor, or to the hub when no floor can be returned to.
bool ExpeditionManager::tryExitSecretRoom() {
  const int map = currentMap();
  if (!isSecretRoomMap(map)) return false;
  if (map == MINE_ROOM_MAP_ID) return exitFloorOneSecretMineRoom();
  // Without a run, floor 1's room is the one that can still be left, and it leads to the hub.
  if (!run_ && map != FLOOR_ONE_SECRET_ROOM_MAP_ID) return false;
  int target = HUB_MAP_ID;
  // Floor 1's room returns to floor 1 only in a day run that is on that floor. Other rooms use the
  // remembered origin, or the current floor's map if none was stored. The totem can still forbid
  // the floor, which leaves the hub as target.
  if (run_ && (map != FLOOR_ONE_SECRET_ROOM_MAP_ID || (!run_->nightMode && run_->currentFloor == 1))) {
    const int candidate = map == FLOOR_ONE_SECRET_ROOM_MAP_ID ? getRunMapForFloor(1, false)
                          : run_->secretRoomOriginMapId       ? *run_->secretRoomOriginMapId
                                                              : getRunMapForFloor(run_->currentFloor, run_->nightMode);
    if (totem_->allowsFloor(getFloorForRunMap(candidate))) target = candidate;
  }
  // A target other than the hub is chosen only when a run exists, which is why run_ is used here
  // without a test.
  if (target != HUB_MAP_ID) {
    pendingSpawnPortalType_ = "secret_room_enter";
    run_->secretRoomOriginMapId.reset();
  }
  changeMap(target);
  return true;
}

// --- hub and portals ---

std::optional<ExpeditionPortalTrigger> ExpeditionManager::getPortalTriggerForMap(int mapId,
                                                                                 std::string_view portalType) const {
  // The first portal of the type wins. A radius given by the map is used directly, otherwise half
  // the scaled sprite width: unknown width at scale 1 gives 140 * 1 * 0.5 = 70. Neither falls
  // below 12.
  for (const ExpeditionPortalObject& portal : content_->portalsOf(mapId)) {
    if (portal.portalType != portalType) continue;
    const double radius = portal.portalRadius > 0
                              ? std::max(12.0, portal.portalRadius)
                              : std::max(12.0, (portal.sw > 0 ? portal.sw : 140) * std::max(0.1, portal.scale) * 0.5);
    return ExpeditionPortalTrigger{portal.x, portal.y, radius};
  }
  return std::nullopt;
}

// Answers a stored type once and then forgets it. With none stored, the last map change's target
// decides, so a secret room still gets its return portal.
std::string ExpeditionManager::consumePendingMapSpawnPortalType() {
  std::string type = std::move(pendingSpawnPortalType_);
  pendingSpawnPortalType_.clear();
  if (!type.empty()) return type;
  return isSecretRoomMap(mapChangeTarget_) ? "secret_room_return" : "return_hub";
}

void ExpeditionManager::startPortalAppearance() {
  portalAppearing_ = true;
  portalFrame_ = 0;
  portalTimer_ = 0;
}

void ExpeditionManager::advancePortalAnimation(double dt) {
  // An infinite step would keep the loop below from ending, and NaN would spoil the timer for
  // good.
  if (!std::isfinite(dt) || dt <= 0) return;
  portalTimer_ += dt;
  // A long step advances several frames, and the remainder stays in the timer so the pace holds at
  // any frame rate.
  while (portalTimer_ >= PORTAL_FRAME_SECONDS) {
    portalTimer_ -= PORTAL_FRAME_SECONDS;
    ++portalFrame_;
    if (portalAppearing_ && portalFrame_ >= PORTAL_APPEAR_FRAMES) {
      // The idle loop starts from its first frame once the appearance has played out.
      portalAppearing_ = false;
      portalFrame_ = 0;
    } else if (!portalAppearing_) {
      portalFrame_ %= PORTAL_IDLE_FRAMES;
    }
  }
}

std::optional<std::string_view> ExpeditionManager::getBackgroundColor(int mapId) {
  switch (mapId) {
    case HUB_MAP_ID:
    case SACRIFICE_ROOM_MAP_ID:
      return "#070707";
    case FLOOR_ONE_SECRET_ROOM_MAP_ID:
    case MINE_ROOM_MAP_ID:
      return "#2F2F2E";
    // Needs its own case: getFloorForRunMap answers 1 for the night map, which would give it the
    // day floor's colour.
    case NIGHT_FLOOR_MAP_ID:
      return "#101a37";
    default:
      break;
  }
  switch (getFloorForRunMap(mapId)) {
    case 1:
      return "#1a1a2e";
    case 2:
      return "#813fa0";
    case 3:
      return "#6da03f";
    case 4:
      return "#d6ba95";
    default:
      return std::nullopt;
  }
}

bool ExpeditionManager::isExpeditionMap(int mapId) {
  return isExpeditionRunMap(mapId) || mapId == HUB_MAP_ID || mapId == SACRIFICE_ROOM_MAP_ID;
}

// --- combat control ---

void ExpeditionManager::toggleAutoAttack() {
  // Switching either way counts as a combat action, so turning auto attack off arms the gate as
  // well.
  state_.isAutoAttack = !state_.isAutoAttack;
  registerPlayerCombatAction();
  notifyStateChange();
}

bool ExpeditionManager::registerPlayerCombatAction() {
  if (!run_ || run_->isPaused || !isExpeditionFloorMap(currentMap())) return false;
  // Ties the gate to the floor as it is now before arming it, so the arming applies to this floor
  // and not to one already left.
  gate_.sync(gateKey());
  gate_.arm();
  return true;
}

void ExpeditionManager::update(double dt, int mapId, double playerX, double playerY) {
  if (!totem_->drivesUpdate(dt, mapId, playerX, playerY)) updateCurrentMap(dt, mapId, playerX, playerY);
}

// Differs from the toggle in leaving the gate as it is.
void ExpeditionManager::enableAutoAttack() {
  if (state_.isAutoAttack) return;
  state_.isAutoAttack = true;
  notifyStateChange();
}

// Has no map test, unlike registerPlayerCombatAction, so it also works while the player is off the
// floor maps.
void ExpeditionManager::armCombatGateAnywhere() {
  if (!run_ || run_->isPaused) return;
  gate_.sync(gateKey());
  gate_.arm();
}

// One step for one map. Portal animation runs even without a run or during a pause; combat needs
// an unpaused run, a floor map and an armed gate.
void ExpeditionManager::updateCurrentMap(double dt, int mapId, double playerX, double playerY) {
  const Vec2 player{playerX, playerY};
  if (mapId != lastMap_) {
    // Floor 1's secret room is the one arrival that does not stop the mine entrance sequence.
    if (mapId != FLOOR_ONE_SECRET_ROOM_MAP_ID) content_->cancelMineEntrance();
    lastMap_ = mapId;
  }
  if (isExpeditionMap(mapId)) advancePortalAnimation(dt);
  if (!run_) {
    gate_.reset();
    content_->cancelMineEntrance();
    if (mapId == HUB_MAP_ID) content_->updateTrainingDummy(dt, player);
    return;
  }
  ExpeditionRun& run = *run_;
  if (run.isPaused) return;
  // Taken from the clock, not summed from dt, so skipped or uneven steps cause no drift.
  run.elapsedTime = std::max(0.0, (now() - run.startTime) / 1000);
  run.currentMinute = std::floor(run.elapsedTime / 60);
  if (isExpeditionFloorMap(mapId)) {
    gate_.sync(gateKey());
    if (gate_.isArmed()) {
      // The night floor pays on its own scale: its pace says nothing of a day floor's.
      flockFarm_.advance(dt, run.nightMode ? 0 : run.currentFloor, now(), state_.questMerchant);
      content_->updateCombat(run, dt, mapId, player);
    } else {
      content_->parkParrot(run, player);
    }
    // Combat may have ended the run (the parrot fell).
    if (!run_) return;
    content_->updateEffects(run, dt, mapId, player);
  } else if (isSecretRoomMap(mapId)) {
    content_->updateEffects(run, dt, mapId, player);
  }
  // The pulse is cleared as it is read, so several levels gained since the last step show one
  // text. run_ is tested again since the effects step also runs outside code.
  if (run_ && state_.progress.levelUpPulse) {
    state_.progress.levelUpPulse = false;
    if (host_.showFloatText)
      host_.showFloatText(translateText("messages.levelUp"), playerX, playerY - kManagerLevelUpRise,
                          kManagerLevelUpColor, LEVEL_UP_TEXT_SECONDS);
  }
}

// --- progress ---

void ExpeditionManager::addXp(double amount, bool notify) {
  if (!std::isfinite(amount) || amount <= 0) return;
  double multiplier = host_.getParrotXpMultiplier ? host_.getParrotXpMultiplier() : 1;
  // A multiplier can raise XP but not lower it; a broken value counts as 1.
  if (!std::isfinite(multiplier) || multiplier < 1) multiplier = 1;
  const double gain = amount * multiplier;
  if (!std::isfinite(gain)) return;
  ExpeditionProgress& p = state_.progress;
  p.xp += gain;
  p.totalXpEarned += gain;
  // The level rule holds no more than this; beyond it the total would read as damage.
  if (p.totalXpEarned > 1e45) p.totalXpEarned = std::min(p.totalXpEarned, getMaxTrackedXp());
  bool levelledUp = false;
  int steps = 0;
  // Surplus carries over: 150 XP against a requirement of 100 leaves 50 towards the next level,
  // measured against a fresh requirement.
  while (p.xp >= p.xpToNextLevel && p.level < EXPEDITION_MAX_LEVEL) {
    // A huge gain would loop for very long, so from the 65th step on the progress is computed
    // directly from the total. keys is moved out and put back because the rebuilt value replaces
    // the whole struct.
    if (++steps > kManagerStepwiseLevelUps) {
      RecordKeys keys = std::move(p.keys);
      p = buildProgressFromTotalXp(p.totalXpEarned, p.unlockedAbilities);
      p.keys = std::move(keys);
      break;
    }
    p.xp -= p.xpToNextLevel;
    p.level += 1;
    p.xpToNextLevel = getXpRequirementForLevel(p.level);
    levelledUp = true;
  }
  if (steps > 0) levelledUp = true;
  if (levelledUp) p.levelUpPulse = true;
  // Matters at the top level, where the loop stops with XP still above the requirement.
  p.xp = std::min(p.xp, std::max(0.0, p.xpToNextLevel - 1));
  // Called after the numbers are final, so bonuses are recomputed from the new level.
  if (levelledUp && run_) content_->onParrotLevelUp(*run_);
  if (notify) notifyStateChange();
}

// Whole points only: 2.9 points give 2 XP before the multiplier, and less than 1 gives none.
void ExpeditionManager::awardProgressFromSkillPoints(double points) {
  if (!std::isfinite(points) || points < 1) return;
  addXp(std::floor(points));
}

void ExpeditionManager::trackQuestKill(int floor, const ExpeditionQuestKill& kill) {
  if (kill.isMiniFly || floor < 1 || floor > MAX_EXPEDITION_FLOOR) return;
  ExpeditionQuestStats& stats = state_.questStats;
  const std::string key = std::to_string(floor);
  stats.killsByFloor.set(key, managerAddCapped(stats.killsByFloor.get(key), 1));
  if (kill.isBoss) stats.bossClearsByFloor.set(key, managerAddCapped(stats.bossClearsByFloor.get(key), 1));
  // Sets the flag that getHighestFloorReached and the floor's planning read. The encounter version
  // is stored along with it.
  if (floor == MAX_EXPEDITION_FLOOR && kill.type == kManagerArchivistType) {
    state_.archivistEncounterVersion = ARCHIVIST_ENCOUNTER_VERSION;
    state_.archivistDefeated = true;
  }
  if (host_.onEnemyDefeated) host_.onEnemyDefeated(floor, kill.type, kill.isBoss);
  progressionUpdate();
  // "ice-harpy" counts as a harpy, every masked forest spirit as one.
  const std::string_view tracked = normalizeTrackedEnemyType(kill.type);
  if (!tracked.empty()) stats.killsByEnemyType.set(tracked, managerAddCapped(stats.killsByEnemyType.get(tracked), 1));
}

// --- flock orders ---

void ExpeditionManager::recordFlockFarmKill(const ExpeditionFarmKill& kill) {
  // Only ordinary kills feed the farming pace; the rarer kinds would distort it.
  if (kill.isBoss || kill.isElite || kill.isMiniFly || kill.isSummon || kill.isShiny) return;
  flockFarm_.recordKill(kill.floor, kill.baseSkillPoints);
}

void ExpeditionManager::recordFlockOrderKill(const FlockOrderKill& kill) {
  // The qualifier is needed: unqualified, the name would find this method and not the free
  // function.
  qwib::recordFlockOrderKill(state_.questMerchant, kill);
}

void ExpeditionManager::setFlockRewardSources(const FlockRewardSources* sources) {
  flockSources_ = sources ? sources : &neutralFlockRewardSources();
}

// Works out a reward without paying it; the method is const, so state_ stays as it is.
FlockOrderRewardResult ExpeditionManager::createFlockOrderReward(std::string_view orderId,
                                                                 std::span<const std::string> equippedNames,
                                                                 Random& random, int tier) const {
  const EnemyDepthBalance balance;
  return qwib::createFlockOrderReward(orderId, tier, state_.questStats, state_.questMerchant, now(),
                                      flockRewardCoefficients(*flockSources_, equippedNames), balance, random);
}

// --- chests ---

ExpeditionChestTally ExpeditionManager::getChestCounts(bool includeRun) const {
  ExpeditionChestTally tally;
  for (size_t i = 0; i < kExpeditionChestRarities.size(); ++i) {
    double count = state_.totalResourcesCollected.chestCount(kExpeditionChestRarities[i]);
    if (includeRun && run_) count += run_->collectedResources.chestCount(kExpeditionChestRarities[i]);
    tally.byRarity[i] = count;
    tally.total += count;
  }
  return tally;
}

double ExpeditionManager::getChestCount(std::string_view rarity, bool includeRun) const {
  return getChestCounts(includeRun).of(rarity);
}

ExpeditionChestTally ExpeditionManager::getEquipmentChestCounts(bool includeRun) const {
  ExpeditionChestTally tally;
  for (size_t i = 0; i < kExpeditionChestRarities.size(); ++i) {
    double count = state_.equipmentChests.count(kExpeditionChestRarities[i]);
    if (includeRun && run_) count += run_->equipmentChestsCollected.count(kExpeditionChestRarities[i]);
    tally.byRarity[i] = count;
    tally.total += count;
  }
  return tally;
}

ExpeditionManager::OpenableChests ExpeditionManager::getAllOpenableChestCounts() const {
  OpenableChests all;
  all.material = getChestCounts(true);
  all.equipment = getEquipmentChestCounts(true);
  all.total = all.material.total + all.equipment.total;
  return all;
}

// All or nothing: if bank and run together hold too little, nothing is taken. The run's chests go
// first, so with 2 in the run and 5 banked, taking 4 leaves 0 and 3.
bool ExpeditionManager::consumeChest(std::string_view rarity, double count, bool includeRun) {
  double* banked = state_.totalResourcesCollected.chestSlot(rarity);
  if (!banked || !std::isfinite(count) || count < 1) return false;
  double want = std::floor(count);
  double* inRun = includeRun && run_ ? run_->collectedResources.chestSlot(rarity) : nullptr;
  if (*banked + (inRun ? *inRun : 0) < want) return false;
  if (inRun) {
    const double taken = std::min(*inRun, want);
    *inRun -= taken;
    want -= taken;
  }
  *banked -= want;
  notifyStateChange();
  return true;
}

// Takes what there is: asking for 5 with 3 held consumes 3 and returns 3. The amount is cut to the
// holdings first, so consumeChest's own check passes.
double ExpeditionManager::consumeChests(std::string_view rarity, double count, bool includeRun) {
  double* banked = state_.totalResourcesCollected.chestSlot(rarity);
  if (!banked || !std::isfinite(count) || count < 1) return 0;
  const double held = getChestCount(rarity, includeRun);
  const double taken = std::min(held, std::floor(count));
  if (taken > 0) consumeChest(rarity, taken, includeRun);
  return taken;
}

// Serves several rarities in one go and settles for less where stock is short. With 1 in the run
// and 2 banked, a request for 5 yields 3. The save request goes out once at the end, and only if
// something was taken.
ExpeditionChestTally ExpeditionManager::consumeCounts(const Json& counts, bool equipment) {
  ExpeditionChestTally taken;
  if (!counts.is_object()) return taken;
  for (size_t i = 0; i < kExpeditionChestRarities.size(); ++i) {
    const std::string_view rarity = kExpeditionChestRarities[i];
    auto it = counts.find(std::string(rarity));
    double want = it == counts.end() ? 0 : managerRequestedCount(*it);
    if (want <= 0) continue;
    double* banked = equipment ? state_.equipmentChests.slot(rarity) : state_.totalResourcesCollected.chestSlot(rarity);
    double* inRun = !run_       ? nullptr
                    : equipment ? run_->equipmentChestsCollected.slot(rarity)
                                : run_->collectedResources.chestSlot(rarity);
    double got = 0;
    if (inRun) {
      const double fromRun = std::min(*inRun, want);
      *inRun -= fromRun;
      got += fromRun;
      want -= fromRun;
    }
    const double fromBank = std::min(*banked, want);
    *banked -= fromBank;
    got += fromBank;
    taken.byRarity[i] = got;
    taken.total += got;
  }
  if (taken.total > 0) notifyStateChange();
  return taken;
}

ExpeditionChestTally ExpeditionManager::consumeChestCounts(const Json& counts) { return consumeCounts(counts, false); }

ExpeditionChestTally ExpeditionManager::consumeEquipmentChestCounts(const Json& counts) {
  return consumeCounts(counts, true);
}

// Adds material chests straight to the bank even during a run, so losing the run doesn't touch
// them.
void ExpeditionManager::addChestCounts(const Json& counts) {
  if (!counts.is_object()) return;
  bool changed = false;
  for (std::string_view rarity : kExpeditionChestRarities) {
    auto it = counts.find(std::string(rarity));
    const double add = it == counts.end() ? 0 : managerRequestedCount(*it);
    if (add <= 0) continue;
    double* banked = state_.totalResourcesCollected.chestSlot(rarity);
    *banked = managerAddCapped(*banked, add);
    changed = true;
  }
  if (changed) notifyStateChange();
}

// Goes to the run if there is one, else to the bank. An unknown rarity has no slot and is ignored.
// No save is requested here.
void ExpeditionManager::addRunEquipmentChest(std::string_view rarity, double count) {
  const double add = sanitizeExpeditionCount(count);
  double* into = run_ ? run_->equipmentChestsCollected.slot(rarity) : state_.equipmentChests.slot(rarity);
  if (!into || add <= 0) return;
  *into = managerAddCapped(*into, add);
}

// Empties banked and carried chests, then drops the run through dropRun instead of endRun, so
// neither loot nor run statistics reach the record.
void ExpeditionManager::resetForParrotReqwib() {
  totem_->resetPlacement(true);
  for (std::string_view rarity : kExpeditionChestRarities) {
    *state_.totalResourcesCollected.chestSlot(rarity) = 0;
    *state_.equipmentChests.slot(rarity) = 0;
  }
  // Emptied before dropRun so the content finds no old artifacts or loadout while it handles the
  // end.
  if (run_) {
    for (std::string_view rarity : kExpeditionChestRarities) {
      *run_->collectedResources.chestSlot(rarity) = 0;
      *run_->equipmentChestsCollected.slot(rarity) = 0;
    }
    run_->artifacts.clear();
    run_->loadout = ExpeditionLoadout{};
    run_->skillPointFractionCarry = 0;
  }
  dropRun();
  // A damaged record is replaced by the default first, as the writes below need an object. Only
  // the four named entries are reset in an intact one.
  if (!state_.sacrifice.is_object()) state_.sacrifice = createDefaultSacrificeRecord();
  state_.sacrifice["skillPointsSacrificed"] = 0;
  state_.sacrifice["commonMilestoneExpansionUnlocked"] = false;
  state_.sacrifice["commonMilestoneEvo5Unlocked"] = false;
  state_.sacrifice["multiplierBonus"] = 0;
  notifyStateChange();
}

// --- respawn ---

double ExpeditionManager::respawnDelaySeconds(bool isBoss) const {
  const double base = isBoss ? BOSS_RESPAWN_SECONDS : ELITE_RESPAWN_SECONDS;
  const double reqwibs = host_.getParrotReqwibCount ? host_.getParrotReqwibCount() : 0;
  // Two Reqwibs or more halve the wait for bosses and elites alike.
  return reqwibs >= 2 ? base / 2 : base;
}

double ExpeditionManager::setRespawnCooldown(const std::string& key, double seconds) {
  if (key.empty()) return 0;
  // Stored as an absolute time in milliseconds: a clock of 10000 and 30 seconds give 40000.
  // Negative or non-finite waits run out at once.
  const double deadline = now() + 1000 * (std::isfinite(seconds) ? std::max(0.0, seconds) : 0);
  state_.enemyRespawnCooldowns.set(key, deadline);
  return deadline;
}

void ExpeditionManager::clearRespawnCooldown(const std::string& key) { state_.enemyRespawnCooldowns.erase(key); }

// Not const, because an entry found expired or unreadable is erased on the way. 0 means nothing
// holds the respawn back.
double ExpeditionManager::getRespawnTimeRemaining(const std::string& key) {
  if (!state_.enemyRespawnCooldowns.has(key)) return 0;
  const double deadline = state_.enemyRespawnCooldowns.get(key, 0);
  const double remaining = (deadline - now()) / 1000;
  if (!std::isfinite(remaining) || remaining <= 0) {
    state_.enemyRespawnCooldowns.erase(key);
    return 0;
  }
  return remaining;
}

double ExpeditionManager::getBossRespawnTimeRemaining(int mapId, int floor) {
  return getRespawnTimeRemaining(expeditionRespawnKey("boss", mapId, floor, "primary"));
}

double ExpeditionManager::getBossRespawnTimeRemaining() {
  if (!run_) return 0;
  return getBossRespawnTimeRemaining(getRunMapForFloor(run_->currentFloor, run_->nightMode), run_->currentFloor);
}

// Merges all of a map's boss entries into one primary key with the latest deadline. At time 50000,
// entries of 40000 and 55000 become a single 55000. If all have passed, they are removed and 0 is
// returned.
double ExpeditionManager::collapseBossRespawnKeys(int mapId, int floor) {
  // The closing colon matters: without it map 1 would also match the keys of map 12.
  const std::string prefix = "boss:" + std::to_string(mapId) + ":";
  const double t = now();
  double latest = 0;
  auto& entries = state_.enemyRespawnCooldowns.entries();
  std::erase_if(entries, [&](const auto& entry) {
    if (entry.first.rfind(prefix, 0) != 0) return false;
    // Unreadable values are still erased but don't affect the deadline.
    if (entry.second.is_number() && std::isfinite(entry.second.template get<double>()))
      latest = std::max(latest, entry.second.template get<double>());
    return true;
  });
  if (latest <= t) return 0;
  state_.enemyRespawnCooldowns.set(expeditionRespawnKey("boss", mapId, floor, "primary"), latest);
  return latest;
}

// Removes the map's boss entries whatever their deadline and puts nothing in their place, as the
// archivist's final defeat requires.
void ExpeditionManager::clearBossRespawnKeys(int mapId) {
  const std::string prefix = "boss:" + std::to_string(mapId) + ":";
  std::erase_if(state_.enemyRespawnCooldowns.entries(),
                [&](const auto& entry) { return entry.first.rfind(prefix, 0) == 0; });
}

}  // namespace qwib
