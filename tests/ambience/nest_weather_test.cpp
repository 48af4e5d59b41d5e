/*
 * Runs the nest's weather together with the particle list that it fills. NestWeather picks an aim
 * among the visible trees, starts a gust upwind of it and spawns streaks and leaves, while
 * AmbientParticles moves and removes them. Each step therefore updates the weather first and the
 * particles second, with the same frame. Many seeds are tried for the random choice of aim, and
 * long runs for the caps.
 */
#include "game/ambience/nest_weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/base/random.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

AmbientFrame nestFrame() {
  AmbientFrame f;
  f.map = map_id::kNest;
  f.worldWidth = 2000;
  f.worldHeight = 1600;
  f.view = {400, 300, 1056, 792};
  return f;
}

struct NestRig {
  // Members are built in the order they are declared, so random comes first, because the two below
  // take it by reference.
  Random random;
  AmbientParticles particles{random};
  NestWeather weather{random, particles};
  explicit NestRig(uint64_t seed) : random(seed) {
    particles.sprites.nestWind = AmbientStrip::of(ImageId{1}, 6 * 48, 16, 6);
    particles.sprites.nestLeaf = AmbientStrip::of(ImageId{2}, 4 * 64, 64, 4);
  }
  void run(double seconds, const AmbientFrame& f, std::span<const NestTreeSpot> trees) {
    for (double t = 0; t < seconds; t += 0.016) {
      weather.update(0.016, f, false, trees);
      particles.update(0.016, f);
    }
  }
};

TEST(NestWeather, GustsAimAtTheDensestVisibleStand) {
  // A stand of four at the left of the view, a pair in the middle, a lone tree, and a dense
  // stand out of view that never counts.
  const std::vector<NestTreeSpot> trees = {{500, 700}, {540, 720}, {580, 690}, {620, 710}, {900, 700},
                                           {960, 720}, {1400, 600}, {3000, 700}, {3040, 700}, {3080, 700},
                                           {3120, 700}, {3160, 700}};
  const std::set<double> stand = {500, 540, 580, 620};
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    NestRig r(seed);
    AmbientFrame f = nestFrame();
    const auto visible = NestWeather::visibleTrees(trees, f.view);
    // The view spans x 400 to 1456, which leaves out the five trees from x 3000 on.
    ASSERT_EQ(visible.size(), 7u);
    r.weather.startNestWeatherGust(f, visible);
    const NestGust& g = r.weather.gust();
    // A tree's neighbours reach 1.15 radii sideways: with radii of 150 or more, the middle pair
    // counts the stand's nearer trees too, so only trees within one of the best count are aims.
    EXPECT_NE(r.weather.aimX(), 1400) << seed;
    EXPECT_LT(r.weather.aimX(), 3000) << seed;
    const double offset = std::fabs(g.x - r.weather.aimX());
    // The gust's near edge starts 22 to 56 px short of its aim, so the aimed tree is not inside it
    // at once.
    EXPECT_GE(offset, g.radiusX + 22);
    EXPECT_LE(offset, g.radiusX + 56);
    EXPECT_EQ(g.x < r.weather.aimX(), g.direction > 0) << "it starts upwind";
    EXPECT_LE(std::fabs(g.y - r.weather.aimY()), 16);
    // It lasts until its far edge is 28 px past the aim, but at least 1.25 s. With a radius of
    // 150, an offset of 190 and a speed of 160, that is 368 / 160 = 2.3 s.
    EXPECT_NEAR(g.duration, std::max(1.25, (offset + g.radiusX + 28) / g.speed), 1e-9);
    EXPECT_GE(g.speed, 120);
    EXPECT_LE(g.speed, 166);
  }
  // With the lone tree far off, only the stand is dense enough.
  NestRig r(7);
  const std::vector<NestTreeSpot> apart = {{500, 700}, {540, 720}, {580, 690}, {1400, 600}};
  // This list is passed in directly, without the view filter. The lone tree is 820 px from the
  // nearest other one.
  r.weather.startNestWeatherGust(nestFrame(), apart);
  EXPECT_TRUE(stand.count(r.weather.aimX()));
}

TEST(NestWeather, WithoutTreesGustsStillBlowAtTheViewButNoLeavesFall) {
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    NestRig r(seed);
    AmbientFrame f = nestFrame();
    r.weather.startNestWeatherGust(f, {});
    // The aim keeps a fifth of the view clear at each side: x 611.2 to 1244.8.
    EXPECT_GE(r.weather.aimX(), f.view.x + 0.2 * f.view.w);
    EXPECT_LE(r.weather.aimX(), f.view.x + 0.8 * f.view.w);
    EXPECT_GE(r.weather.aimY(), f.view.y + 0.2 * f.view.h);
    EXPECT_LE(r.weather.aimY(), f.view.y + 0.8 * f.view.h);
  }
  NestRig r(3);
  int streaks = 0;
  for (int i = 0; i < 2000; ++i) {
    r.weather.update(0.016, nestFrame(), false, {});
    r.particles.update(0.016, nestFrame());
    streaks = std::max(streaks, r.particles.count("nest_wind"));
    ASSERT_EQ(r.particles.count("nest_leaf"), 0);
  }
  EXPECT_GT(streaks, 0);
}

TEST(NestWeather, TheFirstGustComesThreeQuartersOfASecondAfterArrival) {
  NestRig r(4);
  AmbientFrame away = nestFrame();
  away.map = map_id::kMeadow;
  // Five seconds on another map must not count down, or the first gust would be due on arrival.
  r.weather.update(5, away, false, {});
  // 0.7 s leaves 0.05 s of the wait, and the next step of 0.06 s uses it up. A negative elapsed
  // means that no gust is blowing, and 0 that one has just begun.
  r.weather.update(0.7, nestFrame(), false, {});
  EXPECT_LT(r.weather.gust().elapsed, 0);
  r.weather.update(0.06, nestFrame(), false, {});
  EXPECT_EQ(r.weather.gust().elapsed, 0);
  // In the background it starts over.
  r.weather.update(0.016, nestFrame(), true, {});
  EXPECT_LT(r.weather.gust().elapsed, 0);
  EXPECT_EQ(r.weather.gust().timer, 0.75);
}

TEST(NestWeather, StreaksAndLeavesKeepToTheirCapsAndRules) {
  const std::vector<NestTreeSpot> trees = {{600, 700}, {700, 720}, {800, 690}, {900, 700}, {1000, 710}};
  NestRig r(5);
  AmbientFrame f = nestFrame();
  int peakStreaks = 0, peakLeaves = 0, leaves = 0, front = 0;
  for (int i = 0; i < 6000; ++i) {
    // Taken before the weather runs, this size marks off the step's new particles, which are read
    // before update can move or swap them.
    const size_t before = r.particles.particles.size();
    r.weather.update(0.016, f, false, trees);
    const NestGust& g = r.weather.gust();
    for (size_t k = before; k < r.particles.particles.size(); ++k) {
      const Particle& p = r.particles.particles[k];
      if (p.effectType == "nest_leaf") {
        ++leaves;
        front += p.renderLayer == "foreground";
        // Leaves start at 38 to 72 px/s, below the 82 at which the particle update holds them.
        EXPECT_GE(std::fabs(p.vx), 38);
        EXPECT_LE(std::fabs(p.vx), 72);
        EXPECT_EQ(p.vx > 0, g.direction > 0) << "leaves go downwind";
      } else {
        EXPECT_EQ(p.flipX, g.direction < 0);
        // A streak starts in the first half of its six frames, so at least three are still to
        // play.
        EXPECT_LT(p.frameIndex, 3);
        EXPECT_GE(p.x, 24);
      }
    }
    r.particles.update(0.016, f);
    peakStreaks = std::max(peakStreaks, r.particles.count("nest_wind"));
    peakLeaves = std::max(peakLeaves, r.particles.count("nest_leaf"));
    ASSERT_LE(r.particles.count("nest_wind"), 3);
    ASSERT_LE(r.particles.count("nest_leaf"), 10);
  }
  EXPECT_GT(peakStreaks, 1);
  EXPECT_GT(peakLeaves, 3);
  ASSERT_GT(leaves, 100);
  // With just over 100 leaves, chance alone moves the share by about 0.05, so the tolerance allows
  // roughly twice that.
  EXPECT_NEAR(static_cast<double>(front) / leaves, 0.35, 0.1);
  // Leaving the nest drops its weather's particles.
  AmbientFrame away = f;
  away.map = map_id::kMeadow;
  r.particles.update(0.016, away);
  EXPECT_EQ(r.particles.count("nest_wind") + r.particles.count("nest_leaf"), 0);
}

}  // namespace
}  // namespace qwib
