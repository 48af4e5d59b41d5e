/*
 * Collects keys, mouse and one-finger drags from page events into state that the movement query
 * turns into one direction vector. Attaching registers the listeners and destroying removes them,
 * while the handlers in between only store what they hear. The movement query picks one source per
 * call, the canvas joystick first and then the current movement mode, and may clear a click target
 * that has been reached.
 */
#include "game/input/input_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/base/ascii.h"
#include "game/browser/dom.h"

namespace qwib {

namespace {

constexpr std::string_view kTextFields = "input, textarea";

}  // namespace

std::string normalizeKeyName(std::string_view code, std::string_view key) {
  // The length checks let through single characters only: "NumpadEnter" is longer than 7, so it
  // falls to the key and gives "enter".
  if (code.size() == 4 && code.starts_with("Key")) return asciiLower(code.substr(3));
  if (code.size() == 6 && code.starts_with("Digit")) return std::string(code.substr(5));
  if (code.size() == 7 && code.starts_with("Numpad")) return std::string(code.substr(6));
  if (code.starts_with("Arrow")) return asciiLower(code);
  if (code == "Space") return " ";
  return asciiLower(key);
}

// The listeners capture this, so they must be gone before the object is.
InputSystem::~InputSystem() { destroy(); }

void InputSystem::attach(Dom& dom, ToWorld toWorld) {
  // Drops earlier listeners first, so attaching again does not hear events twice.
  destroy();
  dom_ = &dom;
  toWorld_ = std::move(toWorld);
  listeners_.push_back(dom.addEventListener("keydown", [this](DomEvent& e) { onKeyDown(e); }));
  listeners_.push_back(dom.addEventListener("keyup", [this](DomEvent& e) { onKeyUp(e); }));
  for (const char* type : {"mousedown", "mouseup", "touchstart", "touchmove", "touchend", "touchcancel"})
    listeners_.push_back(dom.addEventListener(type, [this](DomEvent& e) { onCanvasEvent(e); }));
  // mouseleave does not bubble: only a capturing listener hears it.
  listeners_.push_back(dom.addEventListener(
      "mouseleave", [this](DomEvent& e) { onCanvasEvent(e); }, true));
}

void InputSystem::destroy() {
  if (dom_) {
    for (int id : listeners_) dom_->removeEventListener(id);
  }
  listeners_.clear();
  dom_ = nullptr;
  toWorld_ = nullptr;
}

void InputSystem::onKeyDown(DomEvent& event) {
  if (dom_ && dom_->eventTargetClosest(kTextFields)) return;
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const std::string name = normalizeKeyName(event.code, event.key);
  if (!name.empty()) keys_.insert(name);
}

// Has none of onKeyDown's filters: a key held before the focus moved to a text field, or before
// Ctrl went down, is still released.
void InputSystem::onKeyUp(const DomEvent& event) { release(normalizeKeyName(event.code, event.key)); }

void InputSystem::release(std::string_view name) {
  auto it = keys_.find(std::string(name));
  if (it != keys_.end()) keys_.erase(it);
}

void InputSystem::onCanvasEvent(DomEvent& e) {
  if (e.targetId != kCanvasId) return;
  if (e.type == "mousedown" || e.type == "mouseup") {
    mouseDown_ = e.type == "mousedown";
    if (toWorld_) {
      // Without a world point the last pointer position stays, but the button state has already
      // changed.
      if (auto p = toWorld_(e.clientX, e.clientY)) setMouseWorldPosition(p->x, p->y);
    }
  } else if (e.type == "mouseleave") {
    // A mouseup outside the canvas has another target and is dropped above, so leaving counts as
    // letting go.
    mouseDown_ = false;
  } else if (e.type == "touchstart") {
    e.preventDefault();
    if (e.touches.size() == 1) {
      startJoystick(e.touches[0].clientX, e.touches[0].clientY);
    } else {
      endJoystick();  // a second finger is a pinch
    }
  } else if (e.type == "touchmove") {
    e.preventDefault();
    if (e.touches.size() == 1) moveJoystick(e.touches[0].clientX, e.touches[0].clientY);
  } else if (e.touches.empty()) {
    // The touches are the fingers still down, so the drag ends when the last one lifts.
    endJoystick();
  }
}

void InputSystem::startJoystick(double clientX, double clientY) {
  joystick_ = CanvasJoystick{true, 0, 0, clientX, clientY};
}

void InputSystem::moveJoystick(double clientX, double clientY) {
  // After a pinch the drag stays off until a new touchstart with one finger, even if one of the
  // two fingers keeps moving.
  if (!joystick_.active) return;
  const double dx = clientX - joystick_.startX;
  const double dy = clientY - joystick_.startY;
  const double distance = std::hypot(dx, dy);
  if (distance <= 0) {
    joystick_.x = 0;
    joystick_.y = 0;
    return;
  }
  // 25 px of travel gives strength 0.5; from 50 px on it stays 1.
  const double strength = std::min(distance, kJoystickRadius) / kJoystickRadius;
  joystick_.x = dx / distance * strength;
  joystick_.y = dy / distance * strength;
}

void InputSystem::endJoystick() { joystick_ = CanvasJoystick{}; }

const Vec2& InputSystem::getMovementInput(double playerX, double playerY) {
  movement_ = Vec2{};
  // On a body marked "is-mobile" this drag is passed over and the movement mode decides.
  if (joystick_.active && !(dom_ && dom_->hasClass(Dom::kBody, "is-mobile"))) {
    movement_.x = joystick_.x;
    movement_.y = joystick_.y;
  } else if (mode_ == MovementMode::Wasd) {
    // Opposite keys add up to 0, so holding both stands still on that axis.
    if (isKeyDown("w") || isKeyDown("arrowup")) movement_.y -= 1;
    if (isKeyDown("s") || isKeyDown("arrowdown")) movement_.y += 1;
    if (isKeyDown("a") || isKeyDown("arrowleft")) movement_.x -= 1;
    if (isKeyDown("d") || isKeyDown("arrowright")) movement_.x += 1;
  } else if (mode_ == MovementMode::Cursor) {
    const double dx = mouseX_ - playerX;
    const double dy = mouseY_ - playerY;
    const double distance = std::hypot(dx, dy);
    // Also keeps the division below away from a zero distance.
    if (distance > kArrivalDistance) {
      movement_.x = dx / distance;
      movement_.y = dy / distance;
    }
  } else if (clickTargetX_ && clickTargetY_) {
    const double dx = *clickTargetX_ - playerX;
    const double dy = *clickTargetY_ - playerY;
    const double distance = std::hypot(dx, dy);
    if (distance > kArrivalDistance) {
      movement_.x = dx / distance;
      movement_.y = dy / distance;
    } else {
      // Arriving ends the walk: later calls give no movement until a new target is set.
      clearClickTarget();
    }
  }
  const double length = std::hypot(movement_.x, movement_.y);
  // W and D together give (1, -1), length about 1.41, scaled to about (0.71, -0.71) so diagonals
  // are no faster. Shorter vectors keep their length, which preserves a half-pushed joystick.
  if (length > 1) {
    movement_.x /= length;
    movement_.y /= length;
  }
  return movement_;
}

InputSnapshot InputSystem::getState() const {
  InputSnapshot s;
  s.keys.assign(keys_.begin(), keys_.end());
  s.mouseX = mouseX_;
  s.mouseY = mouseY_;
  s.mouseDown = mouseDown_;
  s.clickTargetX = clickTargetX_;
  s.clickTargetY = clickTargetY_;
  s.movementMode = mode_;
  s.joystick = joystick_;
  return s;
}

void InputSystem::setMovementMode(MovementMode mode) {
  if (mode == mode_) return;
  // Set before the callback, so a listener that reads the mode back sees the new one. Setting the
  // current mode again calls nothing.
  mode_ = mode;
  if (onMovementModeChange) onMovementModeChange(mode);
}

void InputSystem::setMouseWorldPosition(double x, double y) {
  mouseX_ = x;
  mouseY_ = y;
}

void InputSystem::setClickTarget(double x, double y) {
  clickTargetX_ = x;
  clickTargetY_ = y;
}

void InputSystem::clearClickTarget() {
  clickTargetX_.reset();
  clickTargetY_.reset();
}

void InputSystem::clearImmediateState(double x, double y, ClearInputOptions options) {
  keys_.clear();
  mouseDown_ = false;
  if (!options.preserveClickTarget) clearClickTarget();
  endJoystick();
  // In Cursor mode, passing the bird's own position stops it, as the distance to the pointer is
  // then 0.
  if (!options.preserveMouseWorldPosition) setMouseWorldPosition(x, y);
}

}  // namespace qwib
