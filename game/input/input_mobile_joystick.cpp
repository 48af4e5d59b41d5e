/*
 * Follows one pointer from press to release and decides whether it was a tap or steering. A press
 * records its start, an update after the hold time fixes the base and activates steering, and
 * moves then turn the finger's offset into a vector of length at most 1. Release and cancel reset
 * everything.
 */
#include "game/input/input_mobile_joystick.h"

#include <algorithm>
#include <cmath>

namespace qwib {

bool MobileJoystick::press(int pointerId, PressMode mode, double x, double y, double areaWidth, double areaHeight,
                           double nowMs) {
  if (pressed_) return false;
  *this = MobileJoystick{};
  pressed_ = true;
  mode_ = mode;
  id_ = pointerId;
  startX_ = lastX_ = x;
  startY_ = lastY_ = y;
  startedAt_ = nowMs;
  areaWidth_ = areaWidth;
  areaHeight_ = areaHeight;
  return true;
}

void MobileJoystick::move(int pointerId, double x, double y, double nowMs) {
  if (!pressed_ || pointerId != id_) return;
  lastX_ = x;
  lastY_ = y;
  // Stays set for the rest of the press, so a finger that returns to its start is no tap.
  if (std::hypot(x - startX_, y - startY_) > kDragThreshold) dragged_ = true;
  update(nowMs);
  if (active_) steer(x, y);
}

void MobileJoystick::update(double nowMs) {
  if (!pressed_ || active_ || mode_ != PressMode::Joystick || nowMs - startedAt_ < kHoldMs) return;
  active_ = true;
  // Kept inside the area so the whole base stays on screen.
  baseX_ = std::clamp(startX_, kEdgeInset, std::max(kEdgeInset, areaWidth_ - kEdgeInset));
  // The inner max keeps the clamp's bounds in order when the area is smaller than two insets.
  baseY_ = std::clamp(startY_, kEdgeInset, std::max(kEdgeInset, areaHeight_ - kEdgeInset));
  steer(lastX_, lastY_);
}

void MobileJoystick::steer(double x, double y) {
  const double dx = x - baseX_;
  const double dy = y - baseY_;
  const double distance = std::hypot(dx, dy);
  if (distance <= kDeadZone) {
    x_ = 0;
    y_ = 0;
    return;
  }
  // 20 px to the right gives x 0.5; from 40 px on it stays 1.
  const double reach = std::min(distance, kRadius);
  x_ = dx / distance * reach / kRadius;
  y_ = dy / distance * reach / kRadius;
}

std::optional<MobileJoystick::Release> MobileJoystick::release(int pointerId, double x, double y) {
  if (!pressed_ || pointerId != id_) return std::nullopt;
  Release r;
  r.mode = mode_;
  r.x = x;
  r.y = y;
  r.tap = !active_ && !dragged_;
  cancel();
  return r;
}

void MobileJoystick::cancel() { *this = MobileJoystick{}; }

bool MobileJoystick::isMobileMovementActive() const { return active_ && std::hypot(x_, y_) > kActiveLength; }

}  // namespace qwib
