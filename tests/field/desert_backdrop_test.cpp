/*
 * Checks that the sand grains follow from the desert's size alone and that the backdrop is built
 * again when that size changes. The first test works out the seed and the first draws by hand and
 * compares them with the first grain; the second draws on a fake canvas and counts the builds.
 */
#include "game/field/desert_backdrop.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_canvas_backend.h"

namespace qwib {
namespace {

TEST(DesertBackdrop, GrainsComeFromTheSizeSeededGenerator) {
  EXPECT_EQ(DesertBackdrop::seedFor(4000, 2000), (73856093u * 4000u) ^ (19349663u * 2000u) ^ 2654435769u);
  const std::vector<SandGrain> a = DesertBackdrop::grains(4000, 2000);
  // One grain for 1800 square pixels, rounded down: 8000000 / 1800 gives 4444.
  EXPECT_EQ(a.size(), 4000u * 2000u / 1800u);
  // The first grain: three draws of the generator from the seed.
  uint32_t state = DesertBackdrop::seedFor(4000, 2000);
  const auto next = [&] { return state = 1664525u * state + 1013904223u; };
  // The declarators run from left to right, so x, y and tone take the first, second and third
  // draw; another order would give another grain.
  const int x = static_cast<int>(next() % 3999u), y = static_cast<int>(next() % 1999u),
            tone = static_cast<int>(next() % 3u);
  EXPECT_EQ(a[0].x, x);
  EXPECT_EQ(a[0].y, y);
  EXPECT_EQ(a[0].tone, tone);
  for (const SandGrain& g : a) {
    ASSERT_GE(g.x, 0);
    // x is a remainder of 3999, so it is at most 3998 and x + 2 ends at 4000.
    ASSERT_LT(g.x + 2, 4001);
    ASSERT_LT(g.y + 2, 2001);
  }
  // Another size, other sand; no size, no sand.
  EXPECT_NE(DesertBackdrop::grains(3000, 2000)[0].x, a[0].x);
  EXPECT_TRUE(DesertBackdrop::grains(0, 2000).empty());
}

TEST(DesertBackdrop, IsBuiltOncePerSize) {
  FakeCanvasBackend backend;
  Canvas2D canvas{backend};
  DesertBackdrop sand(canvas);
  const CanvasId target = canvas.createCanvas(100, 100);
  for (int i = 0; i < 3; ++i) sand.draw(canvas.context(target), 400, 200, 0, 0, 100, 100);
  EXPECT_EQ(sand.builds(), 1);
  sand.draw(canvas.context(target), 500, 200, 0, 0, 100, 100);
  EXPECT_EQ(sand.builds(), 2);
}

}  // namespace
}  // namespace qwib
