// The parrot totem in the game: the model and runtime over the expedition manager and the fight,
// the deploy button under the parrot's bar, placement, the world menu and the way back to it.
#include "game/core/game_parrot_totem.h"

#include <cmath>
#include <string>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/audio/sound_manager.h"
#include "game/core/update_step_table.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/floor_plans.h"
#include "game/ui/hud/parrot_hud.h"
#include "game/i18n/localization.h"
#include "game/render/expedition_run_view.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/world/map_object_store.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr std::string_view kTotemAbilitiesId = "parrot-totem-abilities";
constexpr std::string_view kTotemPlacementId = "parrot-totem-placement";
constexpr std::string_view kTotemActionsId = "parrot-totem-actions";
constexpr std::string_view kTotemRed = "#e74c3c";
// The press area of a planted totem around its base.
constexpr double kTotemHitHalfWidth = 25;
// The area reaches further up than down because the position is the totem's base. For a totem at
// (100, 200) it spans x 75 to 125 and y 140 to 208.
constexpr double kTotemHitAbove = 60;
constexpr double kTotemHitBelow = 8;
// Least distance in screen pixels between the menu's anchor point and the screen edges.
constexpr double kTotemMenuInset = 6;
constexpr std::string_view kParrotCamId = "parrot-watch-window";
constexpr std::string_view kParrotCamBodyId = "parrot-watch-body";
constexpr std::string_view kParrotCamMessageId = "parrot-watch-message";
// The cam's content is rebuilt at most once per 250 ms, about four times a second, however often
// the step runs.
constexpr double kParrotCamRefreshMs = 250;

// Relies on getFloorForRunMap() giving a positive floor for run maps only.
bool totemOnRunMap(int mapId) { return ExpeditionManager::getFloorForRunMap(mapId) > 0; }

// Per minute over the active seconds; a dash before the first second.
std::string parrotTotemRate(double amount, double seconds) {
  // Written as a negated comparison so that a NaN time also yields the dash, and no division by
  // zero can follow.
  if (!(seconds >= 1)) return "\u2014";
  // Scales by 10 around the rounding to keep one decimal: 7 kills in 90 seconds give 4.67 per
  // minute, shown as 4.7.
  return js::numberToString(std::round(60 * amount / seconds * 10) / 10);
}

}  // namespace

// "m:ss" of a cooldown in ms, rounded up to the second.
std::string formatParrotTotemCooldown(double ms) {
  // Negative, NaN and infinite times all count as 0 and show "0:00". Rounding up keeps a running
  // cooldown from showing zero: 1 ms gives "0:01" and 61200 ms gives "1:02".
  const double seconds = std::isfinite(ms) && ms > 0 ? std::ceil(ms / 1000) : 0;
  const long long whole = static_cast<long long>(seconds);
  const long long s = whole % 60;
  // The zero is put in only for seconds below 10. Minutes are not split into hours, so an hour
  // reads "60:00".
  return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

// Builds the totem in two layers. The model gets the clock, the cooldown and the unlock count; the
// runtime works on that model and gets callbacks for the run, the fight, map changes and messages.
// The expedition manager must exist by now, since the runtime is hooked into it at the end.
void Game::createParrotTotem() {
  ParrotTotemHost th;
  th.nowMs = [this] { return expedition_ ? expedition_->nowMs() : 0.0; };
  th.reqwibCount = [this] { return state_.parrot.reqwibCount; };
  // Points at the field in the expedition's record, so the totem reads and writes the cooldown
  // there and keeps no second copy. Null means there is no expedition to hold one.
  th.cooldownUntil = [this]() -> std::optional<double>* {
    return expedition_ ? &expedition_->record().parrotTotemCooldownUntil : nullptr;
  };
  // The record is copied into the game state before the save is requested, so that the save
  // follows the new cooldown.
  th.onCooldownChange = [this] {
    copyExpeditionIntoState();
    requestSave();
  };
  parrotTotem_ = std::make_unique<GameParrotTotem>(std::move(th));

  TotemRuntimeHost h;
  h.run = [this]() -> const ExpeditionRun* { return expedition_ ? expedition_->getActiveRun() : nullptr; };
  // The map follows from the run's floor and night mode, not from where the player stands; 0
  // stands for no run.
  h.runMap = [this] {
    const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
    return run ? ExpeditionManager::getRunMapForFloor(run->currentFloor, run->nightMode) : 0;
  };
  h.bounds = [](int mapId) { return getRunBoundsForMap(mapId); };
  // A map whose objects cannot be found blocks nothing here, nor in the portal test below.
  h.spawnBlocked = [this](int mapId, double x, double y) {
    const SpawnGeometry* g = parrotTotemGeometry(mapId);
    return g && g->isBlocked(x, y);
  };
  h.portalBlocked = [this](int mapId, double x, double y) {
    const SpawnGeometry* g = parrotTotemGeometry(mapId);
    return g && g->isInsidePortalZone(x, y);
  };
  h.parrot = [this]() -> const RunParrot* { return expeditionCombat_ ? expeditionCombat_->runParrot() : nullptr; };
  h.enableAutoAttack = [this] { expedition_->enableAutoAttack(); };
  h.armCombat = [this] { expedition_->armCombatGateAnywhere(); };
  // Without a spawn the map change takes the expedition's usual way. With one, the transition
  // starts first and the player is then set beside the point.
  h.changeMap = [this](int mapId, std::optional<Vec2> spawn) {
    if (!spawn) {
      onExpeditionMapChange(mapId);
      return;
    }
    travel_.startMapTransition(1, mapId);
    // The player lands a little right of and below the spawn, not on it: a spawn at (300, 200)
    // puts the bird at (340, 224).
    state_.player.x = spawn->x + 40;
    state_.player.y = spawn->y + 24;
    motion.velocityX = 0;
    motion.velocityY = 0;
    // Uses the position just written, so the cleared input refers to the new place.
    input_.clearImmediateState(state_.player.x, state_.player.y);
  };
  h.endRunInPlace = [this](int mapId) {
    // Pending skill point flights are flushed first, while their run still exists.
    flushPendingExpeditionSkillPointFlights();
    expedition_->endRun(false, mapId, false);
  };
  // Starts a run from the snapshot's floor and night mode at the totem. If the start is refused it
  // reports false and leaves the parrot where it was.
  h.restartRun = [this](const TotemRunSnapshot& snapshot, Vec2 spawn) {
    ExpeditionStartOptions options;
    options.floor = snapshot.currentFloor;
    options.nightMode = snapshot.nightMode;
    options.totemSpawn = spawn;
    if (!expedition_->startRun(options)) return false;
    // Placed only after the start has succeeded, so it is the new run's parrot that moves to the
    // totem.
    if (expeditionCombat_) expeditionCombat_->placeRunParrot(spawn);
    return true;
  };
  h.onParrotDeath = [this] { endExpeditionWithTransition(); };
  h.updateMap = [this](double dt, int mapId, double x, double y) { expedition_->updateCurrentMap(dt, mapId, x, y); };
  // Without combat the runtime gets an empty span. Otherwise it works directly on the fight's own
  // enemies, so changes to them are real.
  h.enemies = [this]() -> std::span<DungeonEnemy> {
    if (!expeditionCombat_) return {};
    return expeditionCombat_->floorEnemiesForTotem();
  };
  h.collisionObjects = [this](int mapId) -> MapObjectListPtr {
    return mapObjects_ ? mapObjects_->collisionObjects(mapId) : nullptr;
  };
  h.showFloorLocked = [this] {
    showFloatText(translateText("parrotTotem.floorLocked"), state_.player.x, state_.player.y - 50, kTotemRed);
  };
  // The runtime refers to the model held by the same object, so the two must be released together,
  // the runtime not last.
  parrotTotem_->runtime = std::make_unique<TotemRuntime>(parrotTotem_->totem, std::move(h));
  // The manager receives a bare pointer and no ownership: the runtime has to stay alive as long as
  // the manager may call its hooks.
  expedition_->setTotemHooks(parrotTotem_->runtime.get());
}

// Lets the fight consult the totem. The callbacks look up parrotTotem_ at each call, so they may
// be connected before the totem is created and then simply answer no.
void Game::connectParrotTotemToCombat(ExpeditionCombatHost& h) {
  h.totemDeath = [this](RunParrot& parrot, double dt) {
    return parrotTotem_ && parrotTotem_->runtime->updateDeath(parrot, dt);
  };
  h.totemFightsInBackground = [this] { return parrotTotem_ && parrotTotem_->runtime->isBackground(); };
  // The totem's statistics, shown on the hover card and in the cam, are fed with rewards from the
  // fight through this callback.
  h.recordTotemReward = [this](std::string_view kind, double amount) {
    if (parrotTotem_) parrotTotem_->totem.recordReward(kind, amount);
  };
  // A death the totem takes plays out at the totem, which reports it once.
  h.onParrotDeath = [this, base = std::move(h.onParrotDeath)] {
    // When the totem takes the death, the handler that was here before is not called, or the same
    // death would be handled twice.
    if (parrotTotem_ && parrotTotem_->runtime->takesDeath()) return;
    if (base) base();
  };
}

// A borrowed pointer, null until the totem is created; the functions below build their own null
// checks on it.
TotemRuntime* Game::parrotTotemRuntime() const { return parrotTotem_ ? parrotTotem_->runtime.get() : nullptr; }

// Keeps the geometry of one map and rebuilds it when another map is asked for, so repeated
// placement tests on one map stay cheap. The totem must already exist, as it does for the runtime
// callbacks that call this.
const SpawnGeometry* Game::parrotTotemGeometry(int mapId) {
  GameParrotTotem& t = *parrotTotem_;
  if (!t.geometry || t.geometry->mapId() != mapId) {
    const MapObjectList* objects = mapObjects_ ? mapObjects_->mapObjects(mapId) : nullptr;
    // Returns before the stored geometry is replaced, so a map without objects does not throw away
    // the previous one.
    if (!objects) return nullptr;
    t.geometry = std::make_unique<SpawnGeometry>(mapId, objects, getRunBoundsForMap(mapId));
  }
  return t.geometry.get();
}

// Stricter than the guarding queries below: the totem has to be active as well, not only tied to a
// run map.
std::optional<int> Game::parrotTotemTravelMap() const {
  const TotemRuntime* runtime = parrotTotemRuntime();
  if (!runtime || !runtime->totem().isActive()) return std::nullopt;
  return runtime->getRunMapId();
}

bool Game::returnToParrotTotem() {
  TotemRuntime* runtime = parrotTotemRuntime();
  return runtime && runtime->returnToTotem();
}

// Hands a floor visit to the runtime and passes its answer on. Just these three options are
// carried over, so a new start option has to be copied here to have an effect on visits.
bool Game::visitWhileParrotTotemGuards(int floor, const ExpeditionStartTransitionOptions& options) {
  TotemRuntime* runtime = parrotTotemRuntime();
  if (!runtime) return false;
  TotemVisitOptions visit;
  visit.nightMode = options.nightMode;
  visit.enterMineRoom = options.enterMineRoom;
  visit.enterSecretRoom = options.enterSecretRoom;
  return runtime->visit(floor, visit);
}

// Gives 0 when no map is guarded, which can serve as "none" because run floors are positive.
int Game::parrotTotemGuardedFloor() const {
  const TotemRuntime* runtime = parrotTotemRuntime();
  const std::optional<int> map = runtime ? runtime->getRunMapId() : std::nullopt;
  return map ? ExpeditionManager::getFloorForRunMap(*map) : 0;
}

bool Game::isParrotTotemGuarding() const {
  const TotemRuntime* runtime = parrotTotemRuntime();
  return runtime && runtime->getRunMapId().has_value();
}

// --- the controls ---

void Game::registerParrotTotemSteps() {
  ownSteps_.push_back(std::make_unique<FunctionStep>([this](double) {
    updateParrotTotemControls();
    return true;
  }));
  steps_->add(UpdateStepId::Expedition, *ownSteps_.back());
  // Returning true means the key was used. One press undoes one thing, placement before the menu;
  // with neither open the key is left to others.
  pageInput_.addEscapeCloser(EscapeOrder::ParrotTotem, [this] {
    if (!parrotTotem_) return false;
    if (parrotTotem_->placing) {
      cancelParrotTotemPlacement();
      return true;
    }
    if (parrotTotem_->actionsMap >= 0) {
      closeParrotTotemActions();
      return true;
    }
    return false;
  });
  Dom& dom = *browser_.dom;
  // A secondary click cancels placing.
  totemListeners_.push_back(dom.addEventListener("contextmenu", [this](DomEvent& e) {
    // Outside placement the event passes untouched, so the browser's own menu is suppressed only
    // while a spot is being chosen.
    if (!parrotTotem_ || !parrotTotem_->placing) return;
    cancelParrotTotemPlacement();
    e.preventDefault();
  }));
  // A single listener handles the buttons by their data-action, so they keep working although
  // their markup is rebuilt again and again.
  totemListeners_.push_back(dom.addEventListener("click", [this](DomEvent& e) {
    if (!parrotTotem_) return;
    const std::string action = e.action();
    if (action == "parrot-totem-deploy") {
      beginParrotTotemPlacement();
    } else if (action == "parrot-totem-cancel") {
      cancelParrotTotemPlacement();
    } else if (action == "parrot-totem-move") {
      // Moving is the same as placing: the planted totem keeps its position until a new spot is
      // accepted, so cancelling leaves it standing.
      beginParrotTotemPlacement();
    } else if (action == "parrot-cam-close") {
      closeParrotCam();
    } else if (action == "parrot-cam-stats") {
      parrotTotem_->camStats = !parrotTotem_->camStats;
      // The far past makes the interval check in updateParrotCam() pass, so the switch shows at
      // once instead of up to 250 ms later.
      parrotTotem_->camRefreshedAt = -1e18;
      updateParrotCam();
    } else if (action == "parrot-cam-detach") {
      // Floating windows come with the window piece; until then the panel stays in the page.
      if (browser_.dom->exists(kParrotCamMessageId))
        browser_.dom->setMarkup(kParrotCamMessageId, MarkupBuilder().text(translateText("parrotCam.unsupported")).build());
    } else if (action == "parrot-totem-collect") {
      // The menu is closed before the totem is collected, since it is anchored to the totem's
      // position.
      closeParrotTotemActions();
      parrotTotem_->runtime->collect(currentMap);
      if (soundManager_) soundManager_->playClick();
    } else {
      // Clicks with other actions leave here, before the propagation is stopped, and reach their
      // own handlers.
      return;
    }
    e.stopPropagation();
  }));
}

// Needs a run and a run map underfoot. A totem that already guards a map can be set again only on
// that same map; with none guarding, any run map will do.
bool Game::parrotTotemDeployAllowed() const {
  const TotemRuntime* runtime = parrotTotemRuntime();
  const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
  if (!runtime || !run || !totemOnRunMap(currentMap)) return false;
  const std::optional<int> guarded = runtime->getRunMapId();
  return !guarded || *guarded == currentMap;
}

// Enters placement mode, or does nothing if the totem is locked, the run is paused or missing, a
// transition plays or the parrot is dead. The spot itself is chosen later by
// handleParrotTotemPointerDown().
void Game::beginParrotTotemPlacement() {
  GameParrotTotem& t = *parrotTotem_;
  const RunParrot* parrot = expeditionCombat_ ? expeditionCombat_->runParrot() : nullptr;
  const ExpeditionRun* run = expedition_->getActiveRun();
  if (!t.totem.isUnlocked() || !parrotTotemDeployAllowed() || isTransitioning || !run || run->isPaused || !parrot ||
      !parrot->isAlive())
    return;
  closeParrotTotemActions();
  // Clears the input so that the bird does not keep walking while the player aims.
  input_.clearImmediateState(state_.player.x, state_.player.y);
  t.placing = true;
  t.placingMap = currentMap;
  // No ghost is drawn until the pointer moves or presses, since the last known point may be stale.
  t.pointer.reset();
  if (soundManager_) soundManager_->playClick();
  Dom& dom = *browser_.dom;
  if (!dom.exists(kTotemPlacementId) && !dom.createElement("game-area", "div", kTotemPlacementId)) return;
  dom.setAttribute(kTotemPlacementId, "class", "parrot-totem-placement");
  MarkupBuilder b;
  b.element("span", translateText("parrotTotem.hint"));
  b.open("button").attr("type", "button").attr("id", "parrot-totem-cancel-btn").attr("class", "qwib-btn parrot-totem-cancel");
  b.attr("data-action", "parrot-totem-cancel").text(translateText("parrotTotem.cancel"));
  b.open("kbd").text("Esc").close();
  b.close();
  dom.setMarkup(kTotemPlacementId, b.build());
  dom.setStyle(kTotemPlacementId, "display", "");
  // An empty signature never equals a built one, so the next step redraws the deploy button in its
  // active look.
  parrotTotem_->lastUi.clear();
}

// Leaves at once when nothing is being placed, so the update step can call it freely on map
// changes and during transitions.
void Game::cancelParrotTotemPlacement() {
  GameParrotTotem& t = *parrotTotem_;
  if (!t.placing) return;
  t.placing = false;
  t.placingMap = -1;
  t.pointer.reset();
  if (browser_.dom->exists(kTotemPlacementId)) browser_.dom->setStyle(kTotemPlacementId, "display", "none");
  t.lastUi.clear();
}

// Marks the menu closed with -1 and hides the element, which openParrotTotemActions() later
// reuses.
void Game::closeParrotTotemActions() {
  GameParrotTotem& t = *parrotTotem_;
  t.actionsMap = -1;
  if (browser_.dom->exists(kTotemActionsId)) browser_.dom->setStyle(kTotemActionsId, "display", "none");
}

void Game::openParrotTotemActions() {
  GameParrotTotem& t = *parrotTotem_;
  Dom& dom = *browser_.dom;
  if (!dom.exists(kTotemActionsId) && !dom.createElement("game-area", "div", kTotemActionsId)) return;
  dom.setAttribute(kTotemActionsId, "class", "parrot-totem-actions");
  MarkupBuilder b;
  b.open("button").attr("type", "button").attr("id", "parrot-totem-move-btn").attr("class", "qwib-btn parrot-totem-move");
  b.attr("data-action", "parrot-totem-move").text(translateText("parrotTotem.move")).close();
  b.open("button").attr("type", "button").attr("id", "parrot-totem-collect-btn").attr("class", "qwib-btn parrot-totem-collect");
  b.attr("data-action", "parrot-totem-collect").text(translateText("parrotTotem.collect")).close();
  dom.setMarkup(kTotemActionsId, b.build());
  dom.setStyle(kTotemActionsId, "display", "");
  // Set before the call below, because placeParrotTotemActions() treats a negative map as a closed
  // menu and would leave it without a position.
  t.actionsMap = currentMap;
  placeParrotTotemActions();
}

// Runs each step to keep the menu at the totem while the camera moves, and closes it when the
// totem is gone, the map has changed or the anchor has left the screen.
void Game::placeParrotTotemActions() {
  GameParrotTotem& t = *parrotTotem_;
  const std::optional<TotemPosition>& at = t.totem.position();
  if (t.actionsMap < 0) return;
  if (!at || at->mapId != currentMap || t.actionsMap != currentMap) {
    closeParrotTotemActions();
    return;
  }
  // Turns world into screen coordinates: with the totem at x 500, the camera at 400 and a zoom of
  // 2, the menu sits at 200.
  const double sx = (at->x - cameraX) * zoom;
  // The 12 is added after the zoom, so the gap below the base stays the same number of screen
  // pixels at any zoom.
  const double sy = (at->y - cameraY) * zoom + 12;
  if (sx < 0 || sy < 0 || sx > screenWidth || sy > screenHeight) {
    closeParrotTotemActions();
    return;
  }
  // On a screen 800 wide, an anchor at 799 is pulled in to 794. The inner max matters on tiny
  // screens: std::clamp needs its upper bound not below the lower one.
  const double left = std::clamp(sx, kTotemMenuInset, std::max(kTotemMenuInset, screenWidth - kTotemMenuInset));
  const double top = std::clamp(sy, kTotemMenuInset, std::max(kTotemMenuInset, screenHeight - kTotemMenuInset));
  browser_.dom->setStyle(kTotemActionsId, "left", js::numberToString(std::round(left)) + "px");
  browser_.dom->setStyle(kTotemActionsId, "top", js::numberToString(std::round(top)) + "px");
}

// Returns true when the press is used up by the totem and must not reach the world. Coordinates
// are world coordinates, as they are compared with the totem's position.
bool Game::handleParrotTotemPointerDown(double x, double y) {
  if (!parrotTotem_) return false;
  GameParrotTotem& t = *parrotTotem_;
  if (t.placing) {
    // Placing takes every press on the world, so the bird does not walk.
    t.pointer = Vec2{x, y};
    // A refused spot leaves placement running with the pointer at the press, so the ghost stays
    // there and the player can try again.
    if (t.placingMap == currentMap && t.runtime->place(currentMap, x, y)) {
      cancelParrotTotemPlacement();
      if (soundManager_) soundManager_->playClick();
    }
    return true;
  }
  const std::optional<TotemPosition>& at = t.totem.position();
  // A press on the planted totem toggles its menu.
  if (at && at->mapId == currentMap && std::abs(x - at->x) <= kTotemHitHalfWidth && y >= at->y - kTotemHitAbove &&
      y <= at->y + kTotemHitBelow) {
    if (t.actionsMap >= 0) {
      closeParrotTotemActions();
    } else {
      openParrotTotemActions();
    }
    return true;
  }
  // A press elsewhere closes the menu but is not used up, so the same press can still act on the
  // world.
  if (t.actionsMap >= 0) closeParrotTotemActions();
  return false;
}

void Game::handleParrotTotemPointerMove(double x, double y) {
  if (parrotTotem_ && parrotTotem_->placing) parrotTotem_->pointer = Vec2{x, y};
}

// Tests the same area as the press, so the pointer cursor appears exactly where a press would open
// or close the menu. No value means the totem has no say in the cursor.
std::optional<std::string> Game::parrotTotemCursorAt(double x, double y) const {
  if (!parrotTotem_) return std::nullopt;
  if (parrotTotem_->placing) return std::string("crosshair");
  const std::optional<TotemPosition>& at = parrotTotem_->totem.position();
  if (at && at->mapId == currentMap && std::abs(x - at->x) <= kTotemHitHalfWidth && y >= at->y - kTotemHitAbove &&
      y <= at->y + kTotemHitBelow)
    return std::string("pointer");
  return std::nullopt;
}

// The totem's work for each step: end modes that no longer fit, move the menu, refresh the cam,
// then rebuild the deploy button if something it shows has changed.
void Game::updateParrotTotemControls() {
  if (!parrotTotem_ || !expedition_) return;
  GameParrotTotem& t = *parrotTotem_;
  // Placement and menu belong to one map, so a change of map ends both, including the first step
  // after creation if the map differs from the stored one.
  if (t.lastMap != currentMap) {
    t.lastMap = currentMap;
    cancelParrotTotemPlacement();
    closeParrotTotemActions();
  }
  if (isTransitioning) cancelParrotTotemPlacement();
  placeParrotTotemActions();
  updateParrotCam();

  const RunParrot* parrot = expeditionCombat_ ? expeditionCombat_->runParrot() : nullptr;
  const ExpeditionRun* run = expedition_->getActiveRun();
  const bool unlocked = t.totem.isUnlocked();
  const bool allowed = parrotTotemDeployAllowed();
  const std::optional<int> guarded = t.runtime->getRunMapId();
  const double cooldown = t.totem.remaining();
  const bool dead = !parrot || !parrot->isAlive();
  const bool paused = !run || run->isPaused;
  // Collects what the button depends on into one string, so the markup is rebuilt only on a
  // change. Anything new that the button shows must be added here, or it will go stale. The
  // cooldown enters as its "m:ss" text, which limits its rebuilds to one per second, and the two
  // existence checks cause a rebuild when the page elements come or go.
  std::string signature = std::to_string(unlocked) + std::to_string(allowed) + ":" +
                          std::to_string(t.totem.position() ? t.totem.position()->mapId : -1) + ":" +
                          std::to_string(guarded.value_or(-1)) + ":" + std::to_string(currentMap) + ":" +
                          formatParrotTotemCooldown(cooldown) + ":" + std::to_string(t.placing) +
                          getLanguage() + std::to_string(isTransitioning) + std::to_string(dead) +
                          std::to_string(paused) + std::to_string(browser_.dom->exists(ParrotHud::kWrapperId)) +
                          std::to_string(browser_.dom->exists(kTotemAbilitiesId));
  if (signature == t.lastUi) return;
  t.lastUi = std::move(signature);

  Dom& dom = *browser_.dom;
  // The button hangs below the parrot's bar, so without that wrapper there is nowhere to put it.
  const bool show = unlocked && totemOnRunMap(currentMap) && dom.exists(ParrotHud::kWrapperId);
  if (!show) {
    if (dom.exists(kTotemAbilitiesId)) dom.setStyle(kTotemAbilitiesId, "display", "none");
    return;
  }
  // Created as a child of the parrot's bar, so it also disappears with it; the signature notices
  // and the next step makes it again.
  if (!dom.exists(kTotemAbilitiesId) && !dom.createElement(ParrotHud::kWrapperId, "div", kTotemAbilitiesId)) return;
  dom.setAttribute(kTotemAbilitiesId, "class", "parrot-totem-abilities");
  dom.setStyle(kTotemAbilitiesId, "display", "");
  const bool broken = cooldown > 0;
  // Lit while a spot is being chosen, and while an active totem guards a map.
  const bool active = t.placing || (guarded && t.totem.isActive());
  std::string classes = "qwib-inventory-slot parrot-totem-skill";
  if (broken) classes += " broken";
  if (active) classes += " active";
  // The first match wins: a cooldown hides the other states, guarding comes before merely
  // standing, and with no totem planted the label offers to place one.
  const std::string state = broken             ? translateText("parrotTotem.broken")
                            : guarded           ? translateText("parrotTotem.guarding")
                            : t.totem.position() ? translateText("parrotTotem.move")
                                                : translateText("parrotTotem.place");
  MarkupBuilder b;
  b.element("span", translateText("parrotCam.ability"));
  b.open("button").attr("type", "button").attr("id", "parrot-totem-deploy-btn").attr("class", classes);
  b.attr("data-action", "parrot-totem-deploy");
  b.attr("data-game-tooltip-title", translateText("parrotTotem.name"));
  b.attr("data-game-tooltip-desc", broken ? translateText("parrotTotem.recovering") : translateText("parrotTotem.description"));
  // The button stays visible but disabled where beginParrotTotemPlacement() would refuse. A
  // cooldown alone does not disable it.
  if (!allowed || isTransitioning || paused || dead) b.attr("disabled", "disabled");
  b.open("img").attr("class", "parrot-totem-icon").attr("src", "assets/sprites/parrot_totem_icon.png").attr("alt", "");
  b.close();
  // During a cooldown the remaining time takes the place of the state's label.
  b.open("span").attr("class", "parrot-totem-cooldown").text(broken ? formatParrotTotemCooldown(cooldown) : state).close();
  b.close();
  dom.setMarkup(kTotemAbilitiesId, b.build());
}

// --- drawing ---

void Game::fillParrotTotemDrawing(const RenderContext& c, ExpeditionRunView& v) {
  if (!parrotTotem_) {
    v.parrotTotem.reset();
    return;
  }
  GameParrotTotem& t = *parrotTotem_;
  const std::optional<TotemPosition>& at = t.totem.position();
  const bool here = at && at->mapId == currentMap;
  // The ghost needs a known pointer and the map on which placement began.
  const bool ghost = t.placing && t.placingMap == currentMap && t.pointer;
  if (!here && !ghost) {
    v.parrotTotem.reset();
    return;
  }
  ParrotTotemView& view = v.parrotTotem ? *v.parrotTotem : v.parrotTotem.emplace();
  view.sheet = assets_ ? assets_->sheet("parrotTotemSprite") : ImageId{};
  view.position = here ? std::optional<Vec2>(Vec2{at->x, at->y}) : std::nullopt;
  view.active = here && t.totem.isActive();
  view.now = t.totem.now();
  view.cooldownRemainingMs = t.totem.remaining(view.now);
  view.brokenAt = t.totem.brokenAt();
  // Bonuses can widen the ring but not shrink it: a multiplier of 1.5 gives 675, while 0.8 still
  // gives 450.
  view.leashRadius = 450 * std::max(1.0, c.parrotRangeMultiplier);
  // The view is reused between frames, so old lines must go before the hover test; otherwise the
  // card would grow each frame and stay after the pointer left.
  view.card.clear();
  // The card needs the pointer within the press area and not over the page's interface, which may
  // cover the totem.
  if (here && !c.pointerOverPageInterface && std::abs(c.mouseX - at->x) <= kTotemHitHalfWidth &&
      c.mouseY >= at->y - kTotemHitAbove && c.mouseY <= at->y + kTotemHitBelow) {
    const ParrotTotemStats& st = t.totem.stats();
    const auto line = [&view](std::string_view key, const std::string& value) {
      view.card.push_back(translateText(key) + ": " + value);
    };
    // The statistics count seconds and the formatter takes milliseconds.
    line("parrotCam.activeTime", formatParrotTotemCooldown(st.seconds * 1000));
    line("parrotCam.defeated", formatNum(st.kills));
    line("parrotCam.spCollected", formatNum(st.skillPoints));
    line("parrotCam.avgSp", parrotTotemRate(st.skillPoints, st.seconds));
    if (view.cooldownRemainingMs > 0) line("parrotTotem.broken", formatParrotTotemCooldown(view.cooldownRemainingMs));
  }
  if (ghost) {
    // The ghost carries the runtime's verdict on the spot, so the renderer can tell a possible
    // place from a refused one before the press.
    view.ghost = ParrotTotemView::Ghost{t.pointer->x, t.pointer->y, t.runtime->canPlace(currentMap, t.pointer->x, t.pointer->y)};
  } else {
    view.ghost.reset();
  }
}

// --- the Parrot Cam ---

std::optional<bool> Game::parrotCamAvailable() const {
  if (!parrotTotem_ || !parrotTotem_->totem.isUnlocked()) return std::nullopt;
  const RunParrot* parrot = expeditionCombat_ ? expeditionCombat_->runParrot() : nullptr;
  return parrotTotem_->runtime->getRunMapId().has_value() && parrot && parrot->isAlive();
}

// Builds the window's frame once; its body is filled by updateParrotCam(). Calling it with the cam
// already open rebuilds the frame in the same element.
void Game::openParrotCam() {
  if (!parrotCamAvailable().value_or(false)) return;
  GameParrotTotem& t = *parrotTotem_;
  Dom& dom = *browser_.dom;
  if (!dom.exists(kParrotCamId) && !dom.createElement("game-area", "div", kParrotCamId)) return;
  dom.setAttribute(kParrotCamId, "class", "qwib-hud-container parrot-watch-window");
  MarkupBuilder b;
  b.open("div").attr("class", "parrot-watch-header");
  b.element("span", translateText("parrotCam.title"));
  b.open("button").attr("type", "button").attr("class", "qwib-btn").attr("data-action", "parrot-cam-stats");
  b.text(translateText("parrotCam.viewStats")).close();
  b.open("button").attr("type", "button").attr("class", "qwib-btn").attr("data-action", "parrot-cam-detach");
  b.attr("title", translateText("parrotCam.popOut")).text("\u29C9").close();
  b.open("button").attr("type", "button").attr("class", "qwib-btn").attr("data-action", "parrot-cam-close").text("X").close();
  b.close();
  b.open("div").attr("id", kParrotCamMessageId).attr("class", "parrot-watch-message").close();
  b.open("div").attr("id", kParrotCamBodyId).attr("class", "parrot-watch-body").close();
  dom.setMarkup(kParrotCamId, b.build());
  dom.setStyle(kParrotCamId, "display", "");
  t.camOpen = true;
  // The new body is empty, so the remembered markup must be forgotten too, or unchanged content
  // would be skipped and the window would stay blank.
  t.camShown.clear();
  t.camRefreshedAt = -1e18;
  updateParrotCam();
}

// Removes the whole element instead of hiding it, so the next opening starts from a fresh one. The
// choice between stats and plain view is kept.
void Game::closeParrotCam() {
  if (!parrotTotem_ || !parrotTotem_->camOpen) return;
  parrotTotem_->camOpen = false;
  if (browser_.dom->exists(kParrotCamId)) browser_.dom->removeElement(kParrotCamId);
}

void Game::updateParrotCam() {
  if (!parrotTotem_ || !parrotTotem_->camOpen) return;
  GameParrotTotem& t = *parrotTotem_;
  // Checked before the interval, so the window closes on the first step after the parrot dies or
  // the guarding ends.
  if (!parrotCamAvailable().value_or(false)) {
    closeParrotCam();
    return;
  }
  const double now = browser_.timers->now();
  if (now - t.camRefreshedAt < kParrotCamRefreshMs) return;
  t.camRefreshedAt = now;
  const ParrotTotemStats& st = t.totem.stats();
  const RunParrot* parrot = expeditionCombat_ ? expeditionCombat_->runParrot() : nullptr;
  MarkupBuilder b;
  // The stats are an addition: the health bar below is shown in either view.
  if (t.camStats) {
    b.open("dl").attr("class", "parrot-watch-stats");
    const auto row = [&b](std::string_view key, const std::string& value) {
      b.element("dt", translateText(key));
      b.element("dd", value);
    };
    row("parrotCam.activeTime", formatParrotTotemCooldown(st.seconds * 1000));
    row("parrotCam.defeated", formatNum(st.kills));
    row("parrotCam.spCollected", formatNum(st.skillPoints));
    row("parrotCam.itemsCollected", formatNum(st.items));
    row("parrotCam.avgSp", parrotTotemRate(st.skillPoints, st.seconds));
    row("parrotCam.avgItems", parrotTotemRate(st.items, st.seconds));
    const double left = t.totem.remaining();
    if (left > 0) row("parrotTotem.broken", formatParrotTotemCooldown(left));
    b.close();
  }
  if (parrot) {
    // A maximum of 0 or less is replaced by 1 to keep the division valid.
    const double max = parrot->maxHealth > 0 ? parrot->maxHealth : 1;
    // 37 of 120 health gives 30.8, shown as 31%. The clamp keeps the bar's width within 0 to 100
    // even if health lies outside its range.
    const double pct = std::clamp(parrot->health / max * 100, 0.0, 100.0);
    b.open("div").attr("class", "parrot-watch-health");
    b.open("div").attr("class", "parrot-watch-health-fill").attr("style", "width:" + js::numberToString(std::round(pct)) + "%").close();
    // Health is rounded up so that a parrot with 0.4 left shows 1 and not 0.
    b.element("span", js::numberToString(std::round(pct)) + "% " + formatNum(std::ceil(parrot->health)) + "/" +
                          formatNum(std::ceil(max)));
    b.close();
  }
  const Markup markup = b.build();
  // Identical markup is not written again, which spares the page a needless rebuild on every
  // refresh.
  if (markup.html() == t.camShown) return;
  t.camShown = markup.html();
  browser_.dom->setMarkup(kParrotCamBodyId, markup);
}

}  // namespace qwib
