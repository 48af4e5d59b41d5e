/*
 * Moves the zoom toward a stored target, a little on each update, until the target is reached or
 * dropped. setTarget and update must get their times from one clock, because progress is the
 * difference between them.
 */
#include "game/world/zoom_wheel_controller.h"

#include <algorithm>
#include <cmath>

namespace qwib {

void WheelZoomController::setTarget(double zoom, bool immediate, double nowMs) {
  const ZoomLimits limits = access_.limits();
  const double clamped = std::clamp(zoom, limits.min, limits.max);
  const double current = access_.zoom();
  if (immediate || std::abs(clamped - current) < kSameZoom) {
    access_.setZoom(clamped);
    target_.reset();
    return;
  }
  start_ = current;
  target_ = clamped;
  startedAt_ = nowMs;
  mapId_ = access_.mapId();
  // Seeded with the current zoom, so the first update does not take it for someone else's change.
  lastApplied_ = current;
}

void WheelZoomController::update(double nowMs) {
  if (!target_) return;
  if (access_.mapId() != mapId_ || access_.transitioning() || std::abs(access_.zoom() - lastApplied_) > kSameZoom) {
    target_.reset();
    return;
  }
  const double progress = std::min(1.0, (nowMs - startedAt_) / durationMs);
  if (progress >= 1) {
    access_.setZoom(*target_);
    target_.reset();
    return;
  }
  // After 90 of 180 ms this is 1 - 0.5^3 = 0.875, so a move from 1 to 2 stands at 1.875.
  const double eased = 1 - std::pow(1 - progress, 3);
  lastApplied_ = start_ + (*target_ - start_) * eased;
  access_.setZoom(lastApplied_);
}

double WheelZoomController::reference() const {
  if (target_ && access_.mapId() == mapId_) return *target_;
  return access_.zoom();
}

}  // namespace qwib
