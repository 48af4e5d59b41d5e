/*
 * Checks the echo field: its seeded ground decorations, mushroom spots, swaying trees, short spawn
 * effects and the renderer that draws them. The placement and sway functions are compared with
 * values worked out in the tests. The effects are stepped with run, and their serial tells the
 * renderer that a new one has started. The renderer tests share EchoRig, where images arrive only
 * when completeAll is called, so drawing can be looked at before and after loading through the
 * text of the recorded canvas calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"
#include "game/field/echo_field_renderer.h"
#include "game/field/echo_field_scene.h"
#include "game/field/echo_spawn_effects.h"
#include "game/render/sprite_assets.h"
#include "game/world/map_data_decoder.h"

namespace qwib {
namespace {

// The shortest distance on one axis of a repeating tile, going over the edge if that is nearer. In
// a tile of 1024, 10 and 1000 differ by 990 but are only 34 apart.
int tileGap(int a, int b) {
  const int d = std::abs(a - b) % kEchoGroundTile;
  return std::min(d, kEchoGroundTile - d);
}

TEST(EchoGround, DecorationsComeFromTheSeededGeneratorAndKeepTheirDistance) {
  const std::vector<EchoGroundSprite> sprites = echoGroundSprites();
  ASSERT_FALSE(sprites.empty());
  EXPECT_LE(sprites.size(), 110u);
  // The first try always lands: three draws from 7219.
  uint32_t state = 7219;
  const auto next = [&] { return state = 1664525u * state + 1013904223u; };
  // The draws must come in the order x, y, kind. Doubling a value below 512 gives an even
  // coordinate from 0 to 1022.
  const int x = static_cast<int>(next() % 512) * 2, y = static_cast<int>(next() % 512) * 2;
  const int kind = static_cast<int>(next() % 4);
  EXPECT_EQ(sprites[0].x, x);
  EXPECT_EQ(sprites[0].y, y);
  EXPECT_EQ(sprites[0].kind, kind);
  std::vector<int> kinds(4);
  for (size_t i = 0; i < sprites.size(); ++i) {
    const EchoGroundSprite& a = sprites[i];
    EXPECT_EQ(a.x % 2, 0);
    EXPECT_EQ(a.y % 2, 0);
    EXPECT_TRUE(a.x >= 0 && a.x < kEchoGroundTile && a.y >= 0 && a.y < kEchoGroundTile);
    ASSERT_TRUE(a.kind >= 0 && a.kind < 4);
    ++kinds[a.kind];
    // Each pair is compared once. Two sprites are too close only when both axes are under 64 px; a
    // gap of 64 on one axis is enough.
    for (size_t j = i + 1; j < sprites.size(); ++j) {
      const EchoGroundSprite& b = sprites[j];
      // Across the tile's edge too: the tile repeats.
      EXPECT_FALSE(tileGap(a.x, b.x) < 64 && tileGap(a.y, b.y) < 64) << i << " and " << j;
    }
  }
  for (int k = 0; k < 4; ++k) EXPECT_GT(kinds[k], 0) << "every cell is used";
  EXPECT_EQ(echoGroundSprites().size(), sprites.size()) << "the same ground every time";
}

TEST(EchoField, MushroomsStandWhereTheirNodesPutThem) {
  const struct {
    bool mycelium, network;
    std::vector<Vec2> spots;
  } cases[] = {
      {false, false, {}},
      {true, false, {{800, 600}}},
      {true, true, {{480, 460}, {1120, 460}, {800, 820}}},
      {false, true, {{480, 460}, {1120, 460}, {800, 820}}},
  };
  // The network node alone decides between one and three spots: with it the three spots are the
  // same whether or not mycelium is set.
  for (const auto& c : cases) {
    const std::vector<Vec2> got = echoMushroomSpots(c.mycelium, c.network);
    ASSERT_EQ(got.size(), c.spots.size()) << c.mycelium << c.network;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.spots[i].x);
      EXPECT_EQ(got[i].y, c.spots[i].y);
    }
  }
}

TEST(EchoField, GroveTreesSwayTwoPixelsEachInItsOwnPhaseUnlessMotionIsReduced) {
  std::vector<int> seen;
  bool phasesDiffer = false;
  // 200 steps of 0.05 s cover 10 s. One sway takes 2 * pi / 1.2, about 5.2 s, so both extremes are
  // met for each tree.
  for (int step = 0; step < 200; ++step) {
    const double t = step * 0.05;
    for (int i = 0; i < 4; ++i) {
      const int sway = groveTreeSway(t, i, false);
      EXPECT_EQ(sway, static_cast<int>(std::lround(2 * std::sin(1.2 * t + [&] {
                  const double phases[] = {0, 1.7, 3.3, 4.9};
                  return phases[i];
                }()))));
      seen.push_back(sway);
      EXPECT_EQ(groveTreeSway(t, i, true), 0);
    }
    phasesDiffer = phasesDiffer || groveTreeSway(t, 0, false) != groveTreeSway(t, 2, false);
  }
  EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), -2);
  EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 2);
  EXPECT_TRUE(phasesDiffer);
  // A time that is not a number gives no sway, since rounding NaN to an integer has no defined
  // value.
  EXPECT_EQ(groveTreeSway(NAN, 1, false), 0);
}

TEST(EchoSpawnEffects, PlaysOnlyOnTheEchoFieldSixFramesOfEightyMilliseconds) {
  bool onField = false;
  // The callback reads onField by reference, so changing the flag later changes what the effects
  // see.
  EchoSpawnEffects effects([&] { return onField; });
  effects.playEchoSpawnEffect(100, 200);
  EXPECT_TRUE(effects.playing().empty()) << "off the field nothing starts";
  EXPECT_EQ(effects.serial(), 0u);
  onField = true;
  effects.playEchoSpawnEffect(100, 200);
  effects.playEchoSpawnEffect(NAN, 200);
  ASSERT_EQ(effects.playing().size(), 1u);
  // The NaN position was refused without raising the serial, so one effect is counted, not two.
  EXPECT_EQ(effects.serial(), 1u);
  // Time in 16 ms steps: the frame shown after each total.
  const struct {
    double at;  // seconds since the start
    int frame;  // -1: gone
  } cases[] = {{0.064, 0}, {0.08, 1}, {0.16, 2}, {0.32, 4}, {0.40, 5}, {0.464, 5}, {0.48, -1}};
  double t = 0;
  for (const auto& c : cases) {
    // Without the margin, rounding in the sum of 0.016 steps could add a step and shift the frame.
    // Frames last 0.08 s: 0.464 / 0.08 = 5.8 is still frame 5, and at 0.48 the six frames are
    // over.
    while (t + 1e-9 < c.at) {
      effects.run(0.016);
      t += 0.016;
    }
    if (c.frame < 0) {
      EXPECT_TRUE(effects.playing().empty()) << c.at;
    } else {
      ASSERT_EQ(effects.playing().size(), 1u) << c.at;
      EXPECT_EQ(effects.playing()[0].frame, c.frame) << c.at;
    }
  }
  // Leaving the field ends the effects playing there.
  effects.playEchoSpawnEffect(10, 10);
  onField = false;
  effects.run(0.016);
  EXPECT_TRUE(effects.playing().empty());
  // A burst keeps at most the newest effects.
  onField = true;
  // The loop index serves as x, so the last entry's x of 99 proves that the newest effect was kept
  // when the list was full.
  for (int i = 0; i < 100; ++i) effects.playEchoSpawnEffect(i, 0);
  EXPECT_EQ(effects.playing().size(), EchoSpawnEffects::kMaxPlaying);
  EXPECT_EQ(effects.playing().back().x, 99);
}

// A renderer on a fake canvas with fake images. The members are built in the order written and
// each needs earlier ones: the backend takes the images, the canvas the backend, the renderer both
// canvas and images.
struct EchoRig {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend};
  EchoFieldRenderer renderer{canvas, images};
  CanvasId target = canvas.createCanvas(1280, 720);
  std::vector<EchoSpawn> spawns = {{400, 300, 2, 0}};
  EchoFieldView view;

  EchoRig() {
    // The view points at this rig's own list, so a rig must not be copied: the copy would still
    // show the first rig's effects.
    view.spawns = &spawns;
    view.spawnSerial = 1;
  }
  std::vector<std::string> spawnCalls() {
    // Clearing first leaves only this drawing in the record, and the flush is needed before the
    // backend's calls are read.
    backend.clearCommands();
    renderer.drawSpawns(canvas.context(target), view);
    canvas.flush();
    return backend.calls(target);
  }
  // Makes the six frame images available, leaving out the one numbered by except so that its load
  // fails; -1 leaves out none.
  void serveFrames(int except = -1) {
    const std::vector<std::string> urls = echoPopcornSpawnFrameUrls();
    for (int i = 0; i < 6; ++i)
      if (i != except) images.serveImage(urls[i], 32, 32);
  }
};

bool drawsStrip(const std::vector<std::string>& calls) {
  // The strip's frame 2 at double size, centred on the effect.
  return std::any_of(calls.begin(), calls.end(), [](const std::string& c) {
    // Frame 2 of a strip of 32 px frames starts at 2 * 32 = 64. Doubled to 64 px and centred on
    // (400, 300), it begins at 400 - 32 = 368 and 300 - 32 = 268.
    return c.rfind("drawImage(canvas", 0) == 0 && c.find(", 64, 0, 32, 32, 368, 268, 64, 64)") != std::string::npos;
  });
}

TEST(EchoFieldRenderer, TheSpawnStripIsJoinedOnceFromItsSixFrames) {
  EchoRig rig;
  rig.serveFrames();
  EXPECT_FALSE(drawsStrip(rig.spawnCalls())) << "nothing while the frames load";
  // All six loads were started by the first drawing above; none is asked for before an effect has
  // to be drawn.
  EXPECT_EQ(rig.images.completeAll(), 6);
  EXPECT_TRUE(drawsStrip(rig.spawnCalls()));
  EXPECT_TRUE(rig.renderer.stripReady());
  // Drawn again from the same strip: no frame is asked for again.
  EXPECT_TRUE(drawsStrip(rig.spawnCalls()));
  EXPECT_EQ(rig.images.pending(), 0u);
}

TEST(EchoFieldRenderer, AFailedFrameShowsNoEffectAndTheNextEffectTriesAgain) {
  EchoRig rig;
  rig.serveFrames(4);
  rig.spawnCalls();
  rig.images.completeAll();
  EXPECT_FALSE(drawsStrip(rig.spawnCalls()));
  EXPECT_FALSE(drawsStrip(rig.spawnCalls()));
  EXPECT_EQ(rig.images.pending(), 0u) << "the same effect does not ask again";
  // The missing frame is served now; a new effect brings a new attempt.
  rig.serveFrames();
  // The raised serial is what allows the new attempt; serving the missing frame would not be
  // enough.
  rig.view.spawnSerial = 2;
  rig.spawnCalls();
  rig.images.completeAll();
  EXPECT_TRUE(drawsStrip(rig.spawnCalls()));
}

TEST(EchoFieldRenderer, CollectorsAndTreesStandOnTheirFeetAndOnlyTheCrownSways) {
  EchoRig rig;
  rig.images.serveImage(kEchoFieldSheetUrl, 104, 56);
  rig.view.sprites = rig.images.load(kEchoFieldSheetUrl, nullptr);
  rig.images.completeAll();
  rig.view.mushrooms = echoMushroomSpots(true, false);
  rig.view.groveTrees = true;
  const auto props = [&](double t, double minY, double maxY) {
    rig.backend.clearCommands();
    rig.renderer.drawProps(rig.canvas.context(rig.target), rig.view, t, minY, maxY);
    rig.canvas.flush();
    // Keeps the image draws and cuts off the image's name and the closing bracket, leaving the
    // source and target rectangles to compare.
    std::vector<std::string> draws;
    for (const std::string& c : rig.backend.calls(rig.target))
      if (c.rfind("drawImage(", 0) == 0) draws.push_back(c.substr(c.find(", ") + 2, c.size() - c.find(", ") - 3));
    return draws;
  };
  // At t = 0 the first tree's sway is 0; at t with 1.2 t = pi/2 it leans 2 px.
  const double lean = std::acos(-1.0) / 2 / 1.2;
  std::vector<std::string> draws = props(lean, -INFINITY, 300);
  // The two top trees (feet at y 136 and 140): each trunk fixed, its crown moved by its sway.
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0], "48, 36, 56, 16, 236, 104, 112, 32");
  // The crown is 2 px right of its trunk (238 against 236). Its 56 x 36 cell is doubled to 112 x
  // 72, so it ends at 32 + 72 = 104, where the trunk begins; the trunk's 32 px reach the feet at
  // 136.
  EXPECT_EQ(draws[1], "48, 0, 56, 36, 238, 32, 112, 72");
  // The mushroom at (800, 600), 112 px tall, with the bottom two trees; nothing above 300.
  draws = props(lean, 300, INFINITY);
  ASSERT_EQ(draws.size(), 5u);
  // The 48 x 56 cell is doubled to 96 x 112 and stands on (800, 600): 800 - 48 = 752 and 600 - 112
  // = 488.
  EXPECT_EQ(draws[0], "0, 0, 48, 56, 752, 488, 96, 112");
  // Reduced motion: the crowns stay over their trunks.
  rig.view.reducedMotion = true;
  draws = props(lean, -INFINITY, 300);
  EXPECT_EQ(draws[1], "48, 0, 56, 36, 236, 32, 112, 72");
  // Without the sheet nothing is drawn.
  rig.view.sprites = {};
  EXPECT_TRUE(props(0, -INFINITY, INFINITY).empty());
}

TEST(EchoFieldRenderer, TheGroundIsOneTileBuiltOnceTheSheetHasArrived) {
  EchoRig rig;
  rig.images.serveImage(mapTilesetUrl("tileset2.png"), 640, 896);
  const auto ground = [&] {
    rig.backend.clearCommands();
    rig.renderer.drawGround(rig.canvas.context(rig.target), -10, -10, 1300, 700);
    rig.canvas.flush();
    return rig.backend.calls(rig.target);
  };
  std::vector<std::string> calls = ground();
  EXPECT_EQ(rig.renderer.groundBuilds(), 0);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "fillStyle = \"#813fa0\""), calls.end()) << "plain until then";
  rig.images.completeAll();
  for (int i = 0; i < 3; ++i) ground();
  EXPECT_EQ(rig.renderer.groundBuilds(), 1);
  calls = ground();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("fillStyle = pattern", 0) == 0; }));
  // drawGround takes edges but the fill takes a size: 1300 + 10 = 1310 and 700 + 10 = 710.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "fillRect(-10, -10, 1310, 710)"), calls.end());
}

}  // namespace
}  // namespace qwib
