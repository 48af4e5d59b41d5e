/*
 * Checks the short-lived nest visuals: resource flights towards the bar and smoke puffs. Both
 * lists are bounded and make room differently, as wood replaces twig flights while a new puff
 * replaces the oldest. update moves them on and reports arrivals for flights, and for smoke also
 * removes puffs of other maps.
 */
#include "game/nest/nest_effects.h"

#include <gtest/gtest.h>

#include "game/base/random.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

int countOf(const NestResourceFlights& flights, const char* currency) {
  int n = 0;
  for (const NestResourceFlight& f : flights.flights()) n += f.currency == currency;
  return n;
}

TEST(NestFlights, WoodPushesOutTwigFlightsNeverWood) {
  Random random(5);
  NestResourceFlights flights;
  EXPECT_EQ(flights.queue("wood", 10, 100, 100, 400, 40, 800, 600, random), 10);
  EXPECT_EQ(flights.queue("twigs", 99, 100, 100, 400, 40, 800, 600, random), 26);  // at most 36 in the air
  EXPECT_EQ(flights.queue("twigs", 3, 100, 100, 400, 40, 800, 600, random), 0);
  // Of the 30 asked for, 26 take the places of the twig flights and 4 are refused, as the 10 wood
  // flights already hold the rest of the 36.
  EXPECT_EQ(flights.queue("wood", 30, 100, 100, 400, 40, 800, 600, random), 26);  // every twig flight goes
  EXPECT_EQ(countOf(flights, "wood"), 36);
  EXPECT_EQ(countOf(flights, "twigs"), 0);
  EXPECT_EQ(flights.queue("wood", 5, 100, 100, 400, 40, 800, 600, random), 0);
  EXPECT_EQ(countOf(flights, "wood"), 36);
}

TEST(NestFlights, StartClampedAndTheBarPulsesOnArrival) {
  Random random(5);
  NestResourceFlights flights;
  // The amount 2.9 is cut to 2, and the start point is pulled to 8 px inside the 800 x 600 view.
  ASSERT_EQ(flights.queue("twigs", 2.9, -50, 900, 400, 40, 800, 600, random), 2);
  EXPECT_EQ(flights.flights()[0].startX, 8);
  EXPECT_EQ(flights.flights()[0].startY, 592);
  EXPECT_EQ(flights.flights()[1].delay, 0.055);
  for (const NestResourceFlight& f : flights.flights()) {
    EXPECT_GE(f.arcHeight, 56);
    EXPECT_LE(f.arcHeight, 222);
  }
  EXPECT_EQ(flights.update(0.1), 0);
  int arrived = 0;
  // The step limit makes a flight that does not land fail the test instead of looping forever.
  for (int i = 0; i < 20 && !flights.flights().empty(); ++i) arrived += flights.update(0.1);
  EXPECT_EQ(arrived, 2);
  EXPECT_GT(flights.pulse(), 0);
  EXPECT_LE(flights.pulse(), 0.32);
  EXPECT_GE(flights.barPulseOffset(1), 0);
}

TEST(NestSmoke, KeptOnTheNestAndTheMineRoomOnly) {
  NestTreeSmokeEffects smoke;
  smoke.queue(1, 2, 1, false, 1, "smoke", map_id::kMeadow);
  EXPECT_TRUE(smoke.effects().empty());
  // Puffs 0 to 5 are pushed out by the limit of 64.
  for (int i = 0; i < 70; ++i) smoke.queue(i, 0, 1, false, 1, "smoke", map_id::kNest);
  ASSERT_EQ(smoke.effects().size(), 64u);
  EXPECT_EQ(smoke.effects().front().x, 6);                       // the oldest went first
  smoke.queue(0, 0, 1, false, 1, "ore-hit", map_id::kMineRoom);  // pushes out the oldest nest puff
  smoke.update(0.1, map_id::kNest);
  EXPECT_EQ(smoke.effects().size(), 63u);  // the mine room's puff went
  smoke.update(0.4, map_id::kNest);
  EXPECT_TRUE(smoke.effects().empty());
  smoke.queue(0, 0, 1, false, 1, "smoke", map_id::kNest);
  // Even a step of zero time clears the list on another map.
  smoke.update(0, map_id::kMeadow);
  EXPECT_TRUE(smoke.effects().empty());
}

}  // namespace
}  // namespace qwib
