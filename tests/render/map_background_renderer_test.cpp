#include "game/render/map_background_renderer.h"

#include <gtest/gtest.h>

#include "game/base/random.h"
#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

using test::countCalls;
using test::findCall;

struct BackgroundRig {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  Random random{7};
  MapBackgroundRenderer bg{canvas, images, random};
  CanvasSize size() const { return canvas.size(bg.getCanvas()); }
};

TEST(MapBackgroundRenderer, KeepsTwoMapCanvasesAndRegeneratesAnEvictedOne) {
  BackgroundRig r;
  r.bg.generate(map_id::kMeadow, 1280, 720, 1056, 792);
  r.bg.generate(map_id::kDesertMeadow, 1280, 720, 1267, 855);
  RenderContext c;
  c.currentMap = map_id::kDesertMeadow;
  c.width = 1280;
  c.height = 720;
  r.bg.render(r.canvas.context(CanvasId{}), c);  // the desert is the active map now
  r.bg.generate(map_id::kNest, 1280, 720, 1600, 2112);
  EXPECT_EQ(r.bg.cachedMapCanvases(), 2u);
  EXPECT_FALSE(r.bg.hasMapCanvas(map_id::kMeadow));  // the least recently used, not the active one
  EXPECT_TRUE(r.bg.hasMapCanvas(map_id::kDesertMeadow));
  // Back on the meadow: drawn anew, with its tufts in new places.
  r.canvas.flush();
  r.backend.clearCommands();
  r.bg.generate(map_id::kMeadow, 1280, 720, 1056, 792);
  r.canvas.flush();
  const auto calls = r.backend.calls(r.bg.getCanvas());
  EXPECT_GE(findCall(calls, "fillStyle = \"#5e9d58\""), 0);
  EXPECT_GT(countCalls(calls, "fillRect("), 50);
}

TEST(MapBackgroundRenderer, CanvasesGrowWithTheWindowAndShrinkBelowHalfThePixels) {
  BackgroundRig r;
  r.bg.generate(map_id::kMeadow, 1280, 720, 1056, 792);
  EXPECT_EQ(r.size().width, 1280);  // max(view, world)
  EXPECT_EQ(r.size().height, 792);
  r.canvas.flush();
  r.backend.clearCommands();
  r.bg.generate(map_id::kMeadow, 1200, 700, 1056, 792);  // smaller, not oversized: kept as it is
  r.canvas.flush();
  EXPECT_EQ(r.size().width, 1280);
  EXPECT_TRUE(r.backend.calls(r.bg.getCanvas()).empty());
  r.bg.generate(map_id::kMeadow, 2560, 1440, 1056, 792);
  EXPECT_EQ(r.size().width, 2560);
  EXPECT_EQ(r.size().height, 1440);
  r.bg.generate(map_id::kMeadow, 1280, 720, 1056, 792);  // 1280 × 792 is under half of 2560 × 1440
  EXPECT_EQ(r.size().width, 1280);
  EXPECT_EQ(r.size().height, 792);
}

TEST(MapBackgroundRenderer, AWideWindowOnTheCastleRepeatsTheWallColumnsOnBothSides) {
  BackgroundRig r;
  r.images.serveImage(kCastleTilesetUrl, 512, 192);
  r.images.completeAll();
  r.bg.generate(map_id::kCastle, 2400, 720, 1600, 1152);
  RenderContext c;
  c.currentMap = map_id::kCastle;
  c.width = 2400;
  c.height = 720;
  c.cameraX = -400;
  const CanvasId target = r.canvas.createCanvas(2400, 720);
  r.backend.clearCommands();
  r.bg.render(r.canvas.context(target), c);
  r.canvas.flush();
  const auto calls = r.backend.calls(target);
  const std::string wall = "drawImage(canvas " + std::to_string(r.bg.getCanvas().value);
  EXPECT_GE(findCall(calls, wall + ", 0, 0, 128, 720, -128, 0, 128, 720)"), 0);
  EXPECT_GE(findCall(calls, wall + ", 0, 0, 128, 720, -256, 0, 128, 720)"), 0);
  EXPECT_GE(findCall(calls, wall + ", 1472, 0, 128, 720, 1600, 0, 128, 720)"), 0);
  EXPECT_GE(findCall(calls, wall + ", 0, 0, 128, 720, -512, 0, 128, 720)"), 0);  // reaches the view's edge at −400
  EXPECT_EQ(findCall(calls, "-640, 0, 128"), -1);
}

// A view that stays put is drawn once more into a picture of its own and then copied whole; one that
// moves, zooms or whose world canvas is drawn anew is drawn straight from the world canvas.
TEST(MapBackgroundRenderer, AViewThatStaysIsCopiedFromItsPicture) {
  BackgroundRig r;
  r.bg.generate(map_id::kMeadow, 1280, 720, 1056, 792);
  RenderContext c;
  c.currentMap = map_id::kMeadow;
  c.width = 1280;
  c.height = 720;
  c.zoom = 0.5;
  c.cameraX = 10;
  c.cameraY = 20;
  MapBackgroundRenderer::ViewTransform view{0.5, 10, 20, 1280, 720, true};
  const CanvasId target = r.canvas.createCanvas(1280, 720);
  const std::string world = "drawImage(canvas " + std::to_string(r.bg.getCanvas().value) + ",";
  struct Frame {
    std::vector<std::string> target;
    int pictureDraws = 0;  // world-canvas draws anywhere but the target
  };
  auto frame = [&](const MapBackgroundRenderer::ViewTransform& v) {
    r.canvas.flush();
    r.backend.clearCommands();
    r.bg.render(r.canvas.context(target), c, &v);
    r.canvas.flush();
    Frame f{r.backend.calls(target)};
    for (int id = 1; id < 64; ++id) {
      if (id != target.value) f.pictureDraws += countCalls(r.backend.calls(CanvasId{id}), world);
    }
    return f;
  };
  const auto straight = [&](const Frame& f) { return countCalls(f.target, world) == 1 && f.pictureDraws == 0; };
  const auto copied = [&](const Frame& f) {
    return countCalls(f.target, world) == 0 && countCalls(f.target, "drawImage(canvas ") == 1 &&
           findCall(f.target, ", 0, 0)") >= 0;
  };

  EXPECT_TRUE(straight(frame(view)));  // first frame of this view
  Frame second = frame(view);
  EXPECT_TRUE(copied(second));
  EXPECT_EQ(second.pictureDraws, 1);  // the picture is drawn
  Frame third = frame(view);
  EXPECT_TRUE(copied(third));
  EXPECT_EQ(third.pictureDraws, 0);  // and kept

  c.cameraX = 11;  // the view moved
  view.originX = 11;
  EXPECT_TRUE(straight(frame(view)));
  EXPECT_TRUE(copied(frame(view)));

  MapBackgroundRenderer::ViewTransform zooming = view;
  zooming.still = false;
  EXPECT_TRUE(straight(frame(zooming)));
  EXPECT_TRUE(straight(frame(zooming)));

  EXPECT_TRUE(straight(frame(view)));
  EXPECT_TRUE(copied(frame(view)));
  r.bg.generate(map_id::kMeadow, 2560, 1440, 1056, 792);  // a larger window: the world canvas is drawn anew
  EXPECT_TRUE(straight(frame(view)));
}

TEST(MapBackgroundRenderer, ViewportMapsKeepNoWorldCanvas) {
  BackgroundRig r;
  r.bg.generate(map_id::kFloor2, 1280, 720, 4000, 4000);
  EXPECT_EQ(r.size().width, 1);
  EXPECT_EQ(r.size().height, 1);
}

}  // namespace
}  // namespace qwib
