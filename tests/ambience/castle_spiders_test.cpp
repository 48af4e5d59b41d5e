/*
 * Runs the hall's spiders through many short steps and checks their limits, their walking and
 * their pauses. After spawn, update moves them and passes them to a callback, whose true result
 * means that the spider hit something and must stop.
 */
#include "game/ambience/castle_spiders.h"

#include <gtest/gtest.h>

#include "game/base/random.h"

namespace qwib {
namespace {

TEST(CastleSpiders, TheyScuttleInRunsAndPauseInsideTheHall) {
  Random random(8);
  CastleSpiders hall(random);
  hall.spawn(1056);
  ASSERT_EQ(hall.spiders.size(), 3u);
  bool walked = false, paused = false;
  for (int i = 0; i < 5000; ++i) {
    hall.update(0.016, 1056, {});
    for (const CastleSpider& s : hall.spiders) {
      ASSERT_GE(s.y, CastleSpiders::kTop);
      ASSERT_LE(s.y, CastleSpiders::kBottom);
      ASSERT_GE(s.x, CastleSpiders::kSide);
      ASSERT_LE(s.x, 1056 - CastleSpiders::kSide);
      walked = walked || s.vx != 0 || s.vy != 0;
      paused = paused || s.waitTimer > 0;
    }
  }
  EXPECT_TRUE(walked);
  EXPECT_TRUE(paused);
}

TEST(CastleSpiders, ASpiderThatHitsSomethingStopsAndWaitsHalfASecondToTwoAndAHalf) {
  Random random(9);
  CastleSpiders hall(random);
  hall.spawn(1056);
  CastleSpider& s = hall.spiders[0];
  s.x = 500;
  s.y = 400;
  s.waitTimer = 0;
  s.vx = 40;
  s.walkTimer = 2;
  int resolved = 0;
  hall.update(0.016, 1056, [&](CastleSpider& spider) {
    ++resolved;
    // Spiders are told apart by address, so update must hand over the stored spider, not a copy,
    // and must not move the list's storage.
    if (&spider != &s) return false;
    spider.x -= 1;  // pushed back out of a pillar
    return true;
  });
  EXPECT_GE(resolved, 1);
  EXPECT_EQ(s.vx, 0);
  EXPECT_EQ(s.vy, 0);
  EXPECT_GE(s.waitTimer, 0.5);
  EXPECT_LE(s.waitTimer, 2.5);
  // While it waits it stands.
  const double x = s.x;
  // The step of 0.1 s is shorter than the least wait of 0.5 s, so the spider cannot set off again
  // within it.
  hall.update(0.1, 1056, {});
  EXPECT_EQ(s.x, x);
}

}  // namespace
}  // namespace qwib
