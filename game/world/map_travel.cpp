/*
 * Builds the map arrows and the fast-travel panel and runs the animated change of map or tree
 * view. A press or a chosen destination ends in startMapTransition or startTreeViewSlide; both
 * call beginTransition to picture the old view, work out the new one and hand over to runSlide.
 * From there frame callbacks, animation events and timers lead to finishMapTransition.
 * transitionGeneration_ lets callbacks of an earlier slide recognise that they are stale, slide_
 * holds the progress of the current one, and the weak alive_ pointers stop callbacks that outlive
 * the object.
 */
#include "game/world/map_travel.h"

#include <algorithm>
#include <memory>

#include "game/browser/browser.h"
#include "game/browser/canvas2d.h"
#include "game/browser/dom.h"
#include "game/browser/markup.h"
#include "game/browser/timers.h"
#include "game/i18n/localization.h"
#include "game/ui/travel_markup.h"
#include "game/world/map_registry.h"
#include "game/world/map_transition.h"
#include "game/world/zoom.h"

namespace qwib {

namespace {

constexpr std::string_view kGameArea = "game-area";
constexpr std::string_view kCanvas = "game-canvas";
constexpr std::string_view kDock = "map-vertical-nav-dock";
constexpr std::string_view kMiniNav = "map-mini-nav";
constexpr std::string_view kFastTravelPanel = "fast-travel-panel";
constexpr std::string_view kSnapshot = "map-transition-snapshot";
constexpr std::string_view kWind = "wind-overlay";
constexpr std::string_view kMessage = "map-travel-message";
constexpr double kTransitionMs = 300;
constexpr double kTreeViewSlideMs = 320;
// Frames between the map change and the slide: the first one carries the new
// map's drawing to the screen (a first visit builds and rasterises big canvases),
// so the slide starts on a frame that is cheap and runs its whole course.
constexpr int kFramesBeforeSlide = 2;
// A slide whose animation has not started after this many frames is not animated
// by the page (no styles): its time runs from then.
constexpr int kFramesForSlideStart = 30;
// Without any frame at all (a hidden page) the transition still ends.
constexpr double kTransitionDeadlineMs = 5000;
// How long past its own duration an animated slide may take to report its end (a
// loaded page dispatches the event late; a cut slide is what this prevents).
constexpr double kSlideEndGraceMs = 1000;
// A click this soon after a pointerdown on an arrow belongs to the same press and is dropped.
constexpr double kArrowClickSuppressMs = 500;
constexpr double kMessageMs = 2000;

// Every class mapSlideFor and verticalSlide can return for a view, so that the end of a slide can
// clear the canvas without knowing which one was set.
constexpr std::string_view kSlideClasses[] = {"map-slide-out-left", "map-slide-out-right", "map-slide-out-up",
                                              "map-slide-out-down", "map-slide-in-left",   "map-slide-in-right",
                                              "map-slide-in-top",   "map-slide-in-bottom"};

// A missing key, a record that is not an object and a value that is not a boolean all count as
// false; a stored 1 does too.
bool jsonTrue(const Json& record, const char* key) {
  if (!record.is_object()) return false;
  auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

MapTravel::MapTravel(Browser& browser, Host host) : browser_(browser), host_(std::move(host)) {}

// The listeners capture this, so they must not stay registered after the object is gone.
MapTravel::~MapTravel() {
  for (int id : domListeners_) browser_.dom->removeEventListener(id);
}

// Until both values are set, beginTransition takes no picture of the old view and the new one
// slides in alone.
void MapTravel::setCanvas(Canvas2D* canvas, CanvasId canvasId) {
  canvas2d_ = canvas;
  canvasId_ = canvasId;
}

// --- the controls ---

void MapTravel::createTravelUi() {
  Dom& dom = *browser_.dom;
  // The flag is set only once the game area exists, so a call that came too early can be repeated.
  // Later calls must not add the elements and listeners twice.
  if (travelUiCreated_ || !dom.exists(kGameArea)) return;
  travelUiCreated_ = true;
  for (ArrowSide side : {ArrowSide::Right, ArrowSide::Left}) {
    dom.createElement(kGameArea, "button", arrowElementId(side));
    dom.setAttribute(arrowElementId(side), "class", "map-arrow");
  }
  dom.createElement(kGameArea, "div", kDock);
  for (ArrowSide side : {ArrowSide::Up, ArrowSide::Down}) {
    dom.createElement(kDock, "button", arrowElementId(side));
    dom.setAttribute(arrowElementId(side), "class", "map-arrow map-arrow-vertical");
  }
  dom.createElement(kGameArea, "div", kMiniNav);
  dom.createElement(kGameArea, "div", kFastTravelPanel);
  dom.setStyle(kFastTravelPanel, "display", "none");

  auto arrowSideOf = [](const std::string& id) -> std::optional<ArrowSide> {
    for (ArrowSide side : kArrowSides) {
      if (arrowElementId(side) == id) return side;
    }
    return std::nullopt;
  };
  // Arrows act on the pointer going down. The time is noted even when the press is refused, so the
  // click that follows does not repeat the message of a locked arrow.
  domListeners_.push_back(dom.addEventListener("pointerdown", [this, arrowSideOf](DomEvent& e) {
    if (auto side = arrowSideOf(e.targetId)) {
      arrowPressedAtMs_ = browser_.timers->now();
      handleMapArrowPress(*side);
      e.preventDefault();
      e.stopPropagation();
    }
  }));
  // A click with no recent pointerdown, such as one from the keyboard, still works the arrow.
  // After a pointerdown at 1000 ms, a click at 1120 is ignored and one at 1500 acts.
  domListeners_.push_back(dom.addEventListener("click", [this, arrowSideOf](DomEvent& e) {
    if (auto side = arrowSideOf(e.targetId)) {
      // The pointer down that came first already acted.
      if (browser_.timers->now() - arrowPressedAtMs_ >= kArrowClickSuppressMs) handleMapArrowPress(*side);
      e.stopPropagation();
      return;
    }
    if (!isFastTravelPanelOpen()) return;
    if (e.action() == "fast-travel") {
      const std::string id = e.dataValue("mapId").value_or("");
      if (!id.empty()) chooseFastTravelDestination(std::atoi(id.c_str()));
      return;
    }
    // A click on the panel's opener toggles it there; anything else outside closes it.
    if (!browser_.dom->eventTargetClosest("#fast-travel-panel, [data-opens=\"fast-travel-panel\"]"))
      closeFastTravelPanel();
  }));
  // Only the canvas's own animation counts as the start. The event carries no generation, so the
  // current one is passed, and onSlideAnimationStart ignores it until the slide classes are set.
  domListeners_.push_back(dom.addEventListener("animationstart", [this](DomEvent& e) {
    if (e.targetId == kCanvas) onSlideAnimationStart(transitionGeneration_, true);
  }));
  domListeners_.push_back(
      dom.addEventListener("animationend", [this](DomEvent& e) { onSlideAnimationEnd(e.targetId); }));
  updateMapArrows();
  updateMusic();
}

void MapTravel::updateMapArrows() {
  if (!travelUiCreated_) return;
  renderMapArrows(computeMapArrows(host_.facts()));
  // Where the bird stands once it has arrived decides which row the side arrows take on a short
  // screen (the style sheet's rule), so that they never cover it.
  if (!transitioning()) {
    // With a screen height of 600, a bird at 400 sets the class and one at exactly 300 does not. A
    // height of 0 clears it.
    const View view = host_.view();
    browser_.dom->setClass(kGameArea, "map-arrows-high",
                           view.screenHeight > 0 && view.birdScreenY > view.screenHeight / 2);
  }
}

// Compares signatures first and rebuilds the arrows only on a difference, whereas updateMapArrows
// redraws them on each call.
void MapTravel::refreshMapArrows() {
  if (!travelUiCreated_) return;
  const MapArrows arrows = computeMapArrows(host_.facts());
  if (shownArrowsSignature(arrows) != arrowsSignature_) renderMapArrows(arrows);
}

// The same arrows are hidden while a transition runs, so the suffix makes its start and its end
// count as a change.
std::string MapTravel::shownArrowsSignature(const MapArrows& arrows) {
  return mapArrowsSignature(arrows).append(transitioning() ? "T" : "");
}

void MapTravel::renderMapArrows(const MapArrows& arrows) {
  Dom& dom = *browser_.dom;
  const bool transitioning = this->transitioning();
  // Stored here, so that the signature matches what is on the page whichever caller asked for the
  // drawing.
  arrowsSignature_ = shownArrowsSignature(arrows);
  for (size_t i = 0; i < kArrowSides.size(); ++i) {
    const ArrowSide side = kArrowSides[i];
    const MapArrow& arrow = arrows[i];
    const std::string_view id = arrowElementId(side);
    // A locked arrow is still shown; only an invisible one or a running transition hides it.
    // Hidden arrows keep their old markup until they are shown again.
    const bool shown = arrow.visible && !transitioning;
    dom.setStyle(id, "display", shown ? "" : "none");
    dom.setClass(id, "locked", arrow.locked);
    dom.setClass(id, "new-unlock", arrow.isNew);
    if (shown) dom.setMarkup(id, mapArrowMarkup(side, arrow));
  }
}

void MapTravel::showTravelMessage(std::string_view key, bool centred) {
  Dom& dom = *browser_.dom;
  if (!dom.exists(kGameArea)) return;
  // One element serves all messages, so a new text replaces the one on show.
  if (!dom.exists(kMessage)) dom.createElement(kGameArea, "div", kMessage);
  dom.setText(kMessage, translateText(key));
  dom.setClass(kMessage, "centered", centred);
  std::weak_ptr<bool> alive = alive_;
  // With messages at 0 and 1500 ms, the first timer finds a newer generation at 2000 and leaves
  // the element alone; the second removes it at 3500.
  const int generation = ++travelMessageGeneration_;
  browser_.timers->setTimeout(kMessageMs, [this, alive, generation] {
    // A newer message keeps its own time.
    if (alive.expired() || generation != travelMessageGeneration_) return;
    if (browser_.dom->exists(kMessage)) browser_.dom->removeElement(kMessage);
  });
}

bool MapTravel::handleMapArrowPress(ArrowSide side) {
  if (transitioning()) return false;
  // Worked out afresh instead of taken from the last drawing, so the press is judged by the facts
  // of this moment.
  const MapArrows arrows = computeMapArrows(host_.facts());
  // The arrows are stored in the order of kArrowSides, so the side's position there is its index;
  // the side must be in that list.
  const MapArrow& arrow =
      arrows[static_cast<size_t>(std::find(kArrowSides.begin(), kArrowSides.end(), side) - kArrowSides.begin())];
  if (!arrow.visible) return false;
  if (arrow.locked) {
    if (!arrow.lockMessageKey.empty()) {
      // The host may show the message next to the arrow, whose id it receives along with the
      // translated text. Without that hook the message appears in the game area. An arrow with no
      // message key is refused silently.
      if (host_.showLockMessage)
        host_.showLockMessage(translateText(arrow.lockMessageKey), arrowElementId(side), arrow.centredLockMessage);
      else
        showTravelMessage(arrow.lockMessageKey, arrow.centredLockMessage);
    }
    return false;
  }
  // The arrow was computed before this hook runs, so what the hook changes cannot alter the
  // arrow's target. startMapTransition does read the facts again.
  if (arrow.entersDungeon && host_.enterDungeon) {
    host_.enterDungeon();
    host_.save();
  }
  if (!arrow.clickKey.empty()) {
    std::optional<Json>& clicked = host_.record().clickedMapArrows;
    // The record may have no value here or one of another type, and setting a key needs an object.
    // The reference makes the change in the host's record itself.
    if (!clicked || !clicked->is_object()) clicked = Json::object();
    (*clicked)[arrow.clickKey] = true;
    host_.save();
  }
  // A tree view is another view of the same map, so it slides without a target map.
  if (arrow.treeView) {
    startTreeViewSlide(arrow);
    return true;
  }
  // An arrow without a target yields false and starts nothing.
  return arrow.target && startMapTransition(arrow.direction, *arrow.target);
}

// A direction of 0 counts as left.
void MapTravel::tryTransitionMap(int direction) {
  handleMapArrowPress(direction > 0 ? ArrowSide::Right : ArrowSide::Left);
}

// --- the transition ---

bool MapTravel::startMapTransition(int direction, int target) {
  // The refusals stand before beginTransition, because from there on the arrows are hidden and a
  // picture covers the game area until finishMapTransition.
  if (transitioning()) return false;
  const TravelFacts facts = host_.facts();
  // Refused without a message, unlike the treasure room below. Both checks are needed here because
  // fast travel comes in without passing through an arrow's lock.
  if (target == map_id::kEchoField && !(facts.archivistTreeOwned && facts.echoAccessOwned)) return false;
  if (target == map_id::kMineTreasureRoom && !facts.mineTreasureRoomUnlocked) {
    showTravelMessage("misc.mineTreasureRoomLocked", true);
    return false;
  }
  Dom& dom = *browser_.dom;
  const int from = host_.view().currentMap;

  // 1. The old view as a still picture over the game area.
  beginTransition();
  const View before = host_.view();
  Record state = host_.record();
  // The bird's place as a share of the old map, for arrivals that keep it: 264 of 1056 gives 0.25.
  // A world without a size counts as the middle.
  const double relativeX = before.worldWidth > 0 ? state.playerX / before.worldWidth : 0.5;
  const double relativeY = before.worldHeight > 0 ? state.playerY / before.worldHeight : 0.5;

  // 2. What leaving and entering change.
  if (from == map_id::kEchoField || target == map_id::kEchoField)
    host_.clearImmediateInput(state.playerX, state.playerY);
  // Visits share one object with the clicked arrows; the desert meadow's key is visited_map9.
  // firstVisit has to be read before the key is set, or it would be false each time.
  const std::string visitedKey = "visited_map" + std::to_string(target);
  if (!state.clickedMapArrows || !state.clickedMapArrows->is_object()) state.clickedMapArrows = Json::object();
  const bool firstVisit = !jsonTrue(*state.clickedMapArrows, visitedKey.c_str());
  (*state.clickedMapArrows)[visitedKey] = true;
  if (target == map_id::kNest && (from == map_id::kMeadow || from == map_id::kDesertMeadow)) state.nestReturnMap = from;
  if (target == map_id::kNest) state.nestUnlocked = true;
  if (target == map_id::kSunflowerField && (from == map_id::kMeadow || from == map_id::kDesertMeadow ||
                                            from == map_id::kEchoField || from == map_id::kBridge)) {
    // The origin picks the view and with it the landing place: from the echo field, the archivist
    // view makes arrivalPosition return 710, 640.
    state.sunflowerTreeView = from == map_id::kEchoField      ? "archivist"
                              : from == map_id::kDesertMeadow ? "desert"
                                                              : "base";
  }
  if (target == map_id::kMeadow || target == map_id::kDesertMeadow || target == map_id::kEchoField)
    state.sunflowerFieldReturnMap = target;

  // 3.-4. The slide, and the switch.
  const MapSlide slide = mapSlideFor(from, target, direction);
  before.currentMap = target;
  if (host_.clearAttackCursor) host_.clearAttackCursor();
  if (hasDefaultEntryZoom(target)) before.zoom = 1;
  dom.setStyle(kGameArea, "background-color", getMapTransitionColor(target));

  // 5. The new map's size and zoom.
  const bool desertFirstVisit = target == map_id::kDesertMeadow && !state.hasSeenDesertMapIntro;
  if (desertFirstVisit) state.hasSeenDesertMapIntro = true;
  host_.resizeForArrival();
  // Read again after the resize, since arrivalPosition needs the sizes it left and not those of
  // the old map.
  const View v = host_.view();
  if (auto entry = arrivalZoom(target, v.minZoom, v.zoom, host_.usesMobileLayout())) v.zoom = *entry;

  // 6. Where the bird arrives.
  ArrivalInput arrival;
  arrival.fromMap = from;
  arrival.toMap = target;
  arrival.direction = direction;
  arrival.relativeX = relativeX;
  arrival.relativeY = relativeY;
  arrival.worldWidth = v.worldWidth;
  arrival.worldHeight = v.worldHeight;
  arrival.screenWidth = v.screenWidth;
  arrival.screenHeight = v.screenHeight;
  arrival.zoom = v.zoom;
  arrival.sunflowerTreeView = state.sunflowerTreeView;
  arrival.echoFieldFirstVisit = target == map_id::kEchoField && firstVisit;
  arrival.desertFirstVisit = desertFirstVisit;
  // The host is asked for a spot only in the base view. Without the hook or a spot the fields stay
  // empty, and arrivalPosition falls back to the tree view's height; it uses the spot only for
  // arrivals from the bridge.
  if (target == map_id::kSunflowerField && state.sunflowerTreeView == "base" && host_.fieldArrivalSpot) {
    if (const std::optional<Vec2> spot = host_.fieldArrivalSpot()) {
      arrival.fieldArrivalSpotX = spot->x;
      arrival.fieldArrivalSpotY = spot->y;
    }
  }
  // With no spot from the host, arrivalPosition puts the bird at height 320, near x 528.
  if (from == map_id::kSecretRoom1 && target == map_id::kMineTreasureRoom && host_.treasureArrivalSpot) {
    if (const std::optional<Vec2> spot = host_.treasureArrivalSpot()) {
      arrival.treasureSpawnX = spot->x;
      arrival.treasureSpawnY = spot->y;
    }
  }
  const ArrivalPoint at = arrivalPosition(arrival);
  state.playerX = at.x;
  state.playerY = at.y;
  if (at.resetManualPan) host_.resetManualCameraPan();
  if (at.stopPlayer) {
    host_.stopPlayer();
    host_.clearImmediateInput(at.x, at.y);
  }
  host_.save();

  // 7. Draw, then slide the picture out and the canvas in.
  dom.setClass(kMiniNav, "fade-out", true);
  runSlide(slide.vertical, slide.out, slide.in, slide.wind, kTransitionMs);
  return true;
}

// Runs before anything of the new view is drawn. The new generation makes callbacks of an earlier
// slide stale, and the fresh slide_ drops their progress. The arrows are redrawn last, when the
// transition already counts as running, which hides them.
void MapTravel::beginTransition() {
  Dom& dom = *browser_.dom;
  host_.view().isTransitioning = true;
  ++transitionGeneration_;
  slide_ = Slide{};
  // The bird arrives standing; held keys wait for the end of the transition.
  host_.stopPlayer();
  if (canvas2d_ && canvasId_ && dom.exists(kGameArea)) {
    // A picture left over from before would share its id with the new one.
    if (dom.exists(kSnapshot)) dom.removeElement(kSnapshot);
    dom.createElement(kGameArea, "canvas", kSnapshot);
    dom.setAttribute(kSnapshot, "class", "map-transition-snapshot");
    // The picture takes the canvas's own pixel size, so the copy at 0, 0 is neither scaled nor
    // cut.
    const CanvasSize size = canvas2d_->size(canvasId_);
    const CanvasId snapshot = canvas2d_->bindElement(kSnapshot);
    canvas2d_->resize(snapshot, size.width, size.height);
    canvas2d_->context(snapshot).drawImage(canvasId_, 0, 0);
    // The copy is carried out before the snapshot's canvas is released. The element itself stays
    // on the page until finishMapTransition removes it.
    canvas2d_->flush();
    canvas2d_->release(snapshot);
  }
  updateMapArrows();
}

void MapTravel::runSlide(bool vertical, std::string_view out, std::string_view in, std::string_view wind,
                         double durationMs) {
  const int generation = transitionGeneration_;
  slide_.vertical = vertical;
  slide_.out = out;
  slide_.in = in;
  slide_.wind = wind;
  slide_.durationMs = durationMs;
  // The new map's first frame is the main loop's next one, drawn under the picture of the old map
  // before the slide begins: drawn in the press, the longest work of a first visit held up the input.
  std::weak_ptr<bool> alive = alive_;
  // Armed before the paths part, so the transition ends even if no frame ever comes.
  armTransitionDeadline(generation);
  // With no canvas there is no animation to wait for, so a plain timer of the slide's length ends
  // the transition.
  if (!browser_.dom->exists(kCanvas)) {
    browser_.timers->setTimeout(durationMs, [this, alive, generation] {
      if (!alive.expired()) finishMapTransition(generation);
    });
    return;
  }
  waitForSlideFrames(generation, kFramesBeforeSlide);
}

void MapTravel::armTransitionDeadline(int generation) {
  // The count at arming is compared with the count when the timer fires. If it went from 0 to 1
  // the page is merely slow and gets another 5000 ms; if it stands still the transition ends. Once
  // the animation has started, the timer of onSlideAnimationStart takes over.
  const long framesSeen = slide_.frames;
  std::weak_ptr<bool> alive = alive_;
  browser_.timers->setTimeout(kTransitionDeadlineMs, [this, alive, generation, framesSeen] {
    if (alive.expired() || generation != transitionGeneration_ || slide_.animationStarted) return;
    // Frames still come: the slide is on its way, however slowly.
    if (slide_.frames != framesSeen) {
      armTransitionDeadline(generation);
      return;
    }
    finishMapTransition(generation);
  });
}

// Each frame passes on one less: 2 and 1 ask for another frame, and 0 starts the slide within the
// second callback. A stale generation or a finished transition breaks the chain.
void MapTravel::waitForSlideFrames(int generation, int framesLeft) {
  if (generation != transitionGeneration_ || !transitioning()) return;
  if (framesLeft <= 0) {
    startSlideAnimation(generation);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  browser_.timers->requestAnimationFrame([this, alive, generation, framesLeft](double) {
    if (alive.expired()) return;
    ++slide_.frames;
    waitForSlideFrames(generation, framesLeft - 1);
  });
}

void MapTravel::startSlideAnimation(int generation) {
  Dom& dom = *browser_.dom;
  // From here on a start event of the canvas is taken for the slide's; one that came earlier
  // belongs to some other animation.
  slide_.classesSet = true;
  if (dom.exists(kGameArea)) {
    if (dom.exists(kWind)) dom.removeElement(kWind);
    dom.createElement(kGameArea, "div", kWind);
    // Going down to a stacked map gives "wind-overlay wind-vertical wind-anim-up"; a sideways
    // slide leaves out the middle class.
    dom.setAttribute(kWind, "class",
                     std::string("wind-overlay ").append(slide_.vertical ? "wind-vertical " : "").append(slide_.wind));
  }
  // The picture is missing when beginTransition had no canvas to copy. Both classes are set in the
  // same callback so that the two views move together.
  if (dom.exists(kSnapshot)) dom.setClass(kSnapshot, slide_.out, true);
  dom.setClass(kCanvas, slide_.in, true);
  watchSlideStart(generation, kFramesForSlideStart);
}

// Waits up to 30 frames for the start event and stops as soon as it has come. When the frames run
// out, the slide is taken as started but not animated.
void MapTravel::watchSlideStart(int generation, int framesLeft) {
  if (generation != transitionGeneration_ || !transitioning() || slide_.animationStarted) return;
  if (framesLeft <= 0) {
    onSlideAnimationStart(generation, false);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  browser_.timers->requestAnimationFrame([this, alive, generation, framesLeft](double) {
    if (alive.expired()) return;
    ++slide_.frames;
    watchSlideStart(generation, framesLeft - 1);
  });
}

// Reached from the start event or from the frame count; the first to arrive sets the flag and the
// other returns here.
void MapTravel::onSlideAnimationStart(int generation, bool animated) {
  if (generation != transitionGeneration_ || !transitioning() || !slide_.classesSet || slide_.animationStarted) return;
  slide_.animationStarted = true;
  std::weak_ptr<bool> alive = alive_;
  // An animated map slide normally ends by its events, with this timer at 300 + 1000 = 1300 ms as
  // the backstop. Without animation no end event is expected, so the timer fires after 300 ms.
  browser_.timers->setTimeout(slide_.durationMs + (animated ? kSlideEndGraceMs : 0), [this, alive, generation] {
    if (!alive.expired()) finishMapTransition(generation);
  });
}

// The two end events may come in either order, and the last one finishes the transition. A picture
// that does not exist is not waited for, and ends of other elements change nothing.
void MapTravel::onSlideAnimationEnd(std::string_view targetId) {
  if (!transitioning() || !slide_.animationStarted) return;
  if (targetId == kCanvas) slide_.canvasEnded = true;
  if (targetId == kSnapshot) slide_.snapshotEnded = true;
  if (slide_.canvasEnded && (slide_.snapshotEnded || !browser_.dom->exists(kSnapshot)))
    finishMapTransition(transitionGeneration_);
}

void MapTravel::finishMapTransition(int generation) {
  // The end events, the backstop timer and the deadline can all lead here. The first one ends the
  // transition, and the rest stop at this check.
  if (generation != transitionGeneration_ || !transitioning()) return;
  Dom& dom = *browser_.dom;
  if (dom.exists(kSnapshot)) dom.removeElement(kSnapshot);
  if (dom.exists(kWind)) dom.removeElement(kWind);
  for (std::string_view c : kSlideClasses) dom.setClass(kCanvas, c, false);
  dom.setClass(kMiniNav, "fade-out", false);
  // Cleared before the arrows are redrawn, or they would stay hidden. The music is chosen after
  // the slide too, so it changes once the new map is in place.
  host_.view().isTransitioning = false;
  updateMapArrows();
  updateMusic();
}

void MapTravel::startTreeViewSlide(const MapArrow& arrow) {
  if (transitioning() || !arrow.treeView) return;
  const bool up = arrow.direction > 0;
  const std::string view = *arrow.treeView;
  // The picture has to be taken while the canvas still shows the old tree view.
  beginTransition();
  Record state = host_.record();
  const bool leavingArchivist = state.sunflowerTreeView == "archivist";
  state.sunflowerTreeView = view;
  if (view == "archivist") {
    state.playerX = 710;
    state.playerY = 640;
    host_.resetManualCameraPan();
  } else {
    if (leavingArchivist) state.playerX = 350;
    state.playerY = sunflowerTreeViewY(view, host_.view().worldHeight);
  }
  if (view == "desert")
    state.sunflowerFieldReturnMap = map_id::kDesertMeadow;
  else if (view == "archivist")
    state.sunflowerFieldReturnMap = map_id::kEchoField;
  else
    state.sunflowerFieldReturnMap = map_id::kMeadow;
  // The desert and archivist views are entered at zoom 1, with a wheel zoom in progress cancelled
  // first. The base view keeps the current zoom.
  if (view != "base") {
    host_.cancelWheelZoom();
    host_.view().zoom = 1;
  }
  host_.save();
  const MapSlide slide = verticalSlide(up);
  runSlide(true, slide.out, slide.in, slide.wind, kTreeViewSlideMs);
}

// --- fast travel ---

bool MapTravel::isFastTravelPanelOpen() {
  // The class is the panel's only open state. The check for the element makes the question valid
  // before the controls are built.
  return browser_.dom->exists(kFastTravelPanel) && browser_.dom->hasClass(kFastTravelPanel, "open");
}

void MapTravel::renderFastTravelPanel() {
  browser_.dom->setMarkup(kFastTravelPanel, fastTravelPanelMarkup(fastTravelDestinations(host_.facts())));
}

void MapTravel::toggleFastTravelPanel() {
  if (isFastTravelPanelOpen()) {
    closeFastTravelPanel();
    return;
  }
  // Closing is possible at any time, but opening depends on the current facts, a running
  // transition and the start screen.
  if (!fastTravelAvailable(host_.facts(), transitioning(), host_.isStartScreenOpen())) return;
  // Filled on each opening and before it is shown, so no list from an earlier opening appears.
  renderFastTravelPanel();
  browser_.dom->setClass(kFastTravelPanel, "open", true);
  browser_.dom->setStyle(kFastTravelPanel, "display", "");
}

void MapTravel::closeFastTravelPanel() {
  browser_.dom->setClass(kFastTravelPanel, "open", false);
  browser_.dom->setStyle(kFastTravelPanel, "display", "none");
}

void MapTravel::chooseFastTravelDestination(int mapId) {
  if (transitioning()) return;
  // The panel may have been drawn some time ago, so the choice is checked against the current
  // list. A destination no longer offered redraws the panel and leaves it open.
  const std::vector<FastTravelDestination> open = fastTravelDestinations(host_.facts());
  const bool listed =
      std::any_of(open.begin(), open.end(), [&](const FastTravelDestination& d) { return d.mapId == mapId; });
  if (!listed) {
    renderFastTravelPanel();
    return;
  }
  closeFastTravelPanel();
  // The key is compared as well as the map, because the totem's entry travels by its own hook and
  // not by a slide.
  const bool toTotem = std::any_of(open.begin(), open.end(), [&](const FastTravelDestination& d) {
    return d.mapId == mapId && d.key == "parrotTotem";
  });
  // The hooks for the totem and the mine take over the whole journey, so the state is saved before
  // the call and no transition starts here. Without its hook the destination is reached by the
  // ordinary slide.
  if (toTotem && host_.returnToParrotTotem) {
    host_.save();
    host_.returnToParrotTotem();
    return;
  }
  if (mapId == map_id::kSecretRoom1 && host_.travelToMineDungeon) {
    host_.save();
    host_.travelToMineDungeon();
    return;
  }
  if (mapId == map_id::kBridge) host_.resetBridgeZoom();
  host_.save();
  // The order of the map ids stands in for a direction: from 2 to 11 is +1, from 11 to 2 is -1.
  // Pairs with a fixed upper map slide vertically regardless of it.
  startMapTransition(mapId > host_.view().currentMap ? 1 : -1, mapId);
}

// --- music ---

void MapTravel::updateMusic() {
  const bool castleMusic = false;  // the expedition manager's castle rule comes with the expedition
  MusicChoice choice =
      chooseMusic(host_.view().currentMap, host_.isStartScreenOpen(), host_.record().sunflowerTreeView, castleMusic);
  // The chosen track is recorded even when the host has no player for it.
  currentMusicTrack = choice.track;
  if (host_.playMusic) host_.playMusic(choice);
}

}  // namespace qwib
