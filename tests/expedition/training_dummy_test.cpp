/*
 * Runs a training dummy and its parrot through simulated time and checks where hits land, how they
 * are counted and when the counts clear. The fixture's dummy reports its hits through a callback
 * that appends to hitPoints, and the length of that vector is what the tests wait on.
 * toggleTraining starts or stops the loop, update moves it on by 10 ms, and the render states are
 * read afterwards. Player position and stats are passed with each update, so a test may change
 * them between steps.
 */
#include "game/expedition/training_dummy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace qwib {
namespace {

// A dummy at its fallback spot (127, 182), the player to its right, recording where hits land.
struct TrainingDummyFixture : ::testing::Test {
  std::vector<Vec2> hitPoints;
  // The callback writes to this fixture's hitPoints, which is declared before the dummy and so
  // outlives it.
  TrainingDummy dummy{[this](double x, double y) { hitPoints.push_back({x, y}); }};
  Vec2 player{300, 250};
  ParrotTrainingStats stats;
  double clock = 0;

  void run(double seconds) {
    // The small margin absorbs rounding in the repeated 0.01 additions, which could otherwise add
    // one step too many.
    for (double t = 0; t < seconds - 1e-9; t += 0.01) {
      dummy.update(0.01, player, stats);
      clock += 0.01;
    }
  }
  // Runs until `count` hits have landed in all; answers the clock at the last one.
  double runUntilHits(std::size_t count, double limit = 30) {
    // The limit, in simulated seconds, ends the loop when hits stop coming. The caller then gets
    // the clock with fewer hits than it asked for.
    while (hitPoints.size() < count && limit > 0) {
      dummy.update(0.01, player, stats);
      clock += 0.01;
      limit -= 0.01;
    }
    return clock;
  }
};

TEST(TrainingDummyPlacement, BesideThePortalOrAtTheHubsFallbackSpot) {
  const struct {
    std::optional<TrainingDummyPortal> portal;
    Vec2 expected;
  } cases[] = {
      {TrainingDummyPortal{600, 400, 40}, {177, 252}},  // e 180, n 135: their floors
      {TrainingDummyPortal{600, 400, 85}, {83, 224}},   // e 220, n 160
      {std::nullopt, {127, 182}},
  };
  for (const auto& c : cases) {
    const Vec2 at = TrainingDummy::positionFor(c.portal);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
  }
  TrainingDummy dummy;
  dummy.setPortal(TrainingDummyPortal{600, 400, 40});
  // setPortal moves the dummy at once; no update is needed before the render state shows the new
  // place.
  EXPECT_EQ(dummy.getTrainingDummyRenderState().x, 177);
}

TEST_F(TrainingDummyFixture, AClickNearTheDummyStartsTheLoopAndEachHitIsRecorded) {
  // The reach is 48 px with the edge included: 49 is refused and 48 is taken.
  EXPECT_FALSE(dummy.toggleTraining(127 + 49, 182));
  EXPECT_FALSE(dummy.isTraining());
  EXPECT_TRUE(dummy.toggleTraining(127 + 48, 182));
  ASSERT_TRUE(dummy.isTraining());

  runUntilHits(1);
  ASSERT_EQ(hitPoints.size(), 1u);
  EXPECT_EQ(hitPoints[0].x, 127);
  EXPECT_EQ(hitPoints[0].y, 182 - 28);
  const TrainingParrotRenderState parrot = dummy.getTrainingParrotRenderState();
  // The player at x 300 is right of the dummy at 127, so the parrot strikes from 32 px on that
  // side and faces left.
  EXPECT_NEAR(parrot.x, 127 + 32, 4) << "struck from the player's side";
  EXPECT_NEAR(parrot.y, 182, 4);
  EXPECT_FALSE(parrot.facingRight);
  ASSERT_EQ(dummy.numbers().size(), 1u);
  const CombatNumber& number = dummy.numbers()[0];
  EXPECT_EQ(number.value, "100");
  EXPECT_EQ(number.color, "#ff4444");
  EXPECT_EQ(number.mergeKey, "training:training_dummy");
  EXPECT_EQ(number.anchorY, 182 - 38);
  EXPECT_EQ(dummy.getTrainingDummyRenderState().animation, TrainingDummyAnimation::HitLeft);

  stats.damage = 150;
  runUntilHits(2);
  const TrainingDummyRenderState state = dummy.getTrainingDummyRenderState();
  // The hit animation changes sides with each hit: left, right, then left again for the third.
  EXPECT_EQ(state.animation, TrainingDummyAnimation::HitRight);
  EXPECT_EQ(state.firstHit, 100);
  EXPECT_EQ(state.lastHit, 150);
  EXPECT_EQ(state.totalDamage, 250);
  EXPECT_EQ(state.hits, 2);
  EXPECT_TRUE(state.showStats);
  runUntilHits(3);
  EXPECT_EQ(dummy.getTrainingDummyRenderState().animation, TrainingDummyAnimation::HitLeft);
}

TEST_F(TrainingDummyFixture, AttackSpeedSetsTheCycle) {
  // Four frames of 0.1 s and a 0.6 s wait, divided by the attack speed factor (at least 0.1).
  const struct {
    double attackSpeedMult;
    double cycle;
  } cases[] = {{0, 1.0}, {1, 0.5}, {-5, 10.0}};
  // The factor is 1 + attackSpeedMult: 0 gives 1.0 / 1 = 1 s, 1 gives 1.0 / 2 = 0.5 s, and -5
  // would give -4, so it is held at 0.1 and the cycle lasts 10 s.
  for (const auto& c : cases) {
    // runUntilHits counts all entries, so the hits of the previous case must go first.
    hitPoints.clear();
    TrainingDummy fresh{[this](double x, double y) { hitPoints.push_back({x, y}); }};
    std::swap(dummy, fresh);
    stats.attackSpeedMult = c.attackSpeedMult;
    dummy.toggleTraining(127, 182);
    const double first = runUntilHits(1);
    const double second = runUntilHits(2);
    // The first hit also includes the parrot's way to the dummy, so the cycle is measured from the
    // first hit to the second. Taking a difference also makes it harmless that the clock runs on
    // between cases.
    EXPECT_NEAR(second - first, c.cycle, 0.05) << c.attackSpeedMult;
  }
}

TEST_F(TrainingDummyFixture, StatisticsClearFiveAndAHalfSecondsAfterTheLastHit) {
  dummy.toggleTraining(127, 182);
  runUntilHits(1);
  // A second click stops the training and still answers true: the result tells that the click was
  // taken, not that training is on.
  EXPECT_TRUE(dummy.toggleTraining(127, 182));
  EXPECT_FALSE(dummy.isTraining());
  EXPECT_EQ(dummy.getTrainingParrotRenderState().state, ParrotCombatState::Return);

  run(5.4);
  EXPECT_TRUE(dummy.statsVisible());
  EXPECT_NEAR(dummy.stats().duration, 5.4, 0.02) << "the duration runs while the reset does";
  EXPECT_EQ(dummy.stats().hits, 1);
  // 5.4 + 0.11 = 5.51 s, just past the 5.5 s reset.
  run(0.11);
  EXPECT_FALSE(dummy.statsVisible());
  EXPECT_EQ(dummy.stats().hits, 0);
  EXPECT_EQ(dummy.stats().totalDamage, 0);
  EXPECT_EQ(dummy.stats().duration, 0);
  EXPECT_EQ(hitPoints.size(), 1u) << "no hit once the training stopped";
}

TEST_F(TrainingDummyFixture, OutsideTrainingTheParrotFollowsThePlayerAroundTheHub) {
  dummy.toggleTraining(127, 182);
  run(0.5);
  dummy.clearTarget();
  EXPECT_FALSE(dummy.isTraining());
  EXPECT_EQ(dummy.getTrainingParrotRenderState().state, ParrotCombatState::Return);
  run(5);
  TrainingParrotRenderState parrot = dummy.getTrainingParrotRenderState();
  EXPECT_EQ(parrot.state, ParrotCombatState::Idle);
  // On the player's left (it came from there), 30 px above.
  EXPECT_LE(std::hypot(parrot.x - (300 - 40), parrot.y - (250 - 30)), 12);

  player = {1050, 10};  // the follow point would leave the hub on the right
  run(0.02);
  EXPECT_EQ(dummy.getTrainingParrotRenderState().state, ParrotCombatState::Follow);
  run(10);
  parrot = dummy.getTrainingParrotRenderState();
  EXPECT_EQ(parrot.state, ParrotCombatState::Idle);
  // The point beside the player is 1050 - 40 = 1010 across; 10 - 30 = -20 would lie above the hub,
  // so the height is held at 0.
  EXPECT_LE(std::hypot(parrot.x - 1010, parrot.y - 0), 12);
  EXPECT_GE(parrot.y, 0);
  EXPECT_TRUE(parrot.facingRight);
}

}  // namespace
}  // namespace qwib
