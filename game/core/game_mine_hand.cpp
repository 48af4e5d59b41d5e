// The pigeon's hand mining in the game: clicks on ores and bats in the mine room, the walk and
// strikes of `PlayerMining`, the room's AUTO button, the pickaxe and its pointer, the bats of the
// mine room and the night forest, and the area-bonus button.
#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/amounts.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/browser/windows.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_mine.h"
#include "game/core/update_step_table.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_run.h"
#include "game/mine/mine_bats.h"
#include "game/mine/mine_formulas.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_state.h"
#include "game/mine/player_mining.h"
#include "game/nest/nest_effects.h"
#include "game/render/game_assets.h"
#include "game/render/mine_hand_view.h"
#include "game/render/pickaxe_renderer.h"
#include "game/ui/hud/mine_area_bonus.h"
#include "game/world/map_registry.h"
#include "game/world/player_motion.h"

namespace qwib {

namespace {

// Runs the pigeon's own mining and the bats. A click on an ore is queued in `PlayerMining`; the
// step hands it the positions, speed and settings of the frame, and it answers through `Host`,
// which places the player or strikes an ore. Movement input asks it for a direction and drops the
// target when the player steers for themselves. The state lives in one `GameMineHand`, built on
// first use, and the view for drawing is filled from it. Losing the room, the run or the window's
// focus clears the walk.
constexpr double kMineHandJoystickDeadZone = 0.05;
constexpr double kMineBeakReach = 22;   // the beak's tip ahead of the feet
constexpr double kMineBeakHeight = 30;  // and above them

// Held movement keys take the pigeon away from its ore, see `mineHandMovementInput`. The key names
// are in lower case, as the input system is asked for them here.
bool mineHandMovementKeyDown(const InputSystem& input) {
  for (const char* key : {"w", "a", "s", "d", "arrowup", "arrowdown", "arrowleft", "arrowright"})
    if (input.isKeyDown(key)) return true;
  return false;
}

}  // namespace

// Everything the hand mining remembers between frames. It is defined in this source, so other code
// reaches it through the methods of `Game`.
struct Game::GameMineHand {
  // The strikes and the stand point go through the game.
  struct Host final : PlayerMiningHost {
    explicit Host(Game& g) : game(g) {}
    void placePlayer(MinePoint at, bool faceRight) override {
      game.state_.player.x = at.x;
      game.state_.player.y = at.y;
      // Left-over speed would carry the player off the stand point on the next movement.
      game.motion.velocityX = game.motion.velocityY = 0;
      game.motion.facingRight = faceRight;
    }
    bool strike(int oreId) override { return game.hitMineOreAsPlayer(oreId); }
    Game& game;
  };

  explicit GameMineHand(Game& g) : host(g) {}
  // The window listeners capture the game, so they must go before it does. `windows` therefore has
  // to outlive this object.
  ~GameMineHand() {
    if (windows)
      for (Windows::ListenerId id : windowListeners) windows->removeEventListener(id);
  }

  Host host;
  PlayerMining mining;
  MineBatFlights bats;
  MineBatRewards batRewards;
  std::unique_ptr<MineAreaBonusHud> areaBonus;
  // Stays owned here after `createMineHand` passes it to the step table by reference, so the hand
  // must live as long as the table may run it.
  std::unique_ptr<UpdateStep> step;
  MineHandView view;
  // Empty until the first click on an ore; the view then reports an age of -1.
  std::optional<double> cursorSwingAt;  // ms
  bool windowFocused = true;
  // The age starts above the half-second limit, so the first frame that shows the bonus measures
  // the canvas at once.
  double canvasScale = 1, canvasScaleAge = 1;
  double batsArea = -1;
  bool batsBossRoom = false;
  Windows* windows = nullptr;
  std::vector<Windows::ListenerId> windowListeners;
};

// Defined after the struct because `delete` needs the complete type to run its destructor.
void Game::GameMineHandDeleter::operator()(GameMineHand* hand) const { delete hand; }

// Builds the state on first use. Code that should do nothing before then tests `mineHand_` itself,
// as `clearManualMineOreTarget` does.
Game::GameMineHand& Game::mineHand() {
  if (!mineHand_) mineHand_.reset(new GameMineHand(*this));
  return *mineHand_;
}

PlayerMining& Game::playerMining() { return mineHand().mining; }

// ---- what the room answers (the journey's members stand in until the journey lands) ----

bool Game::mineHandRoomOpen() {
  // The shared condition for clicks, the ore pointer and the mining step. If it turns false during
  // a walk, the step throws the walk away.
  if (currentMap != map_id::kMineRoom || isTransitioning || !expedition_ || !expedition_->isInRun()) return false;
  const ExpeditionRun* run = expedition_->getActiveRun();
  return run && !run->isPaused && !mineJourneyBusy();
}

// A cart trip or collapse is under way: no journey yet, so never.
bool Game::mineJourneyBusy() { return false; }

// The giant takes damage only inside its challenge window: without the journey there is none.
bool Game::mineGiantOpen() { return false; }

// The saved AUTO setting counts only together with this, so a setting left on has no effect before
// area 1 or outside the mine.
bool Game::minePlayerAutoOffered() const {
  return currentMap == map_id::kMineRoom && expedition_ && expedition_->isInRun() && mineHighestArea(state_.mine) >= 1;
}

// ---- strikes ----

bool Game::hitMineOreAsPlayer(int oreId) {
  // Ores are passed by id and looked up for each strike, since the ore aimed at may have been
  // broken in the meantime.
  MineOre* ore = mineOreSystem().getOreById(oreId);
  if (!ore || (ore->boss && !mineGiantOpen())) return false;
  const double now = browser_.timers->now();
  // An ore straight above or below, with the same x, counts as being to the right. The turn and
  // the peck come before the hit, so they show even if the hit is refused.
  motion.facingRight = ore->x >= state_.player.x;
  motion.peckTimer = PlayerMotion::PECK_SECONDS;
  const double dir = motion.facingRight ? 1 : -1;
  const double damage = minePlayerMiningDamage(getMineOreDamageBonus(), mineCrow_.hitInterval);
  const int id = ore->id;
  // The puff starts at the beak's tip: standing at 100, 200 and facing right gives 122, 170;
  // facing left gives 78, 170.
  const double beakX = state_.player.x + dir * kMineBeakReach, beakY = state_.player.y - kMineBeakHeight;
  MineOreCallbacks c;
  c.onOreHit = [this](const MineOre& hit, double brute, double dealt) { handleMineOreHit(hit, brute, true, dealt); };
  c.onOreBroken = [this](const MineOre& broken) { handleMineOreBroken(broken); };
  // A refused hit returns before the puff and `noteStrike`, so it isn't timed as a strike. From
  // here on `ore` isn't touched, because the hit may have broken it.
  if (!mineOreSystem().playerHitOreById(id, getMineOreValue(), c, damage)) return false;
  queueNestTreeSmokeEffect(beakX, beakY, 2, false, 1, "ore-hit");
  mineHand().mining.noteStrike(now);
  return true;
}

// Gathers the facts of one frame for `PlayerMining`, which decides on walking and striking without
// reading the game. Its strikes come back through `h.host` during the update, so ores may break
// before the call returns.
void Game::updateManualMineOreCollection(double dt) {
  GameMineHand& h = mineHand();
  PlayerMiningStep in;
  in.player = {state_.player.x, state_.player.y};
  in.crow = {mineCrow_.x, mineCrow_.y};
  // The distance covered in this frame: a velocity of 30, 40 over 0.1 s gives 5. A negative `dt`
  // counts as 0.
  in.travel = std::hypot(motion.velocityX, motion.velocityY) * std::max(0.0, dt);
  in.nowMs = browser_.timers->now();
  in.autoEnabled = state_.mine.playerAutoEnabled.value_or(false) && minePlayerAutoOffered();
  in.hitInterval = mineCrow_.hitInterval;
  in.crowTargetId = mineOreSystem().activeTargetId;
  in.giantOpen = mineGiantOpen();
  h.mining.update(dt, mineOreSystem(), in, h.host);
}

// ---- clicks ----

bool Game::isPointInsideMineOre(double x, double y) {
  // Pointer positions that aren't finite are turned away before the ores are searched.
  if (!std::isfinite(x) || !std::isfinite(y) || currentMap != map_id::kMineRoom) return false;
  return mineOreSystem().getOreAt(x, y) != nullptr;
}

bool Game::tryHandleMineOreInteraction(double x, double y) {
  if (!mineHandRoomOpen() || !isPointInsideMineOre(x, y)) return false;
  // Not null here: the same point has just been found to lie on an ore.
  MineOre* ore = mineOreSystem().getOreAt(x, y);
  // A giant is only taken while it can be struck; the click is still the room's.
  if (ore->boss && !mineGiantOpen()) return true;
  // A click target left from walking would compete with the walk to the ore, and in
  // `mineHandMovementInput` it could count as a click elsewhere.
  input_.clearClickTarget();
  mineHand().mining.queueClick(*ore, browser_.timers->now());
  // The word "manual" is also what `clearManualMineOreTarget` looks for, so the two must stay the
  // same.
  mineOreSystem().commandMineOreAt(x, y, "manual");
  return true;
}

// Drops the walk and the queued clicks, then takes the manual mark off the ores. Before the hand
// exists there is nothing to drop, and it isn't built for this.
void Game::clearManualMineOreTarget() {
  if (!mineHand_) return;
  mineHand_->mining.cancel(browser_.timers->now());
  MineOreSystem& ores = mineOreSystem();
  for (MineOre& ore : ores.ores)
    if (ore.targetMode == "manual") {
      ore.targetMode.clear();
      // The shared active target is reset only if it is the ore being unmarked; a different target
      // is kept.
      if (ores.activeTargetId == ore.id) ores.resetActiveTarget();
    }
}

void Game::toggleMinePlayerAuto() {
  if (!minePlayerAutoOffered()) return;
  // A setting never saved counts as off, so the first press turns it on.
  state_.mine.playerAutoEnabled = !state_.mine.playerAutoEnabled.value_or(false);
  // Switching off ends the walk only when `autoTarget` is set; any other target is kept.
  if (!*state_.mine.playerAutoEnabled && mineHand_ && mineHand_->mining.autoTarget) clearManualMineOreTarget();
  if (soundManager_) soundManager_->playClick();
  updateAutoCollectBtn();
  refreshFloatingButtonLayout();
  requestSave();
}

// The visible part of the world: 1280 pixels at zoom 2 show 640 units. A zoom of 0 or less is read
// as 1 to keep the division sound.
MineBatView Game::mineBatView() const {
  const double z = zoom > 0 ? zoom : 1;
  return {cameraX, cameraY, screenWidth / z, screenHeight / z};
}

bool Game::isPointInsideMineBat(double x, double y) {
  // Just after a map change the flights may still belong to the old map until `stepMineBats` runs,
  // so their map is compared as well.
  if (!mineHand_ || currentMap != map_id::kMineRoom || mineHand_->bats.mapId() != currentMap) return false;
  return mineHand_->bats.batAt(x, y, zoom, mineBatView()).has_value();
}

bool Game::tryHandleMineBatInteraction(double x, double y) {
  // Where a bat flies over an ore, the ore gets the click.
  if (!mineHandRoomOpen() || isPointInsideMineOre(x, y) || !isPointInsideMineBat(x, y)) return false;
  GameMineHand& h = mineHand();
  const bool reduced = browser_.media && browser_.media->prefersReducedMotion();
  if (!h.bats.scare(x, y, zoom, mineBatView(), reduced)) return false;
  MineBatRewardInputs in;
  in.area = mineHighestArea(state_.mine);
  in.oreValue = getMineOreValue();
  in.peckDamage = 1 + getMineOreDamageBonus();
  in.crowInterval = mineCrow_.hitInterval;
  in.breakPause = mineMechanics_.breakSeconds;
  const double reward = h.batRewards.claim(browser_.timers->now(), in);
  // With no reward the bat is still scared off and the click is used up; just the payment, the
  // float and the save are left out.
  if (reward > 0) {
    // Paid as an ore hit: the float and the currency's flight.
    payMineBruteOre(reward);
    showFloatText("+" + formatNumber(reward), x, y - 18, "#fff4d6");
    updateCurrencyHUD();
    requestSave();
  }
  return true;
}

bool Game::handleMineHandPointerDown(double x, double y) {
  if (currentMap != map_id::kMineRoom) return false;
  if (tryHandleMineOreInteraction(x, y)) {
    // The swing follows any click the ore handler took, including one on a giant that can't be
    // struck at the moment.
    mineHand().cursorSwingAt = browser_.timers->now();
    return true;
  }
  return tryHandleMineBatInteraction(x, y);
}

void Game::handleMineHandPointerMove(double x, double y) {
  // Cursor movement without automatic mining follows the pointer: off the ore, the target goes.
  if (!mineHand_ || !mineHand_->mining.targetId || input_.movementMode() != MovementMode::Cursor) return;
  const bool autoOn = state_.mine.playerAutoEnabled.value_or(false) && minePlayerAutoOffered();
  // A target chosen by automatic mining, or one with clicks still queued, isn't tied to where the
  // pointer is.
  if (autoOn || mineHand_->mining.hasQueuedClicks()) return;
  MineOre* over = mineOreSystem().getOreAt(x, y);
  if (!over || over->id != mineHand_->mining.targetId) clearManualMineOreTarget();
}

bool Game::mineHandCursorShown() {
  if (!mineHand_ || !mineHand_->windowFocused || isMobile || !assets_ || !assets_->sheet("mineHandSprite")) return false;
  if (browser_.media && browser_.media->documentHidden()) return false;
  const Json& s = state_.settings;
  if (s.is_object()) {
    auto it = s.find("disableCustomCursor");
    // Only a stored boolean true turns the drawn pickaxe off; a missing key or a value of another
    // type leaves it on.
    if (it != s.end() && it->is_boolean() && it->get<bool>()) return false;
  }
  return true;
}

std::optional<std::string> Game::mineHandCursorAt(double x, double y) {
  if (!mineHandRoomOpen() || !isPointInsideMineOre(x, y)) return std::nullopt;
  // The drawn pickaxe is the pointer; without it the plain hand.
  return std::string(mineHandCursorShown() ? "none" : "pointer");
}

// Steers the pigeon to its ore in place of the player's input. An empty answer leaves the normal
// movement in force. The player's own input is tested first, so they can break away at any time.
std::optional<Vec2> Game::mineHandMovementInput(double x, double y, Vec2 /*input*/) {
  if (!mineHand_ || currentMap != map_id::kMineRoom || !mineHand_->mining.targetId) return std::nullopt;
  PlayerMining& m = mineHand_->mining;
  const bool autoOn = state_.mine.playerAutoEnabled.value_or(false) && minePlayerAutoOffered();
  // Either joystick counts once its offset is longer than 0.05: 0.03, 0.03 has a length of about
  // 0.042 and is ignored.
  const bool joystickMoved = (joystick.active() && std::hypot(joystick.x(), joystick.y()) > kMineHandJoystickDeadZone) ||
                             (input_.joystick().active &&
                              std::hypot(input_.joystick().x, input_.joystick().y) > kMineHandJoystickDeadZone);
  // With automatic mining on, a walking click means the player wants to go elsewhere. The ore
  // handler clears the click target, so clicking an ore isn't mistaken for that.
  const bool clickAway = autoOn && input_.movementMode() == MovementMode::Click && input_.clickTargetX();
  if (mineHandMovementKeyDown(input_) || joystickMoved || clickAway) {
    clearManualMineOreTarget();
    return std::nullopt;
  }
  const std::optional<MinePoint> dir = m.movementDirection({x, y});
  if (!dir) return std::nullopt;
  return Vec2{dir->x, dir->y};
}

// ---- the step: bats, the area bonus, the manual mining ----

void Game::createMineHand() {
  GameMineHand& h = mineHand();
  if (browser_.dom) h.areaBonus = std::make_unique<MineAreaBonusHud>(*browser_.dom);
  if (browser_.windows) {
    h.windows = browser_.windows;
    h.windowListeners.push_back(browser_.windows->addEventListener("blur", [this](const WindowEvent&) {
      GameMineHand& m = mineHand();
      m.windowFocused = false;
      if (m.areaBonus) m.areaBonus->hideTooltip();
      // Without focus the pigeon shouldn't go on walking to an ore, so the target goes along with
      // the tooltip.
      clearManualMineOreTarget();
    }));
    h.windowListeners.push_back(
        browser_.windows->addEventListener("focus", [this](const WindowEvent&) { mineHand().windowFocused = true; }));
  }
  pageInput_.addEscapeCloser(EscapeOrder::MineAreaBonus, [this] {
    // Answers true only if `hideTooltip` does, so Escape isn't claimed when there is no bonus
    // display.
    return mineHand_ && mineHand_->areaBonus && mineHand_->areaBonus->hideTooltip();
  });
  h.step = std::make_unique<FunctionStep>([this](double dt) {
    GameMineHand& m = mineHand();
    // The bats and the bonus display are stepped before the room test, so a paused run doesn't
    // stop them.
    stepMineBats(dt);
    if (m.areaBonus) {
      MineAreaBonusFacts f;
      f.shown = currentMap == map_id::kMineRoom && expedition_ && expedition_->isInRun() && !isTransitioning &&
                !mineJourneyBusy() && !mineOreSystem().bossActive;
      if (f.shown && state_.mine.campaign) {
        f.area = mineHighestArea(state_.mine);
        // Limited to 1e9 before the cast, because converting a double too large for an int is
        // undefined.
        const int key = static_cast<int>(std::min(f.area, 1e9));
        // Looked up with `find`, so showing an area without records adds none to the save; such an
        // area shows 0.
        auto d = state_.mine.campaign->areaDamage.find(key);
        auto ms = state_.mine.campaign->areaMilestones.find(key);
        f.damage = d != state_.mine.campaign->areaDamage.end() ? d->second : 0;
        f.milestones = ms != state_.mine.campaign->areaMilestones.end() ? ms->second : 0;
      }
      if (f.shown) {
        // The canvas's CSS size is a layout read: asked twice a second at most.
        m.canvasScaleAge += dt;
        if (m.canvasScaleAge >= 0.5) {
          m.canvasScaleAge = 0;
          const std::optional<ViewSize> size = canvasClientSize();
          // CSS pixels per screen unit: a canvas 640 wide for a screen width of 1280 gives 0.5. An
          // unknown or zero size gives 1.
          m.canvasScale = size && screenWidth > 0 && size->width > 0 ? size->width / screenWidth : 1;
        }
      } else {
        // Puts the age over the limit again, so the canvas is measured in the first frame the
        // display comes back.
        m.canvasScaleAge = 1;
      }
      f.canvasScale = m.canvasScale;
      m.areaBonus->update(f);
    }
    if (!mineHandRoomOpen()) {
      // Leaving the room or the run, a pause or a transition: the walk and the clicks go.
      if (m.mining.targetId || m.mining.hasQueuedClicks()) m.mining = PlayerMining{};
      return true;
    }
    updateManualMineOreCollection(dt);
    return true;
  });
  steps_->add(UpdateStepId::Expedition, *h.step);
}

void Game::stepMineBats(double dt) {
  GameMineHand& h = mineHand();
  const bool batMap = currentMap == map_id::kMineRoom || currentMap == map_id::kEdenNight;
  if (!batMap) {
    // A map id of -1 means that no flights are held, so leaving is done once and not on each frame
    // elsewhere.
    if (h.bats.mapId() != -1) h.bats.leaveMap();
    return;
  }
  const MineBatView view = mineBatView();
  const bool reduced = browser_.media && browser_.media->prefersReducedMotion();
  if (h.bats.mapId() != currentMap) {
    h.bats.enterMap(currentMap, currentMap == map_id::kMineRoom ? 4 : 6, view, random_);
    // The area and the giant's presence are noted on entry, so the comparison below doesn't take
    // the arrival for a change.
    h.batsArea = mineHighestArea(state_.mine);
    h.batsBossRoom = mineOreSystem().bossActive;
  }
  if (currentMap == map_id::kMineRoom) {
    const double area = mineHighestArea(state_.mine);
    const bool boss = mineOreSystem().bossActive;
    // A new area, or the giant coming or going, asks for bats soon. The values are stored right
    // after, so one change asks once.
    if (area != h.batsArea || boss != h.batsBossRoom) h.bats.scheduleSoon(random_);
    h.batsArea = area;
    h.batsBossRoom = boss;
  }
  h.bats.update(dt, view, reduced, random_);
}

void Game::fillMineHandView(RenderContext& c) {
  // Cleared first, so that no early return leaves a view from another map in place.
  c.mineHand = nullptr;
  const bool mineRoom = currentMap == map_id::kMineRoom;
  if ((!mineRoom && currentMap != map_id::kEdenNight) || !assets_) return;
  GameMineHand& h = mineHand();
  MineHandView& v = h.view;
  const double now = browser_.timers->now();
  v.sheet = assets_->sheet("mineHandSprite");
  v.reducedMotion = browser_.media && browser_.media->prefersReducedMotion();
  v.pickaxe = mineRoom && expedition_ && expedition_->isInRun();
  // Seconds since the last strike: one made 250 ms ago gives 0.25. Before any strike it is -1.
  v.swingAge = h.mining.pickaxeStrikeAt ? (now - *h.mining.pickaxeStrikeAt) / 1000 : -1;
  v.cursor = false;
  if (mineRoom && mineHandCursorShown() && mineHandRoomOpen() && isPointInsideMineOre(input_.mouseX(), input_.mouseY())) {
    v.cursor = true;
    // From world to screen: with the mouse at 300, the camera at 100 and zoom 2 this is 200 * 2 -
    // 4 = 396.
    v.cursorX = (input_.mouseX() - cameraX) * zoom - 4;
    v.cursorY = (input_.mouseY() - cameraY) * zoom - 4;
    v.cursorSwingAge = h.cursorSwingAt ? (now - *h.cursorSwingAt) / 1000 : -1;
  }
  v.effects.clear();
  if (mineRoom)
    for (const NestTreeSmokeEffect& e : nestTreeSmokeEffects().effects()) {
      if (e.mapId != map_id::kMineRoom || (e.kind != "ore-hit" && e.kind != "ore-break")) continue;
      // Progress runs from 0 to 1; an effect with no duration counts as finished and isn't divided
      // by zero.
      v.effects.push_back({e.kind == "ore-break", e.x, e.y, e.duration > 0 ? e.elapsed / e.duration : 1, e.scale});
    }
  v.bats.clear();
  // Flights of another map are left out until the step has changed them over. A bat is mirrored
  // when its flight ends to the left of its start.
  if (h.bats.mapId() == currentMap)
    for (const MineBatFlight& f : h.bats.flights())
      v.bats.push_back({f.x, f.y, f.frame(), f.endX < f.startX, f.alpha()});
  v.caveBats = mineRoom && !mineOreSystem().bossActive;
  // Points into the hand's own view, which is filled again for each drawing, so the pointer holds
  // only while the hand exists.
  c.mineHand = &v;
}

}  // namespace qwib
