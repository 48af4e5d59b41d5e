// The giant challenge: trips, the fight's clock, abandon, victory, the time-out collapse,
// its shake and veil, cancel, the layout and the cart's hit box.
#include "game/mine/mine_journey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/base/random.h"
#include "game/mine/mine_formulas.h"

namespace qwib {
namespace {

// Feeds broken steps, positions and respawn times to the journey.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A mine room with one ordinary ore and a journey over it; time moves by `step`.
struct Cave {
  Cave() : random(11), mine(random), journey(mine) {
    MineOreOptions o;
    o.collapseLevel = 2;
    EXPECT_TRUE(mine.prepareNormalOre(o));
    mine.ores.front().hitsRemaining -= 1;  // a dent the trip must keep
    journey.setViewport(1280, 720, 1.5, 1);
  }
  // The 2 is the area. The wall clock here serves only the respawn wait; trips, fight and collapse
  // run on the seconds given to update. A respawnAt of 0 means no wait.
  MineJourneyStart record(double wallNowMs = 1e12, double respawnAt = 0) const {
    return {2, respawnAt, wallNowMs, reducedMotion};
  }
  // The first point is where the pigeon stands, the second the crow. reducedMotion is read at this
  // moment, so a test must set it before calling begin.
  bool begin() { return journey.start(record(), {400, 530}, {620, 540}); }
  // Steps until an event of `type` (or `limit` seconds); returns it, or None.
  MineJourneyEvent runUntil(MineJourneyEventType type, double limit = 90, double step = 1.0 / 60) {
    // Events of other types met on the way are dropped, so a test that needs the order has to call
    // update itself. The 90 s default outlasts a whole 60 s fight with its rides.
    for (double t = 0; t < limit; t += step) {
      const MineJourneyEvent e = journey.update(step);
      if (e.type == type) return e;
    }
    return {};
  }
  bool reducedMotion = false;
  // Members are built in the order they are declared, whatever the constructor's list says: mine
  // is made from random and journey from mine, so these three lines must keep their order.
  Random random;
  MineOreSystem mine;
  MineJourney journey;
};

TEST(MineJourneyTrip, RideToTheGiantSwitchesTheSceneAndArrivesBesideIt) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    Cave cave;
    cave.reducedMotion = reduced;
    const MineOre before = cave.mine.ores.front();
    ASSERT_TRUE(cave.begin());
    EXPECT_TRUE(cave.journey.isTravelling());
    EXPECT_FALSE(cave.begin()) << "a second start while travelling";
    // Copied, since the steps below change the live trip while boardSeconds is still needed to
    // find the switch.
    const MineJourneyTrip trip = *cave.journey.trip();
    if (reduced) {
      EXPECT_DOUBLE_EQ(trip.boardSeconds, 0.15);
    } else {
      // The crow boards 0.1 s after the pigeon: the longer transfer sets the boarding time.
      EXPECT_DOUBLE_EQ(trip.transfers.crow.delay, 0.1);
      EXPECT_DOUBLE_EQ(trip.boardSeconds, std::max(trip.transfers.player.duration, trip.transfers.crow.duration));
    }
    // Up to the switch the mine keeps its ore; the switch brings the giant.
    while (cave.journey.trip()->elapsed + 1e-9 < trip.boardSeconds + 0.55) cave.journey.update(1.0 / 60);
    // The loop ends at most one step past 0.55 s, so at about 0.567 s of riding, still short of
    // the switch near 0.6 s.
    EXPECT_FALSE(cave.journey.trip()->switched);
    ASSERT_EQ(cave.mine.ores.size(), 1u);
    EXPECT_FALSE(cave.mine.ores.front().boss);
    while (!cave.journey.trip()->switched) cave.journey.update(1.0 / 60);
    ASSERT_EQ(cave.mine.ores.size(), 1u);
    const MineOre giant = cave.mine.ores.front();
    EXPECT_TRUE(giant.boss);
    // The journey passes the record's area to the giant, whose HP must equal the formula's result
    // without rounding.
    EXPECT_DOUBLE_EQ(giant.maxHits, mineGiantHp(2));
    EXPECT_FALSE(cave.journey.canDamageBoss()) << "not before the party is out of the cart";

    const MineJourneyEvent arrived = cave.runUntil(MineJourneyEventType::Arrived, 5);
    ASSERT_EQ(arrived.type, MineJourneyEventType::Arrived);
    EXPECT_TRUE(arrived.toBoss);
    const MineOreSystem::Box box = MineOreSystem::oreBox(cave.mine.ores.front());
    // The pigeon gets out left of the giant and the crow right of it, both clear of its box, so
    // neither starts inside the ore.
    EXPECT_LT(arrived.player.x, box.left);
    EXPECT_GT(arrived.crow.x, box.right);
    EXPECT_TRUE(cave.journey.isBossRoom());
    EXPECT_TRUE(cave.journey.canDamageBoss());
    // The clock starts on arrival, so boarding and riding take nothing off the 60 s.
    EXPECT_NEAR(cave.journey.bossSecondsLeft(), 60, 1e-9);
    EXPECT_FALSE(cave.begin()) << "a start in the boss room";
    (void)before;
  }
}

TEST(MineJourneyTrip, TransfersWalkToTheDockThenHopIntoTheSeat) {
  const MineJourneyTransfer in = makeMineJourneyTransfer({0, 0}, {230, 0}, {250, -30}, true, 1, 0.1);
  EXPECT_DOUBLE_EQ(in.walkSeconds, 1);  // 230 px at 230 px/s
  // The parts in order: 0.1 s delay, 1 s walk, 0.28 s hop and 0.1 s at rest in the seat, 1.48 s in
  // all.
  EXPECT_DOUBLE_EQ(in.duration, 0.1 + 1 + 0.28 + 0.1);
  EXPECT_DOUBLE_EQ(in.poseAt(0.05).at.x, 0);
  // At 0.6 s the delay has used 0.1, which leaves 0.5 s of walking at 230 px/s, so 115 px.
  EXPECT_NEAR(in.poseAt(0.6).at.x, 115, 1e-9);
  EXPECT_TRUE(in.poseAt(0.6).walking);
  // The hop ends at 0.1 + 1 + 0.28 = 1.38 s, so 1.4 s falls in the closing rest.
  EXPECT_TRUE(in.poseAt(1.4).seated);
  const MineJourneyTransfer near = makeMineJourneyTransfer({0, 0}, {10, 0}, {20, 0}, true, 1, 0);
  // 10 px at 230 px/s would take only 0.043 s.
  EXPECT_DOUBLE_EQ(near.walkSeconds, 0.18) << "a short walk still takes its floor";
  // Unboarding plays the same path backwards: seated first, on the ground at the end.
  const MineJourneyTransfer out = makeMineJourneyTransfer({0, 0}, {230, 0}, {250, -30}, false, 1, 0.08);
  EXPECT_TRUE(out.poseAt(0.05).seated);
  // The delay and the hop now come first, so half a second of walking begins after 0.36 s and
  // again ends midway between dock and ground.
  EXPECT_NEAR(out.poseAt(0.08 + 0.28 + 0.5).at.x, 115, 1e-9);
  EXPECT_DOUBLE_EQ(out.poseAt(out.duration).at.x, 0);
}

TEST(MineJourneyTrip, TheCartRidesOutAndBackWithTheFadeAtTheSwitch) {
  Cave cave;
  ASSERT_TRUE(cave.begin());
  const double board = cave.journey.trip()->boardSeconds;
  // Runs the trip forward to a moment counted from the end of boarding. It can't go back, so calls
  // must come in rising order; asking for the same moment twice takes no further step.
  const auto at = [&](double ride) {
    while (cave.journey.trip()->elapsed + 1e-9 < board + ride) cave.journey.update(0.01);
    return cave.journey.getRenderState(cave.record());
  };
  const MineJourneyRenderState early = at(0.3);
  // The cart speeds up from its stop at x 528: a quarter of 1400 is 350 px. One 0.01 s step too
  // many moves it about 24 px, which the margin of 30 covers.
  EXPECT_NEAR(early.cartX - 528, 1400 * 0.25, 30);  // (0.3 / 0.6)² of 1400, to a step
  EXPECT_TRUE(early.player.seated);
  // The seat offset is in unscaled cart pixels, so it has to be multiplied by the cart's scale.
  EXPECT_NEAR(early.player.at.x - early.cartX, -8 * early.layout.cartScale, 1e-6) << "passengers ride with the cart";
  EXPECT_TRUE(early.labelKey.empty() && !early.labelSeconds) << "no label while travelling";
  // The screen is nearly covered at 0.6 s, which hides the change of ores and the cart's jump to
  // the left side.
  EXPECT_GT(at(0.6).fadeAlpha, 0.9);
  EXPECT_LT(at(0.9).cartX, 528) << "comes in from the left after the switch";
  EXPECT_DOUBLE_EQ(at(0.9).fadeAlpha, 0);
}

TEST(MineJourneyFight, AbandonRidesBackLeftAndRestoresTheOresWithoutATimer) {
  Cave cave;
  const MineOre dented = cave.mine.ores.front();
  ASSERT_TRUE(cave.begin());
  ASSERT_EQ(cave.runUntil(MineJourneyEventType::Arrived).type, MineJourneyEventType::Arrived);
  // An unknown outcome must be refused without changing anything, or the valid call right after it
  // would fail.
  EXPECT_FALSE(cave.journey.returnToMine("sideways", {0, 0}, {0, 0}));
  ASSERT_TRUE(cave.journey.returnToMine("abandoned", {400, 500}, {700, 500}));
  EXPECT_FALSE(cave.journey.returnToMine("abandoned", {400, 500}, {700, 500})) << "twice";
  EXPECT_FALSE(cave.journey.canDamageBoss()) << "an outcome closes the window";
  const double board = cave.journey.trip()->boardSeconds;
  while (cave.journey.trip()->elapsed < board + 0.3) cave.journey.update(0.01);
  // 0.3 s into the ride is still before the switch, so this is the cart leaving the boss room.
  EXPECT_LT(cave.journey.getRenderState(cave.record()).cartX, 528) << "an abandoned ride leaves to the left";
  const MineJourneyEvent back = cave.runUntil(MineJourneyEventType::Arrived);
  ASSERT_EQ(back.type, MineJourneyEventType::Arrived);
  EXPECT_FALSE(back.toBoss);
  // The party gets out at the mine's own spots beside the cart, 410 and 640, not at the points
  // handed to returnToMine.
  EXPECT_DOUBLE_EQ(back.player.x, 410);
  EXPECT_DOUBLE_EQ(back.crow.x, 640);
  ASSERT_EQ(cave.mine.ores.size(), 1u);
  EXPECT_EQ(cave.mine.ores.front().id, dented.id);
  // The ore comes back from the snapshot taken at the start, with its dent, rather than being made
  // anew with full hits.
  EXPECT_DOUBLE_EQ(cave.mine.ores.front().hitsRemaining, dented.hitsRemaining);
  EXPECT_FALSE(cave.journey.isActive());
  EXPECT_FALSE(cave.journey.outcome());
  EXPECT_TRUE(cave.begin()) << "abandoning starts no respawn wait";
}

TEST(MineJourneyFight, VictoryReturnsToAnEmptyMine) {
  Cave cave;
  ASSERT_TRUE(cave.begin());
  cave.runUntil(MineJourneyEventType::Arrived);
  // Clearing the list by hand plays the part of the last hit; the journey must then keep its
  // snapshot out of the mine.
  cave.mine.ores.clear();  // the giant broke
  ASSERT_TRUE(cave.journey.returnToMine("victory", {400, 500}, {700, 500}));
  ASSERT_EQ(cave.runUntil(MineJourneyEventType::Arrived).type, MineJourneyEventType::Arrived);
  EXPECT_TRUE(cave.mine.ores.empty()) << "the snapshot stays away after a victory";
  EXPECT_FALSE(cave.mine.bossActive);
}

TEST(MineJourneyFight, TheWindowClosesExactlyAtTheDeadlineAndTheCollapseStarts) {
  Cave cave;
  ASSERT_TRUE(cave.begin());
  cave.runUntil(MineJourneyEventType::Arrived);
  // 59.9 s of fight in 0.1 s steps: still open with 0.1 s left.
  for (int i = 0; i < 599; ++i) ASSERT_EQ(cave.journey.update(0.1).type, MineJourneyEventType::None) << i;
  EXPECT_TRUE(cave.journey.canDamageBoss());
  EXPECT_NEAR(cave.journey.bossSecondsLeft(), 0.1, 1e-6);
  EXPECT_TRUE(cave.journey.getRenderState(cave.record()).bossClockRed);
  // This step uses up the last tenth, and the same call that reaches the deadline both reports the
  // collapse and shuts the damage window.
  const MineJourneyEvent e = cave.journey.update(0.1 + 1e-7);
  EXPECT_EQ(e.type, MineJourneyEventType::CollapseStarted);
  EXPECT_FALSE(cave.journey.canDamageBoss());
  EXPECT_FALSE(cave.journey.returnToMine("abandoned", {0, 0}, {0, 0})) << "no cart ride out of a collapse";
  EXPECT_FALSE(cave.begin()) << "nor a new start";
}

TEST(MineJourneyFight, OnlyTheStepsItIsGivenCountAndALongStepCostsAtMostATenth) {
  Cave cave;
  ASSERT_TRUE(cave.begin());
  cave.runUntil(MineJourneyEventType::Arrived);
  const double left = cave.journey.bossSecondsLeft();
  // A paused run does not update the journey: no call, no time. A 5 s stall arrives as one step.
  cave.journey.update(5);
  EXPECT_NEAR(left - cave.journey.bossSecondsLeft(), 0.1, 1e-9);
  // Infinity counts as a broken step and adds nothing; it isn't cut to 0.1 s like the finite 5 s
  // step above.
  for (double bad : {kNaN, -3.0, std::numeric_limits<double>::infinity()}) cave.journey.update(bad);
  EXPECT_NEAR(left - cave.journey.bossSecondsLeft(), 0.1, 1e-9) << "a broken step counts nothing";
}

TEST(MineJourneyCollapse, PhasesImpactsReturnAndEnd) {
  Cave cave;
  const int oreId = cave.mine.ores.front().id;
  ASSERT_TRUE(cave.begin());
  cave.runUntil(MineJourneyEventType::Arrived);
  ASSERT_EQ(cave.runUntil(MineJourneyEventType::CollapseStarted).type, MineJourneyEventType::CollapseStarted);
  // Big steps are cut to 0.1 s, so no impact or phase is skipped.
  std::vector<std::pair<MineJourneyEventType, double>> seen;
  // 40 steps of at most 0.1 s make 4 s, more than the 2.8 s collapse, so the loop ends even if the
  // collapse never does.
  for (int i = 0; i < 40 && cave.journey.isCollapsing(); ++i) {
    const MineJourneyEvent e = cave.journey.update(0.5);
    // Once the collapse has finished there is no state left to read, so its length is filled in by
    // hand for the last event.
    const double t = cave.journey.isCollapsing() ? cave.journey.collapseState()->elapsed : 2.8;
    if (e.type != MineJourneyEventType::None) seen.push_back({e.type, t});
    if (e.type == MineJourneyEventType::CollapseReturned) {
      ASSERT_EQ(cave.mine.ores.size(), 1u);
      // The same id shows that the ore was restored at 1.6 s, under full black, while the collapse
      // itself runs on to 2.8 s.
      EXPECT_EQ(cave.mine.ores.front().id, oreId);
      const MineOreSystem::Box b = MineOreSystem::oreBox(cave.mine.ores.front());
      // After a time-out no cart brings the party home; they are put 14 px outside either side of
      // the restored ore.
      EXPECT_DOUBLE_EQ(e.player.x, b.left - 14);
      EXPECT_DOUBLE_EQ(e.crow.x, b.right + 14);
      EXPECT_FALSE(cave.journey.isBossRoom());
      EXPECT_TRUE(cave.journey.isTransitioning()) << "the dark lasts past the return";
    }
  }
  using T = MineJourneyEventType;
  const std::vector<std::pair<T, double>> want = {{T::CollapseImpact, 0.3},   {T::CollapseImpact, 0.6},
                                                  {T::CollapseImpact, 0.9},   {T::CollapseImpact, 1.2},
                                                  {T::CollapseReturned, 1.6}, {T::CollapseFinished, 2.8}};
  // Must stop the test when the sizes differ, since the loop below indexes both lists by the same
  // i.
  ASSERT_EQ(seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen[i].first, want[i].first) << i;
    EXPECT_NEAR(seen[i].second, want[i].second, 1e-6) << i;
  }
  EXPECT_FALSE(cave.journey.isActive());
  EXPECT_TRUE(cave.begin()) << "a time-out starts no respawn wait";
}

// The rows must stay in rising time, because one cave is stepped through all of them. The veil
// grows evenly, 0.24 at 0.55 s and 0.48 at 1.1 s, and is gone once the ores are back.
TEST(MineJourneyCollapse, ShakeVeilAndBlackCoverOverTime) {
  struct Case {
    double t;
    double veil, black;
    bool shakes;
  } cases[] = {
      {0.0, 0, 0, false},  {0.55, 0.24, 0, true}, {1.1, 0.48, 0.3, true},
      {1.65, 0, 1, false},  {1.85, 0, 1, false},   {2.3, 0, 0.5, false},
  };
  for (bool reduced : {false, true}) {
    Cave cave;
    cave.reducedMotion = reduced;
    ASSERT_TRUE(cave.begin());
    cave.runUntil(MineJourneyEventType::Arrived);
    cave.runUntil(MineJourneyEventType::CollapseStarted);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "t=" << c.t << " reduced=" << reduced);
      while (cave.journey.collapseState()->elapsed + 1e-9 < c.t) cave.journey.update(0.005);
      const MineJourneyRenderState r = cave.journey.getRenderState(cave.record());
      EXPECT_NEAR(r.veilAlpha, c.veil, 0.01);
      // The black cover is climbing at 1.1 s, from 0 at 0.55 to full at 1.65, so this row gets a
      // wider band than the others.
      if (c.t == 1.1) {
        EXPECT_GT(r.blackAlpha, 0.2);
        EXPECT_LT(r.blackAlpha, 0.4);
      } else {
        EXPECT_NEAR(r.blackAlpha, c.black, 0.02);
      }
      EXPECT_EQ(r.debris, !reduced && c.t < 1.6);  // no case sits on 1.6 itself
      EXPECT_FALSE(r.bossSecondsLeft) << "no clock over a collapse";
      const MineJourneyPoint s = cave.journey.getCollapseShake(1.5);
      // Both calls fall on the same moment with no update between them, so they differ only by the
      // zoom and can be compared.
      const MineJourneyPoint s1 = cave.journey.getCollapseShake(1);
      if (c.shakes && !reduced) {
        EXPECT_GT(std::abs(s1.x) + std::abs(s1.y), 0);
        EXPECT_NEAR(s.x, s1.x / 1.5, 1e-9) << "whole screen pixels divided by the zoom";
        // The 0.5 is the most that rounding to a whole pixel can add to the largest swing, 1.45 ×
        // 19 = 27.55.
        EXPECT_LE(std::abs(s1.x), 1.45 * 19 + 0.5);
      } else {
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 0);
      }
    }
  }
}

TEST(MineJourneyCancel, RestoresTheSnapshotFromEveryStateButVictory) {
  enum class At { Boarding, BossRoom, Collapse, BackAfterVictory };
  for (At at : {At::Boarding, At::BossRoom, At::Collapse, At::BackAfterVictory}) {
    SCOPED_TRACE(static_cast<int>(at));
    Cave cave;
    const int oreId = cave.mine.ores.front().id;
    ASSERT_TRUE(cave.begin());
    // Boarding skips this, so its cancel comes before the switch, while the mine still holds its
    // own ore.
    if (at != At::Boarding) cave.runUntil(MineJourneyEventType::Arrived);
    if (at == At::Collapse) cave.runUntil(MineJourneyEventType::CollapseImpact);
    if (at == At::BackAfterVictory) {
      // The victory must be under way but not finished: 0.1 s into the return the journey is
      // active, and cancelling it must not bring the old ore back.
      cave.mine.ores.clear();
      cave.journey.returnToMine("victory", {0, 0}, {0, 0});
      cave.journey.update(0.1);
    }
    cave.journey.cancel();
    EXPECT_FALSE(cave.journey.isActive());
    EXPECT_FALSE(cave.journey.outcome());
    EXPECT_FALSE(cave.mine.bossActive);
    if (at == At::BackAfterVictory) {
      EXPECT_TRUE(cave.mine.ores.empty());
    } else {
      ASSERT_EQ(cave.mine.ores.size(), 1u);
      EXPECT_EQ(cave.mine.ores.front().id, oreId);
    }
    EXPECT_TRUE(cave.begin()) << "a fresh start after a cancel";
  }
  // A journey that never started has no snapshot, so restoring here would wipe the ore.
  Cave idle;
  idle.journey.cancel();
  EXPECT_EQ(idle.mine.ores.size(), 1u) << "cancelling nothing leaves the mine alone";
}

TEST(MineJourneyStartRules, RespawnWaitAndHostileValues) {
  const double now = 1.7e12;
  // Times are in wall-clock milliseconds. A past time is kept as it is, a far one is cut to now +
  // 60000, and NaN, negative or infinite ones become 0, so a damaged save can't lock the cart for
  // long.
  struct Case {
    double respawnAt;
    bool starts;
    double normalized;
  } cases[] = {
      {0, true, 0},
      {now - 1, true, now - 1},
      {now + 30000, false, now + 30000},
      {now + 3.15e10, false, now + 60000},  // a year ahead: one minute at most
      {kNaN, true, 0},
      {-5, true, 0},
      {std::numeric_limits<double>::infinity(), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.respawnAt);
    EXPECT_DOUBLE_EQ(normalizeMineBossRespawnAt(c.respawnAt, now), c.normalized);
    Cave cave;
    EXPECT_EQ(cave.journey.start(cave.record(now, c.respawnAt), {400, 530}, {620, 540}), c.starts);
  }
  // Non-finite positions board from the defaults.
  Cave cave;
  // Each point has one bad coordinate: the pigeon's x falls back to 410 and the crow's y to 548.
  ASSERT_TRUE(cave.journey.start(cave.record(), {kNaN, 1}, {2, kNaN}));
  EXPECT_DOUBLE_EQ(cave.journey.trip()->transfers.player.ground.x, 410);
  EXPECT_DOUBLE_EQ(cave.journey.trip()->transfers.crow.ground.y, 548);
}

TEST(MineJourneyLabel, ChallengeCountdownAndReturn) {
  Cave cave;
  const double now = 1e12;
  MineJourneyRenderState r = cave.journey.getRenderState(cave.record(now, now + 12300));
  // 12300 ms is 12.3 s, shown as 13, so the label doesn't reach 0 while some of the wait remains.
  EXPECT_EQ(r.labelSeconds, 13) << "seconds left rounded up";
  EXPECT_STREQ(r.labelColor, "#f59e0b");
  EXPECT_DOUBLE_EQ(r.labelSize, 22);
  // A respawn time equal to now already counts as over.
  r = cave.journey.getRenderState(cave.record(now, now));
  EXPECT_EQ(r.labelKey, "misc.mineCartChallenge");
  EXPECT_DOUBLE_EQ(r.area, 2);
  ASSERT_TRUE(cave.begin());
  cave.runUntil(MineJourneyEventType::Arrived);
  r = cave.journey.getRenderState(cave.record());
  EXPECT_EQ(r.labelKey, "misc.mineCartReturn");
  EXPECT_STREQ(r.labelColor, "#ffe0a2");
  ASSERT_TRUE(r.bossSecondsLeft);
  EXPECT_FALSE(r.bossClockRed);
}

// The view is centred on y 468, so 720 px at zoom 1.5 shows 480 and ends at 708. The cart line
// sits 44 px plus a screen margin above that, 80 px or 28 when compact, and no lower than 660:
// 1080 px at zoom 1 would give 884.
TEST(MineJourneyLayout, CartLineScaleAndLabelOverScreenSizes) {
  struct Case {
    double width, height, zoom;
    bool bossRoom;
    bool compact;
    double cartY;
    bool labelAbove;
  } cases[] = {
      {1280, 720, 1.5, false, false, 708 - 44 - 80 / 1.5, false},  // h 480
      {1280, 720, 1.5, true, true, 708 - 44 - 28 / 1.5, true},     // the boss room needs 650; crowds the bottom
      {1920, 1080, 1, false, false, 660, false},                   // clamped to 660
      {390, 640, 1, false, false, 660, true},                      // narrow phone
      {1280, 600, 1.5, false, true, 668 - 44 - 28 / 1.5, true},    // h 400
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " boss=" << c.bossRoom);
    Random random(1);
    MineOreSystem mine(random);
    const MineJourneyLayout l = layoutJourneyScene(mine, c.bossRoom, {c.width, c.height, c.zoom, 1});
    EXPECT_EQ(l.compact, c.compact);
    EXPECT_DOUBLE_EQ(l.cartScale, c.compact ? 2 : 3);
    EXPECT_NEAR(l.cartY, c.cartY, 1e-9);
    // y grows downwards, so a smaller label y means the label is above the cart line.
    EXPECT_EQ(l.cartLabelY < l.cartY, c.labelAbove);
    if (!c.labelAbove) {
      EXPECT_DOUBLE_EQ(l.cartLabelY, l.cartY + 26);
    }
  }
}

TEST(MineJourneyLayout, TheGiantShrinksToFitButNeverGrows) {
  Random random(1);
  MineOreSystem mine(random);
  mine.startBoss(0);
  // The call also sets the giant's visualScale in the mine, which is what this test reads; the
  // layout it returns isn't needed.
  layoutJourneyScene(mine, true, {1920, 1080, 1, 1});
  EXPECT_DOUBLE_EQ(mine.ores.front().visualScale, 12) << "room enough: natural size";
  layoutJourneyScene(mine, true, {390, 500, 1.5, 1});
  const MineOre& giant = mine.ores.front();
  EXPECT_LT(giant.visualScale, 12);
  const MineOreSystem::Box b = MineOreSystem::oreBox(giant);
  // 390 px at zoom 1.5 shows 260 px of the room, and 150 are kept free at the sides, so the giant
  // may be 110 px wide.
  EXPECT_LE(b.right - b.left, 390 / 1.5 - 150 + 1e-9);
  // Its bar and label (56 px over it) stay clear of the area title (56 screen px at the top).
  EXPECT_GE(b.top - 56, 468 - 500 / 1.5 / 2 + 56 / 1.5 - 1e-9);
}

TEST(MineJourneyHitBox, CartAndLabelBoxes) {
  Cave cave;
  cave.journey.setViewport(1280, 720, 1.5, 1);  // cart line 660 at scale 3, label 26 px below
  // The test points are offsets from the layout's own lines, so they follow the cart if the layout
  // moves it.
  const MineJourneyLayout& l = cave.journey.layout();
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {
      {528, l.cartY - 10, true},           {528 + 52, l.cartY, true},       {528 + 53, l.cartY, false},
      {528, l.cartY - 60, true},           {528, l.cartY - 61, false},      {528, l.cartY + 20, true},
      {528 + 120, l.cartLabelY + 10, true}, {528 + 126, l.cartLabelY, false}, {528, l.cartLabelY + 18, true},
      {528, l.cartLabelY + 19, false},     {kNaN, l.cartY, false},          {528, kNaN, false},
  };
  // The edges belong to the box: 52 px aside and 60 px above the line still hit, one more misses.
  // The label has its own wider box, and NaN in either coordinate is a miss.
  for (const Case& c : cases) EXPECT_EQ(cave.journey.isPointInsideCart(c.x, c.y), c.inside) << c.x << "," << c.y;
}

}  // namespace
}  // namespace qwib
