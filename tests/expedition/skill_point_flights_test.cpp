/*
 * Checks how earned points are split into flights, timed, landed and banked. The flight tests
 * queue points with a seeded Random, then read the flights at once or step time with update, whose
 * return value is the amount that landed in that step. What update and flushAll return is added up
 * and compared with the amount queued, so a point lost or counted twice shows. The last test
 * covers the separate gate that decides whether an intro is skipped, retried, run or given up.
 */
#include "game/expedition/skill_point_flights.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/base/random.h"
#include "game/expedition/floor_nine_intro.h"

namespace qwib {
namespace {

std::vector<double> values(const SkillPointFlights& f) {
  std::vector<double> out;
  for (const SkillPointFlight& flight : f.flights()) out.push_back(flight.value);
  return out;
}

// Whole points are shared evenly and the remainder goes one each to the first flights: 20 over six
// is 3 each with 2 left over, so 4, 4, 3, 3, 3, 3.
TEST(SkillPointFlights, PointsSplitIntoAtMostSixFlights) {
  struct Case {
    double points;
    std::vector<double> split;
  } cases[] = {
      {1, {1}},
      {4, {1, 1, 1, 1}},
      {7, {2, 1, 1, 1, 1, 1}},
      {20, {4, 4, 3, 3, 3, 3}},
      {0.5, {0.5}},  // a fraction still flies (and banks)
      {0, {}},
  };
  for (const Case& c : cases) {
    SkillPointFlights f;
    Random random(3);
    f.queue(c.points, 100, 300, 1000, 800, random);
    EXPECT_EQ(values(f), c.split) << c.points;
  }
}

TEST(SkillPointFlights, FlightsStaggerLandAndBankEverything) {
  SkillPointFlights f;
  Random random(11);
  f.queue(7, -50, 2000, 1000, 800, random);  // off screen: starts 8 px inside
  ASSERT_EQ(f.flights().size(), 6u);
  // The start is held 8 px inside the 1000 x 800 screen: -50 becomes 8 and 2000 becomes 800 - 8 =
  // 792.
  EXPECT_EQ(f.flights()[0].startX, 8);
  EXPECT_EQ(f.flights()[0].startY, 792);
  for (std::size_t k = 0; k < f.flights().size(); ++k) {
    const SkillPointFlight& flight = f.flights()[k];
    EXPECT_NEAR(flight.delay, 0.045 * k, 1e-12);
    EXPECT_GE(flight.duration, 0.44 + 0.02 * k);
    EXPECT_LE(flight.duration, 0.44 + 0.24 + 0.02 * k + 0.06);
    EXPECT_GE(flight.arcHeight, 60);
    EXPECT_LE(flight.arcHeight, 244);
  }
  double banked = f.update(0.1, 1000);
  EXPECT_EQ(banked, 0);
  EXPECT_EQ(f.flights()[0].frameIndex, 1);  // one 0.08 s coin frame
  // The sixth flight starts after 5 * 0.045 = 0.225 s and lasts at most 0.84 s, so it is down by
  // 1.065 s. By the end 0.1 + 20 * 0.05 = 1.1 s have passed, enough for any random draw.
  for (int i = 0; i < 20; ++i) banked += f.update(0.05, 1000);
  EXPECT_EQ(banked, 7);
  EXPECT_TRUE(f.flights().empty());
}

TEST(SkillPointFlights, FlushBanksWhatIsStillInTheAir) {
  SkillPointFlights f;
  Random random(1);
  f.queue(7, 500, 500, 1000, 800, random);
  f.queue(3, 200, 500, 1000, 800, random);
  const double landedEarly = f.update(0.5, 1000);  // some of the first kill's flights may land
  EXPECT_EQ(landedEarly + f.flushAll(), 10);
  EXPECT_TRUE(f.flights().empty());
  EXPECT_EQ(f.flushAll(), 0);
}

TEST(SkillPointFlights, TheLevelBarPulsesAndIsCapped) {
  SkillPointFlights f;
  EXPECT_EQ(f.target(1238).x, 638);
  EXPECT_EQ(f.target(1238).y, 54);
  for (int i = 0; i < 5; ++i) f.pulse();
  // Five pulses do not pile up: the timer stops at 0.32 s, so the 0.16 s run below leaves exactly
  // half.
  EXPECT_NEAR(f.levelBarPulseTimer(), 0.32, 1e-12);
  f.update(0.16, 1238);
  EXPECT_NEAR(f.target(1238).y, 50, 1e-9);  // half way: the full 4 px bump
}

TEST(FloorNineIntroGate, RetriesWhileBlockedThenGivesUp) {
  FloorNineIntroGate gate;
  EXPECT_EQ(gate.attempt(8, false, false), FloorNineIntroStep::Skip);
  EXPECT_EQ(gate.attempt(9, true, false), FloorNineIntroStep::Skip);
  // A blocked gate allows 32 retries; the 33rd blocked attempt gives up.
  for (int i = 0; i < 32; ++i) ASSERT_EQ(gate.attempt(9, false, true), FloorNineIntroStep::Retry) << i;
  EXPECT_EQ(gate.attempt(9, false, true), FloorNineIntroStep::GiveUp);
  // The next arrival tries again from the start, and runs once nothing blocks.
  gate.arrive();
  EXPECT_EQ(gate.attempt(9, false, true), FloorNineIntroStep::Retry);
  EXPECT_EQ(gate.attempt(9, false, false), FloorNineIntroStep::Run);
}

}  // namespace
}  // namespace qwib
