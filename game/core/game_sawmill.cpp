// The sawmill in the game: its host over `state.nest` (the nest's twigs and wood, its
// facts), the workshop room's step (leaving, the exit, the walk to the bench, the work), the
// pointer's strokes over the bench, the crate and the exit, the AUTO button's workshop face,
// the travel between the nest and the workshop, and the frame's view for the drawing.
#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/base/numbers.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/i18n/localization.h"
#include "game/nest/carpentry_state.h"
#include "game/nest/nest_manager.h"
#include "game/nest/sawmill_host.h"
#include "game/nest/sawmill_manager.h"
#include "game/nest/sawmill_workshop.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// A waypoint this close counts as reached. Without the margin a bird moving several pixels a frame
// could step back and forth over the point.
constexpr double kSawmillArrivalRadius = 4;
constexpr double kSawmillSawCutWindow = 0.8;  // the saw keeps moving this long after a cut
constexpr double kSawmillSawFps = 20;

// Master leaves the switch and shares the final return, which also covers a kind without a case. A
// bench step of 3 or more gets the bench3 text, a lower one bench2.
std::string sawmillMilestoneLabel(const SawmillMilestone& m) {
  switch (m.kind) {
    case SawmillMilestone::Kind::Auto:
      return translateText("misc.workshop.milestone.auto");
    case SawmillMilestone::Kind::Bench:
      return translateText(m.step >= 3 ? "misc.workshop.milestone.bench3" : "misc.workshop.milestone.bench2");
    case SawmillMilestone::Kind::Tools:
      return formatText("misc.workshop.milestone.tools", {{"step", js::numberToString(m.step)}}).text;
    case SawmillMilestone::Kind::Master:
      break;
  }
  return translateText("misc.workshop.master");
}

std::string sawmillLevelText(const SawmillLevelInfo& info) {
  return info.level >= SAWMILL_MAX_LEVEL ? translateText("misc.workshop.master")
                                         : translateText("misc.workshop.level") + " " + js::numberToString(info.level);
}

}  // namespace

// The host over the nest record as the state keeps it (JSON) until the nest manager types it:
// the carpentry record is read at each use and written back after.
struct Game::GameSawmill final : SawmillHost {
  // game, record and hasRecord are declared before manager, so they are initialised by the time
  // its constructor receives this host. Keep that order.
  explicit GameSawmill(Game& g) : game(g), manager(*this) {}

  Game& game;
  // A working copy that the manager changes through carpentry(). It counts for the game only once
  // store() has put it back in the nest.
  CarpentryState record;
  bool hasRecord = false;
  SawmillManager manager;
  std::unique_ptr<UpdateStep> roomStep;
  // The waypoints still ahead on the walk to the bench, the next one in front. Empty means no
  // walk; code that clears it early also drops the runtime's attending flag or ends the activity.
  std::vector<Vec2> approach;
  bool pointerOverBench = false;
  Vec2 pointer;
  // The collision list built for collidersStage, kept until the workbench level changes.
  MapObjectListPtr colliders;
  int collidersStage = 0;
  std::string autoLabel;  // what the shared AUTO button says in the workshop
  bool pointerSeen = false;  // the pointer moved over the room since entering it
  int shownLevel = 0;        // the sawmill level last seen, for the level-up float

  // Reads the live record from the nest manager.
  void load() {
    // Replaces the working copy, so a change to record that has not been through store() is lost
    // here. Without a nest manager the record falls back to defaults and hasRecord turns false.
    NestManager* nest = game.nestManager();
    hasRecord = nest != nullptr;
    record = hasRecord ? carpentryFromJson(nest->carpentryRecord()) : CarpentryState{};
  }
  void store() {
    NestManager* nest = game.nestManager();
    // hasRecord is false until load() has found a nest, which keeps a default record from
    // overwriting the real one.
    if (!hasRecord || !nest) return;
    nest->carpentryRecord() = toJson(record);
    nest->notifyChange();
  }

  // Null tells the manager that there is no nest. The pointer stays the same across load(), but
  // the contents behind it are replaced.
  CarpentryState* carpentry() override { return hasRecord ? &record : nullptr; }
  const CarpentryState* carpentry() const override { return hasRecord ? &record : nullptr; }
  SawmillNestFacts nestFacts() const override {
    const NestState& nest = game.state_.nest;
    SawmillNestFacts f;
    f.nestUnlocked = nest.unlocked;
    f.tier = nest.tier;
    f.tierTwigsProgress = nest.forest.tierTwigsProgress;
    f.lumberyardOwned = nest.riverside.upgrades.lumberyard > 0;
    f.evolutionCount = game.state_.evolutionCount;
    return f;
  }
  const Json& resources() const {
    // Shared empty stock for a missing nest or a malformed resources record, so callers can look
    // up keys without checking the type first.
    static const Json kNone = Json::object();
    const NestManager* nest = game.nestManager();
    return nest && nest->record().resources.is_object() ? nest->record().resources : kNone;
  }
  bool nestCovers(double twigs, double wood) const override {
    return hasNestResource(resources(), "twigs", twigs) && hasNestResource(resources(), "wood", wood);
  }
  // Takes the amounts without asking nestCovers(), which is a separate question. An amount of zero
  // or less leaves its resource untouched, and a stock that is not an object starts again as an
  // empty one.
  void spendNest(double twigs, double wood) override {
    NestManager* nest = game.nestManager();
    if (!nest) return;
    Json& stock = nest->resourcesRecord();
    if (!stock.is_object()) stock = Json::object();
    if (twigs > 0) spendNestResource(stock, "twigs", twigs);
    if (wood > 0) spendNestResource(stock, "wood", wood);
  }
  Json nestTwigs() const override { return resources().value("twigs", Json(0)); }
  Json nestWood() const override { return resources().value("wood", Json(0)); }
  void playPurchaseSound() override {
    if (game.soundManager_) game.soundManager_->playTwigClick();
  }
  void playCutSound() override {
    if (game.soundManager_) game.soundManager_->playNestTreeChop();
  }
  void notifyNestChanged() override {
    // Stored first, so the HUD refresh runs with the record already back in the nest.
    store();
    game.updateCurrencyHUD();
  }
  void saveGame() override {
    // The save is taken from the nest, not from the working copy, so the copy has to be stored
    // before a save is requested.
    store();
    game.requestSave();
  }
};

// Compares the level with the one last seen and floats a text when it rose. A shownLevel of 0
// means nothing was seen yet, so a sawmill loaded at level 4 stays silent and the later step to 5
// is announced. A jump of several levels gives one float with the final level. The caller must
// have loaded the record.
void Game::noteSawmillLevel() {
  GameSawmill& s = sawmill();
  const int level = sawmillLevel(s.record.production.xp);
  if (s.shownLevel && level > s.shownLevel) {
    showFloatText(formatText("misc.workshop.float.levelUp", {{"level", js::numberToString(level)}}).text,
                  state_.player.x, state_.player.y - 70, "#fde68a");
  }
  s.shownLevel = level;
}

// Defined here because GameSawmill is complete only in this file, and delete needs the complete
// type.
void Game::GameSawmillDeleter::operator()(GameSawmill* sawmill) const { delete sawmill; }

Game::GameSawmill& Game::sawmill() {
  if (!sawmill_) sawmill_.reset(new GameSawmill(*this));
  return *sawmill_;
}

// Reloads the record on each call, so the manager answers from the nest's current data. Store any
// pending change before calling this or one of the button methods built on it.
SawmillManager& Game::sawmillManager() {
  GameSawmill& s = sawmill();
  s.load();
  return s.manager;
}

bool Game::isNestWorkshopUnlocked() {
  GameSawmill& s = sawmill();
  s.load();
  return s.hasRecord && s.record.production.workshopUnlocked;
}

bool Game::enterNestWorkshop() {
  // Asked in this order, the nest record is read only when the bird is in the nest and no
  // transition is running.
  if (currentMap != map_id::kNest || isTransitioning || !isNestWorkshopUnlocked()) return false;
  return startMapTransition(1, map_id::kNestWorkshop);
}

bool Game::leaveNestWorkshop() {
  if (currentMap != map_id::kNestWorkshop || isTransitioning) return false;
  GameSawmill& s = sawmill();
  // Loaded before the manager is switched off, so that anything it stores through the host starts
  // from current data.
  s.load();
  s.approach.clear();
  s.manager.setActive(false);
  motion.velocityX = motion.velocityY = 0;
  return startMapTransition(-1, map_id::kNest);
}

// Registers the room's step and the Escape closer. The step runs on other maps too, where it
// switches the sawmill off and gives the shared button back. In the workshop each run loads the
// record, advances the work, stores the result and then refreshes the button.
void Game::registerSawmillSteps() {
  GameSawmill& s = sawmill();
  // After the bird's step, so that the room sees where its collisions left it.
  s.roomStep = std::make_unique<FunctionStep>([this](double dt) {
    GameSawmill& m = sawmill();
    SawmillManager& saw = m.manager;
    if (currentMap != map_id::kNestWorkshop || isTransitioning) {
      // Leaving by a way other than leaveNestWorkshop() is caught here. With both flags clear the
      // record is not reloaded on other maps.
      if (saw.runtime().active || saw.runtime().dirty) {
        m.load();
        saw.setActive(false);
        m.approach.clear();
        m.pointerOverBench = false;
      }
      // A non-empty autoLabel means that the shared button still carries the workshop's text.
      // Clearing it makes the restoration happen once, and makes the next visit write the label
      // again.
      if (!m.autoLabel.empty()) {
        m.autoLabel.clear();
        if (browser_.dom) {
          browser_.dom->setText("parrot-auto-btn", translateText("ui.auto"));
          browser_.dom->removeAttribute("parrot-auto-btn", "data-game-tooltip-desc");
        }
      }
      m.pointerSeen = false;
      return true;
    }
    m.load();
    // The unlock is tested on each step in the room and not only at the door, so a record that is
    // missing or locked sends the bird back to the nest.
    if (!m.hasRecord || !m.record.production.workshopUnlocked || isInWorkshopExit(state_.player.x, state_.player.y)) {
      leaveNestWorkshop();
      return true;
    }
    SawmillRuntime& rt = saw.runtime();
    if (!rt.active) {
      saw.setActive(true);
      // The first activity: the bird walks to its place at the bench.
      motion.velocityX = motion.velocityY = 0;
      m.approach = workshopApproachPath({state_.player.x, state_.player.y});
      // Set even when the path came back empty; the check after this block then drops it within
      // the same step.
      rt.attending = true;
      if (!state_.hasSeenCarpentryTutorial.value_or(false)) showSawmillTutorial();
    }
    if (rt.attending && m.approach.empty()) rt.attending = false;
    // Set on each step in the room, also while the bird is still on its way to the bench.
    saw.setWorking(true);
    saw.advanceSawmill(dt);
    saw.saveIfDue();
    // Must follow advanceSawmill(): the next step begins with load(), which would otherwise throw
    // away the progress made in this one.
    m.store();
    noteSawmillLevel();
    if (browser_.dom) {
      std::string label = sawmillAutoButtonLabel();
      // The label is remembered only when setText() succeeds, so a button that is not there yet is
      // tried again on the next step. The tooltip changes along with the label: reaching
      // SAWMILL_AUTO_LEVEL shortens the text, which brings control here to remove the hint.
      if (label != m.autoLabel && browser_.dom->setText("parrot-auto-btn", label)) {
        m.autoLabel = std::move(label);
        // Locked below level 5: the button says from when.
        if (saw.levelInfo().level < SAWMILL_AUTO_LEVEL) {
          browser_.dom->setAttribute(
              "parrot-auto-btn", "data-game-tooltip-desc",
              formatText("misc.workshop.autoUnlocks", {{"level", js::numberToString(SAWMILL_AUTO_LEVEL)}}).text);
        } else {
          browser_.dom->removeAttribute("parrot-auto-btn", "data-game-tooltip-desc");
        }
      }
    }
    return true;
  });
  steps_->add(UpdateStepId::Player, *s.roomStep);
  // Escape stops the walk to the bench, as a movement key does.
  pageInput_.addEscapeCloser(EscapeOrder::WorkshopWalk, [this] {
    // True only when there was a walk to stop.
    if (currentMap != map_id::kNestWorkshop || !sawmill_ || sawmill_->approach.empty()) return false;
    sawmill_->approach.clear();
    sawmill_->manager.runtime().attending = false;
    motion.velocityX = motion.velocityY = 0;
    return true;
  });
}

// Joins the control hint for touch or mouse, the wood cost and the AUTO level, one per line. The
// numbers come from the rule constants, so the text follows a change to them.
void Game::showSawmillTutorial() {
  const std::string wood = js::numberToString(PLANK_WOOD_COST);
  const std::string level = js::numberToString(SAWMILL_AUTO_LEVEL);
  const char* how = usesMobileLayout() ? "misc.workshop.tutorial.touch" : "misc.workshop.tutorial.mouse";
  showCarpentryTutorialBox(translateText("misc.workshop.tutorial.title"),
                           translateText(how) + "\n" +
                               formatText("misc.workshop.tutorial.production", {{"wood", wood}}).text + "\n" +
                               formatText("misc.workshop.tutorial.auto", {{"level", level}}).text);
}

// Steers the walk to the bench in place of the player's input. No value means no walk, so the
// input given applies; a zero vector means the bird has just arrived and stands still. Otherwise
// the result is a unit vector to the next waypoint: from (0, 0) to (30, 40) the distance is 50 and
// the result (0.6, 0.8).
std::optional<Vec2> Game::sawmillApproachInput(double x, double y, Vec2 input) {
  if (currentMap != map_id::kNestWorkshop || !sawmill_ || sawmill_->approach.empty()) return std::nullopt;
  GameSawmill& s = *sawmill_;
  // Any movement of the player's own takes over.
  if (std::hypot(input.x, input.y) > 0.1) {
    // Inputs up to a length of 0.1 do not get here, so slight stick drift does not end the walk.
    s.approach.clear();
    s.manager.runtime().attending = false;
    return std::nullopt;
  }
  while (!s.approach.empty()) {
    const Vec2 to = s.approach.front();
    const double dx = to.x - x, dy = to.y - y, d = std::hypot(dx, dy);
    // The radius test also keeps the division away from a distance of zero.
    if (d > kSawmillArrivalRadius) return Vec2{dx / d, dy / d};
    // The loop goes on to the following waypoint in the same call, so the bird does not pause for
    // a frame at each corner.
    s.approach.erase(s.approach.begin());
    if (s.approach.empty()) {
      // Arrived: the bird lands on its place.
      state_.player.x = WORKSHOP_STAND_POINT.x;
      state_.player.y = WORKSHOP_STAND_POINT.y;
      motion.velocityX = motion.velocityY = 0;
      s.manager.runtime().attending = false;
    }
  }
  return Vec2{};
}

// True means that the click was used up here. In the workshop the exit is tested first, then the
// crate, then the bench, and that order decides where areas overlap.
bool Game::handleSawmillPointerDown(double x, double y) {
  if (currentMap == map_id::kNest) {
    if (!isOnNestWorkshopDoor(x, y)) return false;
    if (!isNestWorkshopUnlocked()) {
      // A locked door still uses up the click, so the player gets the hint and the bird does not
      // walk there.
      showFloatText(translateText("misc.sawmill.lockedHint"), x, y - 30, "#fca5a5");
      return true;
    }
    return enterNestWorkshop();
  }
  if (currentMap != map_id::kNestWorkshop) return false;
  GameSawmill& s = sawmill();
  if (isWorkshopExitClick(x, y)) return leaveNestWorkshop();
  if (isOnWorkshopCrate(x, y)) {
    s.load();
    // When the recipe is refused there is no sound and no save, but the click still counts as
    // handled.
    if (s.manager.selectRecipe("plank")) {
      if (soundManager_) soundManager_->playClick();
      s.store();
      requestSave();
    }
    return true;
  }
  // Sawing comes from pointer movement, so a press on the bench only has to be kept from counting
  // as a click on the floor. The walk to the bench goes on.
  if (isOverWorkshopBench(x, y)) return true;
  // A click elsewhere in the room takes over from the walk to the bench and is passed on as
  // unhandled.
  s.approach.clear();
  s.manager.runtime().attending = false;
  return false;
}

// Moving over the bench is what saws; no button state is tested here. Only x goes to sawStroke(),
// so vertical movement adds nothing. The position is kept off the bench as well, because the
// tooltip needs it.
void Game::handleSawmillPointerMove(double x, double y) {
  if (currentMap != map_id::kNestWorkshop || !sawmill_) return;
  GameSawmill& s = *sawmill_;
  s.pointer = {x, y};
  s.pointerSeen = true;
  s.pointerOverBench = isOverWorkshopBench(x, y);
  if (!s.pointerOverBench) return;
  s.load();
  s.manager.sawStroke(x);
  // Stored at once, since the room's step reloads the record and would drop the cut.
  s.store();
  noteSawmillLevel();
}

void Game::releaseSawmillPointer() {
  if (!sawmill_) return;
  sawmill_->pointerOverBench = false;
  // Ends the stroke, so that the next movement does not continue from where this one stopped.
  sawmill_->manager.cancelStroke();
}

std::optional<std::string> Game::sawmillCursorAt(double x, double y) {
  if (currentMap == map_id::kNest && isOnNestWorkshopDoor(x, y)) return std::string("pointer");
  if (currentMap != map_id::kNestWorkshop) return std::nullopt;
  // Over the bench the drawn saw is the pointer.
  if (isOverWorkshopBench(x, y)) return std::string("none");
  if (isOnWorkshopCrate(x, y) || isWorkshopExitClick(x, y)) return std::string("pointer");
  return std::nullopt;
}

// Rebuilds the list only when the workbench level differs from the cached one. It is replaced and
// not edited, so a caller still holding the old pointer keeps a valid list.
MapObjectListPtr Game::carpentryCollisionObjects() {
  GameSawmill& s = sawmill();
  s.load();
  const int stage = static_cast<int>(s.record.workbenchLevel);
  if (!s.colliders || s.collidersStage != stage) {
    s.colliders = std::make_shared<MapObjectList>(workshopColliders(stage));
    s.collidersStage = stage;
  }
  return s.colliders;
}

bool Game::sawmillAutoButtonShown() const { return currentMap == map_id::kNestWorkshop; }

ToggleState Game::sawmillAutoButtonToggle() {
  return sawmillManager().autoActive() ? ToggleState::On : ToggleState::Off;
}

std::string Game::sawmillAutoButtonLabel() {
  const SawmillLevelInfo info = sawmillManager().levelInfo();
  if (info.level >= SAWMILL_AUTO_LEVEL) return translateText("ui.auto");
  // Locked: "AUTO · Lv. 5".
  return translateText("ui.auto") + " · " + translateText("misc.workshop.level") + " " +
         js::numberToString(SAWMILL_AUTO_LEVEL);
}

void Game::clickSawmillAutoButton() {
  GameSawmill& s = sawmill();
  s.load();
  // False means that the level is too low; the player is told the level needed and nothing is
  // stored.
  if (!s.manager.toggleSawmillAuto()) {
    showFloatText(formatText("misc.workshop.autoUnlocks", {{"level", js::numberToString(SAWMILL_AUTO_LEVEL)}}).text,
                  state_.player.x, state_.player.y - 60, "#fca5a5");
    return;
  }
  if (soundManager_) soundManager_->playClick();
  s.store();
  requestSave();
}

void Game::fillWorkshopView(RenderContext& c) {
  if (currentMap != map_id::kNestWorkshop) {
    // An empty view tells the drawing that there is no workshop on this map.
    c.workshopView.reset();
    return;
  }
  GameSawmill& s = sawmill();
  s.load();
  const SawmillRuntime& rt = s.manager.runtime();
  WorkshopView& v = c.workshopView.emplace();
  v.sheet = assets_ ? assets_->sheet("workshopSprite") : ImageId{};
  v.benchStage = static_cast<int>(s.record.workbenchLevel);
  // AUTO counts as running only while there is something to craft, so the saw stops when the wood
  // runs out even though the switch stays on.
  const bool autoOn = s.manager.autoActive() && rt.working && s.manager.recipeToCraft().has_value();
  const double sinceCut = rt.clock - rt.lastCraft;
  v.sawing = autoOn || sinceCut < kSawmillSawCutWindow;
  // Frames run from 0 to 28 and repeat: a clock of 2 gives floor(40) % 29 = 11.
  v.sawFrame = static_cast<int>(std::floor(rt.clock * kSawmillSawFps)) % 29;
  for (const SawmillFlight& f : rt.flights) v.flightAges.push_back(rt.clock - f.started);
  v.missing = rt.working && !s.manager.recipeToCraft();
  const SawmillLevelInfo info = s.manager.levelInfo();
  v.levelText = sawmillLevelText(info);
  v.woodText = translateText("misc.workshop.wood") + " " + formatNumber(s.nestWood());
  v.plankText = translateText("misc.workshop.planks") + " " + formatNumber(s.record.production.stock.plank);
  if (autoOn) v.autoText = translateText("misc.workshop.autoRate");
  v.cursorShown = s.pointerOverBench;
  v.cursorX = s.pointer.x;
  v.cursorY = s.pointer.y;
  v.zoom = zoom;
  // Until the pointer moves in this visit, its stored position is the initial one or left from an
  // earlier visit, and would raise a tooltip in the wrong place.
  if (s.pointerSeen) v.tooltip = sawmillTooltipAt(s.pointer.x, s.pointer.y);
  v.tooltipX = s.pointer.x;
  v.tooltipY = s.pointer.y;
}

// The first area hit supplies the lines; an empty result means no tooltip. It reads the record
// without loading it, so the caller has to load first, as fillWorkshopView() does.
std::vector<std::string> Game::sawmillTooltipAt(double x, double y) {
  GameSawmill& s = sawmill();
  const SawmillManager& saw = s.manager;
  std::vector<std::string> lines;
  if (isOnWorkshopTitle(x, y)) {
    const SawmillLevelInfo info = saw.levelInfo();
    lines.push_back(translateText("misc.workshop.title") + " · " + sawmillLevelText(info));
    // The top level has no next threshold, so the master text takes the place of the progress
    // figures.
    std::string xp = info.level >= SAWMILL_MAX_LEVEL
                         ? translateText("misc.workshop.master")
                         : formatText("misc.workshop.tooltip.xp", {{"current", formatNumber(std::floor(info.current))},
                                                                   {"next", formatNumber(info.next)}})
                               .text;
    if (info.level < SAWMILL_AUTO_LEVEL) {
      xp += " · " + formatText("misc.workshop.autoUnlocks", {{"level", js::numberToString(SAWMILL_AUTO_LEVEL)}}).text;
    } else {
      xp += " · " + translateText(saw.autoActive() ? "misc.workshop.tooltip.autoOn" : "misc.workshop.tooltip.autoOff");
    }
    lines.push_back(std::move(xp));
    // Nothing comes back once the last milestone is passed, and the line is left out.
    if (auto next = nextSawmillMilestone(info.level)) {
      lines.push_back(formatText("misc.workshop.tooltip.next",
                                 {{"level", js::numberToString(next->level)}, {"label", sawmillMilestoneLabel(*next)}})
                          .text);
    }
  } else if (isOnWorkshopWoodPile(x, y)) {
    lines.push_back(formatText("misc.workshop.tooltip.woodOwned", {{"wood", formatNumber(s.nestWood())}}).text);
  } else if (isOnWorkshopCrate(x, y)) {
    // Planks per cut keep one decimal because bonuses can make them fractional: 1.25 would not
    // read well, and 2 shows as 2.0.
    lines.push_back(formatText("misc.workshop.tooltip.crate",
                               {{"wood", js::numberToString(PLANK_WOOD_COST)},
                                {"planks", js::toFixed(sawmillPlanksPerCut(s.record), 1)},
                                {"xp", formatNumber(sawmillXpPerPlank(s.record))}})
                        .text);
  } else if (isOverWorkshopBench(x, y) && !saw.recipeToCraft()) {
    // The bench has a tooltip only when nothing can be crafted.
    lines.push_back(translateText("misc.workshop.missing"));
  }
  return lines;
}

}  // namespace qwib
