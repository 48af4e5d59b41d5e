/*
 * Exercises whole frames, text helpers and weather against a canvas that records its calls as
 * strings. A typical frame test builds a rig around map data, serves images of known size, draws
 * one frame so that the loads start, finishes them, and draws again. It then reads either the
 * recorded calls, where the position in the list stands for drawing order, or the counters of the
 * last frame. Context and state set on the rig are read by the next frame, so they must be changed
 * before it is drawn. The text and colour helpers are called directly, without a frame.
 */
#include "game/render/render_system.h"

#include <gtest/gtest.h>

#include <set>

#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"
#include "tools/mapbuild/map_source.h"

namespace qwib {

namespace {

using test::countCalls;
using test::findCall;
using test::sprite;

// A desert frame with one of everything the passes draw, in a known place.
struct DesertRig : test::RenderRig {
  ImageId popcornSheet;
  // The images are requested before the set-up frame and finished after it, so the frame a test
  // draws next has every sheet ready.
  DesertRig() : test::RenderRig(makeData()) {
    serve("assets/bg.png", 32, 32);
    serve("assets/tree.png", 32, 32);
    serve(kPopcornSheetUrl, 144, 16);
    serve(kPigeonSheetUrl, 128, 128);
    serve(kSandstormSheetUrl, 256, 64);
    context.spriteSheet = images.load(kPigeonSheetUrl, nullptr);
    context.spriteLoaded = true;
    show(map_id::kDesertMeadow, 1267, 855);
    context.playerX = 600;
    context.playerY = 400;
    context.popcorns.push_back({1, 500, 450, "plain", false});
    context.multiplayerMessages.push_back({"hello room", 3, ""});
    context.isDesertSandstormActive = true;
    context.desertSandstormAlpha = 1;
    frame();  // starts every load
    finishLoads();
  }
  // Static because it supplies the argument of the base constructor, when no member of this rig
  // exists yet. Sprites stand on their point at twice their size: the 32 × 32 one at (300, 300)
  // covers 268..332 across and 236..300 down.
  static std::unique_ptr<InitialMapData> makeData() {
    auto data = test::preloadedMapData();
    // The two trees stand at y 350 and 500, on either side of the bird's 400, so a wrong sort by y
    // changes the order of the calls.
    data->set(map_id::kDesertMeadow,
              {sprite("bg", "assets/bg.png", 300, 300), sprite("behind", "assets/tree.png", 700, 350, 32, 32, "ysort"),
               sprite("front", "assets/tree.png", 760, 500, 16, 16, "ysort")});
    return data;
  }
};

TEST(RenderSystem, PassesRunInOrder) {
  DesertRig rig;
  const auto calls = rig.frame();
  // The fill colour was set by the previous frame: the clear is the first full-canvas fill.
  const int clear = findCall(calls, "fillRect(0, 0, 1280, 720)");
  // With the camera at 0 and zoom 1 the world transform is itself the identity, so its text equals
  // that of the later switch to screen space. This takes the first one, and the screen switch is
  // searched for only after the front tree.
  const int world = findCall(calls, "setTransform(1, 0, 0, 1, 0, 0)");
  // The view stands where the set-up frame left it: the background is its picture, copied whole.
  const int background = findCall(calls, "drawImage(canvas ", world);
  const int bgSprite = findCall(calls, ", 0, 0, 32, 32, 268, 236, 64, 64)");
  // The popcorn lies at y 450, lower than both the rear tree and the bird, yet must be drawn
  // before them: it belongs to an earlier pass and is not sorted by y.
  const int popcorn = findCall(calls, ", 0, 0, 16, 16, 492, ");
  const int behind = findCall(calls, ", 0, 0, 32, 32, 668, 286, 64, 64)");
  const int pigeon = findCall(calls, "-52.8, -52.8, 105.6, 105.6)", behind);
  const int front = findCall(calls, ", 0, 0, 16, 16, 744, 468, 32, 32)");
  const int screen = findCall(calls, "setTransform(1, 0, 0, 1, 0, 0)", front);
  const int lighting = findCall(calls, "0, 0, 1281, 720)", screen);
  const int message = findCall(calls, "fillText(\"hello room\"", lighting);
  const int veil = findCall(calls, "fillStyle = \"#d4b067\"", message);
  const int sand = findCall(calls, "fillStyle = pattern", veil);
  const std::vector<int> order{clear, world,  background, bgSprite, popcorn, behind, pigeon,
                               front, screen, lighting,   message,  veil,    sand};
  // Presence is checked first because a missing call reads −1, which would pass as being earlier
  // than its successor.
  for (size_t i = 0; i < order.size(); ++i) ASSERT_GE(order[i], 0) << "pass " << i << " missing";
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << "pass " << i << " out of order";
  // A frame must hand the canvas back with no transform left on it.
  EXPECT_EQ(calls.back(), "resetTransform()");
}

TEST(RenderSystem, CullsObjectsOutsideTheViewAndItsMargin) {
  auto data = test::preloadedMapData();
  // View 0..1280 × 0..720 at zoom 1; the margin is 150 pixels (260 in the secret rooms).
  data->set(map_id::kMeadow, {sprite("in", "assets/a.png", 1400, 300), sprite("out", "assets/a.png", 1480, 300),
                              sprite("below", "assets/a.png", 300, 934), sprite("under", "assets/a.png", 300, 935)});
  // The sprite covers 1528..1592, beyond the usual limit of 1430 but inside the wider one of 1540.
  MapObjectList room = {sprite("far", "assets/a.png", 1560, 300)};
  data->set(map_id::kSecretRoom1, room);
  data->set(map_id::kSecretRoom2, room);
  test::RenderRig rig(std::move(data));
  rig.serve("assets/a.png", 32, 32);
  rig.show(map_id::kMeadow);
  rig.frame();
  rig.finishLoads();
  rig.frame();
  // The culled view is −150..1430 × −150..870. "in" (1368..1432) touches it, "out" (1448..) does not;
  // "below" reaches up to 870, "under" only to 871.
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 2);
  rig.show(map_id::kSecretRoom2);
  rig.frame();
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 1);  // 1528 < 1280 + 260
  // The view now ends at −400 + 1280 = 880, and with its margin at 1140, short of the sprite's
  // left edge at 1528.
  rig.context.cameraX = -400;
  rig.frame();
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 0);
  rig.show(map_id::kSecretRoom1);
  rig.frame();
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 1);  // never culled
}

// A night-forest map (chunked, never clipped to the world) with one sprite every 600 pixels.
std::unique_ptr<InitialMapData> spreadRunMap(int columns, int rows) {
  // Each sprite is 64 pixels wide and 600 from the next, so neighbours never overlap and a view
  // holds only a few of them.
  auto data = test::preloadedMapData();
  MapObjectList objects;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      MapObject o = sprite("s" + std::to_string(r * columns + c), "assets/a.png", 300 + 600.0 * c, 300 + 600.0 * r);
      // Keeps the night recolouring out of these tests, so that the sprites are drawn from the
      // image as served.
      o.preserveSpriteColors = true;
      objects.push_back(o);
    }
  }
  data->set(map_id::kEdenNight, objects);
  return data;
}

// A chunk painted before its image arrived would keep the gap, so until then the band goes through
// the slower path, object by object. The two counters must swap over once the loads finish.
TEST(RenderSystem, ChunksWaitForTheirImagesAndTheBandIsDrawnObjectByObjectMeanwhile) {
  test::RenderRig rig(spreadRunMap(8, 8));
  rig.serve("assets/a.png", 32, 32);
  rig.show(map_id::kEdenNight, 4800, 4800);
  rig.frame();
  EXPECT_EQ(rig.renderer->lastFrameStats().chunksDrawn, 0);
  EXPECT_EQ(rig.renderer->lastFrameStats().bandsDrawnByObject, 1);
  rig.finishLoads();
  const auto calls = rig.frame();
  const auto& stats = rig.renderer->lastFrameStats();
  EXPECT_EQ(stats.bandsDrawnByObject, 0);
  // The counts agree with cells of 512: columns starting at 0, 512 and 1024 reach into the 1280
  // wide view, and rows starting at 0 and 512 into its 720. The third sprite, at x 1500, comes in
  // with its cell although it lies outside the view itself.
  EXPECT_EQ(stats.chunksBuilt, 6);  // the 3 × 2 sprites in view (plus margin) each in a chunk
  EXPECT_EQ(stats.chunksDrawn, 6);
  EXPECT_EQ(stats.objectsDrawn, 0);
  // A chunk is drawn at its own place: (512, 512) holds the sprite at (900, 900).
  EXPECT_GE(findCall(calls, ", 512, 512)"), 0);
}

// Sweeps the camera over 16 × 5 positions, so that old chunks have to be given up while new ones
// are built. Both limits, on the number of canvases and on their pixels, must hold after every
// frame.
TEST(RenderSystem, ChunkCanvasesStayWithinFortyAndNeverDropOnesDrawnThisFrame) {
  test::RenderRig rig(spreadRunMap(20, 12));
  rig.serve("assets/a.png", 32, 32);
  rig.show(map_id::kEdenNight, 12000, 7200);
  rig.frame();
  rig.finishLoads();
  size_t most = 0;
  for (double x = 0; x < 11000; x += 700) {
    for (double y = 0; y < 6500; y += 1300) {
      rig.context.cameraX = x;
      rig.context.cameraY = y;
      rig.frame();
      const auto& stats = rig.renderer->lastFrameStats();
      most = std::max(most, stats.liveChunkCanvases);
      EXPECT_LE(stats.liveChunkCanvases, RenderSystem::MAX_CHUNK_CANVASES);
      EXPECT_LE(stats.liveChunkPixels, RenderSystem::MAX_CHUNK_PIXELS);
      // All sprites share one image that is already loaded, so no band has a reason to fall back,
      // even when the cache is full.
      EXPECT_EQ(stats.bandsDrawnByObject, 0);
    }
  }
  // Proves that the sweep really fills the cache. Without this the upper limits above could pass
  // without ever being tried.
  EXPECT_EQ(most, 40u);
  // The frame after the last one: everything it needs is still there or built again.
  rig.frame();
  // The camera has not moved, so any rebuild here would mean that a chunk drawn in the last frame
  // was dropped.
  EXPECT_EQ(rig.renderer->lastFrameStats().chunksBuilt, 0);
}

TEST(RenderSystem, FractionalScalesSnapToScreenPixelsWholeOnesDoNot) {
  auto data = test::preloadedMapData();
  data->set(map_id::kMeadow, {sprite("a", "assets/a.png", 300, 300)});
  test::RenderRig rig(std::move(data));
  rig.serve("assets/a.png", 32, 32);
  rig.show(map_id::kMeadow);
  rig.frame();
  rig.finishLoads();
  // The count of identity transforms is taken at zoom 2 and not at 1, where the world transform
  // would be an identity as well and spoil the comparison.
  rig.context.zoom = 2;
  auto calls = rig.frame();
  EXPECT_GE(findCall(calls, "drawImage(image"), 0);
  EXPECT_GE(findCall(calls, ", 0, 0, 32, 32, 268, 236, 64, 64)"), 0);
  const int identities = countCalls(calls, "setTransform(1, 0, 0, 1, 0, 0)");
  rig.context.zoom = 1.5;
  // An unrounded camera would give a translation of −15.6 in place of the −15 expected below.
  rig.context.cameraX = 10.4;  // whole world pixels: the camera stands at 10
  calls = rig.frame();
  // A cut piece whose screen corners are rounded outward: (268 − 10) · 1.5 = 387, 236 · 1.5 = 354,
  // drawn in world units under the world transform of the frame.
  const int world = findCall(calls, "setTransform(1.5, 0, 0, 1.5, -15, 0)");
  // The search starts at the world transform so that it finds the draw onto the frame, not one
  // made before it.
  const int at = findCall(calls, ", 0, 0, 32, 32, ", world);
  ASSERT_GE(world, 0);
  ASSERT_GE(at, 0);
  EXPECT_NE(calls[at].find("drawImage(canvas"), std::string::npos) << "a cut piece";
  double dx = 0, dy = 0, dw = 0, dh = 0;
  const size_t args = calls[at].find(", 0, 0, 32, 32, ");
  ASSERT_NE(args, std::string::npos) << calls[at];
  ASSERT_EQ(std::sscanf(calls[at].c_str() + args, ", 0, 0, 32, 32, %lf, %lf, %lf, %lf", &dx, &dy, &dw, &dh), 4);
  // Turns the world position back into screen pixels with the camera at 10: 268 gives 387. The
  // size follows as 64 · 1.5 = 96.
  EXPECT_DOUBLE_EQ((dx - 10) * 1.5, 387);
  EXPECT_DOUBLE_EQ(dy * 1.5, 354);
  EXPECT_DOUBLE_EQ(dw * 1.5, 96);
  EXPECT_DOUBLE_EQ(dh * 1.5, 96);
  // No transform switch per snapped sprite: as many identity transforms as at a whole scale.
  EXPECT_EQ(countCalls(calls, "setTransform(1, 0, 0, 1, 0, 0)"), identities);
}

// A refresh falls on frame numbers divisible by the stride, not a stride after the last sample:
// the first sample is from frame 1, yet the next ones come at 3 and 6, where counting on would
// give 4 and 7.
TEST(RenderSystem, BridgeQualityProfilesAndTheSampledBirdClock) {
  EXPECT_EQ(RenderSystem::bridgeProfile("high").birdStride, 1);
  EXPECT_EQ(RenderSystem::bridgeProfile("balanced").floatTextCooldownMs, 120);
  EXPECT_EQ(RenderSystem::bridgeProfile("low").sparkleNearMax, 24);
  EXPECT_EQ(RenderSystem::bridgeProfile("ultra").birdStride, 2);  // unknown: balanced
  test::RenderRig rig;
  std::vector<double> seen;
  for (int frame = 1; frame <= 7; ++frame)
    seen.push_back(rig.renderer->getSampledBridgeTime("birds", frame, frame * 0.1, 3));
  // Low quality: the first sample, then only frames 3 and 6 refresh.
  const std::vector<double> want{0.1, 0.1, 0.3, 0.3, 0.3, 0.6, 0.6};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_DOUBLE_EQ(seen[i], want[i]) << i;
}

TEST(RenderSystem, TheSunflowerFieldShowsOnlyTheCurrentTreeViewAndTheCastleHidesItsStatueAtSix) {
  auto data = test::preloadedMapData();
  MapObject base = sprite("base", "assets/a.png", 300, 300), desert = sprite("desert", "assets/a.png", 400, 300);
  base.sunflowerTreeView = "base";
  desert.sunflowerTreeView = "desert";
  data->set(map_id::kSunflowerField, {base, desert, sprite("untagged", "assets/a.png", 500, 300)});
  MapObject statue = makeSprite("statue", "assets/a.png", 32, 512, 96, 128, 2, 1020, 600, "ysort");
  data->set(map_id::kCastle, {statue});
  test::RenderRig rig(std::move(data));
  // One sheet serves both maps, so it must be large enough for the statue's cell, which reaches to
  // (128, 640).
  rig.serve("assets/a.png", 256, 1024);
  rig.show(map_id::kSunflowerField, 4000, 2000);
  rig.frame();
  rig.finishLoads();
  rig.state.sunflowerTreeView = "base";
  rig.frame();
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 1);
  rig.state.sunflowerTreeView = "desert";
  rig.frame();
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 2);  // untagged objects count as desert

  rig.show(map_id::kCastle, 1600, 1152);
  rig.frame();
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 1);
  rig.state.evolutionCount = 6;
  rig.frame();
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 0);
}

// One rig goes through all the maps, so switching between them with sheets already loaded is
// covered too. The count is only a lower bound, which lets the maps be edited without touching
// this test.
TEST(RenderSystem, EveryShippedMapDrawsFromItsRealObjects) {
  test::RenderRig rig(test::preloadedMapData(test::compiledAssetMapData()));
  // Serve every sheet the maps name, at their real sizes as far as drawing cares.
  for (const char* sheet :
       {"tileset.png", "tileset2.png", "tileset3.png", "tileset9.png", "tileset10.png", "town-tileset-v1-4.png",
        "world_deco.png", "world_deco_meadow_strip.png", "asset5.png", "asset6.png"}) {
    rig.serve(std::string("assets/tileset/") + sheet, 2048, 2048);
  }
  for (int map : {map_id::kMeadow, map_id::kSunflowerField, map_id::kBridge, map_id::kCastle, map_id::kNest,
                  map_id::kExpeditionHub, map_id::kDesertMeadow}) {
    // A map without a size of its own gets the default one.
    const auto size = getMapWorldSize(map, 1280, 720).value_or(DEFAULT_WORLD_SIZE);
    rig.show(map, size.width, size.height);
    rig.frame();
    rig.finishLoads();
    rig.frame();
    EXPECT_GT(rig.renderer->lastFrameStats().objectsDrawn, 10) << map;
    EXPECT_FALSE(rig.backend.malformed) << map;
  }
  // The nest workshop draws its own scene: its bucket is always there and always empty.
  rig.show(map_id::kNestWorkshop, 640, 512);
  rig.frame();
  EXPECT_TRUE(rig.renderer->getObjectsForMap(map_id::kNestWorkshop)->empty());
  EXPECT_EQ(rig.renderer->lastFrameStats().objectsDrawn, 0);
}

TEST(RenderText, AWidthMeasuredBeforeTheFontsLoadIsMeasuredAgainAfter) {
  test::RenderRig rig;
  RenderText& text = rig.renderer->text();
  CanvasContext ctx = rig.canvas.context(rig.main);
  ctx.setFont("16px Tiny5");
  EXPECT_DOUBLE_EQ(text.measureCanvasTextWidth(ctx, "abcd"), 32);  // the fake: half the pixel size a character
  // Read after the first measurement, so an unchanged count shows that the repeat was answered
  // without asking the backend.
  const int asked = rig.backend.measures;
  text.measureCanvasTextWidth(ctx, "abcd");
  EXPECT_EQ(rig.backend.measures, asked);  // kept
  rig.backend.fontsChanged();
  text.measureCanvasTextWidth(ctx, "abcd");
  EXPECT_EQ(rig.backend.measures, asked + 1);  // the fallback font's width is not kept past the load
}

// Only the family is replaced, while weight and size stay. A quoted family is replaced together
// with its quotes, and a family outside the game's own is left alone.
TEST(RenderText, FontsRemapToTheGameFamily) {
  test::RenderRig rig;
  RenderText& text = rig.renderer->text();
  text.setGameFontFamily("Pixel Operator Mono");
  EXPECT_EQ(text.remapFont("bold 16px Tiny5"), "bold 16px \"Pixel Operator Mono\"");
  EXPECT_EQ(text.remapFont("24px \"Tiny5 Fixed\""), "24px \"Pixel Operator Mono\"");
  EXPECT_EQ(text.remapFont("12px monospace"), "12px monospace");
}

TEST(RenderText, ColourAndScaleHelpers) {
  // In the short form each digit is doubled: a becomes aa, which is 170.
  EXPECT_EQ(parseHexColor("#abc"), (RgbColor{170, 187, 204}));
  EXPECT_EQ(parseHexColor("#1A1C2C"), (RgbColor{26, 28, 44}));
  // The leading # is required, and only three or six digits are accepted; anything else gives no
  // colour.
  EXPECT_FALSE(parseHexColor("1a1c2c"));
  EXPECT_FALSE(parseHexColor("#12345"));
  // Each channel is mixed by itself and halves round up: 248 and 197 give 222.5, so 223, which is
  // df.
  EXPECT_EQ(mixHexColors("#f8d66d", "#c5cfff", 0.5), "#dfd3b6");
  // The nearest sixteenth: 0.5625 is 9/16.
  EXPECT_DOUBLE_EQ(quantizeTextAlpha(0.56), 0.5625);
  // The scale settles on 0.8, 1 or 1.2. The midpoints 0.9 and 1.1 both go away from 1.
  EXPECT_DOUBLE_EQ(getUserUiScale(0.9), 0.8);
  EXPECT_DOUBLE_EQ(getUserUiScale(1.05), 1);
  EXPECT_DOUBLE_EQ(getUserUiScale(1.1), 1.2);
  // 0.2 · 0.8 is 0.16, but the result does not fall below one pixel, so thin lines stay visible.
  EXPECT_DOUBLE_EQ(scaleUiPx(0.2, 0.8), 1);
  EXPECT_DOUBLE_EQ(scaleUiPx(15, 1.2), 18);
  EXPECT_TRUE(isFractionalScale(1.5));
  // A scale within a small tolerance of a whole number counts as whole.
  EXPECT_FALSE(isFractionalScale(2.0005));
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

// All particles but the last start as copies of the first and differ in one property besides their
// colour, so a colour found or missing in the calls tells which rule let the particle through or
// held it back.
TEST(RenderSystem, WorldParticlesOfTheirMapAndLayerOnly) {
  test::RenderRig rig;
  rig.serve("assets/fx.png", 96, 64);
  const ImageId fx = rig.images.load("assets/fx.png", nullptr);
  rig.finishLoads();
  std::vector<Particle> particles(6);
  particles[0].x = 100, particles[0].y = 100, particles[0].color = "#aa0001";  // plain, every map
  particles[1] = particles[0], particles[1].mapId = map_id::kNest, particles[1].color = "#aa0002";
  particles[2] = particles[0], particles[2].effectType = "nest_wind", particles[2].color = "#aa0003";
  particles[3] = particles[0], particles[3].renderLayer = "foreground", particles[3].color = "#aa0004";
  particles[4] = particles[0], particles[4].x = 5000, particles[4].color = "#aa0005";  // outside the view
  Particle& s = particles[5];
  s.x = 200, s.y = 150, s.sprite = fx, s.frameCount = 3, s.frameIndex = 4, s.frameWidth = 32, s.frameHeight = 32;
  s.sourceY = 32, s.scale = 2, s.alpha = 0.5, s.flipX = true;
  // The context holds a pointer, so the vector must stay alive and must not grow while frames are
  // drawn.
  rig.context.particles = &particles;
  rig.show(map_id::kMeadow);
  const auto calls = rig.frame();
  for (const char* shown : {"#aa0001", "#aa0004"}) EXPECT_GE(findCall(calls, shown), 0) << shown;
  for (const char* hidden : {"#aa0002", "#aa0003", "#aa0005"}) EXPECT_EQ(findCall(calls, hidden), -1) << hidden;
  EXPECT_LT(findCall(calls, "#aa0001"), findCall(calls, "#aa0004"));  // the foreground layer comes later
  // The sprite: column 4 mod 3 of row y 32, mirrored, centred, at its alpha.
  const int at = findCall(calls, "drawImage(image " + std::to_string(fx.value) + ", 32, 32, 32, 32, -16, -16, 32, 32)");
  ASSERT_GE(at, 0);
  // Mirroring and size both come from the transform, so the destination stays the plain 32 × 32
  // cell centred on 0. The translation must come first, or the position would be mirrored and
  // scaled too.
  EXPECT_EQ(calls[at - 1], "scale(-2, 2)");
  EXPECT_EQ(calls[at - 2], "translate(200, 150)");
}

TEST(WeatherOverlays, TheSandstormTileIsRebuiltOnlyWhenItsFrameChanges) {
  test::RenderRig rig;
  rig.serve(kSandstormSheetUrl, 256, 64);
  rig.finishLoads();
  rig.context.currentMap = map_id::kDesertMeadow;
  rig.context.isDesertSandstormActive = true;
  rig.context.desertSandstormAlpha = 0.0005;  // below 0.001: nothing
  CanvasContext ctx = rig.canvas.context(rig.main);
  WeatherOverlays& w = rig.renderer->weather();
  EXPECT_FALSE(w.renderSandstorm(ctx, rig.context));
  rig.context.desertSandstormAlpha = 1;
  // A frame lasts 0.12 s and there are four, so the cycle starts again at 0.48 s.
  for (double t : {0.0, 0.05, 0.11, 0.12, 0.2, 0.48}) {
    rig.context.time = t;
    EXPECT_TRUE(w.renderSandstorm(ctx, rig.context));
  }
  // Returning to frame 0 costs a rebuild, since only the tile of the current frame is kept.
  EXPECT_EQ(w.tileRebuilds(), 3);  // frames 0, 1 and, at 0.48 s, 0 again
  EXPECT_EQ(WeatherOverlays::sandstormFrame(0.47), 3);
  rig.context.currentMap = map_id::kMeadow;
  EXPECT_FALSE(w.renderSandstorm(ctx, rig.context));
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(RenderSystem, TheNightForestDrawsItsSpritesFromRecolouredCopiesUnlessTheyKeepTheirColours) {
  auto data = test::preloadedMapData();
  MapObject keep = sprite("lantern", "assets/b.png", 500, 300);
  keep.preserveSpriteColors = true;
  data->set(map_id::kEdenNight, {sprite("tree", "assets/a.png", 300, 300), keep});
  test::RenderRig rig(std::move(data));
  // Only this sheet is given pixels, 32 · 32 · 4 bytes of opaque white, because it is the one that
  // gets recoloured.
  rig.serve("assets/a.png", 32, 32, std::vector<uint8_t>(32 * 32 * 4, 255));
  rig.serve("assets/b.png", 32, 32);
  rig.show(map_id::kEdenNight, 2000, 2000);
  rig.frame();
  rig.finishLoads();
  const auto calls = rig.frame();
  const int tree = findCall(calls, ", 0, 0, 32, 32, 268, 236, 64, 64)");
  const int lantern = findCall(calls, ", 0, 0, 32, 32, 468, 236, 64, 64)");
  ASSERT_GE(tree, 0);
  ASSERT_GE(lantern, 0);
  // The kind of source tells the two apart: a recoloured copy is a canvas, while a sprite that
  // keeps its colours comes straight from the loaded image.
  EXPECT_NE(calls[tree].find("drawImage(canvas"), std::string::npos);
  EXPECT_NE(calls[lantern].find("drawImage(image"), std::string::npos);
}

TEST(RenderSystem, TheCastleMonsterDrawsEachLookFromItsSheetLayout) {
  struct Case {
    const char* name;
    const char* url;
    int width, height;
    // The row picks the look and is not a row of the sheet: looks 1 and 2 are both read from y 0.
    int row, frame;
    bool evolving;
    const char* source;       // the frame's cell
    const char* destination;  // centred on the monster point (1138, 553)
  };
  const Case cases[] = {
      {"idle", kMonsterIdleSheetUrl, 768, 96, 0, 3, false, "288, 0, 96, 96", "1042, 457, 192, 192"},
      {"evolving", kMonsterEvolvingSheetUrl, 1248, 96, 1, 12, true, "1152, 0, 96, 96", "1042, 457, 192, 192"},
      // The final form: the first row of its 18 × 7 grid, 50 pixels higher.
      {"final", kMonsterFinalSheetUrl, 1728, 672, 2, 7, false, "672, 0, 96, 96", "1042, 407, 192, 192"},
      // The spirit: frame 10 is the third of the second row, at scale 3.5.
      {"spirit", kMonsterEvolved2SheetUrl, 512, 128, 3, 10, false, "128, 64, 64, 64", "1026, 441, 224, 224"},
      // The evolving row over the idle sheet (its own sheet failed): the sheet's 8 columns.
      {"fallback", kMonsterIdleSheetUrl, 768, 96, 1, 12, true, "384, 0, 96, 96", "1042, 457, 192, 192"},
  };
  // Every case gets a new rig, so no sheet or state of one look reaches the next. At scale 2 a 96
  // pixel cell covers 192, which puts its corner at 1138 − 96 = 1042 and 553 − 96 = 457. In the
  // fallback, frame 12 wraps at 8 columns to column 4, hence x 384.
  for (const Case& c : cases) {
    test::RenderRig rig;
    rig.serve(c.url, c.width, c.height);
    const ImageId sheet = rig.images.load(c.url, nullptr);
    rig.finishLoads();
    rig.show(map_id::kCastle);
    rig.context.monsterSprite = sheet;
    rig.context.monsterAnim = {c.row, c.frame};
    rig.context.isMonsterEvolving = c.evolving;
    const std::string call =
        "drawImage(image " + std::to_string(sheet.value) + ", " + c.source + ", " + c.destination + ")";
    EXPECT_EQ(countCalls(rig.frame(), call), 1) << c.name;
  }
}

}  // namespace
}  // namespace qwib
