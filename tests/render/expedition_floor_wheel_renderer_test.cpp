#include "game/render/expedition_floor_wheel_renderer.h"

#include <gtest/gtest.h>

namespace qwib {
namespace {

// Every character 1 px per font pixel / 2: "ABCD" at 12 px is 24 px wide.
double halfFontWidth(const std::string& text, double px) { return double(text.size()) * px / 2; }

TEST(WheelTitleWrap, TwoLinesAtMostAndTheFontShrinksTwoPixelsAtATime) {
  struct Case {
    const char* title;
    double maxWidth;
    std::string first, second;
    double fontPx;
  } cases[] = {
      {"THE VEIL", 100, "THE VEIL", "", 12},                                 // fits on one line
      {"GARDEN OF LILITH", 60, "GARDEN OF", "LILITH", 12},                  // wraps at 12 px
      {"ABCDE FGHIJ KLMNO", 60, "ABCDE FGHIJ", "KLMNO", 10},                // three lines at 12 px, two at 10
      {"AN EXCEEDINGLY LONG NAME", 30, "AN", "EXCEEDINGLY LONG NAME", 10},   // 10 px at least; the rest stays
  };
  for (const Case& c : cases) {
    const WrappedWheelTitle w = wrapWheelTitle(c.title, c.maxWidth, 12, halfFontWidth);
    EXPECT_EQ(w.first, c.first) << c.title;
    EXPECT_EQ(w.second, c.second) << c.title;
    EXPECT_EQ(w.fontPx, c.fontPx) << c.title;
  }
}

}  // namespace
}  // namespace qwib
