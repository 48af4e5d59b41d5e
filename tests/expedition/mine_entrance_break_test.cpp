/*
 * Drives a scripted sequence in which the parrot flies to the mine entrance, strikes it three
 * times and breaks it. The fixture advances sequence and parrot together in 0.01 s steps and logs
 * the callbacks as strings, so both their number and their order can be compared. Starting takes
 * over the parrot and drops its enemy target; finishing or cancelling lets it go again.
 */
#include "game/expedition/mine_entrance_break.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/expedition/parrot_damage_batcher.h"

namespace qwib {
namespace {

// A parrot left of the entrance, the sequence's callbacks logged in order.
struct MineEntranceBreakFixture : ::testing::Test {
  std::vector<std::string> log;
  FloorOneMineEntranceBreak sequence{[this](double x, double y) {
    log.push_back("parrotHit " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
  }};
  RunParrot parrot;

  MineEntranceBreakFixture() {
    parrot.x = 300;
    parrot.y = 600;
  }
  bool begin() {
    return sequence.start(
        parrot, [this] { log.push_back("hit"); }, [this] { log.push_back("complete"); });
  }
  // Steps the parrot as its own step does: hit cooldown down, then the sequence.
  void step(double seconds, bool inRoom = true, double attackSpeed = 1) {
    // Adding 0.01 repeatedly leaves a rounding error, so the small margin keeps a sum just under
    // the end from causing one extra step.
    for (double t = 0; t < seconds - 1e-9; t += 0.01) {
      parrot.hitCooldown = std::max(0.0, parrot.hitCooldown - 0.01);
      sequence.update(parrot, 0.01, attackSpeed, 1, inRoom);
    }
  }
  long hitsLogged() const { return std::count(log.begin(), log.end(), "hit"); }
};

TEST_F(MineEntranceBreakFixture, TheThirdHitBreaksTheEntrance) {
  parrot.targetEnemyId = 9;
  ASSERT_TRUE(begin());
  EXPECT_FALSE(begin()) << "one sequence at a time";
  EXPECT_TRUE(sequence.isActive());
  EXPECT_EQ(parrot.targetEnemyId, 0u);

  step(1.6);  // 186 px at 1.35 * 90 px/s
  EXPECT_EQ(parrot.state, ParrotCombatState::Attacking);
  EXPECT_NEAR(parrot.x, 512 - 42, 6) << "from the side it came from";
  EXPECT_NEAR(parrot.y, 676, 6);
  EXPECT_TRUE(log.empty());

  // The approach takes about 186 / 121.5 = 1.53 s, so the first blow falls between 1.6 and 1.85 s.
  // The parrot's hit is reported before the entrance's.
  step(0.25);
  ASSERT_EQ(log, (std::vector<std::string>{"parrotHit 512,676", "hit"}));
  step(0.7);  // four frames and the wait, 0.65 s a cycle
  EXPECT_EQ(hitsLogged(), 2);
  EXPECT_TRUE(sequence.isActive());
  step(0.7);
  EXPECT_EQ(hitsLogged(), 3);
  EXPECT_EQ(log.back(), "complete");
  EXPECT_FALSE(sequence.isActive());
  EXPECT_EQ(parrot.state, ParrotCombatState::Return);
  step(2);
  EXPECT_EQ(hitsLogged(), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 1);
}

TEST_F(MineEntranceBreakFixture, TheParrotCannotDieMeanwhileAndAStaggerResumesTheApproach) {
  ASSERT_TRUE(begin());
  step(0.5);
  ParrotDamageBatcher batcher;
  std::vector<CombatNumber> numbers;
  // The blow far exceeds the parrot's health, so only keepParrotAlive, asked of the running
  // sequence, stops the flush at 1.
  batcher.queue(parrot, 500, 0.6, 0.2);
  batcher.advance(0.1);
  ParrotDamageBatcher::FlushOptions options;
  options.keepParrotAlive = sequence.keepsParrotAlive();
  batcher.flush(parrot, numbers, options);
  EXPECT_EQ(parrot.health, 1);
  ASSERT_EQ(parrot.state, ParrotCombatState::TakeDamage);

  const double x = parrot.x;
  step(0.01);
  EXPECT_EQ(parrot.state, ParrotCombatState::Attack);
  EXPECT_GT(parrot.x, x);
  step(3);
  EXPECT_EQ(hitsLogged(), 3);
  EXPECT_FALSE(sequence.keepsParrotAlive());
}

TEST_F(MineEntranceBreakFixture, LeavingTheRoomOrDyingCancels) {
  ASSERT_TRUE(begin());
  // The second blow is due 0.65 s after the first, hence after 2.25 s at the earliest, so exactly
  // one has landed here.
  step(2);
  ASSERT_EQ(hitsLogged(), 1);
  step(0.01, false);
  EXPECT_FALSE(sequence.isActive());
  EXPECT_EQ(parrot.state, ParrotCombatState::Return);
  step(2);
  EXPECT_EQ(hitsLogged(), 1);

  ASSERT_TRUE(begin()) << "a cancelled sequence can start over";
  parrot.health = 0;
  parrot.state = ParrotCombatState::Death;
  step(0.01);
  EXPECT_FALSE(sequence.isActive());
  // Cancelling sends a living parrot home but must leave Death in place, or a dead parrot would
  // fly again.
  EXPECT_EQ(parrot.state, ParrotCombatState::Death);
  EXPECT_FALSE(begin()) << "a dead parrot cannot start it";
  EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 0);
}

}  // namespace
}  // namespace qwib
