#include "game/render/map_background_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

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
  CanvasSize size() const { return bg.getSize(); }

  // The map with the view's top left corner at (x, y), at zoom 1, drawn straight until every tile the
  // view reaches is painted (a frame paints at most its budget of them); the last frame's calls.
  // `painted`: the tiles painted on the way.
  std::vector<std::string> show(int mapId, double x, double y, int width = 1280, int height = 720) {
    if (!target) target = canvas.createCanvas(width, height);
    painted = 0;
    canvas.flush();
    backend.clearCommands();
    for (;;) {
      const size_t before = tiles(mapId).size(), mark = backend.calls(target).size();
      draw(mapId, x, y, width, height);
      const size_t now = tiles(mapId).size() - before;
      painted += static_cast<int>(now);
      if (now < size_t(MapBackgroundRenderer::kTilesPerFrame)) {
        const std::vector<std::string> calls = backend.calls(target);
        return {calls.begin() + static_cast<long>(mark), calls.end()};
      }
    }
  }
  // One straight frame; the target's calls.
  std::vector<std::string> frame(int mapId, double x, double y, int width = 1280, int height = 720) {
    if (!target) target = canvas.createCanvas(width, height);
    canvas.flush();
    backend.clearCommands();
    draw(mapId, x, y, width, height);
    return backend.calls(target);
  }
  void draw(int mapId, double x, double y, int width, int height) {
    RenderContext c;
    c.currentMap = mapId;
    c.width = width;
    c.height = height;
    c.cameraX = x;
    c.cameraY = y;
    bg.render(canvas.context(target), c);
    canvas.flush();
  }
  // The drawn tiles of a map, each with its column and row.
  struct Tile {
    int col, row;
    CanvasId canvas;
  };
  std::vector<Tile> tiles(int mapId) const {
    std::vector<Tile> out;
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 16; ++col) {
        if (CanvasId t = bg.tileCanvas(mapId, col, row)) out.push_back({col, row, t});
      }
    }
    return out;
  }
  CanvasId target;
  int painted = 0;
};

// A fill as it lands: its colour and rect.
struct Fill {
  std::string color;
  double x, y, w, h;
  friend bool operator==(const Fill&, const Fill&) = default;
};
void PrintTo(const Fill& f, std::ostream* os) {
  *os << f.color << " " << f.x << "," << f.y << " " << f.w << "x" << f.h;
}

// The fills of a list of calls, on a canvas that starts with the default fill style.
std::vector<Fill> fillsOf(const std::vector<std::string>& calls) {
  std::vector<Fill> out;
  std::string color = "#000000";
  for (const std::string& call : calls) {
    char text[32];
    Fill f;
    if (std::sscanf(call.c_str(), "fillStyle = \"%31[^\"]\"", text) == 1) color = text;
    if (std::sscanf(call.c_str(), "fillRect(%lf, %lf, %lf, %lf)", &f.x, &f.y, &f.w, &f.h) == 4) {
      f.color = color;
      out.push_back(f);
    }
  }
  return out;
}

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
  // Back on the meadow: drawn anew.
  r.bg.generate(map_id::kMeadow, 1280, 720, 1056, 792);
  r.show(map_id::kMeadow, 0, 0);
  const auto calls = r.backend.calls(r.bg.tileCanvas(map_id::kMeadow, 0, 0));
  EXPECT_GE(findCall(calls, "fillStyle = \"#5e9d58\""), 0);
  EXPECT_GT(countCalls(calls, "fillRect("), 50);
}

TEST(MapBackgroundRenderer, CanvasesGrowWithTheWindowAndShrinkBelowHalfThePixels) {
  BackgroundRig r;
  r.bg.generate(map_id::kMeadow, 1280, 720, 1056, 792);
  EXPECT_EQ(r.size().width, 1280);  // max(view, world)
  EXPECT_EQ(r.size().height, 792);
  r.show(map_id::kMeadow, 0, 0);
  const CanvasId corner = r.bg.tileCanvas(map_id::kMeadow, 0, 0);
  r.canvas.flush();
  r.backend.clearCommands();
  r.bg.generate(map_id::kMeadow, 1200, 700, 1056, 792);  // smaller, not oversized: kept as it is
  r.canvas.flush();
  EXPECT_EQ(r.size().width, 1280);
  EXPECT_EQ(r.bg.tileCanvas(map_id::kMeadow, 0, 0), corner);
  EXPECT_TRUE(r.backend.commands().empty());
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
// moves, zooms or whose world picture is made anew is drawn straight from the ground's tiles.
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
  // Draws from any tile of the meadow's ground.
  const auto tileDraws = [&](const std::vector<std::string>& calls) {
    int n = 0;
    for (const auto& t : r.tiles(map_id::kMeadow)) {
      n += countCalls(calls, "drawImage(canvas " + std::to_string(t.canvas.value) + ",");
    }
    return n;
  };
  struct Frame {
    std::vector<std::string> target;
    int pictureDraws = 0;  // tile draws anywhere but the target
  };
  auto frame = [&](const MapBackgroundRenderer::ViewTransform& v) {
    r.canvas.flush();
    r.backend.clearCommands();
    r.bg.render(r.canvas.context(target), c, &v);
    r.canvas.flush();
    Frame f{r.backend.calls(target)};
    for (int id = 1; id < 64; ++id) {
      if (id != target.value) f.pictureDraws += tileDraws(r.backend.calls(CanvasId{id}));
    }
    return f;
  };
  // The view at zoom 0.5 shows the whole 1056 × 792 world: three columns of tiles and two rows.
  const auto straight = [&](const Frame& f) { return tileDraws(f.target) == 6 && f.pictureDraws == 0; };
  const auto copied = [&](const Frame& f) {
    return tileDraws(f.target) == 0 && countCalls(f.target, "drawImage(canvas ") == 1 &&
           findCall(f.target, ", 0, 0)") >= 0;
  };

  MapBackgroundRenderer::ViewTransform zooming = view;
  zooming.still = false;
  frame(zooming);  // the six tiles painted, over two frames
  frame(zooming);
  ASSERT_EQ(r.tiles(map_id::kMeadow).size(), 6u);

  EXPECT_TRUE(straight(frame(view)));  // first frame of this view
  Frame second = frame(view);
  EXPECT_TRUE(copied(second));
  EXPECT_EQ(second.pictureDraws, 6);  // the picture is drawn
  Frame third = frame(view);
  EXPECT_TRUE(copied(third));
  EXPECT_EQ(third.pictureDraws, 0);  // and kept

  c.cameraX = 11;  // the view moved
  view.originX = 11;
  EXPECT_TRUE(straight(frame(view)));
  EXPECT_TRUE(copied(frame(view)));

  EXPECT_TRUE(straight(frame(zooming)));
  EXPECT_TRUE(straight(frame(zooming)));

  EXPECT_TRUE(straight(frame(view)));
  EXPECT_TRUE(copied(frame(view)));
  r.bg.generate(map_id::kMeadow, 2560, 1440, 1056, 792);  // a larger window: the world picture is made anew
  const Frame anew = frame(view);  // straight, from the first of its new tiles
  EXPECT_EQ(anew.pictureDraws, 0);
  EXPECT_GT(tileDraws(anew.target), 0);
}

TEST(MapBackgroundRenderer, ViewportMapsKeepNoWorldCanvas) {
  BackgroundRig r;
  r.bg.generate(map_id::kFloor2, 1280, 720, 4000, 4000);
  EXPECT_EQ(r.size().width, 1);
  EXPECT_EQ(r.size().height, 1);
  EXPECT_FALSE(r.bg.getCanvas());
  EXPECT_TRUE(r.tiles(map_id::kFloor2).empty());
}

// The ground in tiles is the ground as one canvas drew it before (the fixtures, with the rig's seed):
// every fill of it lands, moved by the tile's corner, in each tile it touches, in its colour and order.
TEST(MapBackgroundRenderer, TilesPaintTheGroundTheWholeCanvasDid) {
  const struct {
    const char* name;
    int mapId;
  } cases[] = {{"grass", map_id::kMeadow}, {"sand", map_id::kDesertMeadow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ifstream in(std::string(QWIB_SOURCE_DIR) + "/tests/fixtures/render/ground_" + c.name + "_1100x600.txt");
    ASSERT_TRUE(in);
    std::vector<std::string> whole;
    for (std::string line; std::getline(in, line);) whole.push_back(line);
    const std::vector<Fill> before = fillsOf(whole);
    ASSERT_GT(before.size(), 300u);

    BackgroundRig r;
    r.bg.generate(c.mapId, 1100, 600, 1100, 600);
    r.show(c.mapId, 0, 0, 1100, 600);
    const auto tiles = r.tiles(c.mapId);
    ASSERT_EQ(tiles.size(), 6u);  // 512, 512 and 76 wide; 512 and 88 high
    for (const auto& t : tiles) {
      SCOPED_TRACE(testing::Message() << "tile " << t.col << "," << t.row);
      const double x = t.col * 512.0, y = t.row * 512.0;
      const CanvasSize size = r.canvas.size(t.canvas);
      EXPECT_EQ(size.width, t.col < 2 ? 512 : 76);
      EXPECT_EQ(size.height, t.row < 1 ? 512 : 88);
      std::vector<Fill> expected;
      for (const Fill& f : before) {
        if (f.x < x + size.width && f.y < y + size.height && f.x + f.w > x && f.y + f.h > y) {
          expected.push_back({f.color, f.x - x, f.y - y, f.w, f.h});
        }
      }
      EXPECT_EQ(fillsOf(r.backend.calls(t.canvas)), expected);
    }
  }
}

// Only the tiles a view reaches are painted, each once; the view is put together from them.
TEST(MapBackgroundRenderer, TilesArePaintedWhenFirstSeen) {
  BackgroundRig r;
  r.bg.generate(map_id::kSunflowerField, 1280, 720, 4000, 2000);  // 8 columns of tiles, 4 rows
  auto drawn = [&] {
    std::set<std::pair<int, int>> out;
    for (const auto& t : r.tiles(map_id::kSunflowerField)) out.insert({t.col, t.row});
    return out;
  };
  EXPECT_TRUE(drawn().empty());  // working the ground out paints nothing

  auto view = r.show(map_id::kSunflowerField, 0, 0);
  EXPECT_EQ(drawn(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
  const auto source = [&](int col, int row) {
    return "drawImage(canvas " + std::to_string(r.bg.tileCanvas(map_id::kSunflowerField, col, row).value) + ", ";
  };
  EXPECT_GE(findCall(view, source(1, 0) + "0, 0, 512, 512, 512, 0, 512, 512)"), 0);
  EXPECT_GE(findCall(view, source(2, 1) + "0, 0, 256, 208, 1024, 512, 256, 208)"), 0);

  view = r.show(map_id::kSunflowerField, 2000, 1000);  // columns 3 to 6, rows 1 to 3
  EXPECT_EQ(drawn().size(), 18u);
  EXPECT_GE(findCall(view, source(3, 1) + "464, 488, 48, 24, 2000, 1000, 48, 24)"), 0);
  EXPECT_GE(findCall(view, source(6, 3) + "0, 0, 208, 184, 3072, 1536, 208, 184)"), 0);
  EXPECT_EQ(r.painted, 12);  // only the new ones

  r.show(map_id::kSunflowerField, 0, 0);  // seen before: drawn from, not painted again
  for (const auto& t : r.tiles(map_id::kSunflowerField)) EXPECT_TRUE(r.backend.calls(t.canvas).empty());
  EXPECT_EQ(drawn().size(), 18u);
}

// A frame paints at most its budget of new tiles: a first visit's view would otherwise paint a dozen in
// one frame. The cells still waiting show the ground's first colour, and a view that stays is not kept
// as a picture until its last tile is in.
TEST(MapBackgroundRenderer, TilesBeyondAFramesBudgetArePaintedInTheNextFrames) {
  BackgroundRig r;
  r.bg.generate(map_id::kSunflowerField, 1280, 720, 4000, 2000);
  ASSERT_EQ(MapBackgroundRenderer::kTilesPerFrame, 3);
  const auto first = r.frame(map_id::kSunflowerField, 0, 0);  // reaches six tiles
  EXPECT_EQ(r.tiles(map_id::kSunflowerField).size(), 3u);
  const std::vector<Fill> waiting = fillsOf(first);
  ASSERT_EQ(waiting.size(), 4u);  // the backdrop, then the three cells still to come
  for (size_t i = 1; i < waiting.size(); ++i) EXPECT_EQ(waiting[i].color, "#7fa650");
  r.frame(map_id::kSunflowerField, 0, 0);
  EXPECT_EQ(r.tiles(map_id::kSunflowerField).size(), 6u);
  EXPECT_TRUE(fillsOf(r.frame(map_id::kSunflowerField, 0, 0)).size() == 1);  // the backdrop alone

  // A still view at zoom 0.5 reaches fifteen tiles: its picture is made again each frame until the
  // last of them is in, and only then kept.
  BackgroundRig still;
  still.bg.generate(map_id::kSunflowerField, 1280, 720, 4000, 2000);
  RenderContext c;
  c.currentMap = map_id::kSunflowerField;
  c.width = 1280;
  c.height = 720;
  c.zoom = 0.5;
  const MapBackgroundRenderer::ViewTransform view{0.5, 0, 0, 1280, 720, true};
  const CanvasId target = still.canvas.createCanvas(1280, 720);
  const auto pictureTileDraws = [&] {  // tile draws anywhere but the target
    still.canvas.flush();
    still.backend.clearCommands();
    still.bg.render(still.canvas.context(target), c, &view);
    still.canvas.flush();
    int n = 0;
    for (const auto& t : still.tiles(map_id::kSunflowerField))
      for (int id = 1; id < 64; ++id)
        if (CanvasId{id} != target)
          n += countCalls(still.backend.calls(CanvasId{id}), "drawImage(canvas " + std::to_string(t.canvas.value) + ",");
    return n;
  };
  EXPECT_EQ(pictureTileDraws(), 0);  // the first frame of a view is drawn straight
  EXPECT_EQ(still.tiles(map_id::kSunflowerField).size(), 3u);
  for (size_t painted = 6; painted <= 15; painted += 3) {
    SCOPED_TRACE(painted);
    EXPECT_GT(pictureTileDraws(), 0);
    EXPECT_EQ(still.tiles(map_id::kSunflowerField).size(), painted);
  }
  EXPECT_EQ(pictureTileDraws(), 0);  // all in: the picture is kept
}

}  // namespace
}  // namespace qwib
