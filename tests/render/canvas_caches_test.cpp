#include "game/render/canvas_caches.h"

#include <gtest/gtest.h>

#include <deque>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/render/render_system.h"
#include "game/world/map_object.h"

namespace qwib {
namespace {

struct Canvases {
  FakeCanvasBackend backend;
  Canvas2D canvas{backend};
};

// `count` chunk entries of side × side pixels, touched at 1, 2, 3, ...
std::deque<CanvasBudgetEntry> chunks(Canvas2D& canvas, int count, int side) {
  std::deque<CanvasBudgetEntry> out;
  for (int i = 0; i < count; ++i) {
    CanvasBudgetEntry e;
    e.canvas = canvas.createCanvas(side, side);
    e.width = e.height = side;
    e.lastTouchedAt = i + 1;
    e.ready = true;
    out.push_back(e);
  }
  return out;
}

TEST(CanvasChunkBudget, KeepsFortyChunksAndReleasesTheLeastRecentlyTouchedUnprotectedOnes) {
  Canvases c;
  CanvasChunkBudget budget(RenderSystem::MAX_CHUNK_CANVASES, RenderSystem::MAX_CHUNK_PIXELS);
  auto entries = chunks(c.canvas, 45, 512);  // 45 × 0.26 Mpx: only the count is over
  // The two oldest were drawn this frame: they stay, the next five oldest go.
  std::vector<CanvasBudgetEntry*> drawn{&entries[0], &entries[1]};
  budget.begin(drawn);
  for (auto& e : entries) budget.track(&e);
  EXPECT_EQ(budget.enforce(c.canvas), 5u);
  for (int i = 0; i < 45; ++i) {
    const bool released = i >= 2 && i < 7;
    EXPECT_EQ(!entries[i].canvas, released) << i;
    EXPECT_EQ(entries[i].ready, !released) << i;
    EXPECT_EQ(c.canvas.exists(CanvasId{i + 1}), !released) << i;
  }
}

TEST(CanvasChunkBudget, TwelveMillionPixelsBindLargeChunks) {
  Canvases c;
  CanvasChunkBudget budget(RenderSystem::MAX_CHUNK_CANVASES, RenderSystem::MAX_CHUNK_PIXELS);
  auto entries = chunks(c.canvas, 14, 1024);  // 1 048 576 pixels each: 11 fit in 12 000 000
  budget.begin({});
  for (auto& e : entries) budget.track(&e);
  EXPECT_EQ(budget.enforce(c.canvas), 3u);
  double pixels = 0;
  for (auto& e : entries) pixels += double(e.width) * e.height;
  EXPECT_LE(pixels, 12'000'000);
  EXPECT_FALSE(entries[0].canvas);
  EXPECT_TRUE(entries[3].canvas);
}

TEST(CanvasChunkBudget, NeverReleasesAProtectedEntryEvenOverTheLimit) {
  Canvases c;
  CanvasChunkBudget budget(2, 1e12);
  auto entries = chunks(c.canvas, 3, 8);
  std::vector<CanvasBudgetEntry*> all{&entries[0], &entries[1], &entries[2]};
  budget.begin(all);
  for (auto& e : entries) budget.track(&e);
  EXPECT_EQ(budget.enforce(c.canvas), 0u);
  for (auto& e : entries) EXPECT_TRUE(e.canvas);
}

TEST(CanvasLruCache, EvictsOldestFirstButNeverTheOneJustSet) {
  Canvases c;
  CanvasLruCache cache(c.canvas, 3, 1000);
  const CanvasId a = c.canvas.createCanvas(10, 10), b = c.canvas.createCanvas(10, 10),
                 d = c.canvas.createCanvas(10, 10);
  cache.set("a", a);
  cache.set("b", b);
  cache.set("d", d);
  EXPECT_EQ(cache.get("a"), a);  // a becomes the newest: b is now the oldest
  cache.set("e", c.canvas.createCanvas(10, 10));
  EXPECT_FALSE(cache.contains("b"));
  EXPECT_FALSE(c.canvas.exists(b));
  EXPECT_TRUE(cache.contains("a"));
  // Over the pixel limit by itself: everything else goes, the new one stays.
  const CanvasId big = c.canvas.createCanvas(40, 40);
  cache.set("big", big);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.get("big"), big);
  cache.clear();
  EXPECT_FALSE(c.canvas.exists(big));
}

MapObject boxAt(double x, double y, double h = 32) { return makeSprite("s", "t.png", 0, 0, 16, h, 2, x, y); }

TEST(SortedSceneryView, SelectsWhatTouchesTheWidenedViewAndReusesItWhileInside) {
  // Sorted by y; the tall one's box reaches 500 pixels above its foot.
  std::vector<MapObject> objects = {boxAt(100, 0), boxAt(100, 400), boxAt(5000, 900), boxAt(100, 1500, 250),
                                    boxAt(100, 3000)};
  std::vector<const MapObject*> list;
  for (const auto& o : objects) list.push_back(&o);
  SortedSceneryView view;
  const Rect screen{0, 800, 1000, 1200};
  const auto& first = view.select(list, screen, 150);
  // 800 − 150 − 128 = 522 .. 1478 and x −278 .. 1278: the one at 400 ends at 400 (out), the far-right
  // one is out sideways, the tall one reaches up to 1000 (in).
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], &objects[3]);
  EXPECT_EQ(view.rebuilds(), 1);
  // A small move stays inside the last widened rectangle: the same selection, no new search.
  view.select(list, Rect{40, 850, 1040, 1250}, 150);
  EXPECT_EQ(view.rebuilds(), 1);
  view.select(list, Rect{0, 2600, 1000, 3000}, 150);
  EXPECT_EQ(view.rebuilds(), 2);
}

}  // namespace
}  // namespace qwib
