/*
 * Checks when the bird counts as sitting on the platform, by filling a seat with machine, map,
 * view, flight height, position and rectangle and asking for a yes or no. The feet, not the bird's
 * own position, are measured against the ellipse inside the rectangle, and the rim counts as
 * inside.
 */
#include "game/field/sunflower_platform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qwib {
namespace {

TEST(SunflowerPlatform, TheBirdSitsInsideTheEllipseLowEnoughOnTheBaseView) {
  // The platform {520, 280, 180, 80}: centre (610, 320), semi-axes 90 and 40; the
  // feet are 15 px below the bird.
  const struct {
    const char* name;
    bool machine, field;
    const char* view;
    double fly, x, y;
    bool on;
  } cases[] = {
      {"centre", true, true, "base", 0, 610, 305, true},
      {"no view set", true, true, "", 0, 610, 305, true},
      {"right tip", true, true, "base", 0, 700, 305, true},
      {"past the right tip", true, true, "base", 0, 701, 305, false},
      {"box corner, outside the ellipse", true, true, "base", 0, 525, 270, false},
      {"bottom edge by the feet", true, true, "base", 0, 610, 345, true},
      {"below it", true, true, "base", 0, 610, 346, false},
      {"flying at 5", true, true, "base", 5, 610, 305, true},
      {"flying at 6", true, true, "base", 6, 610, 305, false},
      {"flight height NaN", true, true, "base", NAN, 610, 305, false},
      {"desert view", true, true, "desert", 0, 610, 305, false},
      {"another map", true, false, "base", 0, 610, 305, false},
      {"no machine", false, true, "base", 0, 610, 305, false},
      {"position NaN", true, true, "base", 0, NAN, 305, false},
  };
  for (const auto& c : cases) {
    // Two rows traced: at (700, 305) the offset is 90 / 90 = 1, on the rim and still in; at (525,
    // 270) the feet are at y 285 and the squares come to about 0.89 + 0.77, over 1.
    PlatformSeat seat{c.machine, c.field, c.view, c.fly, c.x, c.y, {520, 280, 180, 80}};
    EXPECT_EQ(isPlayerOnSunflowerPlatform(seat), c.on) << c.name;
  }
}

TEST(SunflowerPlatform, ADegeneratePlatformKeepsSemiAxesOfOne) {
  PlatformSeat seat{true, true, "base", 0, 100, 85, {100, 100, 0, 0}};
  EXPECT_TRUE(isPlayerOnSunflowerPlatform(seat));  // feet at (100, 100): the centre
  // With semi-axes of 1 the squared offset is 2.25, so this is outside.
  seat.playerX = 101.5;
  EXPECT_FALSE(isPlayerOnSunflowerPlatform(seat));
}

}  // namespace
}  // namespace qwib
