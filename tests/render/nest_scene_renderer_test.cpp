// The nest's scene on the recording canvas: which cell each tree stage and box kind draws, the
// buildings only once bought, the build bar's three looks, a flight's place along its curve and
// a smoke puff's life.
#include "game/render/nest_scene_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"
#include "game/base/js_text.h"
#include "game/render/nest_scene_layout.h"
#include "game/render/render_context.h"
#include "game/render/render_text.h"

namespace qwib {
namespace {

// Binds the renderer to a recorded canvas with the scene sheet already loaded. The view starts
// empty, and each test fills in just the part of the nest it draws, so whatever appears in the
// calls comes from that part.
class NestSceneRendererTest : public ::testing::Test {
 protected:
  NestSceneRendererTest() {
    backend.addElement("game-canvas", 1280, 720);
    target = canvas.bindElement("game-canvas", false);
    images.serveImage(kNestSceneSheetUrl, 800, 416);
    view.sheet = images.load(kNestSceneSheetUrl, nullptr);
    // The load has to finish here: with a sheet that is not loaded the renderer takes its fallback
    // drawing, and no cut of the sheet would be found.
    images.completeAll();
    context.width = 1280;
    context.height = 720;
    // A key not listed comes back as itself, so a text without a translation here is still
    // recognisable in the calls.
    context.translate = [](std::string_view key) -> std::string {
      if (key == "misc.nestComplete") return "COMPLETE";
      if (key == "misc.nestEvolveToLevelUp") return "EVOLVE TO LEVEL UP";
      if (key == "misc.nestForestCollectHint") return "Move close to a tree to start collecting.";
      if (key == "currencies.twigs") return "Twigs";
      return std::string(key);
    };
  }

  // Runs one drawing and returns its commands on the main canvas alone. The recording is cleared
  // first, so earlier drawings cannot satisfy a check, and flushed before reading, since commands
  // are queued. What went to another canvas, such as the box layer, must be read from the backend
  // before the next draw clears it.
  std::vector<std::string> draw(const std::function<void(CanvasContext)>& f) {
    backend.clearCommands();
    f(canvas.context(target));
    canvas.flush();
    return backend.calls(target);
  }
  // The drawImage calls that cut this cell (any frame) of the sheet.
  std::vector<std::string> cuts(const std::vector<std::string>& calls, const NestSheetCell& cell) const {
    // Frames lie side by side, one cell width apart. The prefix holds the whole source rectangle
    // and its last comma, so a height of 48 cannot match 480. Results are grouped by frame, not
    // kept in drawing order.
    std::vector<std::string> out;
    for (int f = 0; f < cell.frames; ++f) {
      const std::string head = "drawImage(image " + std::to_string(view.sheet.value) + ", " +
                               std::to_string(cell.x + f * cell.w) + ", " + std::to_string(cell.y) + ", " +
                               std::to_string(cell.w) + ", " + std::to_string(cell.h) + ", ";
      for (const std::string& c : calls)
        if (c.starts_with(head)) out.push_back(c);
    }
    return out;
  }
  static bool has(const std::vector<std::string>& calls, std::string_view text) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(text) != std::string::npos; });
  }
  static std::string joined(const std::vector<std::string>& calls) {
    std::string s;
    for (const std::string& c : calls) s += c + "\n";
    return s;
  }

  // The order of the members matters: the canvas takes the backend and images, and the renderer
  // takes the canvas, images and text, so each must be constructed after those it refers to.
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  CanvasId target;
  RenderText text{canvas};
  NestSceneRenderer renderer{canvas, images, text};
  NestSceneView view;
  RenderContext context;
};

TEST_F(NestSceneRendererTest, EachTreeStageDrawsItsOwnCell) {
  // A tree is given by its foot, growth, hits left, full hits and remaining fall. Growth of 0.2,
  // 0.5 and 1 picks the cell while hits are left. With 0 of 12 left the stump appears, and the
  // mature crown is drawn tipping over it only while some fall (0.4) remains.
  const struct {
    const char* name;
    NestTreeView tree;
    const NestSheetCell* cell;
    bool stump;
    bool tipping;
  } cases[] = {
      {"fresh", {400, 600, 0.2, 12, 12}, &nest_sheet::kTreeFresh, false, false},
      {"growing", {400, 600, 0.5, 12, 12}, &nest_sheet::kTreeGrowing, false, false},
      {"mature", {400, 600, 1.0, 12, 12}, &nest_sheet::kTreeMature, false, false},
      {"falling", {400, 600, 1.0, 0, 12, 0.4}, &nest_sheet::kTreeMature, true, true},
      {"felled", {400, 600, 1.0, 0, 12, 0}, nullptr, true, false},
  };
  for (const auto& c : cases) {
    view.trees = {c.tree};
    // The infinite range takes in every depth, so the cells found depend on the tree's state and
    // not on where it stands.
    const auto calls = draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, -INFINITY, INFINITY); });
    // The other stages are checked for absence as well, since a tree drawn in two stages at once
    // would pass a check of its own cell alone.
    for (const NestSheetCell* other : {&nest_sheet::kTreeFresh, &nest_sheet::kTreeGrowing, &nest_sheet::kTreeMature})
      EXPECT_EQ(cuts(calls, *other).size(), other == c.cell ? 1u : 0u) << c.name << " " << other->name << "\n" << joined(calls);
    EXPECT_EQ(cuts(calls, nest_sheet::kTreeStump).size(), c.stump ? 1u : 0u) << c.name;
    EXPECT_EQ(has(calls, "rotate("), c.tipping) << c.name;
  }
  // A standing tree stands on its foot at twice the cell's size.
  view.trees = {{400, 600, 1.0, 12, 12}};
  const auto calls = draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, -INFINITY, INFINITY); });
  ASSERT_EQ(cuts(calls, nest_sheet::kTreeMature).size(), 1u);
  // The cell is 64 by 96, doubled to 128 by 192. Centred on x 400 it begins at 336, and standing
  // on y 600 it begins at 408.
  EXPECT_TRUE(cuts(calls, nest_sheet::kTreeMature)[0].ends_with(", 336, 408, 128, 192)"))
      << cuts(calls, nest_sheet::kTreeMature)[0];
}

TEST_F(NestSceneRendererTest, AHitTreeShakesFlashesAndShowsTheSlash) {
  // 8 of 12 hits are left, the tree is not falling, the chop pulse is 0.5 and the slash is turned
  // by 0.3.
  view.trees = {{400, 600, 1.0, 8, 12, 0, 0.5, 0.3}};
  const auto calls = draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, -INFINITY, INFINITY); });
  // The flash is a baked white copy: a second source, never the context's filter.
  EXPECT_FALSE(has(calls, "ilter(")) << joined(calls);
  EXPECT_TRUE(has(calls, "drawImage(canvas ")) << joined(calls);
  EXPECT_EQ(cuts(calls, nest_sheet::kSlash).size(), 1u);
  EXPECT_TRUE(has(calls, "rotate(0.3)"));
  // Its pulse over, the slash is gone.
  view.trees[0].chopPulse = 0.1;
  // Only the pulse has changed; the tree still lacks 4 hits, so damage alone does not bring up the
  // slash.
  const auto later = draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, -INFINITY, INFINITY); });
  EXPECT_EQ(cuts(later, nest_sheet::kSlash).size(), 0u);
}

TEST_F(NestSceneRendererTest, TreesAndBuildingsSplitAtTheDepth) {
  // The nearer tree is listed first, so the order of the list cannot pass for the order of depth.
  view.trees = {{400, 900, 1, 12, 12}, {420, 500, 1, 12, 12}};
  view.buildings.grainSilo = true;  // foot at y 1000
  // The same 700 ends the first pass and begins the second, so something drawn between the two is
  // covered by what stands lower on the screen. The tree at 500 falls behind, the tree at 900 and
  // the silo in front, and nothing is drawn twice.
  const auto behind = draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, -INFINITY, 700); });
  const auto front = draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, 700, INFINITY); });
  EXPECT_EQ(cuts(behind, nest_sheet::kTreeMature).size(), 1u);
  EXPECT_EQ(cuts(behind, nest_sheet::kGrainSilo).size(), 0u);
  ASSERT_EQ(cuts(front, nest_sheet::kTreeMature).size(), 1u);
  ASSERT_EQ(cuts(front, nest_sheet::kGrainSilo).size(), 1u);
  // In front of the bird, the nearer tree first, the silo (lower) after it.
  const auto tree = std::find(front.begin(), front.end(), cuts(front, nest_sheet::kTreeMature)[0]);
  const auto silo = std::find(front.begin(), front.end(), cuts(front, nest_sheet::kGrainSilo)[0]);
  // Both positions are in the same list of calls, so the earlier one was painted first and the
  // silo covers the tree where they overlap.
  EXPECT_LT(tree, silo);
  EXPECT_TRUE(has(front, "fillText(\"x1.00\"")) << joined(front);
}

TEST_F(NestSceneRendererTest, EachBoxKindDrawsItsCellAtItsSlot) {
  const struct {
    NestBoxView box;
    const NestSheetCell* cell;
    const char* placed;  // the layer's left and top: the box's own
  } cases[] = {
      {{0, NestBoxKind::Plain}, &nest_sheet::kBoxPlain, "568, 478)"},
      {{5, NestBoxKind::Double}, &nest_sheet::kBoxDouble, "968, 570)"},
      {{17, NestBoxKind::Quad}, &nest_sheet::kBoxQuad, "1148, 478)"},
      {{26, NestBoxKind::Quad}, &nest_sheet::kBoxQuad, "698, 1732)"},
  };
  // With a single box the layer starts at that box's corner, so the cell lands at (0, 0) inside it
  // and the place in the world shows only where the layer is stamped: slot 0 at (568, 478), for
  // instance.
  for (const auto& c : cases) {
    view.boxes = {c.box};
    const auto calls = draw([&](CanvasContext ctx) { renderer.drawGround(ctx, view); });
    ASSERT_TRUE(renderer.boxLayer()) << c.box.slot;
    // The layer has calls to read only if this draw repainted it. The last two rows are both
    // quads, but their slots, 17 and 26, differ, so the layer is painted anew each time.
    const auto layer = backend.calls(renderer.boxLayer());
    for (const NestSheetCell* cell : {&nest_sheet::kBoxPlain, &nest_sheet::kBoxDouble, &nest_sheet::kBoxQuad}) {
      const auto drawn = cuts(layer, *cell);
      ASSERT_EQ(drawn.size(), cell == c.cell ? 1u : 0u) << c.box.slot << " " << cell->name;
      if (cell == c.cell) EXPECT_TRUE(drawn[0].ends_with(", 0, 0, 64, 48)")) << drawn[0];
    }
    EXPECT_TRUE(has(calls, "drawImage(canvas " + std::to_string(renderer.boxLayer().value) + ", " + c.placed))
        << joined(calls);
  }
  // Slots on either side of the range are skipped, and with no box left there is no layer to stamp
  // either.
  view.boxes = {{28, NestBoxKind::Plain}, {-1, NestBoxKind::Plain}};
  EXPECT_FALSE(has(draw([&](CanvasContext ctx) { renderer.drawGround(ctx, view); }), "drawImage("));
}

TEST_F(NestSceneRendererTest, TheBoxLayerIsRedrawnOnlyWhenTheBoxesLookDifferent) {
  view.boxes = {{0, NestBoxKind::Plain}, {5, NestBoxKind::Double}};
  // Checks that the main canvas gets exactly one stamp whether or not the layer was repainted,
  // then returns the layer's own calls, which are empty when the old picture was used again.
  auto frame = [&] {
    const auto calls = draw([&](CanvasContext ctx) { renderer.drawGround(ctx, view); });
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.starts_with("drawImage("); }), 1)
        << joined(calls);
    return backend.calls(renderer.boxLayer());
  };
  EXPECT_EQ(cuts(frame(), nest_sheet::kBoxPlain).size(), 1u);
  EXPECT_TRUE(frame().empty()) << "an unchanged look is not redrawn";
  // The changes pile up on one view, so each row differs from the row before by one thing. The
  // last leaves the view alone and forces the repaint through the renderer.
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"a kind", [&] { view.boxes[1].kind = NestBoxKind::Quad; }},
      {"a new box", [&] { view.boxes.push_back({12, NestBoxKind::Plain}); }},
      {"the soil", [&] { view.fertilizer = true; }},
      {"deep irrigation", [&] { view.specializedFertilizer = true; }},
      {"the night", [&] { view.night = true; }},
      {"a reset", [&] { renderer.invalidateBoxLayer(); }},
  };
  for (const auto& c : changes) {
    c.change();
    EXPECT_FALSE(frame().empty()) << c.name;
    // The second frame shows that the new look was remembered; without that, one change would
    // cause a repaint in each frame after it.
    EXPECT_TRUE(frame().empty()) << c.name;
  }
}

TEST_F(NestSceneRendererTest, BuildingsShowOnlyOnceBought) {
  // Both passes run because buildings are divided between ground and standing parts, and a check
  // of one pass would miss the other.
  const auto none = draw([&](CanvasContext ctx) {
    renderer.drawGround(ctx, view);
    renderer.drawStanding(ctx, view, -INFINITY, INFINITY);
  });
  EXPECT_FALSE(has(none, "drawImage(")) << joined(none);
  const struct {
    void (*buy)(NestBuildingsView&);
    const NestSheetCell* cell;
  } cases[] = {
      {[](NestBuildingsView& b) { b.grainSilo = true; }, &nest_sheet::kGrainSilo},
      {[](NestBuildingsView& b) { b.cornfield = true; }, &nest_sheet::kCornfield},
      {[](NestBuildingsView& b) { b.sunflowerField = true; }, &nest_sheet::kSunflowerField},
      {[](NestBuildingsView& b) { b.lumberyard = true; }, &nest_sheet::kSawmill},
      {[](NestBuildingsView& b) { b.compost = true; }, &nest_sheet::kCompost},
      {[](NestBuildingsView& b) { b.pollinator = true; }, &nest_sheet::kPollinator},
      {[](NestBuildingsView& b) { b.grove = 1; }, &nest_sheet::kGrove},
      {[](NestBuildingsView& b) { b.nursery = true; }, &nest_sheet::kNursery},
  };
  for (const auto& c : cases) {
    // Emptied for each row, so the single cut counted below cannot belong to a building bought
    // earlier.
    view.buildings = {};
    c.buy(view.buildings);
    const auto calls = draw([&](CanvasContext ctx) {
      renderer.drawGround(ctx, view);
      renderer.drawStanding(ctx, view, -INFINITY, INFINITY);
    });
    EXPECT_EQ(cuts(calls, *c.cell).size(), 1u) << c.cell->name;
    // One cut of the sheet each (the cornfield's swaying stalks come from their own cached bands).
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& s) { return s.starts_with("drawImage(image "); }),
              1)
        << c.cell->name << "\n" << joined(calls);
  }
  // The sawmill's door is the workshop's: its sill on the door box's bottom.
  view.buildings = {};
  view.buildings.lumberyard = true;
  const auto mill = cuts(draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, -INFINITY, INFINITY); }),
                         nest_sheet::kSawmill);
  ASSERT_EQ(mill.size(), 1u);
  // 320 plus half of 256 puts the middle at x 448, the x at which the door is tried further down;
  // 1464 plus 224 puts the foot at y 1688.
  EXPECT_TRUE(mill[0].ends_with(", 320, 1464, 256, 224)")) << mill[0];
}

TEST_F(NestSceneRendererTest, TheBuildBarShowsProgressCompleteAndMaxed) {
  // A bar is given by whether it is shown, the tier reached, the top tier, the amount held, the
  // amount needed and the multiplier, followed by two flags. The second row differs from the
  // others in its last flag, and it alone gets the hint about chopping.
  const struct {
    const char* name;
    NestBuildBarView bar;
    const char* text;
    const char* hint;  // empty: none
    double fillWidth;  // of 200
  } cases[] = {
      {"progress", {true, 1, 5, 40, 100, 1.25, true, true}, "40/100", "", 80},
      {"first tree still to chop", {true, 0, 5, 0, 100, 1, true, false}, "0/100", "Move close to a tree", 0},
      {"complete below the top tier", {true, 3, 5, 100, 100, 1, true, true}, "COMPLETE", "EVOLVE TO LEVEL UP", 200},
      {"maxed", {true, 5, 5, 100, 100, 1, true, true}, "COMPLETE", "", 200},
  };
  for (const auto& c : cases) {
    view.bar = c.bar;
    const auto calls = draw([&](CanvasContext ctx) { renderer.drawBuildBar(ctx, context, view, 0); });
    EXPECT_TRUE(has(calls, std::string("fillText(\"") + c.text + "\"")) << c.name << "\n" << joined(calls);
    // Both hints are looked for in every row, so a hint that shows in the wrong state fails too,
    // not only one that is missing.
    EXPECT_EQ(has(calls, "EVOLVE TO LEVEL UP"), std::string_view(c.hint) == "EVOLVE TO LEVEL UP") << c.name;
    EXPECT_EQ(has(calls, "Move close to a tree"), std::string_view(c.hint) == "Move close to a tree") << c.name;
    // The badge (32) and the gap (6) left of the 200-pixel bar, centred on the 1280-pixel view.
    const std::string fill = "fillRect(559, 42, " + js::numberToString(c.fillWidth) + ", 24)";
    // Badge, gap and bar take 238 pixels, so the group starts at (1280 - 238) / 2 = 521 and the
    // bar at 521 + 38 = 559. At 40 of 100 the fill is 80 wide; at 0 no fill is drawn at all.
    EXPECT_EQ(has(calls, fill), c.fillWidth > 0) << c.name << " " << fill << "\n" << joined(calls);
  }
  view.bar = {true, 1, 5, 40, 100, 1.25, true, true};
  EXPECT_TRUE(has(draw([&](CanvasContext ctx) { renderer.drawBuildBar(ctx, context, view, 0); }),
                  "fillText(\"TWIGS: x1.25\""));
  // The numeral of the tier being built.
  EXPECT_TRUE(has(draw([&](CanvasContext ctx) { renderer.drawBuildBar(ctx, context, view, 0); }), "fillText(\"II\""));
  // A tier this high is written in digits instead of a Roman numeral.
  EXPECT_EQ(nestTierNumeral(6), "6");
}

TEST(NestSceneLayout, TheBarRisesDuringItsPulse) {
  const NestBuildBarLayout rest = nestBuildBarLayout(1280, 1);
  EXPECT_EQ(rest.barY, 42);
  // The bar's middle is 19 pixels right of the view's middle at 640, because badge and gap (38)
  // are centred together with the bar.
  EXPECT_EQ(rest.centreX, 659);
  EXPECT_LT(nestBuildBarLayout(1280, 1, 32, 0.13).barY, rest.barY);
  // At 0.13 into the pulse the bar stands 4 pixels higher; a smaller y is further up.
  EXPECT_EQ(nestBuildBarLayout(1280, 1, 32, 0.13).barY, rest.barY - 4);
  // Larger for a larger interface.
  EXPECT_EQ(nestBuildBarLayout(1280, 1.2).barW, 240);
}

TEST(NestSceneLayout, AFlightEasesAlongItsArcToTheBar) {
  NestResourceFlightView f;
  // The delay comes first, so this flight runs from 0.1 to 0.6 seconds of elapsed time.
  f.startX = 100, f.startY = 500, f.delay = 0.1, f.duration = 0.5, f.arcHeight = 100, f.lateralBend = 40;
  f.rotation = 1, f.rotationSpeed = 10;
  const double tx = 700, ty = 50;
  f.elapsed = 0.05;
  EXPECT_FALSE(nestFlightPoint(f, tx, ty)) << "before its delay";
  f.elapsed = 0.1;
  auto at = nestFlightPoint(f, tx, ty);
  ASSERT_TRUE(at);
  EXPECT_DOUBLE_EQ(at->x, 100);
  EXPECT_DOUBLE_EQ(at->y, 500);
  // The flight exists from the very end of its delay but starts fully transparent, so it fades in
  // instead of popping up.
  EXPECT_DOUBLE_EQ(at->alpha, 0);
  // Half way in time is half way along the eased curve: a quarter of each end, half the control
  // point (the ends' middle moved by the bend, the higher end raised by the arc).
  f.elapsed = 0.35;
  at = nestFlightPoint(f, tx, ty);
  ASSERT_TRUE(at);
  // The control point is x (100 + 700) / 2 + 40 = 440 and y 50 - 100 = -50. A quarter, a half and
  // a quarter of the three points give (420, 112.5).
  EXPECT_NEAR(at->x, 0.25 * 100 + 0.5 * 440 + 0.25 * 700, 1e-9);
  EXPECT_NEAR(at->y, 0.25 * 500 + 0.5 * -50 + 0.25 * 50, 1e-9);
  // The turning counts from the end of the delay: 0.35 - 0.1 leaves 0.25 s, and 10 a second adds
  // 2.5 to the starting 1.
  EXPECT_NEAR(at->rotation, 1 + 10 * 0.25, 1e-9);
  EXPECT_DOUBLE_EQ(at->alpha, 1);
  // Near the end it is close to the bar, fading out, and smaller.
  f.elapsed = 0.59;
  at = nestFlightPoint(f, tx, ty);
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, tx, 1);
  EXPECT_NEAR(at->y, ty, 1);
  EXPECT_LT(at->alpha, 1);
  EXPECT_LT(at->size, 24);
  f.elapsed = 0.61;
  EXPECT_FALSE(nestFlightPoint(f, tx, ty)) << "landed";
}

TEST_F(NestSceneRendererTest, FlightsLandOnTheBarsCentre) {
  view.bar.shown = true;
  NestResourceFlightView f;
  // The start is already the bar's centre, x 659 and y 42 + 24 / 2 = 54, so the icon must still be
  // at that point just before it lands.
  f.startX = 659, f.startY = 54, f.duration = 0.5, f.elapsed = 0.49, f.wood = true;
  view.flights = {f};
  const auto calls = draw([&](CanvasContext ctx) { renderer.drawBuildBar(ctx, context, view, 0); });
  ASSERT_EQ(cuts(calls, nest_sheet::kWoodIcon).size(), 1u);
  EXPECT_TRUE(has(calls, "translate(659, 54)")) << joined(calls);
  // The end is exclusive: an elapsed time equal to the duration already counts as landed.
  view.flights[0].elapsed = 0.5;
  EXPECT_TRUE(cuts(draw([&](CanvasContext ctx) { renderer.drawBuildBar(ctx, context, view, 0); }),
                   nest_sheet::kWoodIcon)
                  .empty());
}

TEST(NestSceneLayout, SmokeRunsThroughItsSixPuffsAndFades) {
  NestSmokeView s;
  // The rows agree with six puffs of 0.07 s: 0.2 / 0.07 = 2.86 shows frame 2 and 0.3 / 0.07 = 4.29
  // frame 4. At 0.4095 only 0.0105 s of the 0.42 is left and the alpha is down to 0.1; at 0.42
  // itself there is no puff.
  const struct {
    double elapsed;
    std::optional<int> frame;
    double alpha;
  } cases[] = {{0, 0, 1}, {0.2, 2, 1}, {0.3, 4, 1}, {0.4095, 5, 0.1}, {0.42, std::nullopt, 0}, {0.5, std::nullopt, 0}};
  for (const auto& c : cases) {
    s.elapsed = c.elapsed;
    const auto f = nestSmokeFrame(s);
    // This must stop the test on a mismatch, because the comparisons below read both optionals.
    ASSERT_EQ(f.has_value(), c.frame.has_value()) << c.elapsed;
    if (!f) continue;
    EXPECT_EQ(f->frame, *c.frame) << c.elapsed;
    EXPECT_NEAR(f->alpha, c.alpha, 1e-6) << c.elapsed;
  }
  s.elapsed = 0.4;
  // An opaque puff skips the fade, even this close to its end.
  s.opaque = true;
  EXPECT_DOUBLE_EQ(nestSmokeFrame(s)->alpha, 1);
  s.scale = 0;  // a one-hit tree puffs nothing
  EXPECT_FALSE(nestSmokeFrame(s));
}

TEST_F(NestSceneRendererTest, SmokeIsAGreyDiscUntilTheSheetLoads) {
  // Both puffs have the same place and age, yet one cut is expected: the ore hit does not use the
  // smoke cell.
  view.smoke = {NestSmokeView{"smoke", 300, 400, 0.1}, NestSmokeView{"ore-hit", 300, 400, 0.1}};
  EXPECT_EQ(cuts(draw([&](CanvasContext ctx) { renderer.drawEffects(ctx, view, false); }), nest_sheet::kSmoke).size(),
            1u);
  // This path is neither served nor completed, so the view holds a handle whose picture is not
  // ready.
  view.sheet = images.load("assets/sprites/nest/missing.png", nullptr);
  const auto calls = draw([&](CanvasContext ctx) { renderer.drawEffects(ctx, view, false); });
  EXPECT_TRUE(has(calls, "arc(300, ")) << joined(calls);
}

TEST(NestSceneLayout, TheSawmillWallsLeaveItsDoorOpen) {
  const MapObjectList walls = nestLumberyardCollisionBoxes();
  ASSERT_EQ(walls.size(), 3u);
  for (const MapObject& w : walls) {
    EXPECT_TRUE(w.collision);
    // A wall's x is its middle but its y is its bottom edge, so the width is halved to each side
    // and the whole height is taken upwards.
    const double left = w.x - *w.sw / 2, right = w.x + *w.sw / 2, top = w.y - *w.sh;
    // No wall reaches into the door's opening.
    const bool overlapsDoor = right > kNestWorkshopDoorLeft && left < kNestWorkshopDoorRight &&
                              w.y > kNestWorkshopDoorTop && top < kNestWorkshopDoorBottom;
    // The comparisons are strict, so a wall may touch the edge of the opening without counting as
    // blocking it.
    EXPECT_FALSE(overlapsDoor) << w.id;
  }
  EXPECT_TRUE(isInNestWorkshopDoor(448, 1660));
  EXPECT_FALSE(isInNestWorkshopDoor(448, 1620));
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST_F(NestSceneRendererTest, TreesOutOfViewAreNotDrawnAndNightUsesABakedCopy) {
  view.trees = {{400, 600, 1, 12, 12}, {3000, 600, 1, 12, 12}};
  const Rect screen{0, 0, 1280, 720};
  // The screen is an optional last argument. The second tree, at x 3000, lies far to the right of
  // the 1280-pixel view; the calls without a screen cull nothing.
  const auto calls = draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, -INFINITY, INFINITY, &screen); });
  EXPECT_EQ(cuts(calls, nest_sheet::kTreeMature).size(), 1u);
  view.night = true;
  const auto night = draw([&](CanvasContext ctx) { renderer.drawStanding(ctx, view, -INFINITY, INFINITY, &screen); });
  EXPECT_TRUE(cuts(night, nest_sheet::kTreeMature).empty()) << "not the day sheet";
  EXPECT_TRUE(has(night, "drawImage(canvas ")) << joined(night);
}

TEST(NestSceneLayout, ThePointerLeadsToTheActiveRipeTreeElseTheNearestRipeOne) {
  NestSceneView v;
  // The third tree is not ripe at growth 0.8 and the fourth has no hits left, so only the first
  // two can be pointed at. From x 400 they are 1600 and 1300 away, which picks index 1; from 1200
  // they are 800 and 2100 away, which picks index 0.
  v.trees = {{2000, 600, 1, 12, 12}, {-900, 600, 1, 12, 12}, {-300, 600, 0.8, 12, 12}, {2500, 600, 1, 0, 12}};
  const auto pointed = [&](double px) { return nestPointerTree(v, px, 600, 0, 0, 1280, 720); };
  EXPECT_EQ(pointed(400), std::optional<size_t>(1)) << "the nearest ripe, not the nearer growing one";
  EXPECT_EQ(pointed(1200), std::optional<size_t>(0));
  // Being active outweighs distance: index 1 is still 300 nearer.
  v.activeTree = 0;
  EXPECT_EQ(pointed(400), std::optional<size_t>(0));
  v.activeTree = 3;  // felled: the nearest ripe again
  EXPECT_EQ(pointed(400), std::optional<size_t>(1));
  // A tree whose crown already shows needs no pointer.
  v.trees = {{1330, 600, 1, 12, 12}};
  // A crown is 128 wide, so at x 1330 its left edge is at 1266, inside the 1280-pixel view; at
  // 1400 it is at 1336, outside. The active index is still 3, past the end of this one-tree list,
  // and counts as no active tree.
  EXPECT_FALSE(pointed(400));
  v.trees = {{1400, 600, 1, 12, 12}};
  EXPECT_EQ(pointed(400), std::optional<size_t>(0));
}

}  // namespace
}  // namespace qwib
