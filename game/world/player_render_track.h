#pragma once
// Where the pigeon is drawn: the simulated position eased over one frame's time, so a frame drawn between
// two logic ticks does not show the bird stepping; far jumps and map changes are not eased.
#include "game/base/vec2.h"

namespace qwib {

class PlayerRenderTrack {
 public:
  static constexpr double PLAYER_RENDER_INTERPOLATION_MS = 16;
  static constexpr double PLAYER_RENDER_TELEPORT_DISTANCE = 128;

  // The drawn position at `nowMs` for the bird simulated at `simulated` on `map`.
  Vec2 at(double nowMs, int map, const Vec2& simulated);

 private:
  Vec2 eased(double nowMs) const;

  bool placed_ = false;
  int map_ = -1;
  Vec2 start_;
  Vec2 target_;
  double targetAtMs_ = 0;
};

}  // namespace qwib
