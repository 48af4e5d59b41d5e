/*
 * Turns touch and pen presses on the game area into steering, a tap or a held action, and draws
 * the joystick as page elements. Pointer events go to the joystick state in coordinates relative
 * to the game area, while taps and hold actions get client coordinates. A timer started with the
 * press shows the joystick when the finger just rests. A press ends through cancel, which stops
 * the timer, resets the state, hides the base and ends a running hold action.
 */
#include "game/input/mobile_controls.h"

#include <optional>
#include <string>
#include <string_view>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/input/input_system.h"

namespace qwib {

namespace {

constexpr std::string_view kMobileControlsId = "mobile-controls";
constexpr std::string_view kJoystickBaseId = "joystick-base";
constexpr std::string_view kJoystickStickId = "joystick-stick";

std::string px(double value) { return js::numberToString(value) + "px"; }

}  // namespace

// Both callbacks are called without a check, so neither may be empty.
MobileControls::MobileControls(Browser& browser, std::function<bool()> blocked, std::function<void(double, double)> tap)
    : browser_(browser), blocked_(std::move(blocked)), tap_(std::move(tap)) {}

MobileControls::~MobileControls() {
  for (int id : domListeners_) browser_.dom->removeEventListener(id);
}

// Existing elements are kept as they are, but the listeners are added on each call, so call it
// once.
void MobileControls::init() {
  Dom& dom = *browser_.dom;
  if (!dom.exists(kMobileControlsId)) {
    const std::string_view parent = dom.exists(InputSystem::kGameAreaId) ? InputSystem::kGameAreaId : Dom::kBody;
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
    // Minus one radius on both axes puts the middle of the base, not its corner, at the left and
    // top that show sets.
    dom.setStyle(kJoystickBaseId, "margin-left", px(-MobileJoystick::kRadius));
    dom.setStyle(kJoystickBaseId, "margin-top", px(-MobileJoystick::kRadius));
    dom.setStyle(kJoystickBaseId, "border-radius", "50%");
    dom.setStyle(kJoystickBaseId, "background", "rgba(255, 255, 255, 0.18)");
    // The base lies under the finger; without this it would become the target of presses meant for
    // the canvas, which onPointer ignores.
    dom.setStyle(kJoystickBaseId, "pointer-events", "none");
    dom.setStyle(kJoystickBaseId, "display", "none");
    dom.setStyle(kJoystickStickId, "position", "absolute");
    // A quarter in and half as wide centres the stick, so show can move it by an offset from the
    // middle.
    dom.setStyle(kJoystickStickId, "left", "25%");
    dom.setStyle(kJoystickStickId, "top", "25%");
    dom.setStyle(kJoystickStickId, "width", "50%");
    dom.setStyle(kJoystickStickId, "height", "50%");
    dom.setStyle(kJoystickStickId, "border-radius", "50%");
    dom.setStyle(kJoystickStickId, "background", "rgba(255, 255, 255, 0.55)");
  }
  for (const char* type : {"pointerdown", "pointermove", "pointerup", "pointercancel", "lostpointercapture"})
    domListeners_.push_back(dom.addEventListener(type, [this](DomEvent& e) { onPointer(e); }));
}

void MobileControls::onPointer(DomEvent& e) {
  Dom& dom = *browser_.dom;
  // Without a game area box, client coordinates are used as they are and the area counts as 0 by
  // 0.
  const std::optional<DomRect> area = dom.boundingClientRect(InputSystem::kGameAreaId);
  const double x = e.clientX - (area ? area->left : 0);
  const double y = e.clientY - (area ? area->top : 0);
  const double now = browser_.timers->now();
  if (e.type == "pointerdown") {
    // Presses that start on other page elements are left to them.
    if (e.targetId != InputSystem::kCanvasId && e.targetId != InputSystem::kGameAreaId) return;
    if (!e.isPrimary || e.button != 0 || blocked_()) return;
    // A mouse counts as a finger only while the body is marked "is-mobile".
    const bool touchLike = e.pointerType == "touch" || e.pointerType == "pen" ||
                           (e.pointerType == "mouse" && dom.hasClass(Dom::kBody, "is-mobile"));
    if (!touchLike) return;
    // The fishing bar's taps press in their own mode once it exists.
    const bool hold = !joystick.pressed() && holdAt_ && holdAt_(e.clientX, e.clientY);
    const MobileJoystick::PressMode mode = hold ? MobileJoystick::PressMode::HoldAction : MobileJoystick::PressMode::Joystick;
    // Refused while another pointer holds the joystick, so a second finger changes nothing here.
    if (!joystick.press(e.pointerId, mode, x, y, area ? area->width : 0, area ? area->height : 0, now)) return;
    // No compatibility mouse events: a tap is replayed as a click on release.
    e.preventDefault();
    if (hold) {
      if (holdStart_) holdStart_(e.clientX, e.clientY);
      // No timer is needed, since a hold action never turns into a joystick.
      return;
    }
    // The timer may fire after this object is gone; the weak pointer has then expired and the
    // callback returns before touching this.
    std::weak_ptr<bool> alive = alive_;
    // A finger that rests sends no pointermove, so without the timer the joystick would not appear
    // until it moved.
    holdTimer_ = browser_.timers->setTimeout(MobileJoystick::kHoldMs, [this, alive] {
      if (alive.expired()) return;
      holdTimer_ = 0;
      joystick.update(browser_.timers->now());
      if (joystick.active()) show(true);
    });
    return;
  }
  if (!joystick.pressed() || e.pointerId != joystick.pointerId()) return;
  if (e.type == "pointermove") {
    joystick.move(e.pointerId, x, y, now);
    // A move can itself activate the joystick when it comes after the hold time but before the
    // timer.
    if (joystick.active()) show(true);
    e.preventDefault();
    return;
  }
  // A cancelled pointer or lost capture ends the press without a tap. A lost capture that follows
  // a pointerup is already stopped above, as nothing is pressed then.
  if (e.type != "pointerup") {
    cancel();
    return;
  }
  if (joystick.mode() == MobileJoystick::PressMode::HoldAction) {
    cancel();
    return;
  }
  const std::optional<MobileJoystick::Release> release = joystick.release(e.pointerId, x, y);
  // Release has reset the joystick but not the timer or the page elements, so this is still
  // needed; it must come second, or there would be no press left to judge.
  cancel();
  if (!release || !release->tap) return;
  tap_(e.clientX, e.clientY);
}

void MobileControls::show(bool shown) {
  Dom& dom = *browser_.dom;
  if (!shown) {
    dom.setStyle(kJoystickBaseId, "display", "none");
    return;
  }
  dom.setStyle(kJoystickBaseId, "display", "block");
  dom.setStyle(kJoystickBaseId, "left", px(joystick.baseX()));
  dom.setStyle(kJoystickBaseId, "top", px(joystick.baseY()));
  // Joystick x 0.5 moves the stick 20 px, and full deflection puts its centre on the rim of the
  // base.
  dom.setStyle(kJoystickStickId, "transform",
               "translate(" + px(joystick.x() * MobileJoystick::kRadius) + ", " +
                   px(joystick.y() * MobileJoystick::kRadius) + ")");
}

void MobileControls::cancel() {
  if (holdTimer_) browser_.timers->clearTimer(holdTimer_);
  holdTimer_ = 0;
  // Read before the reset below, which clears both the press and its mode. The end callback runs
  // last and once per hold, since a further cancel finds nothing pressed.
  const bool held = joystick.pressed() && joystick.mode() == MobileJoystick::PressMode::HoldAction;
  joystick.cancel();
  show(false);
  if (held && holdEnd_) holdEnd_();
}

// An empty function is allowed for each: without the first, no press becomes a hold action.
void MobileControls::setHoldAction(std::function<bool(double, double)> at, std::function<void(double, double)> start,
                                   std::function<void()> end) {
  holdAt_ = std::move(at);
  holdStart_ = std::move(start);
  holdEnd_ = std::move(end);
}

}  // namespace qwib
