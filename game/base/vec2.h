#pragma once
// The one pair of world numbers: a point (a position, a map spot) or a vector
// (a movement direction), so that layers hand positions to each other unchanged.

namespace qwib {

struct Vec2 {
  double x = 0;
  double y = 0;
};

}  // namespace qwib
