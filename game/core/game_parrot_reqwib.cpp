// The parrot's Reqwib in the game: the room's host over the state, the expedition and the
// player, the cinematic's step, the hub transition, the ready button of the floating stack,
// the ritual wave's shake and the room's view for the renderer.
#include <cmath>
#include <memory>
#include <string>

#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/parrot/sacrifice_altar.h"
#include "game/core/game_parrot_host.h"
#include "game/core/update_step_table.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_run.h"
#include "game/expedition/expedition_state.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_reqwib.h"
#include "game/parrot/parrot_reqwib_host.h"
#include "game/parrot/parrot_texts.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/ui/hud/hud.h"

namespace qwib {

namespace {

// Element id of the floating button. It is both the key for the floating stack's rule and the
// target the press listener compares, so the two stay in step through this one constant.
constexpr std::string_view kReqwibReadyId = "parrot-reqwib-ready-btn";
constexpr std::string_view kReqwibOverlayId = "parrot-reqwib-transition-overlay";
// Delay of the fade timers in ms. The overlay's own style spells the same length as 0.45s, so
// change both together, or the hub swap happens before the screen is fully white.
constexpr double kReqwibFadeMs = 450;
// Time the screen stays white after the swap to the hub. The whole transition lasts 450 + 180 +
// 450 = 1080 ms.
constexpr double kReqwibHoldWhiteMs = 180;

}  // namespace

// Joins the room's logic to the game: the room asks and acts only through these overrides, while
// Game forwards its own queries to the room member. It holds a plain reference to the game, so it
// must not outlive it.
struct Game::GameParrotReqwib final : ParrotReqwibHost {
  explicit GameParrotReqwib(Game& game) : game(game), room(*this) {}

  // Gathered anew on each call, so the result is a snapshot. Without an expedition manager the
  // expedition fields keep the defaults of the struct.
  ParrotReqwibFacts facts() const override {
    ParrotReqwibFacts f;
    f.reqwibCount = game.state_.parrot.reqwibCount;
    f.evolutionCount = game.state_.evolutionCount;
    if (game.expedition_) {
      const ExpeditionState& e = game.expedition_->record();
      f.highestFloorReached = e.highestFloorReached;
      // A record without a version counts as 0, which the room view later reads as an archivist
      // not yet beaten, whatever the defeat flag says.
      f.archivistEncounterVersion = e.archivistEncounterVersion.value_or(0);
      f.archivistDefeated = e.archivistDefeated.value_or(false);
    }
    return f;
  }
  // The map alone is not enough: a run must be active too, so a room map without a run does not
  // count as being in the room.
  bool inRoom() const override {
    return game.expedition_ && game.expedition_->isInRun() && game.currentMap == PARROT_REQWIB_ROOM_MAP_ID;
  }
  double spendableSkillPoints() const override {
    return game.parrotManager_ ? game.parrotManager_->getSpendableSkillPoints() : 0;
  }
  bool reducedMotion() const override { return game.browser_.media && game.browser_.media->prefersReducedMotion(); }
  Vec2 playerPosition() const override { return {game.state_.player.x, game.state_.player.y}; }
  // Pins the player to a point. Position, velocity and input are set together, because leftover
  // speed or a held direction could carry the bird away from the point again.
  void holdPlayer(Vec2 at, bool peck) override {
    game.state_.player.x = at.x;
    game.state_.player.y = at.y;
    game.motion.velocityX = 0;
    game.motion.velocityY = 0;
    game.input_.clearImmediateState(at.x, at.y);
    if (peck) {
      game.motion.currentAnim = PlayerAnim::Peck;
      // Only lengthens the peck: with 0.05 left the timer becomes 0.2, with 0.5 left it stays 0.5.
      game.motion.peckTimer = std::max(game.motion.peckTimer, 0.2);
    }
  }
  void floatText(const std::string& text, double raise, std::string_view color) override {
    // The raise is subtracted because y grows downwards, so a larger raise puts the text higher
    // above the player.
    game.showFloatText(text, game.state_.player.x, game.state_.player.y - raise, color);
  }
  std::string text(std::string_view key, int floor) const override {
    // A floor of 0 or less means the text has no floor to fill in and is translated as it stands.
    if (floor > 0) return formatText(key, {{"floor", std::to_string(floor)}}).text;
    return translateText(key);
  }
  void playClick() override {
    if (game.soundManager_) game.soundManager_->playClick();
  }
  void playEvolution() override {
    if (game.soundManager_) game.soundManager_->playEvolution();
  }
  // Hands out the live state, not a copy, so what the room writes here is at once the game's
  // parrot state.
  ParrotState* parrot() override { return &game.state_.parrot; }
  double goldOre() const override { return game.parrotHost_ ? game.parrotHost_->goldOre() : 0; }
  void setGoldOre(double amount) override {
    if (game.parrotHost_) game.parrotHost_->setGoldOre(amount);
  }
  std::string strangeKeyName() const override {
    const ArtifactDefinition* key = findArtifactById(STRANGE_KEY_ID);
    return key ? parrotItemDisplayName(*key) : std::string();
  }
  // Brings the rest of the game in line after the room has reset the parrot. The expedition goes
  // first, then the bonuses, then the displays that show them, and the save is asked for last so
  // that it follows all these changes.
  void afterParrotReset(int) override {
    game.resetParrotForgeSelections();
    if (SacrificeAltar* altar = game.sacrificeAltar()) altar->resetAnimation();
    if (game.expedition_) {
      game.expedition_->resetForParrotReqwib();
      // The level is put back to one by hand after the manager's own reset, and the parrot's
      // progress is reconciled only once these values stand.
      ExpeditionProgress& p = game.expedition_->record().progress;
      p.level = 1;
      p.xp = 0;
      p.xpToNextLevel = EXPEDITION_LEVEL_ONE_XP;
      p.totalXpEarned = 0;
      p.levelUpPulse = false;
      game.expedition_->reconcileParrotProgress(game.state_.parrot);
    }
    if (game.parrotManager_) game.parrotManager_->refreshParrotBonuses();
    game.updateCurrencyHUD();
    game.refreshParrotMenu();
    game.requestExpeditionUiRefresh(true);
    game.requestSave();
  }
  // The game runs the fade because it owns the page and the timers; it calls back into
  // room.finish() when the screen is white.
  void beginHubTransition() override { game.runParrotReqwibHubTransition(); }

  // Declared before the room so that it is initialised first: the room receives this host in its
  // constructor, and the overrides need the reference.
  Game& game;
  ParrotReqwib room;
  bool readyPressHandled = false;  // a pointer press is followed by its click
  bool roomEntryPending = false;   // the ready button's run is on its way to the room
};

// The deleter lives here because the struct is complete only in this file; elsewhere the owning
// pointer sees just a declared type.
void Game::GameParrotReqwibDeleter::operator()(GameParrotReqwib* reqwib) const { delete reqwib; }

// The host is made first, since both the update step and the button's rule reach the room through
// it.
void Game::createParrotReqwib() {
  parrotReqwib_.reset(new GameParrotReqwib(*this));
  // The game owns the step and the step table gets a reference to it. The unique_ptr keeps the
  // step's address fixed while the vector grows.
  ownSteps_.push_back(std::make_unique<FunctionStep>([this](double dt) {
    updateParrotReqwibCinematic(dt);
    return true;
  }));
  steps_->add(UpdateStepId::Expedition, *ownSteps_.back());
  createParrotReqwibReadyButton();
}

// This query and its neighbours that need the room answer false until createParrotReqwib() has
// run, so callers need no check of their own.
bool Game::isInParrotReqwibRoom() const { return parrotReqwib_ && parrotReqwib_->room.isInRoom(); }
bool Game::canPerformParrotReqwibOne() const { return parrotReqwib_ && parrotReqwib_->room.canPerformOne(); }
bool Game::canPerformParrotReqwib() const { return parrotReqwib_ && parrotReqwib_->room.canPerform(); }
// A pure test of the point: it does not ask whether the player is in the room.
bool Game::isPointInsideParrotReqwibTable(double x, double y) const { return ParrotReqwib::isPointInsideTable(x, y); }

bool Game::isPointInsideParrotReqwibCanvasInteractable(double x, double y) const {
  return parrotReqwib_ && parrotReqwib_->room.isPointInsideCanvasInteractable(x, y);
}

bool Game::tryHandleParrotReqwibCanvasInteraction(double x, double y) {
  return parrotReqwib_ && parrotReqwib_->room.tryHandleCanvasInteraction(x, y);
}

// Runs once per expedition step: first settles a waiting room entry, then advances the room, also
// while an entry is still waiting.
void Game::updateParrotReqwibCinematic(double dt) {
  if (!parrotReqwib_) return;
  GameParrotReqwib& r = *parrotReqwib_;
  // A start slides to the hub or the floor while the new run asks for the room, and that second
  // change is refused: the run waits, marked for the room, until the slide is over.
  if (r.roomEntryPending && expedition_ && !isTransitioning) {
    const ExpeditionRun* run = expedition_->getActiveRun();
    const int floorMap = ExpeditionManager::getRunMapForFloor(3, false);
    // Enters only from the day map of floor 3, and only if the run names that map as the way back
    // from its secret room. The mark is cleared before the call, so the entry is tried once.
    if (run && run->currentFloor == 3 && currentMap != PARROT_REQWIB_ROOM_MAP_ID &&
        run->secretRoomOriginMapId == floorMap) {
      r.roomEntryPending = false;
      expedition_->enterCurrentFloorSecretRoom();
    } else if ((run && currentMap == PARROT_REQWIB_ROOM_MAP_ID) || !flow_.startOverlayRunning) {
      r.roomEntryPending = false;
    }
  }
  r.room.update(dt);
}

bool Game::isParrotReqwibCinematicActive() const { return parrotReqwib_ && parrotReqwib_->room.isActive(); }

// The pointer leads into the room's own data and is null when nothing plays, so fetch it anew for
// each use instead of storing it.
const ParrotReqwibCinematic* Game::parrotReqwibCinematic() const {
  if (!parrotReqwib_ || !parrotReqwib_->room.cinematic()) return nullptr;
  return &*parrotReqwib_->room.cinematic();
}

// Hides the change of map behind white: fade in until 450 ms, swap to the hub, hold until 630 ms,
// fade out and remove the overlay at 1080 ms. The timers run even if the overlay could not be
// created, so the room is still finished.
void Game::runParrotReqwibHubTransition() {
  Dom& dom = *browser_.dom;
  Timers& timers = *browser_.timers;
  const std::string parent = dom.exists("game-area") ? "game-area" : std::string(Dom::kBody);
  // An overlay left from an earlier transition would already be white or half faded, so a new one
  // starts from opacity 0.
  if (dom.exists(kReqwibOverlayId)) dom.removeElement(kReqwibOverlayId);
  if (dom.createElement(parent, "div", kReqwibOverlayId)) {
    dom.setAttribute(kReqwibOverlayId, "class", "expedition-transition-overlay");
    dom.setStyle(kReqwibOverlayId, "background", "#ffffff");
    dom.setStyle(kReqwibOverlayId, "z-index", "3600");
    dom.setStyle(kReqwibOverlayId, "opacity", "0");
    dom.setStyle(kReqwibOverlayId, "animation", "none");
    dom.setStyle(kReqwibOverlayId, "transition", "opacity 0.45s ease");
    // The opacity changes one frame later so that the browser has the 0 as a starting point; set
    // at once, the white would appear without a fade.
    timers.requestAnimationFrame([&dom](double) {
      if (dom.exists(kReqwibOverlayId)) dom.setStyle(kReqwibOverlayId, "opacity", "1");
    });
  }
  timers.setTimeout(kReqwibFadeMs, [this] {
    // The cinematic ends, the player is placed and the expedition moves to the hub in one go,
    // while the white covers it.
    if (parrotReqwib_) parrotReqwib_->room.finish();
    placePlayerAtExpeditionSpawn(ExpeditionManager::HUB_MAP_ID, "enter_expedition");
    if (expedition_) expedition_->goToHub();
    browser_.timers->setTimeout(kReqwibHoldWhiteMs, [this] {
      Dom& d = *browser_.dom;
      if (d.exists(kReqwibOverlayId)) d.setStyle(kReqwibOverlayId, "opacity", "0");
      browser_.timers->setTimeout(kReqwibFadeMs, [this] {
        if (browser_.dom->exists(kReqwibOverlayId)) browser_.dom->removeElement(kReqwibOverlayId);
      });
    });
  });
}

// --- the ready button ---

void Game::createParrotReqwibReadyButton() {
  HudButtonRule rule;
  rule.show = [this] {
    // Besides the room's own conditions the button needs an expedition run map underfoot.
    const bool shown = isOnExpeditionRunMap() && canPerformParrotReqwib();
    if (shown) updateParrotReqwibReadyButton();  // in the language of the day
    return shown;
  };
  rule.labelKey = [] { return std::string("misc.parrotReqwibReadyButton"); };
  // The rule is connected even when the button itself cannot be made just below.
  hud_->floatingButtons().connect(kReqwibReadyId, std::move(rule));
  Dom& dom = *browser_.dom;
  // Leaving when the button already exists also keeps its two listeners from being added twice.
  if (!dom.exists("game-area") || dom.exists(kReqwibReadyId)) return;
  dom.createElement("game-area", "button", kReqwibReadyId);
  dom.setAttribute(kReqwibReadyId, "type", "button");
  dom.setAttribute(kReqwibReadyId, "class", "qwib-btn pixel-floating-btn parrot-reqwib-ready-btn");
  dom.setStyle(kReqwibReadyId, "display", "none");
  updateParrotReqwibReadyButton();
  // One handler serves both events: a pointer press acts on pointerdown, while a click without
  // one, as from the keyboard, acts on click.
  const auto press = [this](DomEvent& e) {
    if (e.targetId != kReqwibReadyId || !parrotReqwib_) return;
    if (e.type == "click" && parrotReqwib_->readyPressHandled) {
      parrotReqwib_->readyPressHandled = false;
      return;
    }
    // Noted before the checks below, so the click that follows a refused press is swallowed too.
    parrotReqwib_->readyPressHandled = e.type != "click";
    if (!canPerformParrotReqwib() || isTransitioning) return;
    if (soundManager_) soundManager_->playClick();
    ExpeditionStartTransitionOptions options;
    options.enterSecretRoom = true;
    // The mark takes the result of the start, so a refused start leaves nothing waiting for
    // updateParrotReqwibCinematic().
    parrotReqwib_->roomEntryPending = startExpeditionWithTransition(3, options);
  };
  dom.addEventListener("pointerdown", press);
  dom.addEventListener("click", press);
}

// Writes the label and tooltip in the current language. It is called at creation and whenever the
// rule finds the button shown, and does nothing without the element.
void Game::updateParrotReqwibReadyButton() {
  Dom& dom = *browser_.dom;
  if (!dom.exists(kReqwibReadyId)) return;
  const std::string title = translateText("misc.parrotReqwibReadyButton");
  dom.setText(kReqwibReadyId, title);
  dom.setAttribute(kReqwibReadyId, "data-game-tooltip-title", title);
  dom.setAttribute(kReqwibReadyId, "data-game-tooltip-desc", translateText("misc.parrotReqwibReadyTooltip"));
}

// --- drawing ---

void Game::fillParrotReqwibRoomView(RenderContext& c) {
  if (!isInParrotReqwibRoom()) {
    c.parrotReqwibRoom.reset();
    return;
  }
  const ParrotReqwibFacts facts = parrotReqwib_->facts();
  // An existing view is reused between frames, so anything that may vanish, such as the cinematic,
  // has to be cleared explicitly.
  ParrotReqwibRoomView& v = c.parrotReqwibRoom ? *c.parrotReqwibRoom : c.parrotReqwibRoom.emplace();
  v.reqwibCount = normalizeParrotReqwibCount(facts.reqwibCount);
  v.dueTarget = dueParrotReqwibTarget(facts);
  // The defeat counts only together with an encounter version of at least 1.
  v.archivistDefeated = facts.archivistEncounterVersion >= 1 && facts.archivistDefeated;
  v.cardLines[0] = formatText("misc.parrotReqwibReachFloor", {{"floor", "3"}}).text;
  v.cardLines[1] = formatText("misc.parrotReqwibReachFloor", {{"floor", "7"}}).text;
  v.cardLines[2] = formatText("misc.hatRequirementBossFloor", {{"floor", "9"}}).text;
  for (int i = 0; i < 3; ++i) {
    // Title keys count from 1 and the arrays from 0: row 0 takes title 1 and the first grant text.
    v.rowTitles[static_cast<size_t>(i)] = translateText(parrotReqwibTitleKey(i + 1));
    static constexpr const char* kGrants[3] = {"misc.parrotReqwibGrantsOne", "misc.parrotReqwibGrantsTwo",
                                               "misc.parrotReqwibGrantsThree"};
    v.rowGrants[static_cast<size_t>(i)] = translateText(kGrants[i]);
  }
  v.buttonLabel = translateText("misc.reqwibRoomTitle");
  v.tableSheet = assets_ ? assets_->sheet("parrotReqwibTableSprite") : ImageId{};
  v.orbSheet = assets_ ? assets_->sheet("parrotReqwibOrbSprite") : ImageId{};
  // The cinematic is copied into the view, so drawing does not depend on the room's data staying
  // in place.
  if (const ParrotReqwibCinematic* cinematic = parrotReqwibCinematic())
    v.cinematic = *cinematic;
  else
    v.cinematic.reset();
}

// Adds the shake on top of the camera's position. The camera must be worked out anew before each
// call, or the offsets would add up from frame to frame.
void Game::addParrotReqwibRitualShake() {
  const ParrotReqwibCinematic* c = parrotReqwibCinematic();
  if (!c || currentMap != PARROT_REQWIB_ROOM_MAP_ID) return;
  const Vec2 shake = parrotReqwibRitualShake(*c, zoom);
  cameraX += shake.x;
  cameraY += shake.y;
}

}  // namespace qwib
