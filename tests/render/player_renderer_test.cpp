/*
 * Covers what the player renderer computes and what it puts on the canvas: plumage tinting per
 * pixel and per cached sheet, the flying pose, the drawn bird, other players' easing, emote sizes
 * and room messages. Colour and pose rules are checked on returned numbers. Drawing is checked on
 * the backend's recorded calls, read after a flush, where the order of the calls also shows what
 * is painted first.
 */
#include "game/render/player_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

using Px = std::array<uint8_t, 4>;
using test::countCalls;
using test::findCall;

// Pixels under 25 % saturation take the tint's hue and saturation outright and have their
// lightness scaled by brightness. More saturated ones keep their saturation, turn by collarHue and
// scale lightness only between 0.8 and 1.2. For (200, 100, 100) at brightness 150 the lightness
// 150 becomes 180, not 225, which gives (216, 144, 144).
TEST(PigeonTint, GreyPlumageTakesTheColourAndTheCollarShiftsItsHue) {
  struct Case {
    Px in;
    PigeonTint tint;
    Px out;
    const char* what;
  };
  const Case cases[] = {
      {{128, 128, 128, 255}, {120, 100, 100, 0}, {1, 255, 1, 255}, "grey becomes fully saturated green"},
      {{128, 128, 128, 255}, {0, 0, 50, 0}, {64, 64, 64, 255}, "brightness 50 halves the lightness"},
      {{146, 157, 179, 255},
       {0, 0, 100, 0},
       {163, 163, 163, 255},
       "the bluish grey (below 25 % saturation) counts as plumage"},
      {{200, 100, 100, 255}, {0, 0, 100, 180}, {100, 200, 200, 255}, "the collar turns half way round"},
      {{200, 100, 100, 255}, {0, 0, 150, 0}, {216, 144, 144, 255}, "its lightness is scaled by at most 1.2"},
      {{200, 100, 100, 255}, {0, 0, 50, 0}, {177, 63, 63, 255}, "and by at least 0.8"},
      {{128, 128, 128, 9}, {120, 100, 100, 0}, {128, 128, 128, 9}, "alpha below 10 is left alone"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tintPigeonPixel(c.in[0], c.in[1], c.in[2], c.in[3], c.tint), c.out) << c.what;
  }
  // Each part is rounded to a whole number, so tints that differ only by small fractions can share
  // a key. A hue of 360 is kept as 360, not folded to 0.
  EXPECT_EQ(pigeonTintKey({12.6, 100, 99.4, 360}), "13-100-99-360");
  EXPECT_EQ(pigeonTintFrom(Json::parse(R"({"hue": 40, "saturation": "x", "collarHue": 90})")),
            (PigeonTint{40, 0, 100, 90}));
}

TEST(PlayerSpriteTinter, KeepsAtMost128SheetsLeastRecentlyUsedDropped) {
  test::RenderRig rig;
  rig.serve("sheet.png", 2, 1, {128, 128, 128, 255, 200, 100, 100, 255});
  const ImageId sheet = rig.images.load("sheet.png", nullptr);
  rig.finishLoads();
  PlayerSpriteTinter tinter(rig.canvas, rig.images);
  const CanvasId first = tinter.generate(sheet, {0, 100, 100, 0});
  ASSERT_TRUE(first);
  for (int hue = 1; hue < 128; ++hue) tinter.generate(sheet, {double(hue), 100, 100, 0});
  EXPECT_EQ(tinter.size(), 128u);
  EXPECT_EQ(tinter.generate(sheet, {0, 100, 100, 0}), first);  // a hit: hue 1 is the oldest now
  // Hue 200 is not among those kept, so adding it has to drop one copy. The hit above moved hue 0
  // to the newest place, which is why first survives here.
  tinter.generate(sheet, {200, 100, 100, 0});
  EXPECT_EQ(tinter.size(), 128u);
  EXPECT_TRUE(rig.canvas.exists(first));
  // Bringing hue 1 back drops the next oldest copy, hue 2, so first still has its pixels for the
  // check below.
  const CanvasId again = tinter.generate(sheet, {1, 100, 100, 0});  // was dropped: drawn anew
  EXPECT_NE(again, first);
  EXPECT_EQ(tinter.size(), 128u);
  rig.canvas.flush();
  const auto px = rig.backend.bitmap(first);
  ASSERT_EQ(px.size(), 8u);
  EXPECT_EQ(Px({px[0], px[1], px[2], px[3]}), Px({255, 1, 1, 255}));  // red plumage
}

TEST(PlayerSpriteTinter, TheSameTintAgainIsTheSameCopyAndAChangedOneShowsAtOnce) {
  test::RenderRig rig;
  rig.serve("sheet.png", 2, 1, {128, 128, 128, 255, 200, 100, 100, 255});
  const ImageId sheet = rig.images.load("sheet.png", nullptr);
  rig.finishLoads();
  PlayerSpriteTinter tinter(rig.canvas, rig.images);
  const CanvasId red = tinter.generate(sheet, {0, 100, 100, 0});
  ASSERT_TRUE(red);
  EXPECT_EQ(tinter.generate(sheet, {0.3, 100, 100, 0}), red) << "the same once rounded";
  const CanvasId green = tinter.generate(sheet, {120, 100, 100, 0});
  EXPECT_NE(green, red);
  EXPECT_EQ(tinter.generate(sheet, {0, 100, 100, 0}), red) << "back to the first tint";
  EXPECT_EQ(tinter.generate(sheet, {0, 100, 100, 40}), tinter.generate(sheet, {0, 100, 100, 40}));
  EXPECT_NE(tinter.generate(sheet, {0, 100, 100, 40}), red) << "the collar alone changes the copy";
  // Once cleared, nothing kept is handed out.
  tinter.clear();
  const CanvasId fresh = tinter.generate(sheet, {0, 100, 100, 0});
  EXPECT_NE(fresh, red);
  EXPECT_TRUE(rig.canvas.exists(fresh));
}

TEST(PigeonPose, BobShadowShrinkAndFadeFollowTheFlyingHeight) {
  RenderContext c;
  c.playerY = 400;
  c.time = std::numbers::pi / 8;  // sin(4t) = 1
  struct Case {
    double fly;
    double bodyY, scale, alpha;
  };
  // Above one pixel the body sits at playerY − flyHeight + 2·sin(4t): at 12 that is 400 − 12 + 2 =
  // 390. The shadow stays at 412.8 whatever the height, and its scale and alpha fall linearly with
  // flyHeight / 24, capped at 1.
  const Case cases[] = {
      {0, 400, 1, 0.5},
      {1, 399, 1 - 0.2 / 24, 0.5 - 0.3 / 24},  // no bob at one pixel or lower
      {12, 400 - 12 + 2, 0.9, 0.35},           // half way: 90 % and 0.35
      {24, 400 - 24 + 2, 0.8, 0.2},            // full height: 80 % and 0.2
      {40, 400 - 40 + 2, 0.8, 0.2},            // beyond it the shadow stays so
  };
  for (const Case& k : cases) {
    c.flyHeight = k.fly;
    const PigeonPose p = PlayerRenderer::pigeonPose(c);
    EXPECT_NEAR(p.bodyY, k.bodyY, 1e-9) << k.fly;
    EXPECT_DOUBLE_EQ(p.shadowY, 412.8) << k.fly;
    EXPECT_NEAR(p.shadowScale, k.scale, 1e-12) << k.fly;
    EXPECT_NEAR(p.shadowAlpha, k.alpha, 1e-12) << k.fly;
  }
  c.currentMap = map_id::kCastle;
  c.castleRescueArrival = 0.325;  // half way through the fade-in
  EXPECT_NEAR(PlayerRenderer::pigeonPose(c).alpha, 0.5, 1e-12);
}

struct PigeonRig : test::RenderRig {
  PigeonRig() {
    serve(kPigeonSheetUrl, 128, 128);
    context.spriteSheet = images.load(kPigeonSheetUrl, nullptr);
    finishLoads();
    context.spriteLoaded = true;
    context.playerX = 500;
    context.playerY = 400;
    context.animFrame = 2;
    context.currentAnim = PlayerAnim::Movement;
  }
  // Clears the recorded calls first, so each result holds one drawing only and indexes into it are
  // not shifted by earlier ones.
  std::vector<std::string> draw() {
    backend.clearCommands();
    renderer->playerRenderer().drawPigeon(canvas.context(main), context);
    canvas.flush();
    return backend.calls(main);
  }
};

TEST(DrawPigeon, FlattenedMirroredShadowThenTheFrameOfTheTintedSheet) {
  PigeonRig rig;
  rig.context.facingRight = false;
  const auto calls = rig.draw();
  // Shadow: centred 12.8 below the feet point, mirrored with the facing, flattened to 40 %.
  const int shadowAt = findCall(calls, "translate(500, 412.8)");
  // The test must stop here when nothing is found: the lines below index from shadowAt, and −1
  // would make them read the wrong entries.
  ASSERT_GE(shadowAt, 0);
  EXPECT_EQ(calls[shadowAt + 1], "scale(-1, 0.4)");
  EXPECT_NE(calls[shadowAt + 2].find("drawImage(canvas"), std::string::npos);
  // The cell at (64, 32) is column 2, row 1 of 32-pixel frames. It is drawn at 32 × 3.3 = 105.6
  // pixels, and −52.8 centres it on the translated origin.
  EXPECT_NE(calls[shadowAt + 2].find(", 64, 32, 32, 32, -52.8, -52.8, 105.6, 105.6)"), std::string::npos);
  // The frame: column 2 of row 1, mirrored because the bird faces left.
  const int frameAt = findCall(calls, "translate(500, 400)", shadowAt);
  ASSERT_GT(frameAt, shadowAt);
  EXPECT_EQ(calls[frameAt + 1], "scale(-1, 1)");
  EXPECT_NE(calls[frameAt + 2].find(", 64, 32, 32, 32, -52.8, -52.8, 105.6, 105.6)"), std::string::npos);
  EXPECT_EQ(countCalls(calls, "filter"), 0);

  // In the castle the frame comes from a copy with the dungeon's filter baked in.
  const std::string daySheet = calls[frameAt + 2].substr(0, calls[frameAt + 2].find(','));
  rig.context.currentMap = map_id::kCastle;
  rig.context.facingRight = true;
  const auto castle = rig.draw();
  const int castleFrame = findCall(castle, "translate(500, 400)");
  ASSERT_GE(castleFrame, 0);
  // Facing right adds no scale call, so the image is drawn one call after the translate, not two.
  // The text up to the first comma names the source canvas, which is what must differ from the day
  // sheet.
  const std::string castleSheet = castle[castleFrame + 1].substr(0, castle[castleFrame + 1].find(','));
  EXPECT_NE(castleSheet, daySheet);
  EXPECT_EQ(countCalls(castle, "filter"), 0);
  EXPECT_EQ(countCalls(castle, "scale(-1, 1)"), 0);

  rig.context.currentMap = map_id::kMineRoom;  // no shadow in the mine
  EXPECT_EQ(findCall(rig.draw(), "412.8"), -1);
}

TEST(DrawPigeon, AGreySquareWhileTheSheetIsMissing) {
  PigeonRig rig;
  rig.context.spriteLoaded = false;
  const auto calls = rig.draw();
  EXPECT_GE(findCall(calls, "fillStyle = \"#757575\""), 0);
  EXPECT_GE(findCall(calls, "fillRect(484, 384, 32, 32)"), 0);
}

TEST(OtherPlayers, FarJumpsNearGlidesAndWalkingShowsBriefly) {
  OtherPlayerVisual far{true, 0, 0};
  PlayerRenderer::easeOtherPlayer(far, 300, 0, 1.0 / 60);
  EXPECT_EQ(far.x, 300);
  OtherPlayerVisual near{true, 0, 0};
  PlayerRenderer::easeOtherPlayer(near, 50, 0, 1.0 / 60);
  EXPECT_NEAR(near.x, 50 * (1 - std::exp(-12.0 / 60)), 1e-9);
  EXPECT_GT(near.walkTimer, 0);
  EXPECT_TRUE(near.facingRight);
  // Each step closes 1 − exp(−0.2), about 18 %, of the gap, so it falls below half a pixel after
  // some 24 steps. The rest of the second lets walkTimer run out.
  for (int i = 0; i < 60; ++i) PlayerRenderer::easeOtherPlayer(near, 50, 0, 1.0 / 60);
  EXPECT_EQ(near.x, 50);  // within half a pixel it snaps
  EXPECT_EQ(near.walkTimer, 0);
}

// Between the bounds of 30 and 54 the size grows more slowly than the zoom: at 1.5 it is 47, not
// 57.
TEST(EmoteBubble, SizeFollowsTheZoomWithinItsBounds) {
  EXPECT_EQ(PlayerRenderer::emoteBubbleSize(1), 38);
  EXPECT_EQ(PlayerRenderer::emoteBubbleSize(0.25), 30);
  EXPECT_EQ(PlayerRenderer::emoteBubbleSize(4), 54);
  EXPECT_EQ(PlayerRenderer::emoteBubbleSize(1.5), 47);
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(RoomMessages, RightAlignedNewestAtTheBottomFadingInTheirLastSecond) {
  test::RenderRig rig;
  rig.context.multiplayerMessages = {{"old", 3, ""}, {"new", 0.5, ""}};
  rig.backend.clearCommands();
  rig.renderer->playerRenderer().renderMultiplayerMessages(rig.canvas.context(rig.main), rig.context);
  rig.canvas.flush();
  const auto calls = rig.backend.calls(rig.main);
  // 18 pixels a line from height − 15 up; each box 14 high and as wide as the text + 10.
  const int fresh = findCall(calls, "fillText(\"new\", 1265, 696)");
  const int older = findCall(calls, "fillText(\"old\", 1265, 678)");
  // A call that is not found gives −1, which could pass the order check below unnoticed, so both
  // must exist first.
  ASSERT_GE(fresh, 0);
  ASSERT_GE(older, 0);
  EXPECT_LT(fresh, older);
  // The box is 3 × 8 + 10 = 34 wide and runs from 1236 to 1270, which leaves 5 pixels beyond the
  // text's right edge at 1265. The text's y of 696 is the middle of 689 to 703.
  EXPECT_GE(findCall(calls, "fillRect(1236, 689, 34, 14)"), 0);  // "new": 3 × 8 pixels wide in the fake
  EXPECT_GE(findCall(calls, "fillStyle = \"rgba(26, 28, 44, 0.3)\""), 0);
  EXPECT_GE(findCall(calls, "fillStyle = \"rgba(255, 255, 100, 0.5)\""), 0);
  EXPECT_GE(findCall(calls, "strokeStyle = \"rgba(0, 0, 0, 0.5)\""), 0);
}

}  // namespace
}  // namespace qwib
