#pragma once
#include <cmath>

#include "game/base/vec2.h"

namespace qwib {

// How far the point (px, py) lies from the segment a–b.
inline double segmentDistance(double px, double py, Vec2 a, Vec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

}  // namespace qwib
