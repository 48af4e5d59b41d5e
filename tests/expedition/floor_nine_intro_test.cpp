// The floor-9 introduction's timeline: the lines typed in turn, the last one waiting for the
// view to reach the archivist, and the view's way there and back.
#include "game/expedition/floor_nine_intro.h"

#include <gtest/gtest.h>

namespace qwib {
namespace {

TEST(FloorNineIntroSequence, TheLastLineWaitsForThePanAndTheViewComesBackAfterItsHold) {
  const FloorNineIntroTimings t = floorNineIntroTimings(false);
  // Line 1 ends at 20 * 38 + 1000 + 260 = 2020 ms; line 2 would end at 4750, before the pan
  // reaches the archivist at 5600, so line 3 starts then; its 19 characters and hold end at 7822.
  FloorNineIntroSequence s(t, {20, 35, 19});
  EXPECT_EQ(s.panBackAtMs(), 7822);
  EXPECT_EQ(s.durationMs(), 7822 + 1100);

  struct Step {
    double toMs;
    int line;
    size_t typed;
    double weight;
  };
  const Step steps[] = {
      {0, 0, 0, 0},           {38 * 5, 0, 5, 0.0},   {1000, 0, 20, -1}, {2019, 0, 20, -1},
      {2020, 1, 0, -1},       {2800, 1, 20, 0.5},    {4750, 1, 35, -1}, {5599, 1, 35, -1},
      {5600, 2, 0, 1},        {7821, 2, 19, 1},      {7822 + 550, 2, 19, 0.5},
  };
  double at = 0;
  for (const Step& step : steps) {
    s.advance(step.toMs - at);
    at = step.toMs;
    EXPECT_EQ(s.line(), step.line) << at;
    EXPECT_EQ(s.typedChars(), step.typed) << at;
    if (step.weight >= 0) EXPECT_NEAR(s.panWeight(), step.weight, 1e-3) << at;
    EXPECT_FALSE(s.done()) << at;
  }
  // Eased: slow at both ends of the way.
  FloorNineIntroSequence early(t, {20, 35, 19});
  early.advance(560);
  EXPECT_LT(early.panWeight(), 0.01);
  s.advance(549);
  EXPECT_FALSE(s.done());
  EXPECT_GT(s.panWeight(), 0);
  s.advance(1);
  EXPECT_TRUE(s.done());
  EXPECT_EQ(s.panWeight(), 0);
  s.advance(1e9);  // nothing runs past the end
  EXPECT_EQ(s.line(), 2);
}

TEST(FloorNineIntroSequence, ReducedMotionShowsWholeLinesOverShortWaits) {
  FloorNineIntroSequence s(floorNineIntroTimings(true), {20, 35, 19});
  EXPECT_EQ(s.typedChars(), 20u);
  // 250 ms held, 40 ms of pause; the second line's 250 ms hold ends after the 350 ms pan.
  s.advance(290);
  EXPECT_EQ(s.line(), 1);
  EXPECT_EQ(s.typedChars(), 35u);
  s.advance(60);
  EXPECT_EQ(s.panWeight(), 1);
  s.advance(190);
  EXPECT_EQ(s.line(), 2);
  EXPECT_EQ(s.durationMs(), 540 + 300 + 180);
}

}  // namespace
}  // namespace qwib
