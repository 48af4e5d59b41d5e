/*
 * Turns DOM and window events into calls on the input system, the camera and the host's callbacks.
 * Mouse presses, joystick taps and held touch actions end in the same onWorldMouseDown and
 * onWorldMouseUp pair, so one set of rules picks between a feature's target, a camera drag and
 * click-to-move. The camera's drag candidate, isMouseDown and worldTargetPressed_ carry a press
 * from down to up, and losing focus, hiding the page or a second finger drops them. Hiding the
 * page also opens a hidden period, which is settled once when the page shows again.
 */
#include "game/input/page_input_listeners.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/browser/windows.h"
#include "game/diagnostics/profiler.h"
#include "game/world/camera_controller.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr double kVisibleRetryMs = 100;
constexpr double kFullscreenRetryMs = 50;
// A game area that never gets a size stops the retries after 2 s.
constexpr int kFullscreenAttempts = 40;
// Clicks on these never move the bird.
constexpr std::string_view kNotAWorldClick = "button, input, label, .qwib-btn, .qwib-hud-overlay";
constexpr std::string_view kSelectable = "input, textarea, select, [contenteditable], [data-allow-select=\"true\"]";
constexpr std::string_view kNoWheelZoom = ".qwib-hud-container, .qwib-hud-overlay, #mobile-controls";

bool isMovementKey(std::string_view key) {
  return key == "w" || key == "a" || key == "s" || key == "d" || key == "arrowup" || key == "arrowdown" ||
         key == "arrowleft" || key == "arrowright";
}

// Shift is not counted, so a key pressed with Shift can still run a shortcut.
bool hasModifier(const DomEvent& e) { return e.ctrlKey || e.metaKey || e.altKey; }

// Client pixels between the first two touches, read without a size check: callers must have seen
// at least two. Fingers at (100, 100) and (400, 500) are 500 apart.
double fingerDistance(const DomEvent& e) {
  return std::hypot(e.touches[1].clientX - e.touches[0].clientX, e.touches[1].clientY - e.touches[0].clientY);
}

}  // namespace

// The browser, input system, camera and profiler are held by reference and must outlive this
// object; the destructor still uses the browser.
PageInputListeners::PageInputListeners(Browser& browser, InputSystem& input, CameraController& camera,
                                       Profiler& profiler, PageInputHost host)
    : browser_(browser),
      input_(input),
      camera_(camera),
      profiler_(profiler),
      host_(std::move(host)),
      mobile_(
          browser, [this] { return host_.view().isTransitioning; },
          [this](double clientX, double clientY) {
            // The canvas id is needed because onWorldMouseDown ignores other targets. Down and up
            // follow each other at one point with no hover between, so the camera gets no drag
            // update and the tap can act as a click.
            DomEvent click;
            click.targetId = std::string(InputSystem::kCanvasId);
            click.clientX = clientX;
            click.clientY = clientY;
            click.type = "mousedown";
            onWorldMouseDown(click);
            click.type = "mouseup";
            onWorldMouseUp(click);
          }) {
  mobile_.setHoldAction(
      [this](double clientX, double clientY) {
        // Without a hold callback or a canvas box this answers false, and the touch is treated as
        // an ordinary joystick press.
        const std::optional<PointerPoints> p = host_.holdTargetAt ? pointerToWorld(clientX, clientY) : std::nullopt;
        return p && host_.holdTargetAt(p->world.x, p->world.y);
      },
      [this](double clientX, double clientY) {
        // Sends only the press; the matching release comes from the callback below, so whatever
        // the feature started runs until then.
        DomEvent press;
        press.targetId = std::string(InputSystem::kCanvasId);
        press.clientX = clientX;
        press.clientY = clientY;
        press.type = "mousedown";
        onWorldMouseDown(press);
      },
      [this] {
        // Needs no position or target, since onWorldMouseUp does not read its event.
        DomEvent up;
        up.type = "mouseup";
        onWorldMouseUp(up);
      });
}

// The listeners capture this, so they must go before the members do. Pending timers and frames are
// not cancelled here; they find alive_ expired and return without touching the object.
PageInputListeners::~PageInputListeners() {
  for (int id : domListeners_) browser_.dom->removeEventListener(id);
  for (int id : windowListeners_) browser_.windows->removeEventListener(id);
  if (visibilityWatch_) browser_.media->removeVisibilityHandler(visibilityWatch_);
}

// --- mobile mode ---

bool PageInputListeners::usesMobileLayout() { return isMobile || browser_.media->matches(kMobileLayoutQuery); }

bool PageInputListeners::detectMobile() {
  Media& media = *browser_.media;
  const double touchPoints = media.maxTouchPoints();
  // Written as a negation so that a NaN count is refused too, along with zero.
  if (!(touchPoints > 0)) return false;
  const std::string agent = media.userAgent();
  const std::string folded = asciiLower(agent);
  for (const char* name : {"android", "webos", "iphone", "ipad", "ipod", "blackberry", "windows phone"}) {
    if (folded.find(name) != std::string::npos) return true;
  }
  // iPads that present themselves as a Mac.
  return agent.find("Mac") != std::string::npos && touchPoints > 1;
}

void PageInputListeners::applyMobileMode() {
  std::string mode = "auto";
  const Json& settings = host_.settings();
  if (settings.is_object()) {
    auto it = settings.find("mobileMode");
    if (it != settings.end() && it->is_string()) mode = it->get<std::string>();
  }
  // A missing or non-string setting has left "auto" in place. Any string other than "auto" and
  // "mobile" counts as desktop.
  isMobile = mode == "auto" ? detectMobile() : mode == "mobile";
  Dom& dom = *browser_.dom;
  // Uses the wider test, so a small touch screen that matches the media query gets the class even
  // when isMobile is false.
  dom.setClass(Dom::kBody, "is-mobile", usesMobileLayout());
  dom.removeElement("mobile-action-bar");
  host_.resize();
}

// --- pointer geometry ---

std::optional<PageInputListeners::PointerPoints> PageInputListeners::pointerToWorld(double clientX, double clientY) {
  // Scales from the canvas's client box to logical screen pixels, then undoes zoom and camera.
  // With the box at left 10 and 400 wide, a screen width of 800, zoom 2 and cameraX 50, clientX
  // 110 gives screen x 200 and world x 150.
  const std::optional<DomRect> rect = browser_.dom->boundingClientRect(InputSystem::kCanvasId);
  if (!rect || !(rect->width > 0) || !(rect->height > 0)) return std::nullopt;
  const PageInputHost::View v = host_.view();
  PointerPoints p;
  p.screen.x = (clientX - rect->left) * (v.screenWidth / rect->width);
  p.screen.y = (clientY - rect->top) * (v.screenHeight / rect->height);
  // A zoom that is zero, negative or NaN is replaced by 1, so the division below stays finite.
  const double z = v.zoom > 0 ? v.zoom : 1;
  p.world.x = p.screen.x / z + v.cameraX;
  p.world.y = p.screen.y / z + v.cameraY;
  return p;
}

bool PageInputListeners::isTyping() { return browser_.dom->eventTargetClosest("input, textarea"); }

void PageInputListeners::attachInputSystem() {
  // The input system gets the same mapping as the clicks here, so both agree on the world point
  // under the pointer, and nullopt passes through while the canvas has no box.
  input_.attach(*browser_.dom, [this](double clientX, double clientY) -> std::optional<Vec2> {
    auto points = pointerToWorld(clientX, clientY);
    if (!points) return std::nullopt;
    return points->world;
  });
  const Json& settings = host_.settings();
  // Settings that are not an object are never searched. A missing or non-string mode leaves the
  // input system's current mode alone, while an unknown string parses as Wasd.
  auto mode = settings.is_object() ? settings.find("movementMode") : settings.end();
  if (settings.is_object() && mode != settings.end() && mode->is_string())
    input_.setMovementMode(parseMovementMode(mode->get<std::string>()));
}

// --- focus and visibility ---

void PageInputListeners::installFocusListeners() {
  Windows& windows = *browser_.windows;
  windowListeners_.push_back(windows.addEventListener("resize", [this](const WindowEvent&) { host_.resize(); }));
  windowListeners_.push_back(windows.addEventListener("blur", [this](const WindowEvent&) { releaseAllInput(); }));
  // Either event can come with a visibility change or without one. Calling grantHiddenPeriod from
  // several places is harmless to the earnings because hiddenPending_ lets only the first call
  // pay.
  for (const char* type : {"focus", "pageshow"}) {
    windowListeners_.push_back(windows.addEventListener(type, [this](const WindowEvent&) {
      if (!browser_.media->documentHidden()) grantHiddenPeriod();
    }));
  }
  visibilityWatch_ = browser_.media->onVisibilityChange([this] { onVisibilityChange(); });
  domListeners_.push_back(browser_.dom->addEventListener("fullscreenchange", [this](DomEvent&) {
    // The timer holds a weak pointer, so it does not keep alive_ going and can tell that the
    // listeners are gone before it uses this.
    std::weak_ptr<bool> alive = alive_;
    browser_.timers->setTimeout(kFullscreenRetryMs, [this, alive] {
      if (!alive.expired()) resizeAfterFullscreen(1);
    });
  }));
}

void PageInputListeners::releaseAllInput() {
  if (host_.releaseHeldActions) host_.releaseHeldActions();
  const PageInputHost::View v = host_.view();
  const PageInputHost::Position player = host_.playerPosition();
  // Only on an expedition run map does the bird keep its goal through a loss of focus: the click
  // target in click mode, the mouse position in cursor mode. Everywhere else both are cleared.
  const bool runMap = host_.isExpeditionRunActive() && isExpeditionRunMap(v.currentMap);
  const MovementMode mode = input_.movementMode();
  ClearInputOptions keep;
  keep.preserveClickTarget = runMap && mode == MovementMode::Click;
  keep.preserveMouseWorldPosition = runMap && mode == MovementMode::Cursor;
  input_.clearImmediateState(player.x, player.y, keep);
  isMouseDown = false;
  mobile_.cancel();
  pinch_ = Pinch{};
  // The drag result is dropped on purpose: an interrupted press must not become the click-to-move
  // that onWorldMouseUp would make of it.
  if (camera_.hasSunflowerCameraDragCandidate()) camera_.finishSunflowerCameraDrag();
  cancelWorldTargetPress();
  camera_.resetSunflowerCameraPan();
  // An animation frame already requested checks this flag and returns, so no stale hover runs
  // after the release.
  hoverFramePending_ = false;
}

void PageInputListeners::onVisibilityChange() {
  profiler_.onVisibilityChange();
  if (browser_.media->documentHidden()) {
    // The start time and the zeroed counter are set together, so the real and simulated seconds
    // handed over later cover the same stretch.
    hiddenAtMs_ = browser_.timers->now();
    hiddenPending_ = true;
    host_.setHiddenTabSimulatedSeconds(0);
    releaseAllInput();
    return;
  }
  // With a canvas size the period is settled at once. Otherwise it waits 100 ms and then goes
  // ahead whatever the size, unless the page has been hidden again; the period then stays pending.
  const std::optional<ViewSize> size = host_.canvasClientSize();
  if (size && size->width > 0 && size->height > 0) {
    grantHiddenPeriod();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  browser_.timers->setTimeout(kVisibleRetryMs, [this, alive] {
    if (!alive.expired() && !browser_.media->documentHidden()) grantHiddenPeriod();
  });
}

void PageInputListeners::grantHiddenPeriod() {
  if (hiddenPending_) {
    // Cleared before the callbacks run, so a later focus or pageshow cannot grant the same stretch
    // twice.
    hiddenPending_ = false;
    if (host_.applyHiddenTabEarnings) {
      const double simulated = host_.hiddenTabSimulatedSeconds ? host_.hiddenTabSimulatedSeconds() : 0;
      // Both times are in milliseconds and the host takes seconds: hidden at 10000 and shown at
      // 70000 is 60 real seconds.
      host_.applyHiddenTabEarnings((browser_.timers->now() - hiddenAtMs_) / 1000, simulated);
    }
    // The hidden stretch was simulated (or dropped) by the hidden ticks; the first
    // visible tick must not simulate it again.
    host_.setHiddenTabSimulatedSeconds(0);
    host_.setLastTime(browser_.timers->now());
  }
  // Runs even with no hidden period pending, so a plain return of focus also refreshes the size
  // and the picture.
  host_.resize();
  host_.drawFrameIfRunning();
}

// Retries until the game area has a size. Attempt 1 runs 50 ms after the fullscreen event and
// attempt 40 at about 2000 ms; that last one falls through to the resize even if the area is still
// empty.
void PageInputListeners::resizeAfterFullscreen(int attempt) {
  const std::optional<ViewSize> area = host_.gameAreaClientSize();
  if ((!area || !(area->width > 0) || !(area->height > 0)) && attempt < kFullscreenAttempts) {
    std::weak_ptr<bool> alive = alive_;
    browser_.timers->setTimeout(kFullscreenRetryMs, [this, alive, attempt] {
      if (!alive.expired()) resizeAfterFullscreen(attempt + 1);
    });
    return;
  }
  host_.resize();
  host_.drawFrameIfRunning();
}

// --- pointer, world clicks and hover ---

void PageInputListeners::installPointerListeners() {
  Dom& dom = *browser_.dom;
  domListeners_.push_back(dom.addEventListener("mousedown", [this](DomEvent& e) { onWorldMouseDown(e); }));
  domListeners_.push_back(dom.addEventListener("mouseup", [this](DomEvent& e) { onWorldMouseUp(e); }));
  domListeners_.push_back(dom.addEventListener("mousemove", [this](DomEvent& e) {
    // What lies under the pointer: a window, a control or marked interface blocks the world's hover
    // labels, and so does anything inside the game area that is neither the canvas nor the area.
    static constexpr std::string_view kBlocksWorldHover =
        ".qwib-hud-container, .chest-opening-window, .quest-merchant-window, .parrot-forge-window, "
        ".parrot-reqwib-window, #admin-interface, #settings-modal, #game-tooltip, button, input, select, textarea, "
        "[role=\"dialog\"], [data-block-world-hover]";
    Dom& d = *browser_.dom;
    input_.setPointerOverPageInterface(
        d.eventTargetClosest(kBlocksWorldHover) ||
        (d.eventTargetClosest("#game-area") && e.targetId != InputSystem::kCanvasId &&
         e.targetId != InputSystem::kGameAreaId));
    // During a press or a camera drag each move is handled at once and wherever the pointer is, so
    // a drag goes on beyond the game area.
    if (isMouseDown || camera_.sunflowerCameraDragging || camera_.hasSunflowerCameraDragCandidate()) {
      onHover(e.clientX, e.clientY);
      return;
    }
    if (!browser_.dom->eventTargetClosest("#game-area")) return;
    // Only the newest point is kept while a frame is pending: three moves before the next frame
    // cause one onHover, at the third point.
    hoverClientX_ = e.clientX;
    hoverClientY_ = e.clientY;
    if (hoverFramePending_) return;
    hoverFramePending_ = true;
    std::weak_ptr<bool> alive = alive_;
    browser_.timers->requestAnimationFrame([this, alive](double) {
      if (alive.expired() || !hoverFramePending_) return;
      hoverFramePending_ = false;
      onHover(hoverClientX_, hoverClientY_);
    });
  }));
  // A finger moving over the canvas reaches the features' pointer moves too (the workshop's strokes).
  domListeners_.push_back(dom.addEventListener("touchmove", [this](DomEvent& e) {
    // Exactly one finger is required; two belong to the pinch.
    if (!host_.featurePointerMove || e.targetId != InputSystem::kCanvasId || e.touches.size() != 1) return;
    if (const std::optional<PointerPoints> p = pointerToWorld(e.touches[0].clientX, e.touches[0].clientY))
      host_.featurePointerMove(p->world.x, p->world.y);
  }));
  domListeners_.push_back(dom.addEventListener("contextmenu", [this](DomEvent& e) {
    // A drag in progress blocks the menu even when the pointer has left the game area.
    if (camera_.sunflowerCameraDragging || browser_.dom->eventTargetClosest("#game-area")) e.preventDefault();
  }));
  domListeners_.push_back(dom.addEventListener("selectstart", [this](DomEvent& e) {
    Dom& d = *browser_.dom;
    if (d.eventTargetClosest("#game-area") && !d.eventTargetClosest(kSelectable)) e.preventDefault();
  }));
}

void PageInputListeners::onWorldMouseDown(DomEvent& e) {
  // Elements over the game area keep their clicks (the features' own targets come
  // first, in their order, once they exist).
  if (e.targetId != InputSystem::kCanvasId && e.targetId != InputSystem::kGameAreaId) return;
  const PageInputHost::View v = host_.view();
  if (v.isTransitioning) return;
  // Set before the point is mapped, so it holds even when the canvas has no box; any mouse up
  // clears it, since that handler does not filter by target.
  isMouseDown = true;
  const std::optional<PointerPoints> p = pointerToWorld(e.clientX, e.clientY);
  if (!p) return;
  // Comes before the feature callbacks and the mode checks, so the pointer's world position is
  // current whoever takes the press.
  input_.setMouseWorldPosition(p->world.x, p->world.y);
  if (host_.featurePointerMove) host_.featurePointerMove(p->world.x, p->world.y);
  // A feature that claims a primary press ends it here: no camera drag starts and no click target
  // is set.
  if (e.button == 0 && host_.featurePointerDown && host_.featurePointerDown(p->world.x, p->world.y)) return;

  // On a map that pans, a primary press decides nothing yet. It may become a drag, a station press
  // or a click-to-move, and onWorldMouseUp settles which.
  if (camera_.isManualCameraPanMap(v.currentMap) && e.button == 0) {
    camera_.beginSunflowerCameraDragCandidate(p->screen.x, p->screen.y, p->world.x, p->world.y);
    worldTargetPressed_ = host_.pressWorldTarget && host_.pressWorldTarget(p->world.x, p->world.y);
    return;
  }
  if (input_.movementMode() != MovementMode::Click) return;
  if (browser_.dom->eventTargetClosest(kNotAWorldClick)) return;
  // A candidate can still be open here when another button goes down during a primary press on a
  // panning map; that second press drops the click target instead of moving it.
  if (camera_.hasSunflowerCameraDragCandidate()) {
    input_.clearClickTarget();
  } else {
    input_.setClickTarget(p->world.x, p->world.y);
  }
}

void PageInputListeners::onWorldMouseUp(DomEvent&) {
  isMouseDown = false;
  // Runs for every release, before the early return, so a held feature action stops even on maps
  // without camera drags.
  if (host_.releaseHeldActions) host_.releaseHeldActions();
  if (!camera_.hasSunflowerCameraDragCandidate()) return;
  // The camera's candidate is finished before the station branch, so it is closed whichever way
  // the press ends.
  const SunflowerDragResult drag = camera_.finishSunflowerCameraDrag();
  if (worldTargetPressed_) {
    // A press on a station buys it on release (unless it became a drag); the bird stays.
    worldTargetPressed_ = false;
    if (host_.releaseWorldTarget) host_.releaseWorldTarget(drag.dragged);
    return;
  }
  // A press that never became a drag is a click-to-move on a map that pans.
  if (drag.dragged || input_.movementMode() != MovementMode::Click || !drag.pendingClickX || !drag.pendingClickY)
    return;
  input_.setClickTarget(*drag.pendingClickX, *drag.pendingClickY);
  camera_.resetSunflowerCameraPan();
}

void PageInputListeners::onHover(double clientX, double clientY) {
  const std::optional<PointerPoints> p = pointerToWorld(clientX, clientY);
  if (!p) return;
  input_.setMouseWorldPosition(p->world.x, p->world.y);
  if (camera_.hasSunflowerCameraDragCandidate()) camera_.updateSunflowerCameraDrag(p->screen.x, p->screen.y);
  // A feature follows the plain pointer too (the workshop saws while it moves over the bench).
  if (host_.featurePointerMove) host_.featurePointerMove(p->world.x, p->world.y);

  // Later choices override earlier ones: the mode's cursor, then "grab" or "pointer" on a panning
  // map, then a feature's own cursor.
  std::string_view cursor = input_.movementMode() == MovementMode::Click ? "crosshair" : "default";
  if (camera_.isManualCameraPanMap(host_.view().currentMap)) {
    cursor = "grab";
    if (!camera_.sunflowerCameraDragging && host_.hoversWorldTarget && host_.hoversWorldTarget(p->world.x, p->world.y))
      cursor = "pointer";
  }
  // Must live as long as cursor, which is a view and may point into this string.
  std::optional<std::string> feature;
  if (host_.featureCursor) feature = host_.featureCursor(p->world.x, p->world.y);
  if (feature) cursor = *feature;
  // The style is written only on a change. cursor_ starts empty, so the first hover always writes
  // it.
  if (cursor != cursor_) {
    cursor_ = std::string(cursor);
    browser_.dom->setStyle(InputSystem::kCanvasId, "cursor", cursor_);
  }
  const bool attack = host_.overParrotCommandTarget && host_.overParrotCommandTarget(p->world.x, p->world.y);
  if (attack != attackCursor_) {
    attackCursor_ = attack;
    if (attack) {
      browser_.dom->setAttribute(InputSystem::kCanvasId, kGameCursorAttribute, "attack");
    } else {
      browser_.dom->removeAttribute(InputSystem::kCanvasId, kGameCursorAttribute);
    }
  }
}

void PageInputListeners::clearAttackCursor() {
  if (!attackCursor_) return;
  // The flag is reset with the attribute; otherwise onHover would see no change over the next
  // target and leave the attribute off.
  attackCursor_ = false;
  browser_.dom->removeAttribute(InputSystem::kCanvasId, kGameCursorAttribute);
}

void PageInputListeners::cancelWorldTargetPress() {
  if (!worldTargetPressed_) return;
  worldTargetPressed_ = false;
  // Passing true reports the press as dragged, which tells the host not to act on it.
  if (host_.releaseWorldTarget) host_.releaseWorldTarget(true);
}

// --- keyboard ---

void PageInputListeners::installShortcutListeners() {
  Dom& dom = *browser_.dom;
  domListeners_.push_back(dom.addEventListener(
      "keydown",
      [this](DomEvent& e) {
        switch (profiler_.keyAction(e.code, e.ctrlKey, e.shiftKey, e.altKey, e.metaKey, e.repeat)) {
          // The event is left untouched, so it goes on to the ordinary shortcut listener below.
          case ProfilerKeyAction::None:
            return;
          case ProfilerKeyAction::Toggle:
            profiler_.toggle();
            break;
          case ProfilerKeyAction::Snapshot:
            browser_.windows->consoleLog(profiler_.snapshotText());
            break;
        }
        e.preventDefault();
        // This listener is registered for the capture phase, so a profiler key is stopped before
        // onShortcutKeyDown can also act on it.
        e.stopPropagation();
      },
      true));
  domListeners_.push_back(dom.addEventListener("keydown", [this](DomEvent& e) { onShortcutKeyDown(e); }));
}

void PageInputListeners::addShortcut(KeyShortcut shortcut) {
  // Only the key is compared, not the condition: a second shortcut for "1" is dropped silently
  // even if its `when` would never overlap the first.
  for (const KeyShortcut& s : shortcuts_)
    if (s.key == shortcut.key) return;
  shortcuts_.push_back(std::move(shortcut));
}

void PageInputListeners::addPriorityShortcut(KeyShortcut shortcut) {
  // Duplicates are allowed here. Among entries for one key, the first registered whose `when`
  // holds wins.
  priorityShortcuts_.push_back(std::move(shortcut));
}

void PageInputListeners::addEscapeCloser(EscapeOrder order, std::function<bool()> close) {
  // Inserts before the first entry with a greater order, so the list stays sorted and equal orders
  // keep their registration order. Adding 20 to 10, 20, 40 puts it just before 40.
  auto at = std::find_if(escapeClosers_.begin(), escapeClosers_.end(),
                         [order](const auto& entry) { return entry.first > order; });
  escapeClosers_.insert(at, {order, std::move(close)});
}

void PageInputListeners::closeWindowsAfter(EscapeOrder order) {
  // Calls every closer past `order` and ignores the answers, unlike Escape, which stops at the
  // first that closed something. After Profile (60) only WorkshopWalk (70) is left. A closer must
  // not register another one, as the insertion would invalidate this loop.
  for (const auto& [at, close] : escapeClosers_)
    if (at > order) close();
}

void PageInputListeners::onShortcutKeyDown(DomEvent& e) {
  const std::string key = normalizeKeyName(e.code, e.key);
  // Escape applies while typing too (it leaves the settings' join field with the window).
  if (key == "escape") {
    // Repeats are ignored so that holding Escape closes one window, not the whole stack.
    if (e.repeat || e.propagationStopped || hasModifier(e)) return;
    for (const auto& [order, close] : escapeClosers_) {
      if (close()) {
        e.preventDefault();
        return;
      }
    }
    if (host_.escape && host_.escape()) e.preventDefault();
    return;
  }
  const bool typing = isTyping();
  // A key held with Ctrl, Meta or Alt is the browser's (copy, tab switching ...).
  if (hasModifier(e) || typing) return;

  if (key == "c") {
    // Handled before the settings window check, so the mode can be changed with that window open.
    // Because this branch returns, a feature shortcut on "c" would never run.
    const MovementMode next = nextMovementMode(input_.movementMode());
    input_.setMovementMode(next);
    Json& settings = host_.settings();
    // Settings that are not an object are replaced by an empty one, so that the key can be
    // written.
    if (!settings.is_object()) settings = Json::object();
    settings["movementMode"] = std::string(movementModeName(next));
    host_.requestSave();
    if (host_.movementModeChanged) host_.movementModeChanged();
    e.preventDefault();
    return;
  }
  if (browser_.dom->exists("settings-modal") || e.repeat) return;
  for (const KeyShortcut& shortcut : priorityShortcuts_) {
    // An unset `when` counts as true. A failed one moves on to the next entry, which is how a
    // priority key falls back to its ordinary shortcut. `run` is called unchecked and must be set.
    if (shortcut.key != key || (shortcut.when && !shortcut.when())) continue;
    shortcut.run();
    e.preventDefault();
    return;
  }
  for (const KeyShortcut& shortcut : shortcuts_) {
    if (shortcut.key != key || (shortcut.when && !shortcut.when())) continue;
    shortcut.run();
    e.preventDefault();
    return;
  }
  // Reached only if no shortcut took the key. It just ends the manual camera pan; moving the bird
  // is not done here.
  if (isMovementKey(key) && input_.movementMode() == MovementMode::Wasd &&
      camera_.isManualCameraPanMap(host_.view().currentMap)) {
    camera_.resetSunflowerCameraPan();
    e.preventDefault();
  }
}

// --- pinch and wheel zoom ---

void PageInputListeners::installTouchZoomListeners() {
  Dom& dom = *browser_.dom;
  domListeners_.push_back(dom.addEventListener("touchstart", [this](DomEvent& e) {
    if (e.targetId != InputSystem::kCanvasId || e.touches.size() != 2 || !usesMobileLayout() ||
        host_.view().isTransitioning)
      return;
    e.preventDefault();
    // The first finger may already have started a joystick press, a drag or a station press. All
    // of it is cancelled before the pinch starts, so lifting the fingers neither moves the bird
    // nor buys anything.
    mobile_.cancel();
    const PageInputHost::Position player = host_.playerPosition();
    input_.clearImmediateState(player.x, player.y);
    isMouseDown = false;
    if (camera_.hasSunflowerCameraDragCandidate()) camera_.finishSunflowerCameraDrag();
    cancelWorldTargetPress();
    pinch_.active = true;
    pinch_.startDistance = fingerDistance(e);
    pinch_.startZoom = host_.view().zoom;
  }));
  domListeners_.push_back(dom.addEventListener("touchmove", [this](DomEvent& e) {
    if (!pinch_.active || e.touches.size() < 2) return;
    // Stops the browser's own gesture for the whole pinch, even while a transition keeps the zoom
    // still.
    e.preventDefault();
    if (host_.view().isTransitioning || !(pinch_.startDistance > 0)) return;
    const ZoomLimits limits = camera_.getZoomLimits();
    // Scales from the zoom and distance at the start of the pinch, not from the last move, so
    // errors do not add up: zoom 1.5 with fingers going from 200 to 300 apart asks for 2.25. The
    // inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
    const double target = std::clamp(pinch_.startZoom * (fingerDistance(e) / pinch_.startDistance), limits.min,
                                     std::max(limits.min, limits.max));
    camera_.setWheelZoomTarget(js::mathRoundTo(target, 3), true);
    camera_.showZoomBar();
  }));
  for (const char* type : {"touchend", "touchcancel"}) {
    domListeners_.push_back(dom.addEventListener(type, [this](DomEvent& e) {
      // Lifting one of two fingers ends the pinch; the next one needs a new touchstart with
      // exactly two touches.
      if (e.touches.size() < 2) pinch_.active = false;
    }));
  }
  domListeners_.push_back(dom.addEventListener("wheel", [this](DomEvent& e) {
    Dom& d = *browser_.dom;
    if (!d.eventTargetClosest("#game-area") || d.eventTargetClosest(kNoWheelZoom) || d.eventTargetInScrollable())
      return;
    // The page keeps its normal wheel behaviour unless the camera reports that it used the step.
    if (camera_.handleWheelZoom(e.deltaY)) e.preventDefault();
  }));
}

}  // namespace qwib
