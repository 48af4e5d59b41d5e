#pragma once
// The one rectangle by its edges (y grows downward): walkable bounds, culling
// views, water cells and the renderer's boxes share it.

namespace qwib {

struct Rect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool touches(const Rect& o) const { return right >= o.left && left <= o.right && bottom >= o.top && top <= o.bottom; }
  bool contains(const Rect& o) const {
    return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
  }
};

}  // namespace qwib
