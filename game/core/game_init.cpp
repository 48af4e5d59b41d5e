// `init` and the page's input: the mobile mode, focus and visibility, the pointer
// and the world click, hover cursors, keyboard shortcuts, the on-screen joystick,
// pinch and wheel zoom.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/browser/windows.h"
#include "game/base/ascii.h"
#include "game/core/game.h"
#include "game/base/js_text.h"
#include "game/diagnostics/profiler.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr std::string_view kGameAreaId = "game-area";
constexpr std::string_view kMobileControlsId = "mobile-controls";
constexpr std::string_view kJoystickBaseId = "joystick-base";
constexpr std::string_view kJoystickStickId = "joystick-stick";
constexpr double kVisibleRetryMs = 100;
constexpr double kFullscreenRetryMs = 50;
// A game area that never gets a size stops the retries after 2 s.
constexpr int kFullscreenAttempts = 40;
// Clicks on these never move the bird.
constexpr std::string_view kNotAWorldClick = "button, input, label, .qwib-btn, .qwib-hud-overlay";
constexpr std::string_view kSelectable =
    "input, textarea, select, [contenteditable], [data-allow-select=\"true\"]";
constexpr std::string_view kNoWheelZoom = ".qwib-hud-container, .qwib-hud-overlay, #mobile-controls";



bool isMovementKey(std::string_view key) {
  return key == "w" || key == "a" || key == "s" || key == "d" || key == "arrowup" || key == "arrowdown" ||
         key == "arrowleft" || key == "arrowright";
}

bool hasModifier(const DomEvent& e) { return e.ctrlKey || e.metaKey || e.altKey; }

double fingerDistance(const DomEvent& e) {
  return std::hypot(e.touches[1].clientX - e.touches[0].clientX, e.touches[1].clientY - e.touches[0].clientY);
}

std::string px(double value) { return js::numberToString(value) + "px"; }

}  // namespace

// --- init ---

void Game::init() {
  ++initCount_;
  if (initCount_ > 1) return;
  Dom& dom = *browser_.dom;
  dom.setClass(Dom::kBody, "is-mobile", false);
  applyMobileMode();

  installFocusListeners();
  installPointerListeners();

  input_.attach(dom, [this](double clientX, double clientY) -> std::optional<Vec2> {
    auto points = pointerToWorld(clientX, clientY);
    if (!points) return std::nullopt;
    return points->world;
  });
  auto mode = state_.settings.is_object() ? state_.settings.find("movementMode") : state_.settings.end();
  if (state_.settings.is_object() && mode != state_.settings.end() && mode->is_string())
    input_.setMovementMode(parseMovementMode(mode->get<std::string>()));

  initMobileControls();
  state_.player.x = worldWidth / 2;
  state_.player.y = worldHeight / 2;
  input_.setMouseWorldPosition(state_.player.x, state_.player.y);

  installShortcutListeners();
  installTouchZoomListeners();

  createTravelUi();
  resize();
  loop_->startLoops();
}

// --- mobile mode ---

bool Game::usesMobileLayout() { return isMobile || browser_.media->matches(kMobileLayoutQuery); }

bool Game::detectMobile() {
  Media& media = *browser_.media;
  const double touchPoints = media.maxTouchPoints();
  if (!(touchPoints > 0)) return false;
  const std::string agent = media.userAgent();
  const std::string folded = asciiLower(agent);
  for (const char* name : {"android", "webos", "iphone", "ipad", "ipod", "blackberry", "windows phone"}) {
    if (folded.find(name) != std::string::npos) return true;
  }
  // iPads that present themselves as a Mac.
  return agent.find("Mac") != std::string::npos && touchPoints > 1;
}

void Game::applyMobileMode() {
  std::string mode = "auto";
  if (state_.settings.is_object()) {
    auto it = state_.settings.find("mobileMode");
    if (it != state_.settings.end() && it->is_string()) mode = it->get<std::string>();
  }
  isMobile = mode == "auto" ? detectMobile() : mode == "mobile";
  Dom& dom = *browser_.dom;
  dom.setClass(Dom::kBody, "is-mobile", usesMobileLayout());
  dom.removeElement("mobile-action-bar");
  resize();
}

// --- pointer geometry ---

std::optional<Game::PointerPoints> Game::pointerToWorld(double clientX, double clientY) {
  const std::optional<DomRect> rect = browser_.dom->boundingClientRect(kCanvasId);
  if (!rect || !(rect->width > 0) || !(rect->height > 0)) return std::nullopt;
  PointerPoints p;
  p.screen.x = (clientX - rect->left) * (screenWidth / rect->width);
  p.screen.y = (clientY - rect->top) * (screenHeight / rect->height);
  const double z = zoom > 0 ? zoom : 1;
  p.world.x = p.screen.x / z + cameraX;
  p.world.y = p.screen.y / z + cameraY;
  return p;
}

bool Game::isTyping() { return browser_.dom->eventTargetClosest("input, textarea"); }

// --- focus and visibility ---

void Game::installFocusListeners() {
  Windows& windows = *browser_.windows;
  windowListeners_.push_back(windows.addEventListener("resize", [this](const WindowEvent&) { resize(); }));
  windowListeners_.push_back(windows.addEventListener("blur", [this](const WindowEvent&) { releaseAllInput(); }));
  for (const char* type : {"focus", "pageshow"}) {
    windowListeners_.push_back(windows.addEventListener(type, [this](const WindowEvent&) {
      if (!browser_.media->documentHidden()) grantHiddenPeriod();
    }));
  }
  visibilityWatch_ = browser_.media->onVisibilityChange([this] { onVisibilityChange(); });
  domListeners_.push_back(browser_.dom->addEventListener("fullscreenchange", [this](DomEvent&) {
    std::weak_ptr<bool> alive = alive_;
    browser_.timers->setTimeout(kFullscreenRetryMs, [this, alive] {
      if (!alive.expired()) resizeAfterFullscreen(1);
    });
  }));
}

void Game::releaseAllInput() {
  const bool runMap = isExpeditionRunActive() && isExpeditionRunMap(currentMap);
  const MovementMode mode = input_.movementMode();
  ClearInputOptions keep;
  keep.preserveClickTarget = runMap && mode == MovementMode::Click;
  keep.preserveMouseWorldPosition = runMap && mode == MovementMode::Cursor;
  input_.clearImmediateState(state_.player.x, state_.player.y, keep);
  isMouseDown = false;
  cancelMobileJoystick();
  pinch_ = Pinch{};
  if (hasSunflowerCameraDragCandidate()) finishSunflowerCameraDrag();
  resetSunflowerCameraPan();
  hoverFramePending_ = false;
}

void Game::onVisibilityChange() {
  profiler_.onVisibilityChange();
  if (browser_.media->documentHidden()) {
    hiddenAtMs_ = browser_.timers->now();
    hiddenPending_ = true;
    loop_->setHiddenTabSimulatedSeconds(0);
    releaseAllInput();
    return;
  }
  const std::optional<ViewSize> size = canvasClientSize();
  if (size && size->width > 0 && size->height > 0) {
    grantHiddenPeriod();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  browser_.timers->setTimeout(kVisibleRetryMs, [this, alive] {
    if (!alive.expired() && !browser_.media->documentHidden()) grantHiddenPeriod();
  });
}

void Game::grantHiddenPeriod() {
  if (hiddenPending_) {
    hiddenPending_ = false;
    // The hidden stretch was simulated (or dropped) by the hidden ticks; the first
    // visible tick must not simulate it again.
    loop_->setHiddenTabSimulatedSeconds(0);
    loop_->setLastTime(browser_.timers->now());
  }
  resize();
  if (loop_->isRunning()) loop_->drawFrame();
}

void Game::resizeAfterFullscreen(int attempt) {
  const std::optional<ViewSize> area =
      options_.elementClientSize ? options_.elementClientSize(kGameAreaId) : std::optional(browser_.media->viewport());
  if ((!area || !(area->width > 0) || !(area->height > 0)) && attempt < kFullscreenAttempts) {
    std::weak_ptr<bool> alive = alive_;
    browser_.timers->setTimeout(kFullscreenRetryMs, [this, alive, attempt] {
      if (!alive.expired()) resizeAfterFullscreen(attempt + 1);
    });
    return;
  }
  resize();
  if (loop_->isRunning()) loop_->drawFrame();
}

// --- pointer, world clicks and hover ---

void Game::installPointerListeners() {
  Dom& dom = *browser_.dom;
  domListeners_.push_back(dom.addEventListener("mousedown", [this](DomEvent& e) { onWorldMouseDown(e); }));
  domListeners_.push_back(dom.addEventListener("mouseup", [this](DomEvent& e) { onWorldMouseUp(e); }));
  domListeners_.push_back(dom.addEventListener("mousemove", [this](DomEvent& e) {
    if (isMouseDown || sunflowerCameraDragging || hasSunflowerCameraDragCandidate()) {
      onHover(e.clientX, e.clientY);
      return;
    }
    if (!browser_.dom->eventTargetClosest("#game-area")) return;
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
  domListeners_.push_back(dom.addEventListener("contextmenu", [this](DomEvent& e) {
    if (sunflowerCameraDragging || browser_.dom->eventTargetClosest("#game-area")) e.preventDefault();
  }));
  domListeners_.push_back(dom.addEventListener("selectstart", [this](DomEvent& e) {
    Dom& d = *browser_.dom;
    if (d.eventTargetClosest("#game-area") && !d.eventTargetClosest(kSelectable)) e.preventDefault();
  }));
}

void Game::onWorldMouseDown(DomEvent& e) {
  // Elements over the game area keep their clicks (the features' own targets come
  // first, in their order, once they exist).
  if (e.targetId != kCanvasId && e.targetId != kGameAreaId) return;
  if (isTransitioning) return;
  isMouseDown = true;
  const std::optional<PointerPoints> p = pointerToWorld(e.clientX, e.clientY);
  if (!p) return;
  input_.setMouseWorldPosition(p->world.x, p->world.y);

  if (isManualCameraPanMap(currentMap) && e.button == 0) {
    beginSunflowerCameraDragCandidate(p->screen.x, p->screen.y, p->world.x, p->world.y);
    return;
  }
  if (input_.movementMode() != MovementMode::Click) return;
  if (browser_.dom->eventTargetClosest(kNotAWorldClick)) return;
  if (hasSunflowerCameraDragCandidate()) {
    input_.clearClickTarget();
  } else {
    input_.setClickTarget(p->world.x, p->world.y);
  }
}

void Game::onWorldMouseUp(DomEvent&) {
  isMouseDown = false;
  if (!hasSunflowerCameraDragCandidate()) return;
  const SunflowerDragResult drag = finishSunflowerCameraDrag();
  // A press that never became a drag is a click-to-move on a map that pans.
  if (drag.dragged || input_.movementMode() != MovementMode::Click || !drag.pendingClickX || !drag.pendingClickY)
    return;
  input_.setClickTarget(*drag.pendingClickX, *drag.pendingClickY);
  resetSunflowerCameraPan();
}

void Game::onHover(double clientX, double clientY) {
  const std::optional<PointerPoints> p = pointerToWorld(clientX, clientY);
  if (!p) return;
  input_.setMouseWorldPosition(p->world.x, p->world.y);
  if (hasSunflowerCameraDragCandidate()) updateSunflowerCameraDrag(p->screen.x, p->screen.y);

  std::string_view cursor = input_.movementMode() == MovementMode::Click ? "crosshair" : "default";
  if (isManualCameraPanMap(currentMap)) cursor = "grab";
  if (cursor != cursor_) {
    cursor_ = std::string(cursor);
    browser_.dom->setStyle(kCanvasId, "cursor", cursor_);
  }
}

// --- keyboard ---

void Game::installShortcutListeners() {
  Dom& dom = *browser_.dom;
  domListeners_.push_back(dom.addEventListener(
      "keydown",
      [this](DomEvent& e) {
        switch (profiler_.keyAction(e.code, e.ctrlKey, e.shiftKey, e.altKey, e.metaKey, e.repeat)) {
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
        e.stopPropagation();
      },
      true));
  domListeners_.push_back(dom.addEventListener("keydown", [this](DomEvent& e) { onShortcutKeyDown(e); }));
}

void Game::onShortcutKeyDown(DomEvent& e) {
  const std::string key = normalizeKeyName(e.code, e.key);
  const bool typing = isTyping();
  // A key held with Ctrl, Meta or Alt is the browser's (copy, tab switching ...).
  if (hasModifier(e) || typing) return;

  if (key == "c") {
    const MovementMode next = nextMovementMode(input_.movementMode());
    input_.setMovementMode(next);
    if (!state_.settings.is_object()) state_.settings = Json::object();
    state_.settings["movementMode"] = std::string(movementModeName(next));
    requestSave();
    e.preventDefault();
    return;
  }
  if (browser_.dom->exists("settings-modal") || e.repeat) return;
  if (isMovementKey(key) && input_.movementMode() == MovementMode::Wasd && isManualCameraPanMap(currentMap)) {
    resetSunflowerCameraPan();
    e.preventDefault();
  }
}

// --- on-screen joystick ---

void Game::initMobileControls() {
  Dom& dom = *browser_.dom;
  if (!dom.exists(kMobileControlsId)) {
    const std::string_view parent = dom.exists(kGameAreaId) ? kGameAreaId : Dom::kBody;
    dom.createElement(parent, "div", kMobileControlsId);
    dom.setClass(kMobileControlsId, "mobile-controls", true);
    dom.createElement(kMobileControlsId, "div", kJoystickBaseId);
    dom.setClass(kJoystickBaseId, "joystick-base", true);
    dom.createElement(kJoystickBaseId, "div", kJoystickStickId);
    dom.setClass(kJoystickStickId, "joystick-stick", true);
    // The base spans twice the joystick's reach; the page style may restyle both.
    const std::string base = px(2 * MobileJoystick::kRadius);
    dom.setStyle(kJoystickBaseId, "position", "absolute");
    dom.setStyle(kJoystickBaseId, "width", base);
    dom.setStyle(kJoystickBaseId, "height", base);
    dom.setStyle(kJoystickBaseId, "margin-left", px(-MobileJoystick::kRadius));
    dom.setStyle(kJoystickBaseId, "margin-top", px(-MobileJoystick::kRadius));
    dom.setStyle(kJoystickBaseId, "border-radius", "50%");
    dom.setStyle(kJoystickBaseId, "background", "rgba(255, 255, 255, 0.18)");
    dom.setStyle(kJoystickBaseId, "pointer-events", "none");
    dom.setStyle(kJoystickBaseId, "display", "none");
    dom.setStyle(kJoystickStickId, "position", "absolute");
    dom.setStyle(kJoystickStickId, "left", "25%");
    dom.setStyle(kJoystickStickId, "top", "25%");
    dom.setStyle(kJoystickStickId, "width", "50%");
    dom.setStyle(kJoystickStickId, "height", "50%");
    dom.setStyle(kJoystickStickId, "border-radius", "50%");
    dom.setStyle(kJoystickStickId, "background", "rgba(255, 255, 255, 0.55)");
  }
  for (const char* type : {"pointerdown", "pointermove", "pointerup", "pointercancel", "lostpointercapture"})
    domListeners_.push_back(dom.addEventListener(type, [this](DomEvent& e) { onMobilePointer(e); }));
}

void Game::onMobilePointer(DomEvent& e) {
  Dom& dom = *browser_.dom;
  const std::optional<DomRect> area = dom.boundingClientRect(kGameAreaId);
  const double x = e.clientX - (area ? area->left : 0);
  const double y = e.clientY - (area ? area->top : 0);
  const double now = browser_.timers->now();
  if (e.type == "pointerdown") {
    if (e.targetId != kCanvasId && e.targetId != kGameAreaId) return;
    if (!e.isPrimary || e.button != 0 || isTransitioning) return;
    const bool touchLike = e.pointerType == "touch" || e.pointerType == "pen" ||
                           (e.pointerType == "mouse" && dom.hasClass(Dom::kBody, "is-mobile"));
    if (!touchLike) return;
    // The fishing bar's taps and the castle's feed hold press in their own modes
    // once those exist.
    if (!joystick.press(e.pointerId, MobileJoystick::PressMode::Joystick, x, y, area ? area->width : 0,
                        area ? area->height : 0, now))
      return;
    // No compatibility mouse events: a tap is replayed as a click on release.
    e.preventDefault();
    std::weak_ptr<bool> alive = alive_;
    joystickTimer_ = browser_.timers->setTimeout(MobileJoystick::kHoldMs, [this, alive] {
      if (alive.expired()) return;
      joystickTimer_ = 0;
      joystick.update(browser_.timers->now());
      if (joystick.active()) showMobileJoystick(true);
    });
    return;
  }
  if (!joystick.pressed() || e.pointerId != joystick.pointerId()) return;
  if (e.type == "pointermove") {
    joystick.move(e.pointerId, x, y, now);
    if (joystick.active()) showMobileJoystick(true);
    e.preventDefault();
    return;
  }
  if (e.type != "pointerup") {
    cancelMobileJoystick();
    return;
  }
  const std::optional<MobileJoystick::Release> release = joystick.release(e.pointerId, x, y);
  cancelMobileJoystick();
  if (!release || !release->tap) return;
  DomEvent click;
  click.targetId = std::string(kCanvasId);
  click.clientX = e.clientX;
  click.clientY = e.clientY;
  click.type = "mousedown";
  onWorldMouseDown(click);
  click.type = "mouseup";
  onWorldMouseUp(click);
}

void Game::showMobileJoystick(bool shown) {
  Dom& dom = *browser_.dom;
  if (!shown) {
    dom.setStyle(kJoystickBaseId, "display", "none");
    return;
  }
  dom.setStyle(kJoystickBaseId, "display", "block");
  dom.setStyle(kJoystickBaseId, "left", px(joystick.baseX()));
  dom.setStyle(kJoystickBaseId, "top", px(joystick.baseY()));
  dom.setStyle(kJoystickStickId, "transform",
               "translate(" + px(joystick.x() * MobileJoystick::kRadius) + ", " +
                   px(joystick.y() * MobileJoystick::kRadius) + ")");
}

void Game::cancelMobileJoystick() {
  if (joystickTimer_) browser_.timers->clearTimer(joystickTimer_);
  joystickTimer_ = 0;
  joystick.cancel();
  showMobileJoystick(false);
}

// --- pinch and wheel zoom ---

void Game::installTouchZoomListeners() {
  Dom& dom = *browser_.dom;
  domListeners_.push_back(dom.addEventListener("touchstart", [this](DomEvent& e) {
    if (e.targetId != kCanvasId || e.touches.size() != 2 || !usesMobileLayout() || isTransitioning) return;
    e.preventDefault();
    cancelMobileJoystick();
    input_.clearImmediateState(state_.player.x, state_.player.y);
    isMouseDown = false;
    if (hasSunflowerCameraDragCandidate()) finishSunflowerCameraDrag();
    pinch_.active = true;
    pinch_.startDistance = fingerDistance(e);
    pinch_.startZoom = zoom;
  }));
  domListeners_.push_back(dom.addEventListener("touchmove", [this](DomEvent& e) {
    if (!pinch_.active || e.touches.size() < 2) return;
    e.preventDefault();
    if (isTransitioning || !(pinch_.startDistance > 0)) return;
    const ZoomLimits limits = getZoomLimits();
    const double target = std::clamp(pinch_.startZoom * (fingerDistance(e) / pinch_.startDistance), limits.min,
                                     std::max(limits.min, limits.max));
    setWheelZoomTarget(js::mathRoundTo(target, 3), true);
    showZoomBar();
  }));
  for (const char* type : {"touchend", "touchcancel"}) {
    domListeners_.push_back(dom.addEventListener(type, [this](DomEvent& e) {
      if (e.touches.size() < 2) pinch_.active = false;
    }));
  }
  domListeners_.push_back(dom.addEventListener("wheel", [this](DomEvent& e) {
    Dom& d = *browser_.dom;
    if (!d.eventTargetClosest("#game-area") || d.eventTargetClosest(kNoWheelZoom) || d.eventTargetInScrollable())
      return;
    if (handleWheelZoom(e.deltaY)) e.preventDefault();
  }));
}

}  // namespace qwib
