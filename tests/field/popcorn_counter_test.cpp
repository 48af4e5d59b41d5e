/*
 * Checks the popcorn counter in two stages. shown() turns the raw count, maximum and lock into the
 * pair to display, and text() and colour() work from that pair alone, so the table drives all
 * three together. The second test runs draw() on a canvas with a fake backend and searches the
 * recorded calls for exact strings.
 */
#include "game/field/popcorn_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"

namespace qwib {
namespace {

// Fractions are cut, not rounded: 2.9 of 10.5 reads 2/10. NaN and a negative maximum both become
// 0, and 0/0 stays white although the count equals the maximum.
TEST(PopcornCounter, CountsTheMapsPopcornAndTurnsYellowWhenFull) {
  const struct {
    double count, max;
    bool locked;
    const char* text;
    const char* colour;
  } cases[] = {
      {3, 10, false, "3/10", "#ffffff"},   {10, 10, false, "10/10", "#f1c40f"},
      {12, 10, false, "12/10", "#f1c40f"}, {7, 40, true, "0/0", "#ffffff"},  // the echo field before its tree unlock
      {NAN, -5, false, "0/0", "#ffffff"},  {2.9, 10.5, false, "2/10", "#ffffff"},
  };
  for (const auto& c : cases) {
    const PopcornCount shown = PopcornCounter::shown(c.count, c.max, c.locked);
    EXPECT_EQ(PopcornCounter::text(shown), c.text) << c.text;
    EXPECT_EQ(PopcornCounter::colour(shown), c.colour) << c.text;
  }
}

TEST(PopcornCounter, DrawsOutlinedAtTheTopCentreScaledWithTheInterface) {
  FakeCanvasBackend backend;
  Canvas2D canvas{backend};
  const CanvasId target = canvas.createCanvas(1280, 720);
  PopcornCounter::draw(canvas.context(target), {10, 10}, 1280, 1.5, PopcornCounter::font(1.5));
  canvas.flush();
  const std::vector<std::string> calls = backend.calls(target);
  const auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
  EXPECT_TRUE(has("font = \"30px Pixel Operator Mono\""));
  // x is half the 1280 width passed in.
  EXPECT_TRUE(has("strokeText(\"10/10\", 640, 138)"));
  EXPECT_TRUE(has("fillStyle = \"#f1c40f\""));
  EXPECT_TRUE(has("fillText(\"10/10\", 640, 138)"));
}

}  // namespace
}  // namespace qwib
