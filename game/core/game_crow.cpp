// The qwibsmith crow in the game: its two records by map, the first meeting, the musing,
// its XP, speed and reqwib on the mine record, the tracks' bonuses, and its window (key 5).
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_crow.h"
#include "game/core/game_mine.h"
#include "game/core/update_step_table.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/mine/crow_intro.h"
#include "game/mine/crow_qwibsmith.h"
#include "game/mine/crow_rules.h"
#include "game/mine/mine_load.h"
#include "game/mine/mine_state.h"
#include "game/render/crow_renderer.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/story/dialogue_manager.h"
#include "game/ui/crow_window/crow_window.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/windows/game_confirmation.h"
#include "game/ui/windows/managed_windows.h"
#include "game/ui/windows/window_layer.h"

namespace qwib {

namespace {

// Two rates for the open window: updateCrowMenuLiveValues runs about ten times a second, while the
// fuller refreshCrowMenu runs about four times.
constexpr double kCrowLiveRefreshSeconds = 0.1;   // CROW_LIVE_UI_REFRESH_INTERVAL_MS
constexpr double kCrowMenuRefreshSeconds = 0.25;  // COMPANION_MENU_REFRESH_INTERVAL
constexpr std::string_view kQwibsmithBlockerId = "qwibsmith-intro-blocker";
constexpr std::string_view kQwibsmithPortraitId = "qwibsmith-portrait";
constexpr double kPortraitFollowSeconds = 0.033, kPortraitFrameSeconds = 0.085;

// A track opens when its own piece of parrot equipment is legendary and at level 5 or higher: a
// legendary beak at level 4 leaves the second track shut, at level 5 it opens. Before the mine
// entrance is open the default value is returned, whatever the equipment.
CrowTrackUnlocks crowTrackUnlocksOf(const GameState& s) {
  CrowTrackUnlocks u;
  if (!s.floorOneMineEntranceOpened) return u;
  const EquipmentUpgrades& e = s.parrot.equipmentUpgrades;
  // Position i here writes unlocked[i], which callers read by CrowTrackId, so a changed order
  // would open the wrong tracks.
  const EquipmentUpgrade* slots[] = {&e.armor, &e.beak, &e.aura};  // in CROW_TRACKS order
  for (int i = 0; i < 3; ++i) u.unlocked[i] = slots[i]->rarity == "legendary" && slots[i]->level >= 5;
  return u;
}

}  // namespace

// Fills only the crow's four fields of the inputs and leaves the others as the caller set them.
void addCrowMineDamageInputs(const GameState& state, MineDamageInputs& in) {
  // StateMineLevels is built from a mutable GameState, hence the cast. Callers hand over a const
  // state, so levels is here for reading only.
  StateMineLevels levels(const_cast<GameState&>(state));
  in.damageTrackLevel = crowTrackLevel(state.mine, CrowTrackId::Damage);
  in.damageTrackUnlocked = crowTrackUnlocksOf(state)[CrowTrackId::Damage];
  in.reqwibDamage = crowReqwibDamageFactor(crowReqwibCount(state.mine));
  in.crowTimingDamage = crowTiming(state.mine, levels).damageFactor;
}

// The crow's own state inside Game, and the host through which the intro reaches dialogue, run,
// input and save. It keeps two crow records, one for the rooms and one off screen; worker() picks
// which of them the mine ore code drives.
struct Game::GameCrow final : QwibsmithIntroHost {
  explicit GameCrow(Game& g) : game(g) {}

  // Returns false when the line could not be shown: no dialogue manager, an index outside 0 to 2,
  // or a box that is not active after the call. The index test comes before kLineKeys is read.
  bool showQwibsmithLine(int index, std::function<void()> closed) override {
    if (!game.dialogue_ || index < 0 || index > 2) return false;
    game.dialogue_->showCinematicDialogue({translateText(QwibsmithIntro::kLineKeys[index])}, std::move(closed));
    if (!game.dialogue_->active()) return false;
    // The crow's talking portrait rides in the dialogue's overlay, so it goes with the box.
    Dom& dom = *game.browser_.dom;
    if (dom.createElement(DialogueManager::OVERLAY_ID, "div", kQwibsmithPortraitId)) {
      dom.setAttribute(kQwibsmithPortraitId, "class", "qwibsmith-portrait");
      // Both timers start far above their intervals, so the first stepPortrait places the portrait
      // and sets its frame at once instead of leaving it unplaced for 33 ms.
      portraitFollow = portraitFrameTime = 1e9;  // placed on the next step
    }
    return true;
  }
  // Keeps the portrait over the crow (every 33 ms) and moves its beak (every 85 ms).
  void stepPortrait(double dt) {
    Dom& dom = *game.browser_.dom;
    if (!intro.active() || !dom.exists(kQwibsmithPortraitId)) return;
    portraitFollow += dt;
    portraitFrameTime += dt;
    // The timer goes back to zero and drops the excess, so moves fall on whole steps. With steps
    // of 1/60 s the second one reaches 0.0333 and moves the portrait; the beak changes on the
    // sixth, at 0.1.
    if (portraitFollow >= kPortraitFollowSeconds) {
      portraitFollow = 0;
      // Turns world into screen position, aiming 100 world units above the crow's point. With
      // room.y 400, cameraY 100 and zoom 2, top is (400 - 100 - 100) * 2 = 400 px. A result that
      // is not finite becomes 0, so no "NaNpx" reaches the style.
      const double x = (room.x - game.cameraX) * game.zoom, y = (room.y - 100 - game.cameraY) * game.zoom;
      dom.setStyle(kQwibsmithPortraitId, "left", js::toFixed(std::isfinite(x) ? x : 0, 0) + "px");
      dom.setStyle(kQwibsmithPortraitId, "top", js::toFixed(std::isfinite(y) ? y : 0, 0) + "px");
    }
    if (portraitFrameTime >= kPortraitFrameSeconds) {
      portraitFrameTime = 0;
      portraitOpen = !portraitOpen;
      dom.setStyle(kQwibsmithPortraitId, "background-position", portraitOpen ? "-96px 0" : "0 0");
    }
  }
  bool qwibsmithLineShowing() const override { return game.dialogue_ && game.dialogue_->active(); }
  // Pausing remembers whether the run was already paused, and releasing restores that, so a run
  // paused beforehand stays paused. Calls must come in pairs: a second true before the false would
  // overwrite pausedBefore with this pause. Without an active run nothing happens.
  void setRunPaused(bool paused) override {
    ExpeditionRun* run = game.expedition_ ? game.expedition_->getActiveRun() : nullptr;
    if (!run) return;
    if (paused) {
      pausedBefore = run->isPaused;
      run->isPaused = true;
    } else {
      run->isPaused = pausedBefore;
    }
  }
  // Can be called repeatedly with the same value: an existing blocker is not created twice, and a
  // missing one is not removed.
  void setInputBlocked(bool blocked) override {
    Dom& dom = *game.browser_.dom;
    if (!blocked) {
      if (dom.exists(kQwibsmithBlockerId)) dom.removeElement(kQwibsmithBlockerId);
      return;
    }
    if (dom.exists(kQwibsmithBlockerId)) return;
    const std::string parent = dom.exists("game-area") ? "game-area" : std::string(Dom::kBody);
    if (dom.createElement(parent, "div", kQwibsmithBlockerId))
      dom.setAttribute(kQwibsmithBlockerId, "class", "qwibsmith-intro-blocker");
  }
  void clearInput() override {
    game.motion.velocityX = 0;
    game.motion.velocityY = 0;
    game.input_.clearImmediateState(game.state_.player.x, game.state_.player.y);
  }
  void markSeenAndSave() override {
    // The flag is set before the save so that the saved state already holds it;
    // tryStartQwibsmithIntro then refuses to run the scene again.
    game.state_.hasSeenQwibsmithIntro = true;
    game.save(true);
  }
  void save() override { game.save(true); }
  double playerX() const override { return game.state_.player.x; }

  // The crow that works: the room's in the mine room, else the off-screen one.
  QwibsmithState& worker() { return game.currentMap == kQwibsmithMineRoomMap && room.visible ? room : offscreen; }

  Game& game;
  QwibsmithState room, offscreen;
  QwibsmithIntro intro;
  bool pausedBefore = false;
  bool musing = false;  // the cave musing holds the run
  double portraitFollow = 0, portraitFrameTime = 0;
  bool portraitOpen = false;
  std::unique_ptr<CrowWindow> window;
  std::unique_ptr<FunctionStep> step, menuStep;
  // No map has been handled yet, so the first step with a map id other than -1 counts as a change
  // of map and syncs the room.
  int lastMap = -1;
  double liveTimer = 0, menuTimer = 0;
};

void Game::GameCrowDeleter::operator()(GameCrow* crow) const { delete crow; }

// Builds the crow's state, then its window, two update steps and input hooks. Without a DOM no
// window is made, but the steps and shortcuts are still registered; the menu methods test for the
// window and do nothing.
void Game::createQwibsmithCrow() {
  crow_.reset(new GameCrow(*this));
  GameCrow& c = *crow_;
  if (browser_.dom) {
    CrowWindowHost host;
    // Collects a fresh view from the saved mine state on each call, so the window needs no copy of
    // its own that could go stale.
    host.view = [this] {
      CrowMenuView v;
      const MineState& m = state_.mine;
      StateMineLevels levels(state_);
      v.level = m.crowLevel;
      v.xp = m.crowXp;
      v.xpNeeded = getMineCrowXpNeeded();
      v.interval = getMineCrowHitInterval();
      v.trainingLevel = crowTrainingLevel(m);
      const CrowReqwibStatus s = crowReqwibStatus(m, levels);
      v.reqwibUnlocked = s.unlocked;
      v.area = mineHighestArea(m);
      if (m.campaign) {
        // The area is a double and may exceed what an int holds, where the cast would be
        // undefined; capping at 1e9 keeps it in range. An area without a discovery record leaves
        // both gold fields at their defaults.
        auto it = m.campaign->oreDiscoveries.find(static_cast<int>(std::min(v.area, 1e9)));
        if (it != m.campaign->oreDiscoveries.end()) {
          v.goldWork = it->second.goldWork;
          v.goldPending = it->second.pendingGolden.value_or(false);
        }
      }
      v.reqwibCount = crowReqwibCount(m);
      v.deepReqwib = mineNodeOwned(levels, kCrowDeepReqwibNode);
      v.hasNext = s.next.has_value();
      // nextLevel and nextGiants are filled only here, so they mean something only while hasNext
      // is true.
      if (s.next) {
        v.nextLevel = s.next->level;
        v.nextGiants = s.next->giants;
      }
      v.levelMet = s.levelMet;
      v.giantsMet = s.giantsMet;
      v.damageBonus = getMineOreDamageBonus();
      v.trackUnlocks = crowTrackUnlocksOf(state_).unlocked;
      return v;
    };
    host.reqwib = [this] { return performMineCrowReqwib(); };
    host.confirm = [this](std::string title, std::vector<std::string> lines, std::function<void()> confirm) {
      ConfirmationOptions o;
      o.id = std::string(CrowWindow::kConfirmationId);
      o.title = std::move(title);
      // The first line gets the default style and those after it the success style.
      for (size_t i = 0; i < lines.size(); ++i) o.lines.push_back({lines[i], std::nullopt, i ? "success" : "default"});
      o.cancelText = translateText("misc.crowCancel");
      o.confirmText = translateText("misc.crowReqwibButton");
      o.accentColor = "#a78bfa";
      o.onConfirm = std::move(confirm);
      showGameConfirmation(std::move(o));
    };
    host.bringToFront = [this](std::string_view id) {
      if (windowLayer_) windowLayer_->managedWindows().bringManagedWindowToFront(id);
    };
    host.opacity = [this](std::string_view id) { return windowLayer_ ? windowLayer_->getWindowUiOpacity(id) : 1; };
    host.setOpacity = [this](std::string_view id, double opacity) {
      if (windowLayer_) windowLayer_->setWindowUiOpacity(id, opacity);
    };
    c.window = std::make_unique<CrowWindow>(browser_, std::move(host));
  }
  c.step = std::make_unique<FunctionStep>([this](double dt) {
    stepQwibsmithCrow(dt);
    return true;
  });
  steps_->add(UpdateStepId::Expedition, *c.step);
  c.menuStep = std::make_unique<FunctionStep>([this](double dt) {
    GameCrow& g = *crow_;
    // Zeroing both timers while the window is shut gives each opening a full interval before its
    // first timed refresh.
    if (!isCrowMenuOpen()) {
      g.liveTimer = g.menuTimer = 0;
      return true;
    }
    g.liveTimer += dt;
    g.menuTimer += dt;
    if (g.liveTimer >= kCrowLiveRefreshSeconds) {
      g.liveTimer = 0;
      updateCrowMenuLiveValues();
    }
    if (g.menuTimer >= kCrowMenuRefreshSeconds) {
      g.menuTimer = 0;
      refreshCrowMenu();
    }
    return true;
  });
  steps_->add(UpdateStepId::CompanionMenus, *c.menuStep);

  // Shown in the drop-down and on key 5 once the crow was met; it opens only with the mine open.
  const auto available = [this] { return state_.hasSeenQwibsmithIntro || state_.floorOneMineEntranceOpened; };
  if (companionsMenu_)
    companionsMenu_->addOption({"crow", "misc.crowTitle", "5", available, [this] {
                                  // The menu entry only opens the window; key 5 below toggles it,
                                  // so pressing it again closes it.
                                  if (!isCrowMenuOpen()) toggleCrowMenu();
                                }});
  pageInput_.addShortcut({"5", available, [this] {
                            if (companionsMenu_) companionsMenu_->closePanel();
                            toggleCrowMenu();
                          }});
  // The result tells whether there was an open crow window to close.
  pageInput_.addEscapeCloser(EscapeOrder::CrowMenu, [this] {
    if (!isCrowMenuOpen()) return false;
    crow_->window->close();
    return true;
  });
}

// Order matters here. A new map first syncs the crow records, since the intro starts on the room
// record. An intro away from the secret room is stopped before it could be updated, a forgotten
// musing is released, and only then do the intro, the portrait and the crow's own motion advance.
void Game::stepQwibsmithCrow(double dt) {
  GameCrow& c = *crow_;
  if (c.lastMap != currentMap) {
    c.lastMap = currentMap;
    syncQwibsmithRoomState(currentMap);
    tryStartQwibsmithIntro(currentMap);
  }
  if (c.intro.active() && currentMap != kQwibsmithSecretRoomMap) c.intro.stop(c.room);
  // A musing whose box went away unread (another dialogue took it) still gives the run back.
  if (c.musing && (!dialogue_ || !dialogue_->active())) {
    c.musing = false;
    c.setRunPaused(false);
  }
  c.intro.update(dt, c.room);
  if (browser_.dom) c.stepPortrait(dt);
  if (currentMap == kQwibsmithMineRoomMap && !qwibsmithUsableOn(c.room, currentMap))
    placeQwibsmithBesidePlayer(c.room, currentMap, state_.player.x, state_.player.y, motion.facingRight);
  // Both records advance on each step, whichever map is current, so the off-screen crow keeps
  // animating too.
  updateQwibsmith(c.room, dt);
  updateQwibsmith(c.offscreen, dt);
}

void Game::syncQwibsmithRoomState(int mapId) {
  GameCrow& c = *crow_;
  QwibsmithRoomInputs in;
  in.mapId = mapId;
  in.mineOpen = state_.floorOneMineEntranceOpened;
  in.introSeen = state_.hasSeenQwibsmithIntro;
  in.playerX = state_.player.x;
  in.playerY = state_.player.y;
  in.playerFacingRight = motion.facingRight;
  const QwibsmithRoomResult r = syncQwibsmithRoom(c.room, c.offscreen, in);
  if (r.clearTargets && mineOres_) mineOres_->resetActiveTarget();
}

void Game::hideOffscreenQwibsmith() {
  if (crow_) crow_->offscreen.visible = false;
}

// Carries the working crow across to the ore system and back. With load true, position, facing and
// hit interval go into mineCrow_; with false, the position, facing and animation come back into
// the same kind of record. The two sides store facing the opposite way round, hence the negations.
void Game::syncQwibsmithMineWorker(bool load) {
  if (!crow_) return;
  QwibsmithState& w = crow_->worker();
  if (load) {
    mineCrow_.x = w.x;
    mineCrow_.y = w.y;
    mineCrow_.facingLeft = !w.facingRight;
    mineCrow_.hitInterval = getMineCrowHitInterval();
    return;
  }
  // A position that is not finite is dropped whole, so the crow keeps its last good place and
  // animation.
  if (!std::isfinite(mineCrow_.x) || !std::isfinite(mineCrow_.y)) return;
  // The target moves along with the position, so no distance is left over for the crow's own
  // walking to cover.
  w.x = w.targetX = mineCrow_.x;
  w.y = w.targetY = mineCrow_.y;
  w.moveSpeed = 0;  // the ore system moves it
  w.facingRight = !mineCrow_.facingLeft;
  // Walking wins over pecking, so a crow on its way to a chosen ore still shows the walk. A target
  // id of 0 stands for no target. The peck frame is held to 0 through 4: a 7 shows as 4.
  if (mineCrow_.walking) {
    setQwibsmithAnimation(w, QwibsmithAnimation::Walk);
  } else if (mineOres_ && mineOres_->activeTargetId != 0) {
    setQwibsmithAnimation(w, QwibsmithAnimation::Peck);
    w.peckFrame = std::clamp(mineCrow_.peckFrame, 0, 4);
  } else {
    setQwibsmithAnimation(w, QwibsmithAnimation::Idle);
  }
}

// Starts the first meeting only in the secret room, unseen, during a run and with the dialogue
// free. The step calls this just on a change of map, so a refusal is not tried again on the next
// step.
bool Game::tryStartQwibsmithIntro(int mapId) {
  GameCrow& c = *crow_;
  if (mapId != kQwibsmithSecretRoomMap || state_.hasSeenQwibsmithIntro || c.intro.active()) return false;
  if (!expedition_ || !expedition_->isInRun() || !dialogue_ || dialogue_->active()) return false;
  return c.intro.start(c.room, c);
}

bool Game::isQwibsmithIntroActive() const { return crow_ && crow_->intro.active(); }

// Returns true when the click belongs to the crow. For a crow at (500, 400) that is x from 464 to
// 536 and y from 320 to 408, edges included.
bool Game::tryHandleQwibsmithClick(double worldX, double worldY) {
  if (!crow_ || currentMap != kQwibsmithSecretRoomMap || crow_->intro.active()) return false;
  const QwibsmithState& r = crow_->room;
  if (!qwibsmithUsableOn(r, currentMap)) return false;
  // The drawn crow: a 32-px cell at scale 3, standing on its point.
  if (std::abs(worldX - r.x) > 36 || worldY < r.y - 80 || worldY > r.y + 8) return false;
  // A click on the crow while another dialogue is up is still taken, but starts nothing.
  if (!dialogue_ || dialogue_->active()) return true;
  GameCrow& c = *crow_;
  // The pause and the flag come before the box is shown. If the box never opens, the next step
  // sees musing without an active dialogue and gives the run back.
  c.setRunPaused(true);
  c.musing = true;
  dialogue_->showCinematicDialogue({translateText("misc.qwibsmithMusing")}, [this] {
    // The step may already have released the musing, or the crow may be gone; a second release
    // must not touch the run's pause.
    if (!crow_ || !crow_->musing) return;
    crow_->musing = false;
    crow_->setRunPaused(false);
    input_.clearImmediateState(state_.player.x, state_.player.y);
  });
  return true;
}

double Game::getMineCrowXpNeeded() const { return crowXpNeeded(state_.mine.crowLevel); }

double Game::getMineCrowHitInterval() const {
  StateMineLevels levels(const_cast<GameState&>(state_));
  return crowTiming(state_.mine, levels).interval;
}

// Boss ores give no XP, nor does any ore before the mine entrance is open. The gain depends on the
// highest area reached and the reqwib count as well as on the ore.
void Game::addMineCrowXp(const MineOre& ore) {
  if (!state_.floorOneMineEntranceOpened || ore.boss) return;
  const double gain = crowOreXp(ore.xpBase, ore.golden, mineHighestArea(state_.mine), crowReqwibCount(state_.mine),
                                getFlockMemoryXpMultiplier("crow"));
  addCrowXp(state_.mine, gain);
}

double Game::getMineCrowReqwibCount() const { return crowReqwibCount(state_.mine); }

bool Game::isMineCrowReqwibUnlocked() const {
  StateMineLevels levels(const_cast<GameState&>(state_));
  return mineNodeOwned(levels, kCrowReqwibRootNode);
}

bool Game::canReqwibMineCrow() const {
  StateMineLevels levels(const_cast<GameState&>(state_));
  return crowReqwibStatus(state_.mine, levels).ready();
}

bool Game::performMineCrowReqwib() {
  StateMineLevels levels(state_);
  // A refused reqwib ends here, with no text, redraw or save.
  if (!performCrowReqwib(state_.mine, levels)) return false;
  const bool deep = mineNodeOwned(levels, kCrowDeepReqwibNode);
  // Read after the reqwib, so the text shows the new count, set against 8, or against the infinity
  // sign once the deep node is owned.
  const std::string count = js::numberToString(crowReqwibCount(state_.mine));
  showFloatText(formatText("misc.crowReqwibFloat", {{"count", count}, {"max", deep ? "\u221e" : "8"}}).text,
                state_.player.x, state_.player.y - 60, "#a78bfa");
  renderCrowMenu();
  updateCurrencyHUD();
  save(true);
  return true;
}

// An unknown track name and a locked track both give 0, whatever level the track has stored.
double Game::getCrowTrackBonus(std::string_view track) const {
  const std::optional<CrowTrackId> id = parseCrowTrack(track);
  if (!id || !crowTrackUnlocksOf(state_)[*id]) return 0;
  return crowTrackBonusAt(crowTrackLevel(state_.mine, *id));
}

std::string Game::getCrowDrainTarget() const {
  return std::string(crowDrainTarget(state_.mine, crowTrackUnlocksOf(state_)));
}

bool Game::setCrowDrainTarget(std::string_view track) {
  const std::optional<CrowTrackId> id = parseCrowTrack(track);
  if (!id) return false;
  // Stores the table's name for the track, not the caller's text. An unknown name is turned away
  // above, leaving the old target; a locked track is accepted, and getCrowDrainTarget weighs the
  // unlocks when reading.
  state_.mine.crowDrainTarget = std::string(CROW_TRACKS[static_cast<int>(*id)].name);
  requestSave();
  return true;
}

bool Game::isCrowMenuOpen() const { return crow_ && crow_->window && crow_->window->isOpen(); }

void Game::toggleCrowMenu() {
  if (!crow_ || !crow_->window) return;
  // The lock applies only to opening, so an open window can be closed in any state.
  if (!crow_->window->isOpen() && !state_.floorOneMineEntranceOpened) {
    showCursorFloatText(translateText("ui.locked"), 0, 0, "#f87171");
    return;
  }
  crow_->window->toggle();
}

void Game::renderCrowMenu() {
  if (isCrowMenuOpen()) crow_->window->render();
}

void Game::refreshCrowMenu() {
  if (isCrowMenuOpen()) crow_->window->refresh();
}

void Game::updateCrowMenuLiveValues() {
  if (isCrowMenuOpen()) crow_->window->updateLiveValues();
}

void Game::fillQwibsmithView(RenderContext& c) {
  // Cleared before the early returns, so a crow that is no longer usable on this map does not
  // linger from the last frame.
  c.qwibsmith.reset();
  if (!crow_ || !assets_) return;
  const QwibsmithState& r = crow_->room;
  if (!qwibsmithUsableOn(r, currentMap)) return;
  c.qwibsmithSprite = assets_->sheet("qwibsmithSprite");
  const QwibsmithCell cell = qwibsmithCell(r);
  c.qwibsmith = RenderQwibsmith{r.x, r.y, r.mapId, r.facingRight, cell.row, cell.frame, 1};
}

// Gives null when there is no crow to draw on this map. Positions are rounded to tenths and time
// to thousandths, so x 12.345 becomes 12.3 and a time of 0.12345 becomes 0.123.
Json Game::qwibsmithRenderState() const {
  if (!crow_) return nullptr;
  const QwibsmithState& r = crow_->room;
  if (!qwibsmithUsableOn(r, currentMap)) return nullptr;
  Json out = Json::object();
  out["x"] = std::round(r.x * 10) / 10;
  out["y"] = std::round(r.y * 10) / 10;
  out["mapId"] = r.mapId;
  out["visible"] = r.visible;
  out["facingRight"] = r.facingRight;
  out["animation"] = std::string(qwibsmithAnimationName(r.animation));
  out["animationTime"] = std::round(r.animationTime * 1000) / 1000;
  out["peckFrame"] = r.peckFrame ? Json(*r.peckFrame) : Json(nullptr);
  out["introActive"] = r.introActive;
  return out;
}

}  // namespace qwib
