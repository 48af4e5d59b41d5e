/*
 * Glides the drawn position in a straight line toward the newest simulated one, with the glide's
 * two ends and start time kept between calls.
 */
#include "game/world/player_render_track.h"

#include <algorithm>
#include <cmath>

namespace qwib {

Vec2 PlayerRenderTrack::eased(double nowMs) const {
  const double t = std::clamp((nowMs - targetAtMs_) / PLAYER_RENDER_INTERPOLATION_MS, 0.0, 1.0);
  return Vec2{start_.x + (target_.x - start_.x) * t, start_.y + (target_.y - start_.y) * t};
}

Vec2 PlayerRenderTrack::at(double nowMs, int map, const Vec2& simulated) {
  if (!placed_ || map_ != map ||
      std::hypot(simulated.x - target_.x, simulated.y - target_.y) > PLAYER_RENDER_TELEPORT_DISTANCE) {
    placed_ = true;
    map_ = map;
    start_ = target_ = simulated;
    targetAtMs_ = nowMs;
    return simulated;
  }
  if (simulated.x != target_.x || simulated.y != target_.y) {
    // Start from the point eased so far, before target_ and targetAtMs_ are overwritten; a tick
    // arriving mid-glide then causes no jump.
    start_ = eased(nowMs);
    target_ = simulated;
    targetAtMs_ = nowMs;
  }
  return eased(nowMs);
}

}  // namespace qwib
