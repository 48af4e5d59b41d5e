// Bats: arrivals and caps, scaring, reduced motion, and the reward a scared bat pays.
#include "game/mine/mine_bats.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/random.h"
#include "game/mine/mine_formulas.h"

namespace qwib {
namespace {

const MineBatView kView{0, 0, 1056, 864};

TEST(MineBatFlights, ArrivalsNeverPassTheRoomsCap) {
  struct Case {
    int cap;
  };
  for (const Case c : {Case{4}, Case{6}}) {
    Random random(11);
    MineBatFlights bats;
    bats.enterMap(25, c.cap, kView, random);
    EXPECT_GE(bats.flights().size(), 1u);
    EXPECT_LE(bats.flights().size(), 3u);
    EXPECT_GE(bats.nextArrival(), 1.5);
    EXPECT_LE(bats.nextArrival(), 5);
    size_t most = 0;
    int arrivals = 0;
    size_t before = bats.flights().size();
    for (int i = 0; i < 60 * 300; ++i) {
      bats.update(1.0 / 60, kView, false, random);
      most = std::max(most, bats.flights().size());
      if (bats.flights().size() > before) ++arrivals;
      before = bats.flights().size();
    }
    EXPECT_LE(most, static_cast<size_t>(c.cap));
    EXPECT_GT(arrivals, 20);  // one or two every 3..8 s
  }
}

TEST(MineBatFlights, AScaredBatFleesToTheNearestEdgeOnceAndIsGone) {
  Random random(5);
  MineBatFlights bats;
  bats.enterMap(25, 4, kView, random);
  MineBatFlight& f = bats.flights().front();
  f.x = 100;  // near the left edge
  f.y = 400;
  EXPECT_FALSE(bats.scare(100 + 40, 400, 1, kView, false));  // too far: nothing there
  EXPECT_TRUE(bats.scare(100 + 10, 400, 1, kView, false));
  EXPECT_LT(bats.flights().front().endX, kView.left);
  EXPECT_DOUBLE_EQ(bats.flights().front().speed, MineBatFlights::kFleeSpeed);
  EXPECT_FALSE(bats.scare(100, 400, 1, kView, false));  // already fleeing
  const size_t count = bats.flights().size();
  for (int i = 0; i < 6; ++i) bats.update(0.1, kView, true, random);  // frozen: it stays
  EXPECT_EQ(bats.flights().size(), count);
  bats.update(0.1, kView, false, random);
  EXPECT_LT(bats.flights().front().x, 100);
  // 180 px at 280 px/s: well within a second it is gone, whatever arrived meanwhile.
  for (int i = 0; i < 10; ++i) bats.update(0.1, kView, false, random);
  for (const MineBatFlight& b : bats.flights()) EXPECT_FALSE(b.fleeing);
}

TEST(MineBatFlights, ZoomWidensTheReachAndReducedMotionFadesInstead) {
  Random random(9);
  MineBatFlights bats;
  bats.enterMap(25, 4, kView, random);
  bats.flights().resize(1);
  MineBatFlight& f = bats.flights().front();
  f.x = 500;
  f.y = 400;
  EXPECT_FALSE(bats.batAt(500 + 20, 400, 1, kView));
  EXPECT_TRUE(bats.batAt(500 + 20, 400, 0.5, kView));  // 18 / 0.5 = 36 px
  EXPECT_TRUE(bats.scare(500, 400, 1, kView, true));
  EXPECT_NEAR(bats.flights().front().alpha(), 1, 1e-9);
  bats.update(0.1, kView, true, random);
  EXPECT_NEAR(bats.flights().front().alpha(), 0.5, 1e-9);
  EXPECT_FALSE(bats.batAt(500, 400, 1, kView));  // a fading bat is not clicked again
  bats.update(0.1, kView, true, random);
  EXPECT_TRUE(bats.flights().empty());
  for (int i = 0; i < 200; ++i) bats.update(0.1, kView, true, random);
  EXPECT_TRUE(bats.flights().empty());  // nothing arrives with reduced motion
}

TEST(MineBatReward, HalfASecondOfTheCrowsWorkOnABaseOre) {
  struct Case {
    double area, value, peck, interval, pause;
  };
  const Case cases[] = {
      {0, 1, 1, 0.55, 0.5},     // 10 pecks: T = 6 s
      {3, 4, 7, 0.3, 0.25},
      {1, 1, 1000, 0.2, 0},     // one peck in 0.2 s: the whole ore's worth (min 1)
      {0, 0, 1, 0.55, 0.5},     // nothing to pay still pays 1
  };
  for (const Case& c : cases) {
    const double b = mineOreBaseHp(c.area);
    const double v = mineAreaRewardMult(c.area) * c.value * b;
    const double t = std::max(1.0, std::ceil(b / c.peck)) * c.interval + c.pause;
    const double expected = std::max(1.0, std::floor(v * std::min(1.0, 0.5 / t)));
    EXPECT_DOUBLE_EQ(mineBatReward({c.area, c.value, c.peck, c.interval, c.pause}), expected) << c.area;
  }
  // Area 0 with no upgrades: 10 HP, 6 s, so a twelfth of the ore's brute ore.
  EXPECT_DOUBLE_EQ(mineBatReward({0, 1, 1, 0.55, 0.5}), std::floor(mineAreaRewardMult(0) * 10 / 12));
  EXPECT_GE(mineBatReward({NAN, NAN, NAN, NAN, NAN}), 1);
}

TEST(MineBatReward, PaysAtMostOncePerFifteenSeconds) {
  MineBatRewards rewards;
  const MineBatRewardInputs in{2, 1, 1, 0.55, 0.5};
  EXPECT_GT(rewards.claim(1000, in), 0);
  EXPECT_EQ(rewards.claim(1000 + 14999, in), 0);
  EXPECT_EQ(rewards.claim(1000 + 14999, in), 0);  // a refused claim does not push the wait
  EXPECT_GT(rewards.claim(1000 + 15000, in), 0);
  EXPECT_EQ(rewards.claim(NAN, in), 0);
}

}  // namespace
}  // namespace qwib
