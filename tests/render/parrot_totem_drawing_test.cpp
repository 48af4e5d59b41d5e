/*
 * Checks which sheet cell a totem shows for a given clock time, and when it carries a light. Both
 * are computed from plain values, so no canvas or images are set up here.
 */
#include "game/render/parrot_totem_drawing.h"

#include <gtest/gtest.h>

namespace qwib {
namespace {

TEST(ParrotTotemDrawing, IdleCyclesSixFramesAndTheBreakHoldsItsLast) {
  struct Case {
    const char* label;
    bool broken;
    double now, brokenAt;
    int column, row;
  };
  // Idle columns follow floor(now / 150) mod 6, so 900 ms gives 6 and wraps to 0. Break time
  // counts from brokenAt: 100 − 5000 is negative and must still land on column 0.
  const Case cases[] = {
      {"idle start", false, 0, 0, 0, 0},
      {"idle 149 ms", false, 149, 0, 0, 0},
      {"idle 150 ms", false, 150, 0, 1, 0},
      {"idle wraps after six", false, 900, 0, 0, 0},
      {"break begins", true, 5000, 5000, 0, 1},
      {"break 110 ms in", true, 5110, 5000, 1, 1},
      {"break holds its last", true, 5000 + 3600000, 5000, 4, 1},
      {"a break stamped ahead of the clock", true, 100, 5000, 0, 1},
  };
  for (const Case& c : cases) {
    const ParrotTotemFrame f = parrotTotemFrame(c.broken, c.now, c.brokenAt);
    EXPECT_EQ(f.column, c.column) << c.label;
    EXPECT_EQ(f.row, c.row) << c.label;
  }
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(ParrotTotemDrawing, TheLightStandsOverAnActiveUnbrokenTotemOnly) {
  ParrotTotemView v;
  EXPECT_FALSE(parrotTotemLight(v));
  v.position = Vec2{400, 500};
  EXPECT_FALSE(parrotTotemLight(v));  // placed but not active
  v.active = true;
  const std::optional<MapObject> light = parrotTotemLight(v);
  ASSERT_TRUE(light);
  EXPECT_EQ(light->id, "parrot-totem-light");
  EXPECT_DOUBLE_EQ(light->x, 412);
  EXPECT_DOUBLE_EQ(light->y, 470);
  EXPECT_EQ(light->lightRadius, 58);
  EXPECT_EQ(light->lightColor, "#8bddf7");
  // Position and active stay set, so the running cooldown alone puts the light out.
  v.cooldownRemainingMs = 1000;
  EXPECT_FALSE(parrotTotemLight(v));
}

}  // namespace
}  // namespace qwib
