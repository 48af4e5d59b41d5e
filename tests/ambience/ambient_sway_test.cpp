/*
 * Checks the sway formulas against the exact maths, using fixed times and seeds. The windmill is
 * the one with state, carrying speed and angle from step to step; the others are worked out afresh
 * from the time passed in.
 */
#include "game/render/ambient_sway.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qwib {
namespace {

TEST(AmbientSway, TheSineTableMatchesSineBetweenItsDegrees) {
  // Steps of 0.0137 rad are about 0.785 degrees, so samples fall between table entries. Straight
  // lines between whole degrees err by up to about 3.8e-5, just under the tolerance.
  for (double r = -20; r < 20; r += 0.0137) EXPECT_NEAR(tableSin(r), std::sin(r), 4e-5) << r;
  EXPECT_EQ(tableSin(NAN), 0);
}

TEST(AmbientSway, TheWindmillEasesToItsSiloSpeed) {
  const double tau = 2 * std::numbers::pi;
  const struct {
    double multiplier, target;
  } cases[] = {{1, tau * 0.05}, {0.3, tau * 0.05}, {4, tau * 0.12}, {NAN, tau * 0.05}};
  for (const auto& c : cases) EXPECT_NEAR(WindmillSpin::targetSpeed(c.multiplier), c.target, 1e-12);

  WindmillSpin w;
  w.step(0.05, 4);
  // Speed closes on its target at a rate of 3 per second: 0.05 s gives the exponent -0.15.
  EXPECT_NEAR(w.speed, tau * 0.12 * (1 - std::exp(-0.15)), 1e-12);
  WindmillSpin capped;
  capped.step(5, 4);  // a long stall counts as 0.1 s
  EXPECT_NEAR(capped.speed, tau * 0.12 * (1 - std::exp(-0.3)), 1e-12);
  for (int i = 0; i < 600; ++i) w.step(0.016, 4);
  EXPECT_NEAR(w.speed, tau * 0.12, 1e-6);
  EXPECT_GE(w.angle, 0);
  EXPECT_LT(w.angle, tau);
}

TEST(AmbientSway, CornLeansAwayFromAFlyingBirdNearby) {
  const double t = 3.1, seed = 0.7;
  const double calm = cornfieldLean(t, seed, false, 0, 1);
  EXPECT_NEAR(calm, 2.8 * std::sin(1.35 * t + seed) + 1.1 * std::sin(0.72 * t + 1.8 * seed), 1e-4);
  EXPECT_EQ(cornfieldLean(t, seed, true, 110, 1), calm);
  // At 55 of 110 px half the push is left; at 110 none is.
  const double push = 0.5 * (3.5 + 2.5 * (0.7 + 0.3 * std::sin(8 * t + seed)));
  EXPECT_NEAR(cornfieldLean(t, seed, true, 55, 1) - calm, push, 1e-4);
  EXPECT_NEAR(cornfieldLean(t, seed, true, 55, -1) - calm, -push, 1e-4);
}

TEST(AmbientSway, ABeeOrbitsItsHomeFacingItsWay) {
  for (double t = 0; t < 30; t += 0.37) {
    const BeePosition p = beeOrbit(100, 200, 30, 12, 0.4, t);
    EXPECT_LE(std::fabs(p.x - 100), 30 + 1e-9);
    EXPECT_LE(std::fabs(p.y - 200), 14 + 1e-9);
    const BeePosition later = beeOrbit(100, 200, 30, 12, 0.4, t + 1e-4);
    // Near a turning point x barely changes, so the facing is not compared there.
    if (std::fabs(later.x - p.x) > 1e-9) EXPECT_EQ(p.facingRight, later.x > p.x) << t;
  }
}

}  // namespace
}  // namespace qwib
