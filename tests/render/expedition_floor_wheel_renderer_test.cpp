#include "game/render/expedition_floor_wheel_renderer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qwib
