/*
 * Checks how many ambient creatures each map gets, the ranges of their values, and how
 * butterflies, motes and grass change in one update. Each test seeds its own Random, so its draws
 * repeat from run to run. The movement tests build a creature by hand and pass it straight to its
 * update method, which leaves the spawning out of the result.
 */
#include "game/ambience/ambient_creatures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/random.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

TEST(AmbientCreatures, EachMapGetsItsCreatureCounts) {
  // The grass count shows the arithmetic: a 32 px border on each side leaves 992 × 728 = 722176,
  // and divided by 1500 that is 481.4, cut to 481. The sunflower field stands here twice because
  // `archivist` alone empties it.
  const struct {
    int map;
    double w, h;
    bool archivist;
    size_t butterflies, motes, grass, sunflowers;
  } cases[] = {
      {map_id::kMeadow, 1056, 792, false, 7, 30, 481, 0},  // 992 × 728 inner ÷ 1500
      {map_id::kDesertMeadow, 1267, 855, false, 9, 39, 0, 0},
      {map_id::kEchoField, 1600, 1200, false, 17, 67, 0, 0},
      {map_id::kFloor1, 300, 200, false, 2, 5, 0, 0},  // at least two butterflies
      {map_id::kBridge, 2400, 792, false, 15, 66, 0, 0},
      {map_id::kCastle, 1056, 792, false, 0, 30, 0, 0},
      {map_id::kExpeditionHub, 1056, 792, false, 0, 30, 0, 0},
      {map_id::kSunflowerField, 1600, 1200, false, 17, 67, 0, 96},
      {map_id::kSunflowerField, 1600, 1200, true, 0, 0, 0, 0},
      {map_id::kSacrificeRoom, 1056, 792, false, 0, 0, 0, 0},
      {map_id::kTwigNestRoom, 1056, 792, false, 0, 0, 0, 0},
      {map_id::kQwiboutArena, 1056, 792, false, 0, 0, 0, 0},
      {map_id::kNestWorkshop, 1056, 792, false, 0, 0, 0, 0},
      {map_id::kSecretRoom3, 1056, 792, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A new object for each row, so nothing left from the row before is counted.
    Random random(1);
    AmbientCreatures a(random);
    a.spawnAmbientCreatures(c.map, c.w, c.h, c.archivist);
    EXPECT_EQ(a.butterflies.size(), c.butterflies) << c.map;
    EXPECT_EQ(a.dustMotes.size(), c.motes) << c.map;
    EXPECT_EQ(a.grassBlades.size(), c.grass) << c.map;
    EXPECT_EQ(a.sunflowers.size(), c.sunflowers) << c.map;
    // The map is remembered even where nothing was spawned.
    EXPECT_EQ(a.lastAmbientSpawnMap, c.map);
  }
}

TEST(AmbientCreatures, SpawnedCreaturesKeepTheirRanges) {
  Random random(2);
  AmbientCreatures a(random);
  a.spawnAmbientCreatures(map_id::kMeadow, 1056, 792, false);
  for (const GrassBlade& g : a.grassBlades) {
    EXPECT_GE(g.x, 32);
    EXPECT_LE(g.x, 1056 - 32);
    // Blades stand on a 4 px grid in both directions.
    EXPECT_EQ(std::fmod(g.x, 4), 0);
    EXPECT_EQ(std::fmod(g.y, 4), 0);
    EXPECT_TRUE(g.height == 4 || g.height == 6 || g.height == 8);
  }
  for (const DustMote& m : a.dustMotes) {
    EXPECT_TRUE(m.size == 2 || m.size == 4);
    EXPECT_LE(std::fabs(m.vx), 5);
  }
  for (const Butterfly& b : a.butterflies) {
    EXPECT_GE(b.wingSpeed, 8);
    EXPECT_LE(b.moveSpeed, 60);
    EXPECT_LE(b.restTimer, 3);
  }
  // Spawned again on the same object: the checks cover all its butterflies, so those of the meadow
  // must be gone by now.
  a.spawnAmbientCreatures(map_id::kBridge, 2400, 792, false);
  for (const Butterfly& b : a.butterflies) {
    EXPECT_EQ(b.color, "#9b59b6");
    EXPECT_LE(b.wingSpeed, 4);
    EXPECT_LE(b.moveSpeed, 25);
  }
  // The field's flowers are made anew on every arrival, and the renderer hears of it.
  const uint64_t before = a.sunflowerRevision;
  a.spawnAmbientCreatures(map_id::kSunflowerField, 1600, 1200, false);
  a.spawnAmbientCreatures(map_id::kSunflowerField, 1600, 1200, false);
  // Two arrivals on the same map must each raise the revision at least once.
  EXPECT_GE(a.sunflowerRevision, before + 2);
}

TEST(AmbientCreatures, ButterfliesSteerRestAndWrapAtCappedSpeed) {
  Random random(3);
  AmbientCreatures a(random);
  Butterfly b;
  b.x = 100;
  b.y = 100;
  b.targetX = 600;
  b.targetY = 100;
  b.moveSpeed = 40;
  b.restTimer = 0;
  for (int i = 0; i < 120; ++i) {
    a.updateButterfly(b, 0.016, 1056, 792);
    // The cap is one and a half times moveSpeed, here 60; the tiny extra allows for rounding.
    EXPECT_LE(std::hypot(b.vx, b.vy), 1.5 * 40 + 1e-9);
  }
  EXPECT_GT(b.x, 100) << "it heads for its target";

  // Within 30 px of its target it picks a new one inside the 50 px margin.
  Butterfly near = b;
  // Ten pixels away counts as reached. The new target's x must lie between 50 and 1056 − 50 =
  // 1006.
  near.targetX = near.x + 10;
  near.targetY = near.y;
  a.updateButterfly(near, 0.016, 1056, 792);
  EXPECT_GE(near.targetX, 50);
  EXPECT_LE(near.targetX, 1006);

  Butterfly resting = b;
  resting.restTimer = 2;
  resting.vx = 30;
  a.updateButterfly(resting, 0.016, 1056, 792);
  // Both damping factors apply in one resting step: 30 × 0.9 × 0.95 = 25.65.
  EXPECT_NEAR(resting.vx, 30 * 0.9 * 0.95, 1e-9);

  Butterfly edge = b;
  edge.x = 1055;
  edge.vx = 60;
  // Resting keeps it from steering back. Even damped to 51.3 px/s, it covers 5 px in 0.1 s and so
  // passes the edge at 1056.
  edge.restTimer = 5;
  a.updateButterfly(edge, 0.1, 1056, 792);
  EXPECT_LT(edge.x, 10) << "it wraps to the other edge";
}

TEST(AmbientCreatures, MotesDriftCappedAndPulse) {
  Random random(4);
  AmbientCreatures a(random);
  DustMote m;
  m.x = 500;
  m.y = 300;
  m.vx = 40;
  a.updateDustMote(m, 0.016, 2, 1056, 792);
  // It starts at 40, twice the cap, so a single update has to bring it down to 20.
  EXPECT_LE(std::hypot(m.vx, m.vy), 20 + 1e-9);
  // The time of 2 enters doubled, as 4, and x is the position after the move. Alpha stays between
  // 0.1 and 0.3.
  EXPECT_NEAR(m.alpha, 0.2 + 0.1 * std::sin(4 + 0.01 * m.x), 1e-12);
  // Behind the start screen: no jitter, no vertical wrap.
  DustMote calm;
  calm.y = -1;
  calm.vy = -10;
  a.updateDustMote(calm, 0.1, 0, 1056, 792, true);
  // Exact because there is no jitter: one step leaves 99 percent of the speed.
  EXPECT_NEAR(calm.vy, -9.9, 1e-9);
  EXPECT_LT(calm.y, 0);
}

TEST(AmbientCreatures, GrassSwaysFasterUnderAFlyingBirdTheCloserItIs) {
  const struct {
    double distance, fly, boost;
  } cases[] = {{0, 24, 6}, {40, 24, 4}, {79.9, 24, 2.005}, {80, 24, 1}, {10, 5, 1}, {10, 0, 1}};
  // Within 80 px the boost is 6 − distance ÷ 20: 6 at 0, 4 at 40, 2.005 at 79.9. At 80 it drops
  // straight to 1, and a `fly` of 5 gives no boost even at 10 px.
  for (const auto& c : cases)
    EXPECT_NEAR(AmbientCreatures::grassSwayBoost(c.distance, c.fly), c.boost, 1e-9) << c.distance << " " << c.fly;
  Random random(5);
  AmbientCreatures a(random);
  a.grassBlades = {{100, 100, 6, 0, 2}, {500, 500, 6, 0, 2}};
  a.update(0.1, 0, 1056, 792, {100, 100, 24});
  // The blade under the bird advances 2 × 6 × 0.1 = 1.2, the far one only 2 × 0.1 = 0.2.
  EXPECT_NEAR(a.grassBlades[0].phase, 2 * 6 * 0.1, 1e-9);
  EXPECT_NEAR(a.grassBlades[1].phase, 2 * 0.1, 1e-9);
}

}  // namespace
}  // namespace qwib
