#pragma once
// One frame of an animation: a rectangle of a sprite sheet and how long it shows.
#include <vector>

namespace qwib {

struct SpriteFrame {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  double duration = 0;  // ms
  friend bool operator==(const SpriteFrame&, const SpriteFrame&) = default;
};

// An animation; empty means "not available" (its sheet failed or lacks it).
using FrameList = std::vector<SpriteFrame>;

}  // namespace qwib
