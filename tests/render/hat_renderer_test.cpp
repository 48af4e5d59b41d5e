/*
 * Checks how hats are tinted, placed and drawn, from single pixels up to a whole scene. The first
 * tests call the tint and box functions directly; the later ones draw through a recording backend
 * and search its calls as text. The hat sheet starts to load with the first hat drawn, so these
 * tests draw once, finish the loads and draw again before they look at the result. The canvas is
 * flushed before the calls are read. Hats of remote players are covered both when the room's
 * record is read and when the player is drawn.
 */
#include "game/render/hat_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/cosmetics/hat_catalogue.h"
#include "game/render/player_renderer.h"
#include "game/render/sprite_assets.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

using Px = std::array<uint8_t, 4>;
using test::countCalls;
using test::findCall;

// A hue of 480 is 360 + 120, so it must give the same green as 120. Lightness is the mean of the
// largest and smallest channel: for the outline (60 + 20) / 2 / 255 = 0.16, for the red (200 +
// 100) / 2 / 255 = 0.59.
TEST(HatTint, KeepsOutlinesAndClearPixelsAndTurnsTheRest) {
  struct Case {
    Px in;
    double hue;
    Px out;
    const char* what;
  };
  const Case cases[] = {
      {{200, 100, 100, 255}, 120, {100, 200, 100, 255}, "red turns green"},
      {{200, 100, 100, 255}, 480, {100, 200, 100, 255}, "the hue wraps"},
      {{200, 100, 100, 255}, 0, {200, 100, 100, 255}, "hue 0 keeps the colour"},
      {{60, 20, 20, 255}, 120, {60, 20, 20, 255}, "an outline (lightness 0.16) is kept"},
      {{200, 100, 100, 9}, 120, {200, 100, 100, 9}, "alpha below 10 is kept"},
      {{200, 100, 100, 255}, NAN, {200, 100, 100, 255}, "a hue that is no number changes nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(tintHatPixel(c.in[0], c.in[1], c.in[2], c.in[3], c.hue), c.out) << c.what;
}

TEST(HatBox, ScalesRoundsAndFloors) {
  // ash-cap on the idle frame at the bird's size (3.3 × 32): the Part's example values.
  HatBox b = hatBox("ash-cap", 0, 0, -52.8, -52.8, 105.6, 105.6, 36, 36);
  // The scale is 105.6 / 32 = 3.3. So x is -52.8 + 51.975 = -0.825, rounded to -1; y is -33.825,
  // rounded to -34; the width 36 × 3.3 × 0.35 = 41.58 becomes 42.
  EXPECT_EQ(b.x, std::round(-52.8 + 15.75 * 3.3));
  EXPECT_EQ(b.y, std::round(-52.8 + 5.75 * 3.3));
  EXPECT_EQ(b.width, std::round(36 * 3.3 * 0.35));
  EXPECT_EQ(b.angle, 0);
  b = hatBox("ash-cap", 2, 2, 0, 0, 105.6, 105.6, 36, 36);
  EXPECT_EQ(b.angle, 90);
  // A tiny frame still draws at least one pixel.
  b = hatBox("ash-cap", 0, 0, 0, 0, 0.01, 0.01, 36, 36);
  EXPECT_EQ(b.width, 1);
  EXPECT_EQ(b.height, 1);
}

// A render rig whose hat sheet has known pixels, so a test can read a tinted copy back and compare
// colours.
struct HatRig : test::RenderRig {
  HatRig() {
    // Four bytes a pixel, row by row, all clear at first. Pixel (1, 0) therefore starts at byte 4,
    // which is where the outline is read back from the tinted copy.
    std::vector<uint8_t> px(252 * 266 * 4, 0);
    // Cell 0 (regular-cap): one mid-light red pixel and one dark outline pixel.
    auto set = [&](int x, int y, Px c) { std::copy(c.begin(), c.end(), px.begin() + (y * 252 + x) * 4); };
    set(0, 0, {200, 100, 100, 255});
    set(1, 0, {30, 10, 10, 255});
    serve(kHatSheetUrl, 252, 266, px);
  }
};

TEST(HatRenderer, DrawsTheCellRotatesAndTintsWithABoundedCache) {
  HatRig rig;
  HatRenderer hats(rig.canvas, rig.images);
  CanvasContext ctx = rig.canvas.context(rig.main);
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"top", 0, 0, 0});  // starts the sheet's load
  rig.finishLoads();
  // Drops what the first draw recorded, so that the searches below see the second draw alone.
  rig.backend.clearCommands();
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"top", 0, 0, 0});
  const HatDefinition* top = findHat("top");
  const HatBox box = hatBox("top", 0, 0, 0, 0, 105.6, 105.6, kHatCell, kHatCell);
  rig.canvas.flush();
  auto calls = rig.backend.calls(rig.main);
  // Cells are numbered along the rows: the remainder by the column count is the column, the
  // quotient the row. With six columns of 42 pixels, cell 8 would start at 84, 42.
  const std::string cell = std::to_string((top->sheetCell % kHatSheetColumns) * kHatCell) + ", " +
                           std::to_string((top->sheetCell / kHatSheetColumns) * kHatCell) + ", 42, 42";
  const int at = findCall(calls, cell);
  ASSERT_GE(at, 0);
  EXPECT_NE(calls[at].find(std::to_string(int(box.width)) + ", " + std::to_string(int(box.height))), std::string::npos);
  EXPECT_EQ(countCalls(calls, "rotate"), 0);

  // A peck frame with a tilt rotates about the hat's centre.
  rig.backend.clearCommands();
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"ash-cap", 2, 2, 0});
  rig.canvas.flush();
  calls = rig.backend.calls(rig.main);
  const HatBox tilted = hatBox("ash-cap", 2, 2, 0, 0, 105.6, 105.6, kHatCell, kHatCell);
  EXPECT_GE(findCall(calls, "rotate(" ), 0);
  // After the rotation the hat is drawn from minus half its size, which puts its centre on the
  // pivot. The cast cuts the fraction, but the search still matches: a half of 24.5 is looked up
  // as -24, the start of -24.5.
  EXPECT_GE(findCall(calls, "-" + std::to_string(int(tilted.width / 2))), 0);

  // Unknown ids and an empty id draw nothing; a hue on a hat that cannot be tinted is ignored.
  rig.backend.clearCommands();
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"<script>", 0, 0, 0});
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"", 0, 0, 0});
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"top", 0, 0, 90});
  EXPECT_EQ(hats.tintedCount(), 0u);
  rig.canvas.flush();
  // The one call belongs to the top hat, drawn in its own colours because its hue was ignored.
  EXPECT_EQ(countCalls(rig.backend.calls(rig.main), "drawImage"), 1);

  // Tinted copies: one per hat and rounded hue, at most 200, the oldest dropped.
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"regular-cap", 0, 0, 120.2});
  // 120.2 and 119.8 both round to 120, so the second draw finds the first one's copy.
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"regular-cap", 0, 0, 119.8});
  EXPECT_EQ(hats.tintedCount(), 1u);
  // 359 hues of one hat and the copy made above ask for 360 copies, so the limit is passed and the
  // count must stay at it.
  for (int hue = 1; hue < 360; ++hue) hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"beany", 0, 0, double(hue)});
  EXPECT_EQ(hats.tintedCount(), HatRenderer::kMaxTintedHats);
}

TEST(HatRenderer, TheTintedCopyKeepsTheOutline) {
  HatRig rig;
  HatRenderer hats(rig.canvas, rig.images);
  CanvasContext ctx = rig.canvas.context(rig.main);
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"regular-cap", 0, 0, 0});
  rig.finishLoads();
  rig.backend.clearCommands();
  hats.drawHat(ctx, 0, 0, 105.6, 105.6, {"regular-cap", 0, 0, 120});
  rig.canvas.flush();
  const auto calls = rig.backend.calls(rig.main);
  // An untinted hat is drawn from the sheet image; a canvas as the source marks the tinted copy.
  const int at = findCall(calls, "drawImage(canvas");
  ASSERT_GE(at, 0);

  // The copy's pixels: the red turned green, the outline unchanged.
  const int id = std::stoi(calls[at].substr(std::string("drawImage(canvas ").size()));
  const auto px = rig.backend.bitmap(CanvasId{id});
  ASSERT_EQ(px.size(), size_t(kHatCell * kHatCell * 4));
  EXPECT_EQ(Px({px[0], px[1], px[2], px[3]}), Px({100, 200, 100, 255}));
  // Lightness (30 + 10) / 2 / 255 = 0.08 counts as outline, so these bytes must come through as
  // they were served.
  EXPECT_EQ(Px({px[4], px[5], px[6], px[7]}), Px({30, 10, 10, 255}));
}

TEST(DrawPigeon, TheWornHatSitsOverTheMirroredFrame) {
  test::RenderRig rig;
  rig.serve(kPigeonSheetUrl, 128, 128);
  rig.serve(kHatSheetUrl, 252, 266);
  rig.context.spriteSheet = rig.images.load(kPigeonSheetUrl, nullptr);
  rig.context.spriteLoaded = true;
  rig.context.playerX = 500;
  rig.context.playerY = 400;
  rig.context.facingRight = false;
  rig.state.wornHat = "top";
  // Each call clears the record first, so the returned list holds one drawing of the pigeon and
  // indexes from different draws must not be mixed.
  auto draw = [&] {
    rig.backend.clearCommands();
    rig.renderer->playerRenderer().drawPigeon(rig.canvas.context(rig.main), rig.context);
    rig.canvas.flush();
    return rig.backend.calls(rig.main);
  };
  rig.finishLoads();
  draw();  // the hat sheet loads with the first hat
  rig.finishLoads();
  auto calls = draw();
  // Bird and hat each move to the player's position. The first translate is the bird's, and the
  // second, searched from the next call on, is the hat's, so a larger index means it is painted on
  // top.
  const int frame = findCall(calls, "translate(500, 400)");
  ASSERT_GE(frame, 0);
  const int hat = findCall(calls, "translate(500, 400)", frame + 1);
  ASSERT_GT(hat, frame);
  // The player faces left, so the hat needs the mirroring for itself, straight after its own
  // translate.
  EXPECT_EQ(calls[hat + 1], "scale(-1, 1)");
  EXPECT_GE(findCall(calls, ", 42, 42,", hat), 0);

  rig.state.wornHat.clear();  // a locked hat is not worn
  calls = draw();
  EXPECT_EQ(findCall(calls, ", 42, 42,"), -1);
}

TEST(OtherPlayers, ARemotePlayerWearsItsHatTintedAndAForgedIdDrawsNone) {
  test::RenderRig rig;
  rig.serve(kPigeonSheetUrl, 128, 128);
  rig.serve(kHatSheetUrl, 252, 266);
  rig.context.spriteSheet = rig.images.load(kPigeonSheetUrl, nullptr);
  rig.context.spriteLoaded = true;
  rig.finishLoads();
  std::map<std::string, RemotePlayer> players;
  RemotePlayer& p = players["a"];
  p.x = 300, p.y = 300;
  p.equippedHatId = "beany";
  p.hatHue = 200;
  RemotePlayer& q = players["b"];
  q.x = 400, q.y = 300;
  q.equippedHatId = "<img src=x onerror=alert(1)>";
  // The context keeps only a pointer, so the map has to outlive both draws.
  rig.context.otherPlayers = &players;
  std::map<std::string, OtherPlayerVisual> records;
  auto draw = [&] {
    rig.backend.clearCommands();
    rig.renderer->playerRenderer().renderOtherPlayers(rig.canvas.context(rig.main), rig.context, "all", &records, 0);
    rig.canvas.flush();
    return rig.backend.calls(rig.main);
  };
  draw();
  rig.finishLoads();
  const auto calls = draw();
  // The inner search finds the bird's translate, the outer one the hat's behind it. If the inner
  // finds nothing, its -1 becomes a start of 0 and the outer gives -1 too, which the assertion
  // catches.
  const int hat = findCall(calls, "translate(300, 300)", findCall(calls, "translate(300, 300)") + 1);
  ASSERT_GT(hat, 0);
  EXPECT_GE(findCall(calls, "drawImage(canvas", hat), 0);  // the tinted copy
  const int other = findCall(calls, "translate(400, 300)", findCall(calls, "translate(400, 300)") + 1);
  EXPECT_EQ(other, -1);  // the forged id: the bird only
}

// What the room sends is outside input: only a catalogue id is worn, its hue read as saved.
TEST(OtherPlayers, TheRoomsCustomisationRecordGivesTheHatAndItsHue) {
  struct Case {
    Json record;
    std::string hat;
    double hue;
    const char* what;
  };
  // The ash-cap has a saved hue here as well, so the 0 expected for it comes from the hat taking
  // no tint, not from a missing entry.
  const Json tints = Json{{"beany", {{"hue", 200}}}, {"ash-cap", {{"hue", 90}}}};
  const Case cases[] = {
      {{{"equippedHatId", "beany"}, {"hatCustomizations", tints}}, "beany", 200, "a tintable hat with its hue"},
      {{{"equippedHatId", " beany "}, {"hatCustomizations", tints}}, "beany", 200, "the id is trimmed"},
      {{{"equippedHatId", "ash-cap"}, {"hatCustomizations", tints}}, "ash-cap", 0, "a hat that takes no tint"},
      {{{"equippedHatId", "beany"}, {"hatCustomizations", Json::array()}}, "beany", 0, "tints as a list"},
      {{{"equippedHatId", "beany"}, {"hatCustomizations", {{"beany", {{"hue", "x"}}}}}}, "beany", 0, "a hue of text"},
      {{{"equippedHatId", "<b>beany</b>"}}, "", 0, "markup"},
      {{{"equippedHatId", "crown-of-nobody"}}, "", 0, "an id the catalogue lacks"},
      {{{"equippedHatId", 5}}, "", 0, "a number"},
      {{{"equippedHatId", ""}}, "", 0, "empty"},
      {{{"equippedHatId", nullptr}}, "", 0, "none"},
      {Json::array(), "", 0, "no record at all"},
  };
  for (const Case& c : cases) {
    RemotePlayer p;
    p.equippedHatId = "regular-cap";  // a stale hat from the last record goes
    // No case expects 50, so a hue of 0 shows that the call wrote it.
    p.hatHue = 50;
    applyRemoteCustomization(p, c.record);
    EXPECT_EQ(p.equippedHatId, c.hat) << c.what;
    EXPECT_EQ(p.hatHue, c.hue) << c.what;
  }
  RemotePlayer p;
  // The hue at the top of the record belongs to the player's customization; a hat's hue is looked
  // up under its id in hatCustomizations.
  applyRemoteCustomization(p, Json{{"hue", 120}, {"brightness", 80}, {"equippedHatId", "beany"}});
  EXPECT_EQ(p.customization.hue, 120);
  EXPECT_EQ(p.customization.brightness, 80);
}

TEST(HatScene, EveryHatIsDrawnOnABirdOfTheFixture) {
  test::RenderRig rig;
  rig.serve(kPigeonSheetUrl, 128, 128);
  rig.serve(kHatSheetUrl, 252, 266);
  rig.context.spriteSheet = rig.images.load(kPigeonSheetUrl, nullptr);
  rig.finishLoads();
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("hats", rig.context, lists, world);
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  rig.frame();  // the hat sheet loads with the first hat
  rig.finishLoads();
  // Filled again so that the frame under test starts from the scene's own values rather than from
  // what the first frame left.
  test::fillRenderScene("hats", rig.context, lists, world);
  const auto calls = rig.frame();
  // 36 birds of the room and the player's: each hat from its cell, the tinted ones from copies.
  int fromSheet = 0;
  // A call adds one at most, however often the cell size occurs in it.
  for (const std::string& c : calls) fromSheet += c.find(", 42, 42, ") != std::string::npos;
  EXPECT_EQ(fromSheet, 37);
  // Copies are kept by hat and hue, so four hats at one hue and the beany at another make 4 + 1.
  EXPECT_EQ(rig.renderer->playerRenderer().tintedHats(), 5u);  // the four at one hue, the beany at another
}

}  // namespace
}  // namespace qwib
