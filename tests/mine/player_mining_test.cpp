// The pigeon's hand mining: the click rhythm across the walk, paths round the ore,
// cancelling, automatic mining and refused strikes.
#include "game/mine/player_mining.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/base/random.h"
#include "game/mine/mine_ore_system.h"

namespace qwib {
namespace {

constexpr double kStepSeconds = 1.0 / 60;
constexpr double kPigeonSpeed = 168;

// A room with ores and a pigeon that walks where the mining leads it, one step at a time.
struct HandRoom : PlayerMiningHost {
  HandRoom() : ores(random) {}

  MineOre& addOre(double x, double y, bool boss = false) {
    MineOre ore;
    ore.id = ores.nextOreId++;
    ore.x = x;
    ore.y = y;
    ore.boss = boss;
    ore.hitsRemaining = ore.maxHits = 1e9;
    ores.ores.push_back(ore);
    return ores.ores.back();
  }
  void placePlayer(MinePoint at, bool right) override {
    player = at;
    facingRight = right;
  }
  bool strike(int oreId) override {
    strikes.push_back({now, oreId});
    return acceptStrikes;
  }
  // One step: the mining reads the room, then the pigeon moves as it is led.
  void step() {
    PlayerMiningStep in;
    in.player = player;
    in.crow = crow;
    in.travel = kPigeonSpeed * kStepSeconds;
    in.nowMs = now * 1000;
    in.autoEnabled = autoEnabled;
    in.hitInterval = hitInterval;
    in.crowTargetId = crowTarget;
    in.giantOpen = giantOpen;
    mining.update(kStepSeconds, ores, in, *this);
    if (auto dir = mining.movementDirection(player)) {
      player.x += dir->x * kPigeonSpeed * kStepSeconds;
      player.y += dir->y * kPigeonSpeed * kStepSeconds;
    }
    now += kStepSeconds;
  }
  void runFor(double seconds) {
    const double end = now + seconds - 1e-9;
    while (now < end) step();
  }
  void click(const MineOre& ore) { mining.queueClick(ore, now * 1000); }

  struct Strike {
    double at;
    int ore;
  };
  Random random{3};
  MineOreSystem ores;
  PlayerMining mining;
  MinePoint player{200, 534};
  MinePoint crow{400, 560};  // left of the ores: the pigeon takes their right side
  bool facingRight = true;
  bool autoEnabled = false, giantOpen = false, acceptStrikes = true;
  double hitInterval = 0.5;
  int crowTarget = 0;
  double now = 0;
  std::vector<Strike> strikes;
};

TEST(PlayerMiningRhythm, ClicksMadeOnTheWayAreStruckWithTheirSpacingAfterArrival) {
  struct Case {
    std::vector<double> clickTimes;  // seconds, all before the pigeon arrives
  };
  const Case cases[] = {{{0, 0.3}}, {{0, 0.3, 0.6}}, {{0.2, 0.25, 1.0}}};
  for (const Case& c : cases) {
    HandRoom room;
    MineOre& ore = room.addOre(528, 564);
    const int id = ore.id;
    for (double t : c.clickTimes) {
      room.runFor(t - room.now);
      room.click(*room.ores.getOreById(id));
    }
    room.runFor(4);
    ASSERT_EQ(room.strikes.size(), c.clickTimes.size());
    const MinePoint stand = PlayerMining::standPoint(*room.ores.getOreById(id), 1);
    EXPECT_DOUBLE_EQ(room.player.x, stand.x);
    EXPECT_DOUBLE_EQ(room.player.y, stand.y);
    EXPECT_FALSE(room.facingRight);  // turned to the ore on its left
    EXPECT_GT(room.strikes[0].at, c.clickTimes.back());  // nothing is struck on the way
    for (size_t i = 1; i < c.clickTimes.size(); ++i)
      EXPECT_NEAR(room.strikes[i].at - room.strikes[0].at, c.clickTimes[i] - c.clickTimes[0], kStepSeconds + 1e-9)
          << "click " << i;
    EXPECT_FALSE(room.mining.hasQueuedClicks());
  }
}

TEST(PlayerMiningRhythm, AClickDuringAReplayIsStruckNext) {
  HandRoom room;
  const int id = room.addOre(528, 564).id;
  room.click(*room.ores.getOreById(id));
  room.runFor(1);
  room.click(*room.ores.getOreById(id));  // a second after the first
  while (room.strikes.empty() && room.now < 5) room.step();
  ASSERT_EQ(room.strikes.size(), 1u);
  const double arrival = room.strikes[0].at;
  room.runFor(0.2);
  room.click(*room.ores.getOreById(id));  // goes in at the replay's clock, before the second
  room.step();
  ASSERT_EQ(room.strikes.size(), 2u);
  EXPECT_LT(room.strikes[1].at - arrival, 0.25);
  room.runFor(1);
  ASSERT_EQ(room.strikes.size(), 3u);
  EXPECT_NEAR(room.strikes[2].at - arrival, 1, kStepSeconds + 1e-9);  // the second kept its place
}

TEST(PlayerMiningApproach, PathsGoRoundTheFootBoxAndEndAtTheStandPoint) {
  Random random(1);
  MineOreSystem ores(random);
  MineOre ore;
  ore.x = 528;
  ore.y = 564;
  const PlayerMining::Rect foot = PlayerMining::footBox(ore);
  struct Case {
    MinePoint from;
    int side;
    size_t waypoints;  // the stand point included
  };
  const Case cases[] = {
      {{200, 534}, 1, 1},  // above the foot box all the way: straight
      {{700, 560}, 1, 1},  // from the same side
      {{470, 600}, 1, 2},  // below on the left: round a corner
      {{480, 557}, 1, 2},  // pressed against the box's left end
      {{520, 568}, 1, 2},  // just under it
      {{600, 600}, -1, 2},
  };
  for (const Case& c : cases) {
    const MinePoint stand = PlayerMining::standPoint(ore, c.side);
    const std::vector<MinePoint> path = PlayerMining::planApproach(c.from, stand, foot);
    ASSERT_EQ(path.size(), c.waypoints) << c.from.x << "," << c.from.y;
    EXPECT_DOUBLE_EQ(path.back().x, stand.x);
    EXPECT_DOUBLE_EQ(path.back().y, stand.y);
    MinePoint at = c.from;
    for (const MinePoint& p : path) {
      EXPECT_TRUE(PlayerMining::segmentClear(at, p, foot)) << c.from.x << "," << c.from.y;
      at = p;
    }
  }
  // A detour is the shortest clear one: round the near corner, not the far side.
  const std::vector<MinePoint> round = PlayerMining::planApproach({470, 600}, PlayerMining::standPoint(ore, 1), foot);
  EXPECT_GT(round.front().x, foot.right);
  EXPECT_GT(round.front().y, foot.bottom);
}

TEST(PlayerMiningApproach, TheSideFollowsTheCrowAndAChangeWalksANewPath) {
  HandRoom room;
  const int id = room.addOre(528, 564).id;
  room.click(*room.ores.getOreById(id));
  room.step();
  EXPECT_EQ(room.mining.approachX, 1);
  room.crow = {700, 560};  // the crow went round: the pigeon takes the left
  room.step();
  EXPECT_EQ(room.mining.approachX, -1);
  room.runFor(4);
  ASSERT_EQ(room.strikes.size(), 1u);
  EXPECT_DOUBLE_EQ(room.player.x, PlayerMining::standPoint(*room.ores.getOreById(id), -1).x);
  EXPECT_TRUE(room.facingRight);
}

TEST(PlayerMiningCancel, CancellingDropsTargetAndClicksAndHoldsAutomaticMiningForASecond) {
  HandRoom room;
  const int id = room.addOre(528, 564).id;
  room.autoEnabled = true;
  room.crowTarget = id;
  room.click(*room.ores.getOreById(id));
  room.click(*room.ores.getOreById(id));
  room.runFor(0.5);
  room.mining.cancel(room.now * 1000);
  EXPECT_EQ(room.mining.targetId, 0);
  EXPECT_FALSE(room.mining.hasQueuedClicks());
  EXPECT_FALSE(room.mining.movementDirection(room.player).has_value());
  room.runFor(0.9);
  EXPECT_EQ(room.mining.targetId, 0);  // still quiet
  room.runFor(0.2);
  EXPECT_EQ(room.mining.targetId, id);
  EXPECT_TRUE(room.strikes.empty());
}

TEST(PlayerMiningAuto, TakesTheCrowsTargetStrikesOnArrivalThenEveryCrowInterval) {
  HandRoom room;
  room.addOre(300, 564);
  const int crowOre = room.addOre(700, 564).id;
  room.crow = {640, 560};
  room.crowTarget = crowOre;
  room.autoEnabled = true;
  room.player = PlayerMining::standPoint(*room.ores.getOreById(crowOre), 1);
  room.step();
  ASSERT_EQ(room.strikes.size(), 1u);  // at once
  EXPECT_EQ(room.strikes[0].ore, crowOre);
  room.runFor(2);
  EXPECT_EQ(room.strikes.size(), 5u);  // then every 0.5 s
  for (size_t i = 1; i < room.strikes.size(); ++i)
    EXPECT_NEAR(room.strikes[i].at - room.strikes[i - 1].at, 0.5, kStepSeconds + 1e-9);
}

TEST(PlayerMiningAuto, AManualClickTakesOverAtOnceAndAutomaticMiningWaitsASecondAfterIt) {
  HandRoom room;
  const int crowOre = room.addOre(700, 564).id;
  const int other = room.addOre(300, 564).id;
  room.crow = {640, 560};
  room.crowTarget = crowOre;
  room.autoEnabled = true;
  room.player = PlayerMining::standPoint(*room.ores.getOreById(crowOre), 1);
  room.step();
  room.click(*room.ores.getOreById(other));
  EXPECT_EQ(room.mining.targetId, other);
  room.runFor(8);
  ASSERT_GE(room.strikes.size(), 2u);
  EXPECT_EQ(room.strikes[1].ore, other);
  EXPECT_EQ(room.mining.targetId, crowOre);  // back to work after the quiet second
  EXPECT_EQ(room.strikes.back().ore, crowOre);
}

TEST(PlayerMiningAuto, WithoutAutomaticMiningNothingIsTaken) {
  HandRoom room;
  room.crowTarget = room.addOre(528, 564).id;
  room.runFor(3);
  EXPECT_EQ(room.mining.targetId, 0);
  EXPECT_TRUE(room.strikes.empty());
}

TEST(PlayerMiningGiant, AGiantOutsideItsWindowIsNeitherTakenNorKept) {
  HandRoom room;
  const int giant = room.addOre(528, 506, true).id;
  room.crowTarget = giant;
  room.autoEnabled = true;
  room.runFor(2);
  EXPECT_EQ(room.mining.targetId, 0);  // not taken automatically while closed

  // A strike refused (the window closed after the click): the target and the clicks go.
  room.giantOpen = true;
  room.autoEnabled = false;
  room.acceptStrikes = false;
  room.click(*room.ores.getOreById(giant));
  room.click(*room.ores.getOreById(giant));
  room.runFor(5);
  EXPECT_EQ(room.strikes.size(), 1u);
  EXPECT_EQ(room.mining.targetId, 0);
  EXPECT_FALSE(room.mining.hasQueuedClicks());
}

TEST(PlayerMiningTarget, ABrokenOreEndsTheTarget) {
  HandRoom room;
  const int id = room.addOre(528, 564).id;
  room.click(*room.ores.getOreById(id));
  room.step();
  room.ores.ores.clear();
  room.step();
  EXPECT_EQ(room.mining.targetId, 0);
  EXPECT_FALSE(room.mining.movementDirection(room.player).has_value());
}

}  // namespace
}  // namespace qwib
