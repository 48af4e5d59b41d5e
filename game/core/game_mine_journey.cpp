// The giant challenge in the running game: the cart's clicks, the journey's events (the
// party placed, the collapse's transition, sound and class), its step and its view.
#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/core/update_steps.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/mine/mine_load.h"
#include "game/nest/nest_effects.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/story/dialogue_manager.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Ties the giant challenge's `MineJourney` to the game. A click on the cart starts a trip or the
// way back and takes the transition lock; the journey's events then place the party, start the
// collapse's effects and release the lock. `mineJourneyTransition_` tells this lock from a map
// change's, which shares `isTransitioning`. During a trip the passengers' world positions follow
// the journey, and the view is built afresh from its render state. The step here also advances the
// ores and sends out postponed currency updates.
constexpr const char* kCollapseClass = "mine-collapse-active";
constexpr const char* kCanvasContainer = "game-container";

}  // namespace

// Built on first use over the game's ore system. The const queries test the pointer instead, so
// asking about the cart or the collapse doesn't create a journey.
MineJourney& Game::mineJourney() {
  if (!mineJourney_) mineJourney_ = std::make_unique<MineJourney>(mineOreSystem());
  return *mineJourney_;
}

bool Game::isMineChallengeActive() const { return mineJourney_ && mineJourney_->isActive(); }

MineJourneyStart Game::mineJourneyRecord() const {
  MineJourneyStart r;
  r.highestArea = mineHighestArea(state_.mine);
  // Goes together with the wall clock below, not with the timers' `now`; an unset respawn time is
  // passed as 0.
  r.bossRespawnAt = state_.mine.bossRespawnAt.value_or(0);
  r.wallNowMs = browser_.timers ? browser_.timers->wallClockMs() : 0;
  r.reducedMotion = browser_.media && browser_.media->prefersReducedMotion();
  return r;
}

bool Game::isPointInsideMineCart(double x, double y) const {
  if (currentMap != map_id::kMineRoom || !mineJourney_) return false;
  return mineJourney_->isPointInsideCart(x, y);
}

// True means the click is used up, even if the journey then refuses to start. False lets it go on
// to other handlers.
bool Game::tryHandleMineCartInteraction(double x, double y) {
  if (currentMap != map_id::kMineRoom || !isExpeditionRunActive()) return false;
  MineJourney& j = mineJourney();
  if (!j.isPointInsideCart(x, y)) return false;
  // A paused run (a dialogue, a cinematic) leaves the cart alone.
  if (!j.isTransitioning() && isMineJourneyClockHeld() && !isTransitioning) return false;
  // A click mid-trip or mid-collapse is swallowed: the cart is busy.
  if (j.isTransitioning() || isTransitioning) return true;
  // The same cart serves both ways: in the giant's room a click gives the challenge up.
  if (j.isBossRoom()) {
    returnFromMineBoss("abandoned");
  } else {
    beginMineCartRide();
  }
  return true;
}

bool Game::beginMineCartRide() {
  if (currentMap != map_id::kMineRoom || isTransitioning) return false;
  MineJourney& j = mineJourney();
  // Given before the start, so the trip begins with the present screen size and zoom.
  j.setViewport(screenWidth, screenHeight, zoom, desktopUiScale);
  const MineJourneyStart record = mineJourneyRecord();
  // A refused start returns before the lock is taken; otherwise the game would stay locked with no
  // trip to release it.
  if (!j.start(record, {state_.player.x, state_.player.y}, {mineCrow_.x, mineCrow_.y})) return false;
  mineCrow_.walking = false;
  setMineJourneyTransition(true);
  return true;
}

bool Game::returnFromMineBoss(const std::string& outcome) {
  MineJourney& j = mineJourney();
  // As with the ride out, the lock is taken only after the journey has accepted the return.
  if (!j.returnToMine(outcome, {state_.player.x, state_.player.y}, {mineCrow_.x, mineCrow_.y})) return false;
  mineCrow_.walking = false;
  setMineJourneyTransition(true);
  return true;
}

void Game::setMineJourneyTransition(bool on) {
  if (on) {
    isTransitioning = true;
    mineJourneyTransition_ = true;
    motion.velocityX = 0;
    motion.velocityY = 0;
    // Input held from before the click is dropped, so it doesn't move the player when the lock is
    // released.
    input_.clearImmediateState(state_.player.x, state_.player.y);
    return;
  }
  // A map change that took over the transition ends it itself.
  if (mineJourneyTransition_ && currentMap == map_id::kMineRoom) isTransitioning = false;
  mineJourneyTransition_ = false;
}

void Game::placeMinePigeon(MineJourneyPoint at, bool facingRight) {
  // A position that isn't finite is ignored, and the pigeon stays where it was.
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  // Kept inside the world: x 1200 in a world 1000 wide becomes 1000. The inner `max` keeps the
  // upper bound from falling below the lower one, which `clamp` doesn't allow.
  state_.player.x = std::clamp(at.x, 0.0, std::max(0.0, worldWidth));
  state_.player.y = std::clamp(at.y, 0.0, std::max(0.0, worldHeight));
  motion.facingRight = facingRight;
  motion.velocityX = 0;
  motion.velocityY = 0;
}

void Game::placeMineCrow(MineJourneyPoint at, bool facingLeft) {
  if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
  mineCrow_.x = at.x;
  mineCrow_.y = at.y;
  mineCrow_.facingLeft = facingLeft;
  mineCrow_.walking = false;
  syncQwibsmithMineWorker(false);  // the crow's own record goes where the journey puts it
}

void Game::handleMineJourneyEvent(const MineJourneyEvent& e) {
  MineJourney& j = mineJourney();
  switch (e.type) {
    case MineJourneyEventType::None:
      return;
    case MineJourneyEventType::CollapseStarted:
      // A collapse doesn't begin with a cart click, so the lock is taken here.
      setMineJourneyTransition(true);
      mineOreSystem().resetActiveTarget();
      motion.flyHeight = 0;
      mineCrow_.walking = false;
      nestTreeSmokeEffects().clear();  // the room's ore puffs go with the giant
      if (browser_.dom) browser_.dom->setClass(kCanvasContainer, kCollapseClass, true);
      if (soundManager_) soundManager_->playQwiboutExplosion(1);
      return;
    case MineJourneyEventType::CollapseImpact:
      if (soundManager_) soundManager_->playQwiboutExplosion(0.85);
      return;
    case MineJourneyEventType::Arrived:
    case MineJourneyEventType::CollapseReturned:
      placeMinePigeon(e.player, true);
      placeMineCrow(e.crow, true);
      input_.clearImmediateState(state_.player.x, state_.player.y);
      // A return during a collapse may leave the journey still in transition; the lock then waits
      // for `CollapseFinished`.
      if (!j.isTransitioning()) setMineJourneyTransition(false);
      return;
    case MineJourneyEventType::CollapseFinished:
      setMineJourneyTransition(false);
      input_.clearImmediateState(state_.player.x, state_.player.y);
      // Takes off the class set when the collapse started. `resetMineForEvolution` does the same
      // for a journey it cancels.
      if (browser_.dom) browser_.dom->setClass(kCanvasContainer, kCollapseClass, false);
      return;
  }
}

bool Game::isMineJourneyClockHeld() const {
  if (dialogue_ && dialogue_->active()) return true;
  // The journey's own lock doesn't hold its clock, or a trip would stop itself. With no active run
  // the clock counts as held.
  if (isTransitioning && !mineJourneyTransition_) return true;
  const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
  return !run || run->isPaused;
}

void Game::followMineJourneyPassengers() {
  const MineJourney& j = mineJourney();
  if (!j.isTravelling()) return;
  const MineJourneyRenderState r = j.getRenderState(mineJourneyRecord());
  // Seated, the party stays on the seat in the world; the drawing moves it with the cart.
  const double offset = r.cartX - MineJourney::kCartX;
  MineJourneyPoint player = r.player.at, crow = r.crow.at;
  if (r.player.seated) player.x -= offset;
  if (r.crow.seated) crow.x -= offset;
  // The directions come from comparing the new x with the old one before it is overwritten. A
  // passenger that hasn't moved faces right.
  placeMinePigeon(player, player.x >= state_.player.x);
  placeMineCrow(crow, crow.x < mineCrow_.x);
}

void Game::requestMineEconomyRefresh(bool force) {
  const double now = browser_.timers ? browser_.timers->now() : 0;
  const bool hidden = browser_.media && browser_.media->documentHidden();
  // A request that isn't granted now returns without touching the displays; one left pending is
  // picked up by the mine's step.
  if (!mineEconomyRefresh_.request(now, hidden, force)) return;
  updateCurrencyHUD();
  updateUpgradeTree();
  updateTabBadges();
}

void Game::registerMineSteps() {
  ownSteps_.push_back(std::make_unique<FunctionStep>([this](double dt) {
    // The ores go first, so a refresh they ask for can be sent out in the same frame if it is due.
    updateMineOreSystem(dt);
    if (mineEconomyRefresh_.pending()) {
      const double now = browser_.timers ? browser_.timers->now() : 0;
      const bool hidden = browser_.media && browser_.media->documentHidden();
      if (mineEconomyRefresh_.flushDue(now, hidden)) {
        updateCurrencyHUD();
        updateUpgradeTree();
        updateTabBadges();
      }
    }
    return true;
  }));
  steps_->add(UpdateStepId::Expedition, *ownSteps_.back());
}

// ---- drawing ----

void Game::addMineCollapseShake() {
  // Tests the pointer, so drawing doesn't create a journey just to learn that nothing is
  // collapsing.
  if (currentMap != map_id::kMineRoom || !mineJourney_ || !mineJourney_->isCollapsing()) return;
  const MineJourneyPoint s = mineJourney_->getCollapseShake(zoom);
  cameraX += s.x;
  cameraY += s.y;
}

void Game::fillMineJourneyView(RenderContext& c) {
  // Both parts are emptied before the room test, so after leaving the mine no old cart or ores are
  // drawn.
  c.mineJourney.reset();
  c.mineOres.clear();
  if (currentMap != map_id::kMineRoom || !isExpeditionRunActive()) return;
  MineJourney& j = mineJourney();
  MineJourneyView& v = c.mineJourney.emplace();
  v.state = j.getRenderState(mineJourneyRecord());
  if (!v.state.labelKey.empty()) v.label = translateText(v.state.labelKey);
  // A countdown takes the place of the text from the label key when both are present.
  if (v.state.labelSeconds) v.label = std::to_string(*v.state.labelSeconds);
  // Areas count from 0 in the state and from 1 on the screen: area 0 has the title number 1.
  v.title = formatText("misc.mineAreaTitle", {{"area", std::to_string(static_cast<long long>(v.state.area) + 1)}}).text;
  v.giantLabel = translateText("misc.mineGiantOre");
  v.reducedMotion = browser_.media && browser_.media->prefersReducedMotion();
  if (v.state.passengersVisible) {
    // During a trip the pigeon is drawn where the journey has it (riding with the cart when seated;
    // its world position waits at the seat), on the ground, walking or still.
    c.playerX = v.state.player.at.x;
    c.playerY = v.state.player.at.y;
    c.flyHeight = 0;
    if (v.state.player.seated) c.facingRight = v.state.cartX >= MineJourney::kCartX;
    c.currentAnim = v.state.player.walking ? PlayerAnim::Movement : PlayerAnim::Idle;
    // Four walking frames of 0.1 s each: at time 0.75 the seventh step is reached, and 7 % 4 gives
    // frame 3.
    c.animFrame = v.state.player.walking ? static_cast<int>(std::floor(c.time / 0.1)) % 4 : 0;
  }
  // A seated crow is hidden as soon as the cart is off its place, in either direction.
  v.crowHidden = v.state.passengersVisible && v.state.crow.seated && std::abs(v.state.cartX - MineJourney::kCartX) > 0;
  for (const MineOre& ore : mineOreSystem().getRenderState()) {
    // Written as a negation so that a giant with NaN hits is passed over like one with none left.
    if (!ore.boss || !(ore.hitsRemaining > 0)) continue;
    v.giantStanding = true;
    v.giantX = ore.x;
    v.giantTop = MineOreSystem::oreBox(ore).top;
  }
  if (assets_) v.sheet = assets_->sheet("mineJourneySprite");
  {
    for (const MineOre& ore : mineOreSystem().getRenderState()) {
      MineOreDrawing d;
      d.x = ore.x;
      d.y = ore.y;
      d.area = ore.collapseLevel;
      d.rank = ore.rank;
      d.golden = ore.golden;
      d.giant = ore.boss;
      d.hp = ore.hitsRemaining;
      d.maxHp = ore.maxHits;
      d.scale = ore.visualScale;
      // A giant shows its health bar even when the ore's own flag is off.
      d.healthBar = ore.showHealthBar || ore.boss;
      d.rarityReward = ore.rarityReward;
      d.reducedMotion = v.reducedMotion;
      c.mineOres.push_back(d);
    }
  }
}

}  // namespace qwib
