#pragma once
// Eases the zoom to a target over 180 ms (cubic ease-out) in the frame loop.
// The animation gives way to everything else: a map change, a transition, or
// anyone else setting the zoom ends it where it stands.
#include <functional>
#include <optional>

#include "game/world/zoom.h"

namespace qwib {

struct WheelZoomAccess {
  std::function<double()> zoom;
  std::function<void(double)> setZoom;
  std::function<ZoomLimits()> limits;
  std::function<int()> mapId;
  std::function<bool()> transitioning;
};

class WheelZoomController {
 public:
  static constexpr double kDurationMs = 180;
  static constexpr double kSameZoom = 0.0001;

  explicit WheelZoomController(WheelZoomAccess access) : access_(std::move(access)) {}

  // Clamped to the limits; at once when asked or when already there, else eased.
  void setTarget(double zoom, bool immediate, double nowMs);
  void update(double nowMs);
  void cancel() { target_.reset(); }
  bool animating() const { return target_.has_value(); }
  // The target while easing on the same map, else the current zoom.
  double reference() const;

  double durationMs = kDurationMs;

 private:
  WheelZoomAccess access_;
  double start_ = 0;
  std::optional<double> target_;
  double startedAt_ = 0;
  int mapId_ = 0;
  double lastApplied_ = 0;
};

}  // namespace qwib
