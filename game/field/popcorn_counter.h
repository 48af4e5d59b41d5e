#pragma once
// The popcorn counter of the popcorn maps (meadow, desert, echo field): the popcorn
// lying on the map over the map's maximum, centred near the top of the screen,
// yellow when full. The echo field counts 0/0 until its tree is unlocked.
#include <string>
#include <string_view>

#include "game/browser/canvas2d.h"

namespace qwib {

struct PopcornCount {
  double count = 0;
  double max = 0;
};

class PopcornCounter {
 public:
  static constexpr double kTop = 92;
  static constexpr double kFontPx = 20;

  // What the counter shows; `treeLocked`: the echo field before its unlock.
  static PopcornCount shown(double count, double max, bool treeLocked);
  static std::string text(const PopcornCount& c);
  static std::string_view colour(const PopcornCount& c);  // "#f1c40f" when full, else white
  // "20px Pixel Operator Mono" scaled with the interface.
  static std::string font(double uiScale);
  // Drawn in screen pixels, `uiScale` scaling its place; `font` as the page maps it.
  static void draw(CanvasContext ctx, const PopcornCount& c, double screenWidth, double uiScale, std::string_view font);
};

}  // namespace qwib
