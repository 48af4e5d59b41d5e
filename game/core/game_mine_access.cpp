// The way into the mine in the game: the floor-one entrance and its break, the rooms'
// zoom reset and its hold, the first visit's lines, the treasure room's arrival, the
// "mineDungeon" fast travel and the mine's part of an evolution reset.
#include <cmath>
#include <string>
#include <vector>

#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_mine.h"
#include "game/core/game_mine_access.h"
#include "game/core/update_step_table.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_reset.h"
#include "game/mine/mine_state.h"
#include "game/mine/mine_treasure_view.h"
#include "game/story/dialogue_manager.h"
#include "game/world/map_object_views.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Takes the player from floor one's secret room into the mine. A click on the entrance starts the
// break sequence, whose end sets the opened flag and saves; a later click goes in through the
// portal flash. A step added to the update table compares the current map with the last one seen,
// and from a change come the zoom reset and the first visit's lines. The same step finishes the
// fast travel, which leaves a pending flag until the slide to floor one has ended. The evolution
// reset clears the mine's levels, ores, journey and crow together.
bool insideMineEntrance(double x, double y) {
  return x >= kMineEntranceLeft && x <= kMineEntranceRight && y >= kMineEntranceTop && y <= kMineEntranceBottom;
}

// Copies what the break rule needs out of the state, so the rule itself never sees `GameState`.
// Each piece of equipment becomes one step worked out from its rarity and level together.
MineEntranceFacts mineEntranceFactsOf(const GameState& s) {
  MineEntranceFacts f;
  f.opened = s.floorOneMineEntranceOpened;
  f.parrotReqwibs = s.parrot.reqwibCount;
  const EquipmentUpgrades& e = s.parrot.equipmentUpgrades;
  f.equipment = {normalizeEquipmentStep(e.beak.rarity, e.beak.level),
                 normalizeEquipmentStep(e.armor.rarity, e.armor.level),
                 normalizeEquipmentStep(e.aura.rarity, e.aura.level)};
  return f;
}

}  // namespace

// Can be run again at no cost: once the flag is set the first line returns. Levels bought in the
// shop or as nodes count as progress too, so both lists go to the test beside the mine's own state
// and the resources.
void repairFloorOneMineEntranceIn(GameState& state) {
  if (state.floorOneMineEntranceOpened) return;
  const auto shop = state.upgrades.entries();
  const auto nodes = state.sunflowerUpgrades.entries();
  if (mineShowsProgress(state.mine, state.resources, shop, nodes)) state.floorOneMineEntranceOpened = true;
}

// The `qwib::` is needed here: inside the class the member's name hides the free function that
// holds the rule.
bool Game::canBreakFloorOneMineEntrance() const {
  return qwib::canBreakFloorOneMineEntrance(mineEntranceFactsOf(state_));
}

bool Game::isMineTreasureRoomUnlocked() const {
  return qwib::isMineTreasureRoomUnlocked(state_.floorOneMineEntranceOpened, mineHighestArea(state_.mine));
}

// True means the click is used up, false leaves it to other handlers. The place and the run are
// tested first, then the open entrance, and the break comes last.
bool Game::tryHandleFloorOneMineEntranceInteraction(double worldX, double worldY) {
  if (currentMap != map_id::kSecretRoom1 || isTransitioning || !expedition_ || !expedition_->isInRun()) return false;
  if (!insideMineEntrance(worldX, worldY)) return false;
  if (state_.floorOneMineEntranceOpened) return enterFloorOneSecretMineRoomWithTransition();
  if (!canBreakFloorOneMineEntrance() || !expeditionCombat_) return false;
  // A click while the break is playing is swallowed, so a second sequence can't start over the
  // first.
  if (expeditionCombat_->isFloorOneMineEntranceBreakActive()) return true;
  return expeditionCombat_->startFloorOneMineEntranceBreakSequence(
      [this] { shakeForMineEntrance(150, 4.5); },
      [this] {
        // The flag is read again when the sequence ends, because it may have been set meanwhile;
        // then the shake and the save aren't repeated.
        if (state_.floorOneMineEntranceOpened) return;
        state_.floorOneMineEntranceOpened = true;
        ensureMineStateIn(state_);  // the expedition cycle comes with the open entrance
        shakeForMineEntrance(360, 8);
        updateMapArrows();
        // Saved last, so the save holds both the flag and the state that `ensureMineStateIn` has
        // filled in.
        save(true);
      });
}

bool Game::enterFloorOneSecretMineRoomWithTransition() {
  if (!expedition_ || !expedition_->isInRun() || currentMap != map_id::kSecretRoom1 ||
      !state_.floorOneMineEntranceOpened)
    return false;
  // The room change runs inside the flash and its result goes to the flash. The caller's true says
  // that the flash was asked for, not that the room was reached.
  runExpeditionPortalFlash([this] { return expedition_->enterFloorOneSecretMineRoom(); });
  return true;
}

bool Game::exitFloorOneSecretMineRoomWithTransition() {
  if (!expedition_ || !expedition_->isInRun() || currentMap != map_id::kMineRoom) return false;
  runExpeditionPortalFlash([this] { return expedition_->exitFloorOneSecretMineRoom(); });
  return true;
}

void Game::repairFloorOneMineEntranceIfNeeded() { repairFloorOneMineEntranceIn(state_); }

// Shown once per save. With no run, or with another dialogue open, it returns before the flag is
// set, so the lines can still come on a later arrival.
bool Game::tryShowMineTutorial() {
  if (state_.hasSeenMineTutorial || currentMap != map_id::kMineRoom || !expedition_ || !dialogue_ ||
      dialogue_->active())
    return false;
  ExpeditionRun* run = expedition_->getActiveRun();
  if (!run) return false;
  state_.hasSeenMineTutorial = true;
  // The run stands still until the dialogue's callback lets it go; a path that skipped the
  // callback would leave it paused.
  run->isPaused = true;
  save(true);
  std::vector<std::string> lines = {
      translateText("misc.mineTutorialAutoMining"),
      translateText("misc.mineTutorialGiantChallenge"),
      translateText("misc.mineTutorialAreas"),
      translateText("misc.mineTutorialForge"),
      formatText("misc.mineTutorialLegendary", {{"first", "1"}, {"middle", "3"}, {"last", "5"}}).text,
      formatText("misc.mineTutorialGoldOre", {{"gold", "3"}}).text,
  };
  dialogue_->showCinematicDialogue(std::move(lines), [this] {
    // The run is looked up afresh, since the one paused above may have ended while the lines were
    // showing.
    if (ExpeditionRun* r = expedition_ ? expedition_->getActiveRun() : nullptr) r->isPaused = false;
    save(true);
  });
  return true;
}

// --- the rooms' zoom ---

void Game::resetMineRoomZoom(double holdMs) {
  // A map without a reset of its own answers nothing, and that also ends a hold left over from the
  // room before.
  const std::optional<MineZoomReset> reset = mineRoomZoomReset(currentMap, screenWidth, screenHeight);
  if (!reset) {
    mineRoomZoomHold_.end();
    return;
  }
  camera_.wheelZoomController.cancel();
  zoomBarTimer = 0;
  zoomBarAlpha = 0;
  if (reset->setsMinZoom) minZoom = reset->clampMin;
  zoom = reset->zoom;
  if (reset->dropsPan) resetSunflowerCameraPan();
  // A hold of 0 applies the zoom once. The step below passes 0, so a hold being applied again
  // doesn't renew itself and can run out.
  if (holdMs > 0) mineRoomZoomHold_.begin(holdMs);
}

void Game::applyPendingMineRoomZoomReset(double dt) {
  // A wheel zoom in the treasure room is the player's: it ends the hold there.
  if (currentMap == map_id::kMineTreasureRoom && camera_.isWheelZoomAnimating()) mineRoomZoomHold_.end();
  // `dt` is in seconds and the hold counts milliseconds: a frame of 0.016 takes 16 off.
  if (mineRoomZoomHold_.step(dt * 1000, currentMap)) resetMineRoomZoom(0);
}

void Game::onMineAccessMapChange(int fromMap, int toMap) {
  if (mineMoveResetsZoom(fromMap, toMap)) resetMineRoomZoom(kMineRoomZoomHoldMs);
  if (toMap == map_id::kMineRoom) tryShowMineTutorial();
}

void Game::registerMineAccessSteps() {
  ownSteps_.push_back(std::make_unique<FunctionStep>([this](double dt) {
    if (currentMap != mineAccessLastMap_) {
      const int from = mineAccessLastMap_;
      // Recorded before the handler runs, so one change is reported once. A negative last map is
      // replaced without a report, as there was no map to leave.
      mineAccessLastMap_ = currentMap;
      if (from >= 0) onMineAccessMapChange(from, currentMap);
    }
    applyPendingMineRoomZoomReset(dt);
    if (mineDungeonEntryPending_ && !isTransitioning) {
      // Cleared before the tests, so there is a single try: if the run has gone or stands on
      // another map, the walk into the secret room is dropped.
      mineDungeonEntryPending_ = false;
      const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
      if (run && run->currentFloor == 1 && currentMap == ExpeditionManager::getRunMapForFloor(1, false))
        expedition_->enterCurrentFloorSecretRoom();
    }
    return true;
  }));
  steps_->add(UpdateStepId::Expedition, *ownSteps_.back());
}

// --- arrivals and travel ---

std::optional<Vec2> Game::mineTreasureArrivalSpot() const {
  // A node counts for the arrival spot as soon as its level is above 0.
  const auto spot = mineTreasureArrival([this](std::string_view id) { return state_.sunflowerUpgrades.level(id) > 0; });
  if (!spot) return std::nullopt;
  return Vec2{spot->first, spot->second};
}

bool Game::travelToMineDungeon() {
  if (!state_.floorOneMineEntranceOpened) return false;
  // The run's own slide to floor 1 refuses a second map change while it runs, so the
  // step walks into the secret room once that slide has ended.
  ExpeditionStartTransitionOptions options;
  options.skipIntroOverlay = true;
  // The pending flag takes the start's own answer, so a refused start leaves nothing for the step
  // to finish.
  mineDungeonEntryPending_ = startExpeditionWithTransition(1, options);
  return mineDungeonEntryPending_;
}

// --- the entrance's shakes ---

void Game::shakeForMineEntrance(double durationMs, double amplitude) {
  // Kept as an end time, a length and a strength; a new shake replaces the one still running.
  mineEntranceShake_ = {browser_.timers->now() + durationMs, durationMs, amplitude};
}

void Game::addMineEntranceShake() {
  const MineEntranceShake& s = mineEntranceShake_;
  const double now = browser_.timers->now();
  // The comparisons are negated so that a NaN time or zoom also returns here, ahead of the
  // divisions.
  if (!(now < s.untilMs) || s.durationMs <= 0 || !(zoom > 0)) return;
  const double left = (s.untilMs - now) / s.durationMs;  // fades out over the shake
  // Full strength for the first third, then a straight fade. With 360 ms and amplitude 8, 240 ms
  // left still gives 8, and 120 ms left gives 0.333 * 1.5 * 8 = 4.
  const double a = s.amplitude * std::min(1.0, left * 1.5);
  const double t = now / 1000;
  // Rounded in screen pixels and then divided by the zoom, because the camera is in world units.
  // The two axes swing at different rates, so the path isn't a straight line.
  cameraX += std::round(std::sin(t * 83) * a) / zoom;
  cameraY += std::round(std::cos(t * 97) * a * 0.75) / zoom;
}

// --- the evolution ---

void Game::resetMineForEvolution() {
  StateMineLevels levels(state_);
  qwib::resetMineForEvolution(
      {state_.mine, state_.resources, levels, &state_.parrot, state_.floorOneMineEntranceOpened});
  // The ids are gathered first and erased afterwards, so the list isn't changed while it is being
  // walked.
  std::vector<std::string> gone;
  for (const auto& [id, level] : state_.upgrades.entries())
    if (isMineLevelId(id)) gone.push_back(id);
  for (const std::string& id : gone) state_.upgrades.erase(id);
  gone.clear();
  for (const auto& [id, level] : state_.sunflowerUpgrades.entries())
    if (isMineLevelId(id)) gone.push_back(id);
  for (const std::string& id : gone) state_.sunflowerUpgrades.erase(id);
  if (mineOres_) {
    mineOres_->clear();
    mineOres_->resetActiveTarget();
  }
  mineJourney().cancel();
  // Frees the transition lock if the cancelled journey held it; a lock that belongs to a map
  // change stays.
  setMineJourneyTransition(false);
  mineCrow_ = MineCrow{};
  browser_.dom->setClass("game-container", "mine-collapse-active", false);
  // The toggle would open a closed menu, hence the test.
  if (isCrowMenuOpen()) toggleCrowMenu();
  hideOffscreenQwibsmith();
  if (expeditionCombat_) expeditionCombat_->resetFloorOneMineEntranceBreakSequence();
  mineEntranceShake_ = {};
}

}  // namespace qwib
