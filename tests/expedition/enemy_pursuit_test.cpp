#include "game/expedition/enemy_pursuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace qwib {
namespace {

constexpr Rect kPursuitBounds{0, 0, 2000, 2000};
constexpr double kPursuitDt = 1.0 / 60;

DungeonEnemy pursuerAt(double x, double y, EnemyId id = 1) {
  DungeonEnemy e;
  e.id = id;
  e.x = x;
  e.y = y;
  return e;
}

// The map rectangle as the enemy meets it: 10 px wider each side and 10 px lower.
Rect grownWall(const Rect& r) { return {r.left - 10, r.top, r.right + 10, r.bottom + 10}; }

bool strictlyInside(const Rect& r, double x, double y) {
  return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

// A closed ring of four walls around (cx, cy).
std::vector<Rect> boxAround(double cx, double cy, double half) {
  return {{cx - half - 40, cy - half - 40, cx + half + 40, cy - half},
          {cx - half - 40, cy + half, cx + half + 40, cy + half + 40},
          {cx - half - 40, cy - half, cx - half, cy + half},
          {cx + half, cy - half, cx + half + 40, cy + half}};
}

TEST(EnemyPursuit, WalksStraightWhenTheLineIsClearAndStopsShort) {
  EnemyPursuit pursuit;
  DungeonEnemy e = pursuerAt(100, 100);
  e.facingRight = false;
  const std::vector<Rect> walls{{500, 500, 600, 600}};  // off the line
  ASSERT_TRUE(pursuit.move(e, {300, 100}, 20, 100, 0.1, kPursuitBounds, walls, 1, 0));
  EXPECT_DOUBLE_EQ(e.x, 110);
  EXPECT_DOUBLE_EQ(e.y, 100);
  EXPECT_TRUE(e.facingRight);
  for (int i = 0; i < 30; ++i) pursuit.move(e, {300, 100}, 20, 100, 0.1, kPursuitBounds, walls, 1, 0.1 * i);
  EXPECT_DOUBLE_EQ(e.x, 280);  // the stop distance short of the target
  EXPECT_FALSE(pursuit.move(e, {300, 100}, 20, 100, 0.1, kPursuitBounds, walls, 1, 4));

  // Back the other way, facing left; a target beyond the bounds is chased only up to them.
  ASSERT_TRUE(pursuit.move(e, {-500, 100}, 0, 1000, 1, kPursuitBounds, walls, 1, 5));
  EXPECT_FALSE(e.facingRight);
  EXPECT_DOUBLE_EQ(e.x, 0);

  // Nothing moves on a zero step or a broken target.
  EXPECT_FALSE(pursuit.move(e, {300, 100}, 0, 100, 0, kPursuitBounds, walls, 1, 6));
  EXPECT_FALSE(pursuit.move(e, {NAN, 100}, 0, 100, 0.1, kPursuitBounds, walls, 1, 6));
  EXPECT_FALSE(pursuit.move(e, {300, 100}, 0, NAN, 0.1, kPursuitBounds, walls, 1, 6));
  EXPECT_DOUBLE_EQ(e.x, 0);
  EXPECT_DOUBLE_EQ(e.y, 100);
}

TEST(EnemyPursuit, RoutesAroundAWallAndNeverEntersIt) {
  const Rect wall{300, 250, 400, 750};
  const Rect grown = grownWall(wall);
  // Far walls, to pass the count above which only the walls near the path are read.
  std::vector<Rect> farWalls;
  for (int i = 0; i < 40; ++i)
    farWalls.push_back({1500.0 + (i % 8) * 50, 1500.0 + (i / 8) * 80, 1530.0 + (i % 8) * 50, 1530.0 + (i / 8) * 80});
  const struct {
    const char* name;
    bool manyWalls;
    Vec2 laterTarget;  // where the target jumps after 60 steps
  } cases[] = {
      {"one wall", false, {650, 500}},
      {"many walls", true, {650, 500}},
      {"target moves behind the wall", false, {650, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rect> walls{wall};
    if (c.manyWalls) walls.insert(walls.end(), farWalls.begin(), farWalls.end());
    EnemyPursuit pursuit;
    DungeonEnemy e = pursuerAt(100, 500);
    Vec2 target{650, 500};
    double clock = 0;
    int steps = 0;
    for (; steps < 900; ++steps, clock += kPursuitDt) {
      if (steps == 60) target = c.laterTarget;
      if (std::hypot(e.x - target.x, e.y - target.y) <= 20 + 1e-6) break;
      const double px = e.x, py = e.y;
      pursuit.move(e, target, 20, 150, kPursuitDt, kPursuitBounds, walls, 7, clock);
      // Every point of the step stays out of the wall (steps are 2.5 px; the wall is 120 px thick).
      for (double t = 0; t <= 1; t += 0.25) {
        ASSERT_FALSE(strictlyInside(grown, px + (e.x - px) * t, py + (e.y - py) * t)) << "step " << steps;
      }
    }
    EXPECT_LT(steps, 900);
    EXPECT_GT(e.x, grown.right);
    EXPECT_NEAR(std::hypot(e.x - target.x, e.y - target.y), 20, 1e-6);
  }
}

TEST(EnemyPursuit, NoRouteMeansStandingStillAndARetryOnlyAfterTheDelay) {
  // The wall is passable round its ends, but the leash forbids the detour until it is lifted.
  const std::vector<Rect> walls{{300, 300, 400, 700}};
  bool leashed = true;
  int asked = 0;
  const std::function<bool(double, double)> allowed = [&](double, double y) {
    ++asked;
    return !leashed || (y > 320 && y < 680);
  };
  EnemyPursuit pursuit;
  DungeonEnemy e = pursuerAt(100, 500);
  EXPECT_FALSE(pursuit.move(e, {650, 500}, 10, 150, kPursuitDt, kPursuitBounds, walls, 1, 0, &allowed));
  EXPECT_GT(asked, 0);  // it searched
  leashed = false;
  asked = 0;
  for (double clock : {0.1, 0.2, 0.39}) {
    EXPECT_FALSE(pursuit.move(e, {650, 500}, 10, 150, kPursuitDt, kPursuitBounds, walls, 1, clock, &allowed));
  }
  EXPECT_EQ(asked, 0);  // no search inside the delay
  EXPECT_DOUBLE_EQ(e.x, 100);
  EXPECT_DOUBLE_EQ(e.y, 500);
  EXPECT_TRUE(pursuit.move(e, {650, 500}, 10, 150, kPursuitDt, kPursuitBounds, walls, 1, 0.4, &allowed));
  EXPECT_GT(asked, 0);
}

TEST(EnemyPursuit, ABoxedInTargetIsNoRouteUntilTheObstaclesChange) {
  const std::vector<Rect> closed = boxAround(800, 500, 60);
  const std::vector<Rect> wallOnly{{600, 400, 640, 600}};
  int asked = 0;
  const std::function<bool(double, double)> counting = [&](double, double) {
    ++asked;
    return true;
  };
  EnemyPursuit pursuit;
  DungeonEnemy e = pursuerAt(100, 500);
  EXPECT_FALSE(pursuit.move(e, {800, 500}, 5, 150, kPursuitDt, kPursuitBounds, closed, 1, 0, &counting));
  EXPECT_FALSE(pursuit.move(e, {800, 500}, 5, 150, kPursuitDt, kPursuitBounds, closed, 1, 0.2, &counting));
  EXPECT_DOUBLE_EQ(e.x, 100);
  // A new list (a new revision) does not wait out the delay.
  EXPECT_TRUE(pursuit.move(e, {800, 500}, 5, 150, kPursuitDt, kPursuitBounds, wallOnly, 2, 0.25, &counting));

  // Nor does an enemy forgotten, or a pursuit cleared for a new floor.
  pursuit.move(e, {800, 500}, 5, 150, kPursuitDt, kPursuitBounds, closed, 3, 1, &counting);
  asked = 0;
  pursuit.move(e, {800, 500}, 5, 150, kPursuitDt, kPursuitBounds, closed, 3, 1.1, &counting);
  EXPECT_EQ(asked, 0);
  pursuit.forget(e.id);
  pursuit.move(e, {800, 500}, 5, 150, kPursuitDt, kPursuitBounds, closed, 3, 1.15, &counting);
  EXPECT_GT(asked, 0);
  asked = 0;
  pursuit.clear();
  pursuit.move(e, {800, 500}, 5, 150, kPursuitDt, kPursuitBounds, closed, 3, 1.2, &counting);
  EXPECT_GT(asked, 0);
}

TEST(EnemyPursuit, StepsOutOfAWallToTheNearestFreeSide) {
  const struct {
    const char* name;
    std::vector<Rect> walls;
    Vec2 at;
    Vec2 expected;
  } cases[] = {
      // Grown: 90..310 x 100..310; the right edge is 5.5 px away.
      {"nearest side", {{100, 100, 300, 300}}, {305, 200}, {310.5, 200}},
      // A second wall beyond the right edge: right leads through it (305.5 px), up leaves the bounds,
      // down crosses both walls to 410.5 (210.5 px), left is 215.5 px.
      {"through an overlapping wall", {{100, 100, 300, 300}, {310, 0, 600, 400}}, {305, 200}, {305, 410.5}},
      // The nearest side (right) lies beyond the bounds.
      {"inside the bounds", {{1900, 500, 2000, 700}}, {1995, 600}, {1995, 499.5}},
      // Every side lies beyond the bounds: it stays.
      {"walled in", {{-100, -100, 2100, 2100}}, {1000, 1000}, {1000, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnemyPursuit pursuit;
    DungeonEnemy e = pursuerAt(c.at.x, c.at.y);
    pursuit.move(e, {1000, 1900}, 0, 6000, 0.1, kPursuitBounds, c.walls, 1, 0);
    EXPECT_DOUBLE_EQ(e.x, c.expected.x);
    EXPECT_DOUBLE_EQ(e.y, c.expected.y);
  }
  // A short step goes part of the way, toward that side.
  EnemyPursuit pursuit;
  DungeonEnemy e = pursuerAt(200, 150);  // nearest: the top edge, 50 px
  const std::vector<Rect> wall{{100, 100, 300, 300}};
  EXPECT_TRUE(pursuit.move(e, {1000, 1900}, 0, 20, 0.1, kPursuitBounds, wall, 1, 0));
  EXPECT_DOUBLE_EQ(e.x, 200);
  EXPECT_DOUBLE_EQ(e.y, 148);
}

TEST(EnemyPursuit, AHugeMazeEndsTheSearchAtTheNodeLimit) {
  // A serpentine of 200 walls across a wide field, the target boxed in at its far end: without the
  // node limit the search would walk the whole field.
  const Rect bounds{0, 0, 40000, 4000};
  std::vector<Rect> walls;
  for (int i = 0; i < 200; ++i) {
    const double x = 400 + i * 180;
    walls.push_back(i % 2 == 0 ? Rect{x, 0, x + 40, 3800} : Rect{x, 200, x + 40, 4000});
  }
  const std::vector<Rect> box = boxAround(39000, 2000, 60);
  walls.insert(walls.end(), box.begin(), box.end());
  int asked = 0;
  const std::function<bool(double, double)> allowed = [&](double, double) {
    ++asked;
    return true;
  };
  EnemyPursuit pursuit;
  DungeonEnemy e = pursuerAt(100, 2000);
  EXPECT_FALSE(pursuit.move(e, {39000, 2000}, 5, 150, kPursuitDt, bounds, walls, 1, 0, &allowed));
  EXPECT_DOUBLE_EQ(e.x, 100);
  // Each node is asked about once: at most the neighbours of 768 expanded nodes.
  EXPECT_GT(asked, 0);
  EXPECT_LE(asked, 8 * 769);
}

}  // namespace
}  // namespace qwib
