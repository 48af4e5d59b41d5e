/*
 * Tests the sandstorm's cycle of roll, storm and cooldown through a Host of callbacks. The storm
 * writes through the references that the host returns, so the tests set the rig's fields, call
 * update or start, and read the same fields back. Starting a storm also turns the kernels golden
 * and saves.
 */
#include "game/ambience/desert_sandstorm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {
namespace {

// The host's callbacks capture this, so a rig must stay where it was built; a copy would still act
// on the first one's fields. The default roll of 0.99 is too high to start a storm.
struct StormRig {
  double remaining = 0, cooldown = 0;
  std::set<std::string, std::less<>> owned{"d_desert_sandstorm"};
  int map = kDesertMeadowMap;
  double roll = 0.99;
  int saves = 0;
  std::vector<Popcorn> kernels;
  DesertSandstorm storm{DesertSandstorm::Host{
      [this] { return DesertSandstorm::Timers{remaining, cooldown}; },
      [this](std::string_view id) { return owned.count(id) > 0; },
      [this] { return map; },
      [this] { return roll; },
      [this] { return &kernels; },
      [this] { ++saves; },
  }};
};

TEST(DesertSandstorm, WithoutItsUpgradesBothTimersClearOnTheNextStep) {
  StormRig r;
  r.owned.clear();
  r.remaining = 12;
  r.cooldown = 300;
  r.storm.update(0.016);
  EXPECT_EQ(r.remaining, 0);
  EXPECT_EQ(r.cooldown, 0);
  EXPECT_FALSE(r.storm.isActive());
}

TEST(DesertSandstorm, HostileSavedTimersGetTheirFallback) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double remaining, cooldown;
    double wantRemaining, wantCooldown;
  } cases[] = {
      {nan, nan, 0, 0},            // nothing runs; the roll (0.99) starts nothing
      {1e308, 0, 30 - 1, 0},       // a storm of its full length, not of forever
      {0, 1e308, 0, 840 - 1},      // a cooldown of its full length
      {inf, -inf, 30 - 1, 0},
      {-5, nan, 0, 0},
  };
  for (const Case& c : cases) {
    StormRig r;
    r.remaining = c.remaining;
    r.cooldown = c.cooldown;
    // One second is taken off after the repair: 1e308 first becomes 30 and then reads 29, or 840
    // and then 839 for the cooldown.
    r.storm.update(1);
    EXPECT_DOUBLE_EQ(r.remaining, c.wantRemaining) << c.remaining;
    EXPECT_DOUBLE_EQ(r.cooldown, c.wantCooldown) << c.cooldown;
  }
}

TEST(DesertSandstorm, AStormRunsThirtySecondsThenCoolsDownAndSaves) {
  StormRig r;
  r.kernels = {{1, "plain"}, {2, "golden"}, {3, "butter"}};
  r.kernels[1].isCaramelizedGolden = true;
  r.storm.start();
  EXPECT_EQ(r.remaining, 30);
  for (const Popcorn& k : r.kernels) EXPECT_EQ(k.type, "golden");
  EXPECT_FALSE(r.kernels[0].isCaramelizedGolden);  // no gourmet upgrade
  EXPECT_TRUE(r.kernels[1].isCaramelizedGolden);   // was golden already: untouched
  EXPECT_EQ(r.saves, 1);
  // 299 steps of 0.1 s leave about 0.1 s of the 30, so the storm still runs, and the next step of
  // 0.2 s ends it.
  for (int i = 0; i < 299; ++i) r.storm.update(0.1);
  EXPECT_TRUE(r.storm.isActive());
  r.storm.update(0.2);
  EXPECT_FALSE(r.storm.isActive());
  EXPECT_EQ(r.cooldown, 840);
  EXPECT_EQ(r.saves, 2);
  // The roll cannot start one during the cooldown.
  r.roll = 0;
  // A roll of 0 would pass any chance, so only the cooldown holds the storm back, and it falls
  // from 840 to 740.
  r.storm.update(100);
  EXPECT_EQ(r.remaining, 0);
  EXPECT_EQ(r.cooldown, 740);
}

TEST(DesertSandstorm, GourmetKernelsTurnCaramelisedWithAQuarterChance) {
  for (double roll : {0.2, 0.3}) {
    StormRig r;
    r.owned.insert("d_desert_gourmet_golden_popcorn");
    r.kernels = {{1, "plain"}};
    r.roll = roll;
    r.storm.start();
    EXPECT_EQ(r.kernels[0].isCaramelizedGolden, roll < 0.25) << roll;
  }
}

TEST(DesertSandstorm, DuneConductorsStartAStormTheFirstStepAfterEveryCooldownOnTheDesertOnly) {
  StormRig r;
  // This replaces the default upgrade, so the conductors work alone, and with the roll at 0.99
  // they start the storm without luck.
  r.owned = {"d_desert_dune_conductors"};
  r.cooldown = 0.05;
  r.map = kMeadowMap;
  // The cooldown stops at 0 instead of going to -0.05, and the storm waits for a later step.
  r.storm.update(0.1);
  EXPECT_EQ(r.cooldown, 0);
  r.storm.update(0.1);
  EXPECT_FALSE(r.storm.isActive()) << "not on the meadow";
  r.map = kDesertMeadowMap;
  r.storm.update(0.1);
  EXPECT_EQ(r.remaining, 30);
}

TEST(DesertSandstorm, TheChanceIsOneMinusTheSurvivalOverTheStep) {
  const double dt = 0.5;
  // For half a second the chance is about 0.00005. Rolls just below and just above it pin the
  // limit down.
  const double chance = 1 - std::pow(1 - 0.0001, dt);
  for (auto [roll, starts] : {std::pair{chance * 0.999, true}, std::pair{chance * 1.001, false}}) {
    StormRig r;
    r.roll = roll;
    r.storm.update(dt);
    EXPECT_EQ(r.remaining > 0, starts) << roll;
  }
}

TEST(DesertSandstorm, TheOverlayFadesOverOnePointTwoSecondsAtEachEnd) {
  const struct {
    // The fade is linear: at 29.4 s left, 0.6 of the 1.2 s have passed, giving 0.5. A remainder as
    // small as 0.0005 s counts as no storm, or its alpha would be about 0.0004.
    double remaining, alpha;
  } cases[] = {{30, 0}, {29.4, 0.5}, {15, 1}, {0.6, 0.5}, {0.0005, 0}};
  for (const auto& c : cases) {
    StormRig r;
    r.remaining = c.remaining;
    EXPECT_NEAR(r.storm.visualAlpha(), c.alpha, 1e-9) << c.remaining;
  }
}

}  // namespace
}  // namespace qwib
