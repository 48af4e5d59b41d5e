#include "game/render/expedition_floor_wheel_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/base/random.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// Every character 1 px per font pixel / 2: "ABCD" at 12 px is 24 px wide.
double halfFontWidth(const std::string& text, double px) { return double(text.size()) * px / 2; }

TEST(WheelTitleWrap, TwoLinesAtMostAndTheFontShrinksTwoPixelsAtATime) {
  struct Case {
    const char* title;
    double maxWidth;
    std::string first, second;
    double fontPx;
  } cases[] = {
      {"THE VEIL", 100, "THE VEIL", "", 12},                                 // fits on one line
      {"GARDEN OF LILITH", 60, "GARDEN OF", "LILITH", 12},                  // wraps at 12 px
      {"ABCDE FGHIJ KLMNO", 60, "ABCDE FGHIJ", "KLMNO", 10},                // three lines at 12 px, two at 10
      {"AN EXCEEDINGLY LONG NAME", 30, "AN", "EXCEEDINGLY LONG NAME", 10},   // 10 px at least; the rest stays
  };
  for (const Case& c : cases) {
    const WrappedWheelTitle w = wrapWheelTitle(c.title, c.maxWidth, 12, halfFontWidth);
    EXPECT_EQ(w.first, c.first) << c.title;
    EXPECT_EQ(w.second, c.second) << c.title;
    EXPECT_EQ(w.fontPx, c.fontPx) << c.title;
  }
}

TEST(FloorWheelDrawing, StartableAndLockedCardsWearTheirColours) {
  test::RenderRig rig;
  FloorWheelState state;
  state.phase = FloorWheelPhase::Opening;
  const FloorWheelLayout layout = layoutFloorWheel(state, 5000, {.centerX = 600, .centerY = 400, .zoom = 1},
                                                   {.evolutionCount = 5, .highestFloorReached = 1});
  FloorWheelDrawInput in;
  in.layout = &layout;
  in.texts = [](const FloorWheelCard& c) {
    return FloorWheelCardTexts{"FLOOR " + std::to_string(c.floorKey), "TITLE" + std::to_string(c.floor)};
  };
  in.dayLabel = "DAY";
  in.nightLabel = "NIGHT";
  CanvasContext ctx = rig.canvas.context(rig.main);
  rig.backend.clearCommands();
  drawExpeditionFloorWheel(ctx, in);
  rig.canvas.flush();
  const std::vector<std::string> calls = rig.backend.calls(rig.main);

  // Floor 1 may start: the bright face, its title in the floor's title colour.
  const int title1 = test::findCall(calls, "fillText(\"TITLE1\"");
  ASSERT_GE(title1, 0);
  int fill = -1;
  for (int i = 0; i < title1; ++i)
    if (calls[i].starts_with("fillStyle")) fill = i;
  EXPECT_NE(calls[fill].find("#a8d66d"), std::string::npos) << calls[fill];
  EXPECT_EQ(test::countCalls(calls, "#493653"), 1);
  // The eight others are locked: the dim face at 82 %, their titles grey.
  EXPECT_EQ(test::countCalls(calls, "#383343"), 8 + 1);  // and the unselected night button
  EXPECT_EQ(test::countCalls(calls, "#d0d4d6"), 8);
  EXPECT_GE(test::findCall(calls, "0.82"), 0);
}

// The numbers of a recorded call, in order.
std::vector<double> callNumbers(const std::string& call) {
  std::vector<double> out;
  const char* p = call.c_str();
  while (*p) {
    if ((*p >= '0' && *p <= '9') || (*p == '-' && p[1] >= '0' && p[1] <= '9')) {
      char* end = nullptr;
      out.push_back(std::strtod(p, &end));
      p = end;
    } else {
      ++p;
    }
  }
  return out;
}

// One coin flown to a share of its flight, drawn with the sheet (or without, while it loads).
std::vector<std::string> coinAt(double progress, bool sheetLoaded) {
  test::RenderRig rig;
  rig.serve("coins.png", 64, 16);
  const ImageId sheet = rig.images.load("coins.png", nullptr);
  rig.finishLoads();
  SkillPointFlights flights;
  Random random(3);
  flights.queue(1, 300, 500, 1280, 720, random);
  const SkillPointFlight& f = flights.flights().front();
  flights.update(f.delay + f.duration * progress, 1280);
  CanvasContext ctx = rig.canvas.context(rig.main);
  rig.backend.clearCommands();
  drawExpeditionSkillPointFlights(ctx, flights, 1280, sheetLoaded ? sheet : ImageId{});
  rig.canvas.flush();
  return rig.backend.calls(rig.main);
}

TEST(SkillPointFlightDrawing, CoinsShrinkFadeOverTheLastTwelfthAndSpinThroughTheSheet) {
  struct Case {
    double progress;
    double size;   // 1.2 x 16 x (0.7 + 0.35 (1 - p))
    double alpha;  // 1 until 88 %, then down to 0
  };
  for (const Case& k : {Case{0.5, 16.8, 1}, Case{0.87, 14.3136, 1}, Case{0.94, 13.8432, 0.5}}) {
    const std::vector<std::string> calls = coinAt(k.progress, true);
    const int draw = test::findCall(calls, "drawImage");
    ASSERT_GE(draw, 0) << k.progress;
    const std::vector<double> n = callNumbers(calls[draw]);
    ASSERT_GE(n.size(), 4u) << calls[draw];
    EXPECT_NEAR(n[n.size() - 1], k.size, 1e-6) << calls[draw];
    EXPECT_NEAR(n[n.size() - 2], k.size, 1e-6) << calls[draw];
    double alpha = 1;  // the canvas's own until set
    for (int i = 0; i < draw; ++i)
      if (calls[i].starts_with("globalAlpha")) alpha = callNumbers(calls[i]).back();
    EXPECT_NEAR(alpha, k.alpha, 1e-6) << k.progress;
  }
  // The frame follows the flight's own clock.
  SkillPointFlight f;
  for (const auto& [t, frame] : {std::pair{0.0, 0}, {0.079, 0}, {0.08, 1}, {0.25, 3}, {0.33, 0}}) {
    f.elapsed = t;
    EXPECT_EQ(skillPointCoinLook(f, 0.5).frame, frame) << t;
  }
  // Before the sheet has loaded the coin is plain, of the same size.
  const std::vector<std::string> plain = coinAt(0.5, false);
  EXPECT_LT(test::findCall(plain, "drawImage"), 0);
  EXPECT_GE(test::findCall(plain, "#f5c542"), 0);
}

// The coins follow the curve through the midpoint moved by the bend and raised by the arc: halfway
// they are halfway between the start, the control point and the bar.
TEST(SkillPointFlightDrawing, HalfwayACoinIsOnTheQuadraticCurve) {
  SkillPointFlights flights;
  Random random(5);
  flights.queue(1, 300, 500, 1280, 720, random);
  const SkillPointFlight f = flights.flights().front();
  flights.update(f.delay + f.duration / 2, 1280);
  const SkillPointFlightPoint p = flights.pointOf(flights.flights().front(), 1280);
  const SkillPointFlights::Target to = flights.target(1280);
  const double cx = (300 + to.x) / 2 + f.lateralBend, cy = (500 + to.y) / 2 - f.arcHeight;
  EXPECT_NEAR(p.x, 0.25 * 300 + 0.5 * cx + 0.25 * to.x, 1e-9);
  EXPECT_NEAR(p.y, 0.25 * 500 + 0.5 * cy + 0.25 * to.y, 1e-9);
  EXPECT_NEAR(p.progress, 0.5, 1e-9);
}

}  // namespace
}  // namespace qwib
