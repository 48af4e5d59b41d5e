// The bird's movement: acceleration, friction and the speed limit, flight, the
// bounds of each kind of map, and the bridge crossing timer.
#include "game/world/player_motion.h"

#include <gtest/gtest.h>

#include "game/world/map_registry.h"

namespace qwib {
namespace {

TEST(PlayerMotion, ItAcceleratesTowardTheInputAndFrictionBringsItToRest) {
  PlayerMotionState m;
  Vec2 p{500, 400};
  PlayerStepInput in;
  in.direction = {1, 0};
  in.mapId = map_id::kBridge;  // no flight on the bridge
  PlayerMotion::step(m, p, in, 0.016);
  // (0 + 500 × 0.016) less friction 6 × 0.016 of it.
  EXPECT_NEAR(m.velocityX, 8 * (1 - 0.096), 1e-9);
  EXPECT_EQ(m.currentAnim, PlayerAnim::Movement);
  for (int i = 0; i < 400; ++i) PlayerMotion::step(m, p, in, 0.016);
  // The rest point of v = (v + 8) × 0.904 is 7.232 / 0.096, about 75.3. That is below the speed
  // limit of 168, so friction alone sets it, and 400 steps are enough to come this close.
  EXPECT_NEAR(m.velocityX, 500 * 0.016 * (1 - 0.096) / 0.096, 0.01);  // where friction balances it
  in.direction = {0, 0};
  for (int i = 0; i < 400; ++i) PlayerMotion::step(m, p, in, 0.016);
  EXPECT_NEAR(m.velocityX, 0, 1e-6);
  EXPECT_EQ(m.currentAnim, PlayerAnim::Idle);
}

TEST(PlayerMotion, TheTopSpeedScalesWithTheSpeedFactors) {
  PlayerMotionState m;
  m.velocityX = 1000;
  Vec2 p{500, 400};
  PlayerStepInput in;
  in.mapId = map_id::kBridge;
  in.speed.upgradeSpeed = 1.5;
  in.speed.swiftWings = true;
  // So short a step loses little to friction, 1000 × 0.994 = 994, and the speed is still far above
  // the limit. It therefore comes out at the limit itself, 168 × 1.5 × 1.3 = 327.6.
  PlayerMotion::step(m, p, in, 0.001);
  EXPECT_NEAR(m.velocityX, 168 * 1.5 * 1.3, 1e-9);
  // The buff is added after the factors and not multiplied by them: 327.6 + 20 = 347.6.
  in.speed.hyperMetabolism = true;
  m.speedBuff = 20;
  // Set again because the last step cut the speed to 327.6, which is below the new limit and would
  // not show it.
  m.velocityX = 1000;
  PlayerMotion::step(m, p, in, 0.001);
  EXPECT_NEAR(m.velocityX, 168 * 1.5 * 1.3 + 20, 1e-9);
}

TEST(PlayerMotion, FlightNeedsSpeedAndNoTargetNearby) {
  struct Case {
    const char* name;
    int map;
    // Squared, so 150 px is written as 22500; 1e300 means that nothing is near.
    double targetDistanceSq;
    double flyHeight;
    PlayerAnim anim;
  };
  const Case cases[] = {
      {"nothing near", map_id::kMeadow, 1e300, 0, PlayerAnim::Flight},
      {"popcorn 150 px away", map_id::kMeadow, 150 * 150, 0, PlayerAnim::Movement},
      {"already aloft stays up until 120 px", map_id::kMeadow, 150 * 150, 12, PlayerAnim::Flight},
      {"never over the bridge", map_id::kBridge, 1e300, 0, PlayerAnim::Movement},
  };
  for (const Case& c : cases) {
    PlayerMotionState m;
    m.velocityX = 60;
    m.flyHeight = c.flyHeight;
    Vec2 p{500, 400};
    PlayerStepInput in;
    in.direction = {1, 0};
    in.mapId = c.map;
    in.nearestTargetDistanceSq = c.targetDistanceSq;
    PlayerMotion::step(m, p, in, 0.016);
    // Flight is judged by the height gained in the step, the other cases by their animation.
    if (c.anim == PlayerAnim::Flight) {
      EXPECT_GT(m.flyHeight, c.flyHeight) << c.name;
    } else {
      EXPECT_EQ(m.currentAnim, c.anim) << c.name;
    }
  }
}

TEST(PlayerBounds, TheEdgeBouncesAtThreeTenthsOfTheSpeed) {
  PlayerMotionState m;
  m.velocityX = -100;
  Vec2 p{20, 400};
  PlayerMotion::applyBounds(m, p, map_id::kMeadow, 1056, 792);
  // Pushed from 20 back to the margin of 32, with the speed turned round: -100 × -0.3 = 30.
  EXPECT_EQ(p.x, 32);
  EXPECT_NEAR(m.velocityX, 30, 1e-9);
}

TEST(PlayerBounds, EachKindOfMapHasItsLimits) {
  struct Case {
    const char* name;
    int map;
    Vec2 in;
    double vy;
    Vec2 out;
    double vyAfter;
  };
  // The limits also differ in what they do to the speed: the nest and the castle turn it round at
  // three tenths, the bridge deck stops it, and the aquarium floor moves the bird from 100 to 600
  // but leaves the speed alone.
  const Case cases[] = {
      {"nest margin 4", map_id::kNest, {1, 1}, -10, {4, 4}, 3},
      {"bridge deck", map_id::kBridge, {500, 560}, -10, {500, 590}, 0},
      {"castle hall", map_id::kCastle, {500, 700}, 10, {500, 660}, -3},
      {"aquarium floor", map_id::kAquarium, {500, 100}, -10, {500, 792 - 180 - 12}, -10},
  };
  for (const Case& c : cases) {
    PlayerMotionState m;
    m.velocityY = c.vy;
    Vec2 p = c.in;
    PlayerMotion::applyBounds(m, p, c.map, 1056, 792);
    EXPECT_EQ(p.x, c.out.x) << c.name;
    EXPECT_EQ(p.y, c.out.y) << c.name;
    EXPECT_NEAR(m.velocityY, c.vyAfter, 1e-9) << c.name;
  }
}

TEST(BridgeCrossing, TimesASideToSideCrossing) {
  // A 1056-wide bridge: the side zones are 84 → clamped to 96 px.
  struct Step {
    double x;
    double at;
    std::optional<double> recorded;
  };
  const Step steps[] = {
      {50, 0, std::nullopt},                                  // left zone
      {200, 100, std::nullopt},                               // into the middle: the clock starts at 100
      {500, 900, std::nullopt},  {1000, 2100.4, 2000},        // the right zone: recorded, rounded
      {500, 2200, std::nullopt},                              // starts again from the right
      {600, 2300, std::nullopt}, {1000, 2400, std::nullopt},  // back to the side it started from: stops, no record
  };
  BridgeCrossingTracker tracker;
  // One tracker runs through the rows in order, so a row depends on those before it: the clock
  // starts at 100, and reaching the right zone at 2100.4 gives 2000.4, rounded to 2000.
  for (const Step& s : steps) EXPECT_EQ(tracker.update(map_id::kBridge, s.x, 1056, s.at), s.recorded) << s.at;
  // Leaving the bridge forgets the run.
  tracker.update(map_id::kBridge, 200, 1056, 3000);
  // The same x with another map's id, so only the map has changed.
  tracker.update(map_id::kMeadow, 200, 1056, 3100);
  EXPECT_EQ(tracker.update(map_id::kBridge, 1000, 1056, 3200), std::nullopt);
}

}  // namespace
}  // namespace qwib
