/*
 * Checks how sprite frames are loaded and joined into horizontal strips, using tiny pictures
 * painted pixel by pixel. The packing tests build frames with image and put, hand them to a packer
 * and read the resulting sheet back through at. The loading test uses a fake image source that
 * answers only when completeAll is called, so the moment of the callback is under the test's
 * control. The last test steps a build state through begin and finish, with and without retries.
 */
#include "game/render/sprite_strips.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_images.h"

namespace qwib {
namespace {

// Zero-filled, so every pixel starts fully transparent and a frame shows only what a test puts in
// it.
ImageData image(int w, int h) {
  ImageData img;
  img.width = w;
  img.height = h;
  img.data.assign(static_cast<size_t>(w) * h * 4, 0);
  return img;
}

// Pixels are stored row by row, four bytes each: (2, 2) in a picture 8 wide starts at byte (2 * 8
// + 2) * 4 = 72. Coordinates are not checked against the size.
void put(ImageData& img, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint8_t* p = &img.data[(static_cast<size_t>(y) * img.width + x) * 4];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

const uint8_t* at(const ImageData& img, int x, int y) {
  return &img.data[(static_cast<size_t>(y) * img.width + x) * 4];
}

TEST(SpriteStrips, TrimmingDropsFaintAndNearWhitePixels) {
  struct Case {
    uint8_t r, g, b, a;
    bool kept;
  };
  const Case cases[] = {
      {200, 10, 10, 12, false},    {200, 10, 10, 13, true},     // alpha at most 12 goes
      {244, 244, 244, 255, false}, {243, 250, 250, 255, true},  // near white goes, only when all three are
      {255, 255, 255, 100, false}, {250, 250, 10, 255, true},
  };
  for (const Case& c : cases) {
    ImageData f = image(8, 8);
    put(f, 2, 2, 10, 10, 10, 255);  // something always stays
    put(f, 5, 6, c.r, c.g, c.b, c.a);
    const auto strip = packTrimmedStrip({f});
    ASSERT_TRUE(strip.has_value());
    // The fixed pixel is at (2, 2) and the tested one at (5, 6). If both stay, the box spans x
    // 2..5 and y 2..6, so 4 x 5; otherwise only one pixel is left.
    const int expectW = c.kept ? 4 : 1, expectH = c.kept ? 5 : 1;
    EXPECT_EQ(strip->frameWidth, expectW) << int(c.r) << "," << int(c.a);
    EXPECT_EQ(strip->frameHeight, expectH) << int(c.r) << "," << int(c.a);
  }
}

TEST(SpriteStrips, OneBoxAcrossAllFramesPackedSideBySide) {
  ImageData a = image(10, 10), b = image(10, 10);
  put(a, 2, 3, 255, 0, 0, 255);
  put(a, 4, 3, 250, 250, 250, 255);  // near white: cleared in the strip too
  put(b, 6, 7, 0, 0, 255, 255);
  const auto strip = packTrimmedStrip({a, b});
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(strip->frameWidth, 5);   // x 2..6
  EXPECT_EQ(strip->frameHeight, 5);  // y 3..7
  EXPECT_EQ(strip->spriteSheet.width, 10);
  EXPECT_EQ(at(strip->spriteSheet, 0, 0)[0], 255);      // a's red pixel at the box's corner
  EXPECT_EQ(at(strip->spriteSheet, 2, 0)[3], 0);        // the white one is gone
  // The second frame starts at x 5, and b's pixel at (6, 7) moves to (6 - 2, 7 - 3) = (4, 4)
  // inside the shared box.
  EXPECT_EQ(at(strip->spriteSheet, 5 + 4, 4)[2], 255);  // b's blue pixel in the second frame
  // With no visible pixel there is no box to cut, so a blank frame gives no strip, just like an
  // empty list.
  EXPECT_FALSE(packTrimmedStrip({image(4, 4)}).has_value());
  EXPECT_FALSE(packTrimmedStrip({}).has_value());
}

TEST(SpriteStrips, CentredStripCentresEachFrameInTheLargest) {
  ImageData small = image(2, 2), big = image(6, 4);
  put(small, 0, 0, 9, 9, 9, 255);
  const auto strip = packCenteredStrip({small, big});
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(strip->frameWidth, 6);
  EXPECT_EQ(strip->frameHeight, 4);
  EXPECT_EQ(at(strip->spriteSheet, 2, 1)[3], 255);  // (6 − 2) / 2, (4 − 2) / 2
}

TEST(SpriteStrips, LoadingFramesReportsTheFirstFailure) {
  FakeImages images;
  images.serveImage("a.png", 4, 4);
  images.serveImage("c.png", 4, 4);
  FrameImages got;
  int calls = 0;
  loadFrameImages(images, {"a.png", "b.png", "c.png"}, "storm chain", [&](const FrameImages& r) {
    got = r;
    ++calls;
  });
  EXPECT_EQ(calls, 0);
  images.completeAll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got.error, "Failed to load storm chain frame: b.png");
  // The failed load keeps its place: three names in, three entries out.
  EXPECT_EQ(got.images.size(), 3u);

  FrameImages ok;
  loadFrameImages(images, {"a.png", "c.png"}, "dust", [&](const FrameImages& r) { ok = r; });
  images.completeAll();
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(images.info(ok.images[1]).state, ImageState::Loaded);
}

TEST(SpriteStrips, StripIsBuiltOnceAndRetriedOnlyWhenAsked) {
  StripBuild once;
  EXPECT_TRUE(once.begin());
  EXPECT_FALSE(once.begin());  // still loading
  once.finish(false);
  EXPECT_FALSE(once.begin());  // a failure leaves it absent
  EXPECT_EQ(once.state(), StripBuild::State::Failed);

  // The true argument is what lets begin succeed again after a failure; success still ends the
  // retries.
  StripBuild echo(true);
  EXPECT_TRUE(echo.begin());
  echo.finish(false);
  EXPECT_TRUE(echo.begin());  // the next spawn tries again
  echo.finish(true);
  EXPECT_TRUE(echo.ready());
  EXPECT_FALSE(echo.begin());
}

}  // namespace
}  // namespace qwib
