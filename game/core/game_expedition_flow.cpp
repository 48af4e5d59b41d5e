// The player's side of an expedition: the first hub visit, the floor wheel over the hub portal,
// the full-screen overlays of starting, descending and leaving, the arrivals, the skill-point
// flights to the level bar, the hold-to-reroll button, the expedition clicks and keys.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game/audio/sound_manager.h"
#include "game/base/js_text.h"
#include "game/base/utf8.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/markup.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/floor_plans.h"
#include "game/expedition/mine_entrance_break.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_manager.h"
#include "game/story/dialogue_manager.h"
#include "game/ui/hud/hud.h"
#include "game/ui/settings/settings_window.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Shared by the floating texts that refuse a floor, a mode or a descent.
constexpr std::string_view kFlowRed = "#e74c3c";
// The start overlay has one fixed id, so showing it again replaces the old element. The descent
// and return overlays build numbered ids from flow_.overlayCount instead.
constexpr std::string_view kStartOverlayId = "expedition-transition-overlay";
constexpr std::string_view kFlowOverlayClass = "expedition-transition-overlay";
constexpr std::string_view kWheelBodyClass = "expedition-floor-wheel-open";
constexpr std::string_view kFloorNineIntroId = "expedition-floor-nine-intro";
constexpr std::string_view kPortalFlashId = "expedition-portal-flash";
// Milliseconds an overlay element stays in the page after it gets the is-fading class; only then
// is it removed and its callback run.
constexpr double kFlowFadeMs = 500;
// Seconds between two throttled refreshes during a run, which allows about eight a second however
// many requests come in.
constexpr double kExpeditionUiRefreshInterval = 0.12;

std::string flowText(std::string_view key, std::string_view name, std::string_view value) {
  return formatText(key, {{name, value}}).text;
}

std::string flowFloorLine(int floor) { return flowText("misc.floorN", "n", std::to_string(floor)); }

// Works byte by byte on UTF-8 text: the bytes of a multi-byte character all lie above 0x7F,
// outside a to z, so none of them can be changed or split.
std::string flowUpper(std::string text) {
  // ASCII letters only: the other scripts' capitals are the packs' own.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The first matching option wins: night mode, then the mine room, then the secret room, then the
// floor's own title. Floor 2 with enterSecretRoom gives the witch house, floor 5 with it the
// general secret room, and floor 2 with no option the title from its floor plan.
std::string flowStartTitle(int floor, const ExpeditionStartTransitionOptions& o) {
  if (o.nightMode) return translateText("expedition.nightMode.title");
  if (o.enterMineRoom) return translateText("expedition.flow.mineDungeon");
  if (o.enterSecretRoom) {
    switch (floor) {
      case 1: return translateText("expedition.flow.mineDungeon");
      case 2: return translateText("expedition.flow.witchHouse");
      case 3: return translateText("expedition.flow.reqwibRoom");
      default: return translateText("expedition.flow.secretRoom");
    }
  }
  return translateText(getExpeditionFloorPlan(floor, false).titleKey);
}

// Callers that also accept the secret rooms add isSecretRoomMap to this test themselves.
bool flowIsRunMap(int mapId) { return ExpeditionManager::getFloorForRunMap(mapId) > 0; }

// Counts decoded characters, not bytes: a two-byte letter followed by "!" is 3 bytes but counts as
// 2. The typing sequence gets its line lengths from here, so this must count in the same way as
// floorNineTypedPrefix.
size_t floorNineCharCount(std::string_view text) {
  size_t count = 0;
  uint32_t cp = 0;
  for (size_t i = 0; i < text.size(); ++count) i += decodeUtf8Scalar(text, i, cp);
  return count;
}

// The first `chars` characters, never a split one.
std::string floorNineTypedPrefix(std::string_view text, size_t chars) {
  // Walks whole characters and cuts at the byte offset reached. With a two-byte letter followed by
  // "!", one character gives 2 bytes; a count beyond the end gives the whole text.
  size_t i = 0;
  uint32_t cp = 0;
  for (size_t n = 0; n < chars && i < text.size(); ++n) i += decodeUtf8Scalar(text, i, cp);
  return std::string(text.substr(0, i));
}

}  // namespace

// --- creation ---

void Game::createExpeditionFlow() {
  // ownSteps_ owns the step while the step table is handed a reference to it, so a step must stay
  // in ownSteps_ for as long as the table may run it. The vector may grow freely, since it moves
  // the pointers and not the steps.
  const auto own = [this](UpdateStepId id, std::function<bool(double)> run) {
    ownSteps_.push_back(std::make_unique<FunctionStep>(std::move(run)));
    steps_->add(id, *ownSteps_.back());
  };
  own(UpdateStepId::Expedition, [this](double dt) {
    updateExpeditionFlow(dt);
    return true;
  });
  // While the page is hidden the throttle's timer stands still and a pending refresh stays
  // pending; it is served after the page is shown again.
  own(UpdateStepId::ExpeditionUi, [this](double dt) {
    if (!browser_.media->documentHidden()) updateExpeditionUiRefreshQueue(dt);
    return true;
  });

  // The wheel's keys go before every other shortcut while it is open on the hub.
  const auto wheelKeys = [this] { return isInExpeditionHub() && isExpeditionFloorWheelOpen() && !isStartScreenOpen(); };
  // Each shortcut captures its own copy of n. No night argument is passed, so the start takes the
  // wheel's current mode: key 3 in night mode asks for night floor 3, and floorStartRefusal
  // decides about it.
  for (int n = 1; n <= 9; ++n) {
    pageInput_.addPriorityShortcut({std::to_string(n), wheelKeys, [this, n] { tryStartExpeditionFloor(n); }});
  }
  pageInput_.addPriorityShortcut(
      {"arrowleft", wheelKeys, [this] { chooseExpeditionFloorWheelMode(FloorWheelMode::Day); }});
  pageInput_.addPriorityShortcut(
      {"arrowright", wheelKeys, [this] { chooseExpeditionFloorWheelMode(FloorWheelMode::Night); }});
  // Escape ends a running floor-nine introduction before it looks at the wheel. The closer returns
  // false when it found neither, so true always means that something was closed.
  pageInput_.addEscapeCloser(EscapeOrder::FloorWheel, [this] {
    if (flow_.floorNineIntroRunning) {
      finishFloorNineIntro();
      return true;
    }
    if (!isExpeditionFloorWheelOpen()) return false;
    closeExpeditionFloorWheel();
    return true;
  });
  // The potion key works on the run's floors and in the secret rooms, not in the hub, and only
  // while a run is on and the start screen is closed.
  pageInput_.addShortcut({"g",
                          [this] {
                            const bool map = flowIsRunMap(currentMap) || isSecretRoomMap(currentMap);
                            return expedition_ && expedition_->isInRun() && map && !isStartScreenOpen();
                          },
                          [this] {
                            if (parrotManager_) parrotManager_->useParrotPotion();
                          }});

  // One button serves two features. The callbacks for showing, state, label and click each ask
  // sawmillAutoButtonShown first, so what the button displays and what a click does always concern
  // the same feature.
  HudButtonRule autoAttack;
  // In the nest workshop the same button switches the sawmill's automation.
  autoAttack.show = [this] {
    if (sawmillAutoButtonShown()) return true;
    return expedition_ && expedition_->isInRun() && (flowIsRunMap(currentMap) || isSecretRoomMap(currentMap));
  };
  autoAttack.toggle = [this] {
    if (sawmillAutoButtonShown()) return sawmillAutoButtonToggle();
    return expedition_ && expedition_->isAutoAttackEnabled() ? ToggleState::On : ToggleState::Off;
  };
  autoAttack.labelKey = [] { return std::string("ui.auto"); };
  autoAttack.label = [this] { return sawmillAutoButtonShown() ? sawmillAutoButtonLabel() : std::string(); };
  autoAttack.click = [this] {
    if (sawmillAutoButtonShown()) {
      clickSawmillAutoButton();
      return;
    }
    if (expedition_) expedition_->toggleAutoAttack();
  };
  hud_->floatingButtons().connect("parrot-auto-btn", std::move(autoAttack));
  // The floating stack only places and shows its buttons: this one is made here, hidden until a run.
  Dom& dom = *browser_.dom;
  // The check for an existing button also guards the listener below: a second call of this method
  // finds the button and adds no second click handler.
  if (dom.exists("game-area") && !dom.exists("parrot-auto-btn")) {
    dom.createElement("game-area", "button", "parrot-auto-btn");
    dom.setAttribute("parrot-auto-btn", "type", "button");
    dom.setAttribute("parrot-auto-btn", "class", "qwib-btn pixel-floating-btn parrot-auto-btn");
    dom.setStyle("parrot-auto-btn", "display", "none");
    dom.setText("parrot-auto-btn", translateText("ui.auto"));
    // The listener sees clicks from the whole page and picks out this button by its id, so it
    // needs no rebinding when the button's contents change.
    dom.addEventListener("click", [this](DomEvent& e) {
      if (e.targetId == "parrot-auto-btn" && sawmillAutoButtonShown()) {
        clickSawmillAutoButton();
        return;
      }
      if (e.targetId != "parrot-auto-btn" || !expedition_ || !expedition_->isInRun()) return;
      if (soundManager_) soundManager_->playClick();
      expedition_->toggleAutoAttack();
      const bool on = expedition_->isAutoAttackEnabled();  // its colour follows at once
      browser_.dom->setClass("parrot-auto-btn", "is-on", on);
      browser_.dom->setClass("parrot-auto-btn", "is-off", !on);
    });
  }

  HudButtonRule leave;
  // Hidden during a map transition, so that leaving cannot be asked for in the middle of a change
  // of map.
  leave.show = [this] { return expedition_ && expedition_->isInRun() && !isTransitioning; };
  leave.click = [this] { endExpeditionWithTransition(); };
  hud_->utilityBar().connect(HudUtilityBar::kLeaveExpeditionId, std::move(leave));

  // This rule only decides when the button is shown. The reroll itself goes through the callbacks
  // of expeditionFloorResetHoldHost.
  HudButtonRule reroll;
  reroll.show = [this] { return mayShowExpeditionFloorResetButton(); };
  hud_->utilityBar().connect(HudUtilityBar::kFloorResetId, std::move(reroll));
}

// The callbacks capture the game and read expedition_ and currentMap when they are called, so the
// returned host stays correct after the map or the run has changed.
FloorResetHoldHost Game::expeditionFloorResetHoldHost() {
  FloorResetHoldHost h;
  h.mayShow = [this] { return mayShowExpeditionFloorResetButton(); };
  h.allowReset = [this] { return expedition_ && expedition_->canResetCurrentFloorSeed(currentMap); };
  h.resetCurrentFloorSeed = [this] { return expedition_ && expedition_->resetCurrentFloorSeed(currentMap); };
  h.playClickSound = [this] {
    if (soundManager_) soundManager_->playClick();
  };
  h.floatTextAbovePlayer = [this](const std::string& text, double raise) {
    // The raise is subtracted because y grows downwards: a raise of 60 puts the text 60 units
    // above the player.
    showFloatText(text, state_.player.x, state_.player.y - raise, "#fbbf24");
  };
  return h;
}

// The button needs an active, unpaused run on a floor map, with no transition or start overlay in
// progress. A dead parrot hides it; having no run parrot at all does not.
bool Game::mayShowExpeditionFloorResetButton() const {
  if (!expedition_ || isTransitioning || flow_.startOverlayRunning) return false;
  const ExpeditionRun* run = expedition_->getActiveRun();
  if (!run || run->phase != "active" || run->isPaused || !flowIsRunMap(currentMap)) return false;
  const RunParrot* parrot = expeditionCombat_ ? expeditionCombat_->runParrot() : nullptr;
  return !parrot || parrot->isAlive();
}

// --- the step ---

void Game::updateExpeditionFlow(double dt) {
  if (!expedition_) return;
  // Comes before the other steps so that a run stranded on a foreign map is ended before the
  // flights, the introduction and the pending arrival look at it.
  recoverInvalidExpeditionRunState();
  // The wheel lives only over an active hub portal.
  if (flow_.wheel.phase != FloorWheelPhase::Closed && !isInExpeditionHub()) closeExpeditionFloorWheel(true);
  // Closing is a phase of its own so that the wheel is still drawn while it goes. It becomes
  // Closed once more than 400 ms have passed since transitionStartedAtMs.
  if (flow_.wheel.phase == FloorWheelPhase::Closing &&
      browser_.timers->now() - flow_.wheel.transitionStartedAtMs > 400) {
    flow_.wheel.phase = FloorWheelPhase::Closed;
  }
  updateExpeditionSkillPointFlights(dt);
  updateExpeditionIntroMonster(dt);
  advanceFloorNineIntro(dt);
  // Set by a start that skipped the overlay. The arrival waits for the map transition to end, and
  // the flag is cleared first so that it is handled once. If there is no run by then, the arrival
  // is dropped.
  if (flow_.arrivalPending && !isTransitioning) {
    flow_.arrivalPending = false;
    if (const ExpeditionRun* run = expedition_->getActiveRun()) handleExpeditionFloorArrival(run->currentFloor, currentMap);
  }
  // Map changes are noticed by comparison, whatever caused them. lastMap is updated before the
  // call, so a further change of map made inside it is picked up on the next step.
  if (flow_.lastMap != currentMap) {
    const int from = flow_.lastMap;
    flow_.lastMap = currentMap;
    onExpeditionFlowMapEntered(from);
  }
}

void Game::onExpeditionFlowMapEntered(int from) {
  const bool hub = currentMap == ExpeditionManager::HUB_MAP_ID;
  // Puts the shop back as it was before the expedition. shopRemembered is set only when a run is
  // started, so other visits to these maps leave the player's own choice alone.
  if ((hub || currentMap == ExpeditionManager::SACRIFICE_ROOM_MAP_ID) && flow_.shopRemembered) {
    flow_.shopRemembered = false;
    state_.isShopMinimized = flow_.wasShopMinimizedBeforeExpedition;
    if (hud_) hud_->shop().applyShopMinimized();
  }
  if (!hub || from == currentMap) return;
  // On the first visit the portal does not appear yet: the dialogue hides it, and
  // updateExpeditionIntroMonster brings it in once the monster has gone.
  if (!state_.hasMetMonsterInExpedition) {
    showExpeditionIntroDialogue();
    return;
  }
  setWheelZoomTarget(1, true);  // within the map's limits
  expedition_->startPortalAppearance();
}

void Game::recoverInvalidExpeditionRunState() {
  // A run is expected to stand on an expedition map. Three cases may break that for a while and
  // are let through: a map transition, the start overlay, and a parrot totem on guard. In all
  // other cases the run is ended here.
  if (!expedition_ || !expedition_->isInRun() || isTransitioning) return;
  if (ExpeditionManager::isExpeditionMap(currentMap) || flow_.startOverlayRunning || isParrotTotemGuarding()) return;
  // Points still in flight are banked before the run ends, so the player keeps them.
  flushPendingExpeditionSkillPointFlights();
  expedition_->endRun(false, currentMap, false);
}

// --- the first hub visit ---

void Game::showExpeditionIntroDialogue() {
  // When another dialogue is active the flag stays false, so the next arrival in the hub tries
  // again.
  if (state_.hasMetMonsterInExpedition || !dialogue_ || dialogue_->active()) return;
  // Set at once so that the scene cannot start twice. It is saved later, when the monster has
  // disappeared.
  state_.hasMetMonsterInExpedition = true;
  // An inactive portal also makes isInExpeditionHub false, which keeps the wheel and its keys shut
  // during the scene.
  expedition_->setPortalActive(false);
  // The monster starts its appear phase at frame 0, 110 units to the right of the player, and
  // keeps that place even if the player moves.
  flow_.introMonster = {true, "appear", 0, 0, state_.player.x + 110, state_.player.y};
  std::vector<std::string> lines;
  // A translation that is not an array leaves the list empty, and entries that are not strings are
  // passed over.
  const Json& value = translateKey("expedition.intro");
  if (value.is_array()) {
    for (const Json& line : value)
      if (line.is_string()) lines.push_back(line.get<std::string>());
  }
  // The callback only switches the monster to its disappear phase. updateExpeditionIntroMonster
  // plays it out and then opens the portal.
  dialogue_->showCinematicDialogue(std::move(lines), [this] {
    flow_.introMonster.phase = "disappear";
    flow_.introMonster.frame = 0;
    flow_.introMonster.timer = 0;
  });
}

// Drives three phases: appear and disappear have 6 frames of 0.09 s each, about half a second,
// while idle loops 15 frames of 0.1 s until the dialogue's callback changes the phase.
void Game::updateExpeditionIntroMonster(double dt) {
  ExpeditionIntroMonster& m = flow_.introMonster;
  if (!m.visible) return;
  const bool idle = m.phase == "idle";
  const double frameSeconds = idle ? 0.1 : 0.09;
  m.timer += dt;
  // A long step plays several frames and keeps the rest: an idle step of 0.25 s from an empty
  // timer advances two frames and leaves 0.05 s.
  while (m.visible && m.timer >= frameSeconds) {
    m.timer -= frameSeconds;
    if (idle) {
      m.frame = (m.frame + 1) % 15;
    } else if (++m.frame >= 6) {
      if (m.phase == "appear") {
        // The unused time is carried into idle. The method returns here because idle and
        // frameSeconds were worked out for the old phase; the next step reads them afresh.
        m = {true, "idle", 0, m.timer, m.x, m.y};
        return;
      }
      // Gone: the portal appears and the visit is saved.
      m = ExpeditionIntroMonster{};
      if (expedition_) {
        expedition_->setPortalActive(true);
        expedition_->startPortalAppearance();
      }
      save();
    }
  }
}

// --- the floor wheel ---

bool Game::isInExpeditionHub() const {
  // The hub map alone is not enough: while the portal is inactive, as during the first dialogue,
  // this is false and the wheel cannot be opened.
  return currentMap == ExpeditionManager::HUB_MAP_ID && expedition_ && expedition_->isPortalActive();
}

bool Game::isExpeditionFloorWheelOpen() const {
  // Openness depends on the clock and the reduced-motion setting as well as on the phase, so keys,
  // clicks and the cursor ask here instead of comparing the phase.
  return isFloorWheelOpen(flow_.wheel, browser_.timers->now(), browser_.media->prefersReducedMotion());
}

// The layout, the refusals and the start all judge by these same facts. Without an expedition
// manager they fall back to floor 1 and a locked night.
FloorWheelFacts Game::expeditionFloorWheelFacts() const {
  FloorWheelFacts f;
  f.evolutionCount = state_.evolutionCount;
  f.highestFloorReached = expedition_ ? expedition_->getHighestFloorReached() : 1;
  f.nightUnlocked = expedition_ && expedition_->isNightModeUnlocked();
  f.totemFloor = parrotTotemGuardedFloor();
  return f;
}

// Drawing, clicks and the cursor all take their layout from here, so a card is hit where it is
// drawn. The wheel is centred on the hub portal; when there is none, the view keeps its default
// centre.
FloorWheelLayout Game::expeditionFloorWheelLayout() const {
  FloorWheelView view;
  if (expedition_) {
    if (auto portal = expedition_->getPortalTriggerForMap(ExpeditionManager::HUB_MAP_ID, "enter_expedition")) {
      view.centerX = portal->x;
      view.centerY = portal->y;
    }
  }
  view.zoom = zoom;
  view.reducedMotion = browser_.media->prefersReducedMotion();
  return layoutFloorWheel(flow_.wheel, browser_.timers->now(), view, expeditionFloorWheelFacts());
}

void Game::tryStartExpedition() { toggleExpeditionFloorWheel(); }

bool Game::toggleExpeditionFloorWheel(std::optional<bool> open) {
  if (!isInExpeditionHub()) {
    closeExpeditionFloorWheel(true);
    return false;
  }
  // Without an argument the wheel flips, and only Opening counts as open: a wheel that is still
  // closing opens again.
  const bool opening = open.value_or(flow_.wheel.phase != FloorWheelPhase::Opening);
  // Nothing changes when the wanted state is already there. That keeps the animation's start time,
  // and a request to close a closed wheel does not put it into Closing.
  if (opening == (flow_.wheel.phase == FloorWheelPhase::Opening)) return opening;
  flow_.wheel.phase = opening ? FloorWheelPhase::Opening : FloorWheelPhase::Closing;
  flow_.wheel.transitionStartedAtMs = browser_.timers->now();
  browser_.dom->setClass(Dom::kBody, kWheelBodyClass, opening);
  if (opening) {
    expedition_->closeInfoPanel();
    // A locked night must not survive from earlier use, so both the current and the previous mode
    // are set to day.
    if (!expedition_->isNightModeUnlocked()) {
      flow_.wheel.mode = FloorWheelMode::Day;
      flow_.wheel.previousMode = FloorWheelMode::Day;
    }
  }
  return opening;
}

// The immediate form skips the animation, for when the hub is left or a run is about to start. The
// other form only begins Closing, and updateExpeditionFlow finishes it.
void Game::closeExpeditionFloorWheel(bool immediate) {
  if (flow_.wheel.phase == FloorWheelPhase::Closed) return;
  browser_.dom->setClass(Dom::kBody, kWheelBodyClass, false);
  if (immediate) {
    flow_.wheel.phase = FloorWheelPhase::Closed;
    return;
  }
  // A wheel that is already closing keeps its start time, so repeated calls cannot prolong the
  // animation.
  if (flow_.wheel.phase == FloorWheelPhase::Opening) {
    flow_.wheel.phase = FloorWheelPhase::Closing;
    flow_.wheel.transitionStartedAtMs = browser_.timers->now();
  }
}

void Game::setExpeditionFloorWheelMode(FloorWheelMode mode) {
  switchFloorWheelMode(flow_.wheel, mode, browser_.timers->now());
}

// The player's way to change the mode, with its checks, refusal text and sound;
// setExpeditionFloorWheelMode only makes the switch. It works only in the Opening phase, and
// choosing the current mode does nothing.
void Game::chooseExpeditionFloorWheelMode(FloorWheelMode mode) {
  if (flow_.wheel.phase != FloorWheelPhase::Opening || flow_.wheel.mode == mode) return;
  if (mode == FloorWheelMode::Night && !(expedition_ && expedition_->isNightModeUnlocked())) {
    showFloatText(translateText("expedition.nightMode.locked"), state_.player.x, state_.player.y - 50, kFlowRed);
    return;
  }
  setExpeditionFloorWheelMode(mode);
  if (soundManager_) soundManager_->playClick();
}

bool Game::tryStartExpeditionFloor(int floor, std::optional<bool> night) {
  // A card passes its own mode; a number key passes none and gets the mode the wheel is in.
  const bool nightMode = night.value_or(flow_.wheel.mode == FloorWheelMode::Night);
  const FloorStartRefusal refusal = floorStartRefusal(floor, nightMode, isInExpeditionHub(), expeditionFloorWheelFacts());
  const double x = state_.player.x, y = state_.player.y - 50;
  // Refusals fall into three groups. An unavailable floor or a wrong night floor is ignored
  // silently, a locked night or a guarded floor gets a text without a click sound, and the two
  // handled below get the click and a text.
  switch (refusal) {
    case FloorStartRefusal::NotAvailable:
    case FloorStartRefusal::NightFloor: return false;
    case FloorStartRefusal::NightLocked:
      showFloatText(translateText("expedition.nightMode.locked"), x, y, kFlowRed);
      return false;
    case FloorStartRefusal::TotemGuarded:
      showFloatText(translateText("expedition.flow.totemFloorLocked"), x, y, kFlowRed);
      return false;
    default: break;
  }
  if (soundManager_) soundManager_->playClick();
  if (refusal == FloorStartRefusal::RequiresEvo) {
    showFloatText(flowText("misc.requiresEvolutionN", "n", std::to_string(floorWheelEvolutionRequired(floor))), x, y,
                  kFlowRed);
    return false;
  }
  if (refusal == FloorStartRefusal::Locked) {
    showFloatText(translateText("ui.locked"), x, y, kFlowRed);
    return false;
  }
  // The wheel goes at once, without its closing animation, because the start overlay follows
  // directly.
  closeExpeditionFloorWheel(true);
  ExpeditionStartTransitionOptions options;
  options.nightMode = nightMode;
  return startExpeditionWithTransition(floor, options);
}

// --- transitions ---

std::string Game::showExpeditionFlowOverlay(std::string_view id, std::string_view title, std::string_view titleColor,
                                            std::string_view line, std::string_view lineColor) {
  // Builds a title and a line inside the game area, or in the body when there is no game area. An
  // element with the same id is replaced. Returns the id, or an empty string when the element
  // could not be made.
  Dom& dom = *browser_.dom;
  const std::string parent = dom.exists("game-area") ? "game-area" : std::string(Dom::kBody);
  if (dom.exists(id)) dom.removeElement(id);
  if (!dom.createElement(parent, "div", id)) return "";
  dom.setAttribute(id, "class", kFlowOverlayClass);
  MarkupBuilder m;
  m.open("div").attr("class", "expedition-transition-title");
  // An empty colour writes no inline style, so the class alone decides; the same holds for the
  // line below.
  if (!titleColor.empty()) m.attr("style", "color: " + std::string(titleColor));
  m.text(title).close();
  m.open("div").attr("class", "expedition-transition-floor");
  if (!lineColor.empty()) m.attr("style", "color: " + std::string(lineColor));
  m.text(line).close();
  dom.setMarkup(id, m.build());
  return std::string(id);
}

// Waits afterMs, marks the overlay as fading, and 500 ms later removes it and calls done. With
// afterMs at 2000, done runs after about 2500 ms. It runs even if the element is already gone,
// because callers clear their flags in it.
void Game::fadeExpeditionFlowOverlay(const std::string& id, double afterMs, std::function<void()> done) {
  Timers* timers = browser_.timers;
  Dom* dom = browser_.dom;
  // The timer callbacks hold the timers and the page directly, not the game, and the id by value,
  // so nothing here refers to the caller's locals.
  timers->setTimeout(afterMs, [timers, dom, id, done = std::move(done)] {
    if (dom->exists(id)) dom->setClass(id, "is-fading", true);
    timers->setTimeout(kFlowFadeMs, [dom, id, done] {
      if (dom->exists(id)) dom->removeElement(id);
      if (done) done();
    });
  });
}

// With the overlay, true means only that the start was accepted: the run begins 500 ms later and
// can still fail. With skipIntroOverlay the run begins inside the call and the result is its own.
bool Game::startExpeditionWithTransition(int floor, ExpeditionStartTransitionOptions options) {
  if (!expedition_ || flow_.startOverlayRunning) return false;
  const FloorWheelFacts facts = expeditionFloorWheelFacts();
  if (options.nightMode && !facts.nightUnlocked) {
    showFloatText(translateText("expedition.nightMode.locked"), state_.player.x, state_.player.y - 50, kFlowRed);
    return false;
  }
  // The evolution requirement belongs to the day floors; a night run only needs the night
  // unlocked.
  if (!options.nightMode && state_.evolutionCount < floorWheelEvolutionRequired(floor)) {
    showFloatText(flowText("misc.requiresEvolutionN", "n", std::to_string(floorWheelEvolutionRequired(floor))),
                  state_.player.x, state_.player.y - 50, kFlowRed);
    return false;
  }
  // A wish above the player's reach is lowered, not refused: floor 7 with 4 as the highest
  // startable floor starts floor 4, and floor 0 starts floor 1. Night runs always start at 1.
  const int start = options.nightMode ? 1 : std::clamp(std::min(floor, highestStartableFloor(facts)), 1, 9);
  // Blocks a second start and hides the reroll button. It also keeps
  // recoverInvalidExpeditionRunState from ending the new run before the overlay is done.
  flow_.startOverlayRunning = true;

  // Captures the floor and the options by value, since with the overlay it runs from a timer after
  // this method has returned.
  const auto begin = [this, start, options]() -> bool {
    // When the totem takes over the visit, this counts as success although no run is started here.
    // That is why the later arrivals check for a run first.
    if (visitWhileParrotTotemGuards(start, options)) return true;
    if (expedition_->isInRun()) expedition_->returnToHub();
    // The shop's state must be read before it is minimised. onExpeditionFlowMapEntered restores it
    // in the hub or the sacrifice room, and the failure branch below restores it at once.
    flow_.wasShopMinimizedBeforeExpedition = state_.isShopMinimized.value_or(false);
    flow_.shopRemembered = true;
    state_.isShopMinimized = true;
    if (hud_) hud_->shop().applyShopMinimized();
    ExpeditionStartOptions run;
    run.floor = start;
    run.nightMode = options.nightMode;
    if (!expedition_->startRun(run)) {
      flow_.shopRemembered = false;
      state_.isShopMinimized = flow_.wasShopMinimizedBeforeExpedition;
      if (hud_) hud_->shop().applyShopMinimized();
      return false;
    }
    if (options.enterMineRoom) {
      expedition_->enterFloorOneSecretMineRoomDirect();
    } else if (options.enterSecretRoom) {
      expedition_->enterCurrentFloorSecretRoom();
    }
    return true;
  };

  // Without an overlay there is no fade to wait for, so the arrival is left to
  // updateExpeditionFlow, which handles it once no map transition is running.
  if (options.skipIntroOverlay) {
    const bool ok = begin();
    flow_.startOverlayRunning = false;
    flow_.arrivalPending = ok;
    return ok;
  }
  const std::string title = flowStartTitle(start, options);
  const FloorColors& colors = expeditionFloorColors(start);
  // A night run starts as floor 1 but is announced as floor 10; a day run shows its floor out of
  // 9.
  const std::string line = options.nightMode
                               ? flowFloorLine(10)
                               : formatText("expedition.flow.floorOfMax",
                                            {{"current", std::to_string(start)}, {"max", "9"}})
                                     .text;
  const std::string id = showExpeditionFlowOverlay(kStartOverlayId, title, options.nightMode ? "#b8cbff" : colors.title,
                                                   line, "#bae6fd");
  // The run begins half a second after the overlay is put up, so the map changes beneath it. A
  // successful start then holds for 2000 ms and fades for 500, about three seconds in all.
  browser_.timers->setTimeout(500, [this, id, begin, start] {
    if (!begin()) {
      // After a failed start the overlay fades at once. startOverlayRunning stays set until it is
      // gone, so no new start can overlap it.
      fadeExpeditionFlowOverlay(id, 0, [this] { flow_.startOverlayRunning = false; });
      return;
    }
    fadeExpeditionFlowOverlay(id, 2000, [this, start] {
      flow_.startOverlayRunning = false;
      // The arrival gets a timer turn of its own, after the overlay is removed and the flag
      // cleared. The run is checked again because it may have ended by then.
      browser_.timers->setTimeout(0, [this, start] {
        if (expedition_ && expedition_->isInRun()) handleExpeditionFloorArrival(start, currentMap);
      });
    });
  });
  return true;
}

void Game::runFloorTransition(int floor, int mapId) {
  // A new number for each transition gives each overlay its own element, so the delayed removal of
  // one cannot take away the next.
  const std::string id = "expedition-floor-transition-" + std::to_string(++flow_.overlayCount);
  showExpeditionFlowOverlay(id, translateText("expedition.flow.descending"), "#38bdf8", flowFloorLine(floor), "");
  browser_.timers->setTimeout(500, [this, id, floor, mapId] {
    // The run can end during the half second of waiting. Then the map is left alone and only the
    // overlay is faded out.
    if (!expedition_ || !expedition_->isInRun()) {
      fadeExpeditionFlowOverlay(id, 0, {});
      return;
    }
    // The order matters: the map changes first, then the player is placed on it, so the spawn
    // point is the last position written before the floor change is finalised.
    travel_.startMapTransition(1, mapId);
    placePlayerAtExpeditionSpawn(mapId, "return_hub", 40);
    expedition_->finalizeFloorTransition();
    renderedMap_ = -1;
    // The arrival comes about 2000 ms after the map change, 1500 of waiting and 500 of fading, and
    // only if the run is still on.
    fadeExpeditionFlowOverlay(id, 1500, [this, floor, mapId] {
      if (expedition_ && expedition_->isInRun()) handleExpeditionFloorArrival(floor, mapId);
    });
  });
}

void Game::endExpeditionWithTransition() {
  if (!expedition_ || !expedition_->isInRun()) return;
  const std::string id = "expedition-floor-transition-" + std::to_string(++flow_.overlayCount);
  showExpeditionFlowOverlay(id, translateText("expedition.flow.returning"), "", translateText("maps.expedition"), "");
  browser_.timers->setTimeout(500, [this, id] {
    // Flushing here and not at the click also catches points earned during the overlay's first
    // half second. It comes before the return, while the run still exists. The run is checked
    // again because something else may have ended it meanwhile.
    flushPendingExpeditionSkillPointFlights();
    if (expedition_ && expedition_->isInRun()) expedition_->returnToHub();
    fadeExpeditionFlowOverlay(id, 700, {});
  });
}

void Game::onExpeditionMapChange(int mapId) {
  // Read before the transition starts, because the test for coming up from the mine needs the map
  // being left.
  const int from = currentMap;
  travel_.startMapTransition(1, mapId);
  if (!expedition_ || !ExpeditionManager::isExpeditionMap(mapId)) return;
  if (mapId == ExpeditionManager::HUB_MAP_ID || mapId == ExpeditionManager::SACRIFICE_ROOM_MAP_ID) return;
  // Taken before the mine's early return, so a pending portal type is used up there too and cannot
  // steer a later map change.
  const std::string portalType = expedition_->consumePendingMapSpawnPortalType();
  // Up from the mine the slide has put the bird just below the entrance.
  if (from == map_id::kMineRoom && mapId == map_id::kSecretRoom1) return;
  placePlayerAtExpeditionSpawn(mapId, portalType, 50);
}

// Finds where the player stands after a change of map: a fixed point for the mine room and for
// returns into map 19, otherwise a little below the matching portal, with a fallback when there is
// no such portal.
Vec2 Game::getExpeditionSpawnFromPortal(int mapId, std::string_view portalType, double below) const {
  if (mapId == ExpeditionManager::MINE_ROOM_MAP_ID || (mapId == 19 && portalType == "secret_room_return"))
    return {528, 680};
  const bool tall = mapId == 7 || mapId == 23;  // floors 2 and 7 start near their top
  const Rect bounds = getRunBoundsForMap(mapId);
  if (auto portal = expedition_->getPortalTriggerForMap(mapId, portalType)) {
    const Vec2 at{portal->x, portal->y + below};
    // On the two tall floors a portal far down would put the player deep in the map. With the top
    // at 0, a portal at 300 plus 50 gives 350 and is kept, while one at 900 gives 950, beyond 400,
    // and the player starts near the top left corner.
    if (tall && at.y - bounds.top > 400) return {bounds.left + 60, bounds.top + 40};
    return at;
  }
  if (tall) return {bounds.left + 60, bounds.top + 40};
  // Without a portal the offset picks the height: a map change passes 50 and gets 130, a descent
  // passes 40 and gets 80.
  return {528, below >= 50 ? 130.0 : 80.0};
}

void Game::placePlayerAtExpeditionSpawn(int mapId, std::string_view portalType, double below) {
  const Vec2 at = getExpeditionSpawnFromPortal(mapId, portalType, below);
  state_.player.x = at.x;
  state_.player.y = at.y;
  // Old speed and held input belong to the place left behind; without this reset they could carry
  // the player away from the spawn point.
  motion.velocityX = 0;
  motion.velocityY = 0;
  input_.clearImmediateState(at.x, at.y);
}

// --- arrivals ---

bool Game::isFloorNineIntroBlocked() {
  // The introduction must not cover a dialogue, a tutorial overlay or a blocking save panel.
  // tryFloorNineIntro passes the answer to its gate, which may ask for another try later.
  Dom& dom = *browser_.dom;
  if (dialogue_ && dialogue_->active()) return true;
  return dom.exists("tutorial-overlay") || !dom.queryIds(".tutorial-overlay").empty() ||
         !dom.queryIds(".save-safety-panel.is-blocking").empty();
}

void Game::handleExpeditionFloorArrival(int floor, int) {
  // Only floor 9 has an arrival scene. arrive tells the gate about the new arrival before the
  // first attempt.
  if (floor != 9) return;
  flow_.floorNine.arrive();
  tryFloorNineIntro();
}

// Each attempt reads the run, the seen flag and the obstacles afresh, so a retry from the timer
// notices that the player has left. Without a run the floor is 0. GiveUp and Skip set no further
// timer, which ends the chain.
void Game::tryFloorNineIntro() {
  const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
  const int floor = run ? run->currentFloor : 0;
  switch (flow_.floorNine.attempt(floor, state_.hasSeenExpeditionFloor9Intro || flow_.floorNineIntroRunning,
                                  isFloorNineIntroBlocked())) {
    case FloorNineIntroStep::Run: runFloorNineIntro(); break;
    case FloorNineIntroStep::Retry:
      browser_.timers->setTimeout(FloorNineIntroGate::RETRY_MS, [this] { tryFloorNineIntro(); });
      break;
    case FloorNineIntroStep::GiveUp:
    case FloorNineIntroStep::Skip: break;
  }
}

void Game::runFloorNineIntro() {
  ExpeditionRun* run = expedition_->getActiveRun();
  if (!run) return;
  // The introduction takes the screen: every open window closes first.
  pageInput_.closeWindowsAfter(EscapeOrder::FloorWheel);
  closeChestWindow();
  if (settingsWindow_ && settingsWindow_->isOpen()) settingsWindow_->close();
  flow_.floorNineIntroRunning = true;
  // The earlier pause state is kept so that finishing restores it: a run that was already paused
  // stays paused afterwards.
  flow_.floorNinePausedBefore = run->isPaused;
  run->isPaused = true;
  // Marked and saved before the first line is typed, so closing the game halfway does not bring
  // the introduction back.
  state_.hasSeenExpeditionFloor9Intro = true;
  save();
  Dom& dom = *browser_.dom;
  const std::string parent = dom.exists("game-area") ? "game-area" : std::string(Dom::kBody);
  if (dom.exists(kFloorNineIntroId)) dom.removeElement(kFloorNineIntroId);
  dom.createElement(parent, "div", kFloorNineIntroId);
  dom.setAttribute(kFloorNineIntroId, "class", "expedition-floor-nine-intro");
  MarkupBuilder m;
  m.open("p").attr("id", "expedition-floor-nine-intro-text").attr("class", "expedition-floor-nine-intro-text").close();
  m.open("button")
      .attr("type", "button")
      .attr("id", "expedition-floor-nine-intro-skip")
      .attr("class", "expedition-floor-nine-intro-skip")
      .text(translateText("expedition.flow.skip"))
      .close();
  dom.setMarkup(kFloorNineIntroId, m.build());
  // The listener finds the skip button by id and outlives the element, so it is added once and
  // serves a later introduction too.
  if (!flow_.floorNineSkipListener) {
    flow_.floorNineSkipListener = dom.addEventListener("click", [this](DomEvent& e) {
      if (e.targetId == "expedition-floor-nine-intro-skip") finishFloorNineIntro();
    });
  }
  // The lines and the look at the archivist run on game time; the run stays paused throughout.
  const char* keys[] = {"expedition.flow.floorNineLine1", "expedition.flow.floorNineLine2",
                        "expedition.flow.floorNineLine3"};
  // The sequence knows the lines only by their character counts, and later reports how many
  // characters of the current line are typed.
  std::array<size_t, FloorNineIntroSequence::kLines> chars{};
  for (int i = 0; i < FloorNineIntroSequence::kLines; ++i) {
    flow_.floorNineLines[i] = translateText(keys[i]);
    chars[i] = floorNineCharCount(flow_.floorNineLines[i]);
  }
  flow_.floorNineIntro.emplace(floorNineIntroTimings(browser_.media->prefersReducedMotion()), chars);
  flow_.floorNineShown.clear();
  flow_.floorNinePanTarget.reset();
  // A run without a living archivist gets the lines alone.
  if (expeditionCombat_)
    for (const DungeonEnemy& e : expeditionCombat_->floorEnemies())
      if (e.type == "the-archivist" && e.isAlive()) flow_.floorNinePanTarget = Vec2{e.x, e.y};
  // A step of zero time shows the opening state at once, without waiting for the next game step.
  advanceFloorNineIntro(0);
}

void Game::advanceFloorNineIntro(double dt) {
  if (!flow_.floorNineIntroRunning || !flow_.floorNineIntro) return;
  try {
    // Leaving the floor or the run ends it where it stands.
    const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
    // The introduction belongs to floor 9's own map. Finishing here also releases the camera and
    // removes the element.
    if (!run || run->currentFloor != 9 || !flowIsRunMap(currentMap)) {
      finishFloorNineIntro();
      return;
    }
    FloorNineIntroSequence& sequence = *flow_.floorNineIntro;
    // The step's time is in seconds and the sequence counts milliseconds: 0.016 becomes 16.
    sequence.advance(dt * 1000);
    const std::string& line = flow_.floorNineLines[sequence.line()];
    std::string text = floorNineTypedPrefix(line, sequence.typedChars());
    // The page is touched only when the visible text has changed, since many steps pass between
    // two typed characters.
    if (text != flow_.floorNineShown && browser_.dom->exists("expedition-floor-nine-intro-text")) {
      browser_.dom->setText("expedition-floor-nine-intro-text", text);
      flow_.floorNineShown = std::move(text);
    }
    if (flow_.floorNinePanTarget) camera_.setCinematicFocus(*flow_.floorNinePanTarget, sequence.panWeight());
    // Must come last: finishing resets the optional that the sequence reference points into.
    if (sequence.done()) finishFloorNineIntro();
  } catch (...) {
    // The sequence is only a look around: whatever fails in it, the clean-up still runs.
    finishFloorNineIntro();
  }
}

// The skip button, Escape, the end of the sequence, a lost floor and a failure all lead here. The
// flag is tested and cleared first, so the clean-up is done once, whichever comes first.
void Game::finishFloorNineIntro() {
  if (!flow_.floorNineIntroRunning) return;
  flow_.floorNineIntroRunning = false;
  flow_.floorNineIntro.reset();
  flow_.floorNinePanTarget.reset();
  flow_.floorNineShown.clear();
  camera_.releaseCinematicFocus();
  if (browser_.dom->exists(kFloorNineIntroId)) browser_.dom->removeElement(kFloorNineIntroId);
  // If the run has ended in the meantime there is no pause state left to restore.
  if (ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr) run->isPaused = flow_.floorNinePausedBefore;
  save();
}

// --- skill-point flights ---

void Game::queueExpeditionSkillPointFlights(double points, double x, double y) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values;
  // the second test refuses infinity.
  if (!(points > 0) || !std::isfinite(points)) return;
  // Off the floor maps there is no flight to watch, so the points are credited immediately.
  if (!expedition_ || !expedition_->isInRun() || !flowIsRunMap(currentMap)) {
    bankExpeditionSkillPoints(points);
    return;
  }
  // The start point is turned into screen pixels here: x 500 with the camera at 300 and a zoom of
  // 2 gives 400. From then on the flight does not depend on camera movement.
  flow_.flights.queue(points, (x - cameraX) * zoom, (y - cameraY) * zoom, screenWidth, screenHeight, random_);
}

void Game::updateExpeditionSkillPointFlights(double dt) {
  if (flow_.flights.flights().empty()) {
    flow_.flights.update(dt, screenWidth);
    return;
  }
  // Leaving the run or its floor maps cuts the flights short; their points are banked at once and
  // not lost.
  if (!expedition_ || !expedition_->isInRun() || !flowIsRunMap(currentMap)) {
    flushPendingExpeditionSkillPointFlights();
    return;
  }
  // The update returns the points that landed in this step, and only those are credited now.
  const double landed = flow_.flights.update(dt, screenWidth);
  if (landed > 0) bankExpeditionSkillPoints(landed);
}

// The test for a positive sum keeps the badge, the prompt and the refresh quiet when nothing was
// in flight.
void Game::flushPendingExpeditionSkillPointFlights() {
  const double pending = flow_.flights.flushAll();
  if (pending > 0) bankExpeditionSkillPoints(pending);
}

void Game::bankExpeditionSkillPoints(double points) {
  // The points are granted first, so that the badge, the prompt and the refresh that follow work
  // with the new total.
  grantExpeditionSkillPointsDirect(points);
  flow_.flights.pulse();
  updateParrotSkillPointBadge(true);
  if (points > 0) triggerExpeditionSpendPointsPrompt();
  requestExpeditionUiRefresh();
}

// --- the interface refresh ---

bool Game::isOnExpeditionRunMap() const {
  return expedition_ && expedition_->isInRun() && (flowIsRunMap(currentMap) || isSecretRoomMap(currentMap));
}

void Game::requestExpeditionUiRefresh(bool force) {
  // During a run the kills come fast: the refresh waits for the throttled step.
  if (!force && isOnExpeditionRunMap()) {
    flow_.uiRefreshPending = true;
    return;
  }
  updateExpeditionUI(false);
}

// The quick form leaves out reconciling the parrot's progress and only updates the currency
// display.
void Game::updateExpeditionUI(bool quick) {
  if (!quick && expedition_) expedition_->reconcileParrotProgress(state_.parrot);
  updateCurrencyHUD();
}

void Game::updateExpeditionUiRefreshQueue(double dt) {
  // The timer also runs while nothing is pending, so the first request after a quiet spell is
  // served on the next step. A request 0.05 s after the last refresh waits about 0.07 s more, and
  // further ones in that time join it.
  flow_.uiRefreshTimer += dt;
  if (!flow_.uiRefreshPending || flow_.uiRefreshTimer < kExpeditionUiRefreshInterval) return;
  flow_.uiRefreshTimer = 0;
  flow_.uiRefreshPending = false;
  // Quick on a floor map during a run, full elsewhere; a secret room therefore gets the full
  // refresh although its requests are throttled too.
  updateExpeditionUI(flowIsRunMap(currentMap) && expedition_ && expedition_->isInRun());
}

// --- the end of the floors ---

void Game::onExpeditionEnemyDefeated(int floor, std::string_view type, bool isBoss) {
  const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
  // The notice belongs to one event: the boss of this type falling on floor 1 of a night run.
  if (!run || !run->nightMode || floor != 1 || !isBoss || type != "ice-fire-guardian") return;
  if (state_.hasSeenExpeditionEndOfContent.value_or(false)) return;
  // Set before the notice is built, so later defeats do not show it again, even if the element
  // could not be created.
  state_.hasSeenExpeditionEndOfContent = true;
  requestSave();
  Dom& dom = *browser_.dom;
  constexpr std::string_view id = "expedition-end-of-content";
  const std::string parent = dom.exists("game-area") ? "game-area" : std::string(Dom::kBody);
  if (dom.exists(id) || !dom.createElement(parent, "div", id)) return;
  dom.setAttribute(id, "class", "expedition-end-of-content");
  dom.setAttribute(id, "role", "status");
  dom.setStyle(id, "width", "360px");
  dom.setStyle(id, "--notice-accent", "#c9b0e0");
  MarkupBuilder m;
  m.open("div").attr("class", "expedition-end-of-content-portal").text(translateText("expedition.endOfContent.portal")).close();
  m.open("h2").attr("class", "expedition-end-of-content-title").text(translateText("expedition.endOfContent.title")).close();
  m.open("p").attr("class", "expedition-end-of-content-body").text(translateText("expedition.endOfContent.body")).close();
  m.open("button")
      .attr("type", "button")
      .attr("id", "expedition-end-of-content-continue")
      .attr("class", "qwib-btn")
      .text(translateText("expedition.endOfContent.continuePlaying"))
      .close();
  dom.setMarkup(id, m.build());
  // As with the floor-nine skip button, one listener matched by id is enough for the element's
  // whole life.
  if (!flow_.endOfContentListener) {
    flow_.endOfContentListener = dom.addEventListener("click", [this](DomEvent& e) {
      if (e.targetId != "expedition-end-of-content-continue") return;
      if (soundManager_) soundManager_->playClick();
      if (browser_.dom->exists("expedition-end-of-content")) browser_.dom->removeElement("expedition-end-of-content");
    });
  }
}

// --- clicks ---

bool Game::handleExpeditionPointerDown(double worldX, double worldY) {
  // The tests run from the topmost thing down, and the first that takes the click returns true.
  // False means that nothing here wanted it.
  if (!expedition_) return false;
  // 1. The wheel over the hub portal.
  if (isInExpeditionHub() && isExpeditionFloorWheelOpen()) {
    const FloorWheelLayout layout = expeditionFloorWheelLayout();
    if (auto mode = hitFloorWheelModeButton(flow_.wheel, layout, worldX, worldY)) {
      chooseExpeditionFloorWheelMode(*mode);
      return true;
    }
    // A click on a card is used up even when the floor is refused; the refusal text is the answer.
    if (auto card = hitFloorWheelCard(flow_.wheel, layout, worldX, worldY)) {
      tryStartExpeditionFloor(card->floor, card->mode == FloorWheelMode::Night);
      return true;
    }
    const auto portal = expedition_->getPortalTriggerForMap(ExpeditionManager::HUB_MAP_ID, "enter_expedition");
    // Outside the buttons, the cards and the portal's circle, a click closes the wheel. Inside the
    // circle it falls through to the hub portal below, which toggles the wheel.
    if (!portal || std::hypot(worldX - portal->x, worldY - portal->y) > portal->radius) {
      if (soundManager_) soundManager_->playClick();
      closeExpeditionFloorWheel();
      return true;
    }
  }
  // A portal is a circle with its edge included; a type that has no portal on this map is never
  // hit.
  const auto hits = [&](std::string_view type) {
    const auto portal = expedition_->getPortalTriggerForMap(currentMap, type);
    return portal && std::hypot(worldX - portal->x, worldY - portal->y) <= portal->radius;
  };
  // 8. The hub portal.
  if (isInExpeditionHub() && hits("enter_expedition")) {
    tryStartExpedition();
    return true;
  }
  const Vec2 player{state_.player.x, state_.player.y};
  // The hub's training dummy takes the parrot's commands.
  if (currentMap == ExpeditionManager::HUB_MAP_ID && expeditionCombat_ &&
      expeditionCombat_->handleParrotCommand(worldX, worldY, player))
    return true;
  // What follows belongs to a run; the wheel, the portal and the dummy above also work without
  // one.
  if (!expedition_->isInRun()) return false;
  // The Reqwib room's table and button; every click while its ritual plays.
  if (tryHandleParrotReqwibCanvasInteraction(worldX, worldY)) return true;
  if (tryHandleQwibsmithClick(worldX, worldY)) return true;
  // 9. The floor-one mine entrance and the secret rooms' return.
  if (tryHandleFloorOneMineEntranceInteraction(worldX, worldY)) return true;
  if (isSecretRoomMap(currentMap) && hits("secret_room_return")) {
    runExpeditionPortalFlash([this] { return expedition_->tryExitSecretRoom(); });
    return true;
  }
  // 10. Parrot commands, then the exit, the secret-room entry and the return portal of a run map.
  if ((flowIsRunMap(currentMap) || isSecretRoomMap(currentMap)) && expeditionCombat_ &&
      expeditionCombat_->handleParrotCommand(worldX, worldY, player))
    return true;
  // The exit, the secret-room entry and the return portal exist only on the floor maps, so a
  // secret room ends here.
  if (!flowIsRunMap(currentMap)) return false;
  const ExpeditionRun* run = expedition_->getActiveRun();
  if (run->exitPortal && run->exitPortal->active &&
      std::hypot(worldX - run->exitPortal->x, worldY - run->exitPortal->y) <= 70) {
    const int next = run->currentFloor + 1;
    // A day run needs the evolution for the next floor: leaving floor 3 is measured against floor
    // 4. Night runs are exempt, and past floor 9 there is no requirement to look up.
    if (!run->nightMode && next <= 9 && state_.evolutionCount < floorWheelEvolutionRequired(next)) {
      showFloatText(flowText("misc.requiresEvolutionN", "n", std::to_string(floorWheelEvolutionRequired(next))),
                    state_.player.x, state_.player.y - 50, kFlowRed);
      return true;
    }
    // Points still flying are credited before the floor they were earned on is left.
    flushPendingExpeditionSkillPointFlights();
    expedition_->tryAdvanceToNextFloor();
    return true;
  }
  if (hits("secret_room_enter")) {
    runExpeditionPortalFlash([this] { return expedition_->tryEnterSecretRoom(); });
    return true;
  }
  if (hits("return_hub")) {
    if (soundManager_) soundManager_->playClick();
    endExpeditionWithTransition();
    return true;
  }
  return false;
}

// Hides the canvas for the length of a portal change: it darkens for 160 ms, the change runs while
// it is invisible, and it returns in another 160 ms.
void Game::runExpeditionPortalFlash(std::function<bool()> change) {
  if (isTransitioning) return;
  Dom& dom = *browser_.dom;
  // Without a game area there is nothing to animate, so the change runs directly and without a
  // sound.
  if (!dom.exists("game-area")) {
    change();
    return;
  }
  // Stops the player, so that neither held input nor leftover speed moves the bird during the
  // flash.
  input_.clearImmediateState(state_.player.x, state_.player.y);
  motion.velocityX = 0;
  motion.velocityY = 0;
  if (dom.exists(kPortalFlashId)) dom.removeElement(kPortalFlashId);
  dom.createElement("game-area", "div", kPortalFlashId);
  dom.setAttribute(kPortalFlashId, "class", "expedition-portal-flash");
  dom.setStyle(kPortalFlashId, "transition", "opacity 160ms ease");
  dom.setStyle(kPortalFlashId, "opacity", "0.7");
  dom.setStyle(kCanvasId, "transition", "opacity 160ms ease, transform 160ms ease, filter 160ms ease");
  dom.setStyle(kCanvasId, "opacity", "0");
  dom.setStyle(kCanvasId, "transform", "scale(0.96)");
  dom.setStyle(kCanvasId, "filter", "brightness(0.5)");
  browser_.timers->setTimeout(160, [this, change = std::move(change)] {
    Dom& d = *browser_.dom;
    // Only a successful change is given a sound, but the canvas is restored in either case;
    // otherwise a refused change would leave it invisible.
    const bool changed = change();
    if (changed && soundManager_) soundManager_->playClick();
    d.setStyle(kCanvasId, "opacity", "");
    d.setStyle(kCanvasId, "transform", "");
    d.setStyle(kCanvasId, "filter", "");
    if (d.exists(kPortalFlashId)) d.setStyle(kPortalFlashId, "opacity", "0");
    // The transition style is removed only after the way back has played, because without it the
    // canvas would jump to full view.
    browser_.timers->setTimeout(160, [this] {
      if (browser_.dom->exists(kPortalFlashId)) browser_.dom->removeElement(kPortalFlashId);
      browser_.dom->setStyle(kCanvasId, "transition", "");
    });
  });
}

// --- the cursor ---

std::optional<std::string> Game::expeditionCursorAt(double worldX, double worldY) const {
  // An empty result means that nothing of the expedition lies under the pointer.
  if (!expedition_) return std::nullopt;
  if (isInExpeditionHub() && isExpeditionFloorWheelOpen()) {
    const FloorWheelLayout layout = expeditionFloorWheelLayout();
    if (auto card = hitFloorWheelCard(flow_.wheel, layout, worldX, worldY))
      return std::string(card->available ? "pointer" : "not-allowed");
    if (auto mode = hitFloorWheelModeButton(flow_.wheel, layout, worldX, worldY)) {
      // The day button always shows as usable; the night button follows the same unlock that
      // chooseExpeditionFloorWheelMode tests.
      const bool usable = *mode == FloorWheelMode::Day || expedition_->isNightModeUnlocked();
      return std::string(usable ? "pointer" : "not-allowed");
    }
  }
  const auto over = [&](std::string_view type) {
    const auto portal = expedition_->getPortalTriggerForMap(currentMap, type);
    return portal && std::hypot(worldX - portal->x, worldY - portal->y) <= portal->radius;
  };
  if (isInExpeditionHub() && over("enter_expedition")) return std::string("pointer");
  if (!expedition_->isInRun()) return std::nullopt;
  for (std::string_view type : {"return_hub", "secret_room_enter", "secret_room_return"})
    if (over(type)) return std::string("pointer");
  if (isPointInsideParrotReqwibCanvasInteractable(worldX, worldY)) return std::string("pointer");
  const ExpeditionRun* run = expedition_->getActiveRun();
  // The exit uses the same reach of 70 as the click test, so the pointer changes exactly where a
  // click would count.
  if (run->exitPortal && run->exitPortal->active &&
      std::hypot(worldX - run->exitPortal->x, worldY - run->exitPortal->y) <= 70)
    return std::string("pointer");
  return std::nullopt;
}

bool Game::isOverHubParrotCommandTarget(double worldX, double worldY) const {
  if (currentMap != ExpeditionManager::HUB_MAP_ID || !expeditionCombat_) return false;
  // An open wheel lies over the dummy: whatever it offers under the pointer comes before a parrot
  // command.
  if (isExpeditionFloorWheelOpen() && expeditionCursorAt(worldX, worldY)) return false;
  return expeditionCombat_->trainingDummy().isCommandTargetAt(worldX, worldY);
}

// --- the text view ---

Json Game::expeditionFloorWheelText() const {
  const FloorWheelState& w = flow_.wheel;
  return {{"phase", std::string(floorWheelPhaseName(w.phase))},
          {"mode", std::string(floorWheelModeName(w.mode))},
          {"open", isExpeditionFloorWheelOpen()},
          {"highestStartableFloor", highestStartableFloor(expeditionFloorWheelFacts())},
          {"nightUnlocked", expedition_ && expedition_->isNightModeUnlocked()},
          {"pendingSkillPointFlights", flow_.flights.flights().size()},
          {"transitionRunning", flow_.startOverlayRunning}};
}

}  // namespace qwib

#include "game/browser/canvas2d.h"
#include "game/render/expedition_floor_wheel_renderer.h"
#include "game/render/game_assets.h"

namespace qwib {

void Game::renderExpeditionFlowOverlay() {
  if (!canvas2d_ || !canvasId_) return;
  // A closing wheel is still drawn; only the Closed phase leaves it out.
  const bool wheel = currentMap == ExpeditionManager::HUB_MAP_ID && flow_.wheel.phase != FloorWheelPhase::Closed;
  if (!wheel && flow_.flights.flights().empty()) return;
  CanvasContext ctx = canvas2d_->context(canvasId_);
  if (wheel) {
    const FloorWheelLayout layout = expeditionFloorWheelLayout();
    FloorWheelDrawInput in;
    // The draw input only points to the layout, so the layout must live until the drawing call
    // below has returned.
    in.layout = &layout;
    const InputSnapshot pointer = input_.getState();
    if (auto card = hitFloorWheelCard(flow_.wheel, layout, pointer.mouseX, pointer.mouseY)) in.hoveredIndex = card->index;
    in.dayLabel = flowUpper(translateText("expedition.flow.day"));
    in.nightLabel = flowUpper(translateText("expedition.flow.night"));
    // Called by card, so the wheel's renderer needs no translations of its own. The line and the
    // title are both put into capitals here.
    in.texts = [](const FloorWheelCard& c) {
      FloorWheelCardTexts t;
      t.floorLine = flowUpper(flowFloorLine(c.floorKey));
      switch (c.title) {
        case FloorCardTitle::TotemActive: t.title = translateText("expedition.flow.totemActive"); break;
        case FloorCardTitle::NightLocked: t.title = translateText("expedition.nightMode.locked"); break;
        case FloorCardTitle::NightTitle: t.title = translateText("expedition.nightMode.title"); break;
        case FloorCardTitle::RequiresEvo:
          t.title = flowText("misc.requiresEvolutionN", "n", std::to_string(c.requiredEvolution));
          break;
        case FloorCardTitle::FloorTitle: t.title = translateText(getExpeditionFloorPlan(c.floor, false).titleKey); break;
      }
      t.title = flowUpper(t.title);
      return t;
    };
    // The wheel is drawn in world units. With a render scale of 2, a zoom of 1.5 and the camera at
    // 100, s is 3 and world x 120 lands on canvas pixel 60.
    const double s = canvasRenderScale * zoom;
    ctx.setTransform(s, 0, 0, s, -cameraX * s, -cameraY * s);
    drawExpeditionFloorWheel(ctx, in);
  }
  if (!flow_.flights.flights().empty()) {
    // The flights are already in screen pixels since they were queued, so only the render scale
    // applies; camera and zoom would be counted twice.
    ctx.setTransform(canvasRenderScale, 0, 0, canvasRenderScale, 0, 0);
    drawExpeditionSkillPointFlights(ctx, flow_.flights, screenWidth,
                                    assets_ ? assets_->sheet("expeditionSkillPointCoinSprite") : ImageId{});
  }
  // Leaves the context without a transform, so later drawing does not inherit the wheel's or the
  // flights' scale.
  ctx.setTransform(1, 0, 0, 1, 0, 0);
}

}  // namespace qwib
