/*
 * Fills two bounded caches past their limits and checks which entry goes: one maps image paths to
 * image handles, the other maps rectangles of a sheet to canvases cut from it. In both, asking for
 * an old entry makes it the newest, so the next insertion drops the entry behind it. The tests run
 * on fake images and a recording canvas, so a sheet has to be served, loaded and completed before
 * it is cut, and drawing commands are read after a flush.
 */
#include "game/render/map_sprite_cache.h"

#include <gtest/gtest.h>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"
#include "game/render/render_system.h"

namespace qwib {
namespace {

std::string path(int i) { return "assets/tileset/t" + std::to_string(i) + ".png"; }

TEST(MapImageCache, KeepsSixtyFourImagesDroppingTheLeastRecentlyRequested) {
  FakeImages images;
  MapImageCache cache(images, RenderSystem::MAX_CUSTOM_MAP_IMAGES);
  for (int i = 0; i < 64; ++i) cache.request(path(i));
  const ImageId first = cache.request(path(0));  // now the newest; t1 is the oldest
  cache.request(path(64));
  // 65 different paths have been requested by now, so staying at 64 means one insertion paid for
  // itself with one eviction.
  EXPECT_EQ(cache.size(), 64u);
  EXPECT_FALSE(cache.contains(path(1)));
  EXPECT_TRUE(cache.contains(path(0)));
  EXPECT_EQ(cache.request(path(0)), first);
  EXPECT_EQ(images.info(first).state, ImageState::Loading);
  // Requesting an evicted path loads it again, under a new handle.
  cache.request(path(1));
  EXPECT_TRUE(cache.contains(path(1)));
  // Bringing t1 back takes a place of its own; t0 was refreshed, which leaves t2 as the oldest.
  EXPECT_FALSE(cache.contains(path(2)));
}

TEST(MapImageCache, TheImageJustRequestedIsNeverTheOneEvicted) {
  FakeImages images;
  // With a limit of one, the old entry and the new one are the only candidates, so a wrong choice
  // would return a handle that is already released.
  MapImageCache cache(images, 1);
  const ImageId a = cache.request("a.png");
  const ImageId b = cache.request("b.png");
  EXPECT_NE(a, b);
  EXPECT_TRUE(cache.contains("b.png"));
  EXPECT_FALSE(cache.contains("a.png"));
  EXPECT_EQ(images.info(a).state, ImageState::Empty);  // released
  images.serveImage("b.png", 4, 4);
  images.completeAll();
  EXPECT_EQ(cache.loaded("b.png"), b);
  EXPECT_FALSE(cache.loaded("missing.png"));
}

TEST(SpriteSliceCache, KeepsFiveHundredTwelvePiecesOldestInsertedFirstAHitRefreshes) {
  FakeImages images;
  FakeCanvasBackend backend(&images);
  Canvas2D canvas(backend, &images);
  images.serveImage("sheet.png", 1024, 1024);
  const ImageId sheet = images.load("sheet.png", nullptr);
  images.completeAll();
  SpriteSliceCache slices(canvas, RenderSystem::MAX_CUSTOM_MAP_SPRITE_SLICES);
  auto key = [](int i, bool flip = false) {
    // Pieces run 32 to a row of 32-pixel cells: i = 33 cuts at (32, 32) and i = 512 at (0, 512),
    // inside the 1024-pixel sheet, and no two of them share a key.
    return SpriteSliceKey{"sheet.png", (i % 32) * 32, (i / 32) * 32, 32, 32, flip, false};
  };
  CanvasId firstPiece;
  for (int i = 0; i < 512; ++i) {
    const CanvasId piece = slices.get(key(i), sheet);
    if (i == 0) firstPiece = piece;
  }
  EXPECT_EQ(slices.size(), 512u);
  EXPECT_EQ(slices.get(key(0), sheet), firstPiece);  // a hit: piece 1 is now the oldest
  slices.get(key(512), sheet);
  EXPECT_TRUE(slices.contains(key(0)));
  EXPECT_FALSE(slices.contains(key(1)));
  EXPECT_TRUE(slices.contains(key(2)));
  // The same rectangle mirrored is another piece.
  EXPECT_FALSE(slices.contains(key(0, true)));
  EXPECT_NE(slices.get(key(0, true), sheet), firstPiece);
}

TEST(SpriteSliceCache, CutsAndMirrorsTheSourceRectangle) {
  FakeImages images;
  FakeCanvasBackend backend(&images);
  Canvas2D canvas(backend, &images);
  images.serveImage("sheet.png", 64, 64);
  const ImageId sheet = images.load("sheet.png", nullptr);
  images.completeAll();
  SpriteSliceCache slices(canvas);
  const CanvasId piece = slices.get({"sheet.png", 32, 16, 16, 8, true, false}, sheet);
  canvas.flush();
  const auto calls = backend.calls(piece);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(canvas.size(piece).width, 16);
  EXPECT_EQ(canvas.size(piece).height, 8);
  // The shift comes before the flip: x then runs left from 16, so the mirrored picture fills 0 to
  // 16 instead of falling off the canvas at negative x.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "translate(16, 0)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "scale(-1, 1)"), calls.end());
  EXPECT_EQ(calls.back(), "restore()");
  // A rectangle of zero width gives an empty handle rather than a canvas with no pixels.
  EXPECT_FALSE(slices.get({"sheet.png", 0, 0, 0, 8, false, false}, sheet));
}

}  // namespace
}  // namespace qwib
