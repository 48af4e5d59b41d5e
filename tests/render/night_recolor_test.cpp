/*
 * Pins down how single pixels turn into night colours, and how whole images get recoloured copies.
 * The pixel cases call the function directly, one row per rule, so a failure names its rule. The
 * cache case takes a loaded image through the canvas to the fake backend, where the finished bytes
 * can be compared.
 */
#include "game/render/night_recolor.h"

#include <gtest/gtest.h>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"

namespace qwib {
namespace {

using Px = std::array<uint8_t, 4>;

// Table colours are looked up before the green rule: (109, 160, 63) is green-dominant too and
// would become (63, 122, 160) there instead of (63, 97, 160).
TEST(NightRecolor, EachRuleInItsOrder) {
  struct Case {
    Px in;
    bool transparentGrass;
    Px out;
    const char* rule;
  };
  const Case cases[] = {
      {{109, 160, 63, 255}, false, {63, 97, 160, 255}, "meadow grass from the table"},
      {{151, 182, 228, 200}, false, {105, 178, 199, 200}, "the last table entry, alpha kept"},
      {{109, 160, 63, 255}, true, {109, 160, 63, 0}, "grass made transparent instead"},
      {{91, 134, 53, 255}, true, {53, 91, 134, 255}, "other table colours still swap"},
      {{54, 20, 40, 255}, false, {54, 20, 40, 255}, "dark colours stay (largest channel below 55)"},
      {{55, 20, 40, 255}, false, {28, 36, 56, 255}, "55 is not dark: by luminance"},
      {{40, 120, 80, 255}, false, {80, 60, 120, 255}, "green-dominant: (b, 0.75r + 0.25g, g)"},
      {{200, 200, 100, 255}, false, {70, 98, 146, 255}, "a green tie is not green-dominant: luminance"},
      {{0, 0, 0, 0}, false, {0, 0, 0, 0}, "fully transparent is left alone"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nightRecolorPixel(c.in[0], c.in[1], c.in[2], c.in[3], c.transparentGrass), c.out) << c.rule;
  }
}

TEST(NightRecolor, CopiesArePerImageAndPerGrassSetting) {
  FakeImages images;
  FakeCanvasBackend backend(&images);
  Canvas2D canvas(backend, &images);
  images.serveImage("forest.png", 2, 1, {109, 160, 63, 255, 250, 250, 250, 255});
  const ImageId forest = images.load("forest.png", nullptr);
  NightRecolorCache cache(canvas, images);
  // An image that is not ready gives an empty id, and that miss must not be remembered, since the
  // same call has to succeed after completeAll().
  EXPECT_FALSE(cache.get("forest.png", forest, false));  // not loaded yet
  images.completeAll();
  const CanvasId solid = cache.get("forest.png", forest, false);
  const CanvasId clear = cache.get("forest.png", forest, true);
  ASSERT_TRUE(solid);
  ASSERT_TRUE(clear);
  EXPECT_NE(solid, clear);
  EXPECT_EQ(cache.get("forest.png", forest, false), solid);
  canvas.flush();
  const auto s = backend.bitmap(solid), t = backend.bitmap(clear);
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(Px({s[0], s[1], s[2], s[3]}), Px({63, 97, 160, 255}));
  EXPECT_EQ(t[3], 0);
  // White by luminance: (20 + 0.26·250, 25 + 0.38·250, 40 + 0.55·250).
  EXPECT_EQ(Px({s[4], s[5], s[6], s[7]}), Px({85, 120, 178, 255}));
}

}  // namespace
}  // namespace qwib
