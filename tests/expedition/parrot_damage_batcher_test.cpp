/*
 * Feeds blows to a damage batcher and checks what reaches the run parrot. Blows are queued, a
 * clock is advanced until the batch is due, and one flush applies the total to health, state,
 * timers and the list of combat numbers. The tests drive queue, advance and flush by hand in that
 * order on a plain RunParrot, so no game is needed. Callbacks write to a local log or flag, which
 * shows their order and whether they ran at all.
 */
#include "game/expedition/parrot_damage_batcher.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qwib {
namespace {

TEST(ParrotDamageBatcher, BlowsInsideTheWindowLandAsOneLossOneNumberAndOneHurt) {
  RunParrot parrot;
  parrot.state = ParrotCombatState::Follow;
  parrot.animFrame = 3;
  ParrotDamageBatcher batcher;
  std::vector<CombatNumber> numbers;
  std::vector<std::string> calls;

  batcher.queue(parrot, 10, 0.2, 0.3, [&] { calls.push_back("first"); });
  EXPECT_FALSE(batcher.advance(0.04));
  batcher.queue(parrot, 5, 0.5, 0.1);
  EXPECT_FALSE(batcher.advance(0.04));
  batcher.queue(parrot, 7, 0.1, 0.6, [&] { calls.push_back("third"); });
  EXPECT_FALSE(batcher.isReady());
  EXPECT_EQ(parrot.health, 100) << "nothing lands before the flush";
  // 0.04 + 0.04 + 0.03 makes 0.11 since the first blow, which is enough where 0.08 was not. The
  // later blows must not restart the wait, or the batch would still be open here.
  EXPECT_TRUE(batcher.advance(0.03));
  EXPECT_TRUE(batcher.isReady());

  ParrotDamageBatcher::FlushOptions options;
  options.onCombat = [&] { calls.push_back("combat"); };
  options.onParrotHurt = [&] { calls.push_back("hurt"); };
  batcher.flush(parrot, numbers, options);

  EXPECT_EQ(parrot.health, 78);
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0].value, "-22");
  EXPECT_EQ(parrot.state, ParrotCombatState::TakeDamage);
  // Stun and cooldown take the largest value in the batch, not the sum, and each on its own: 0.5
  // comes from the second blow, 0.6 from the third.
  EXPECT_EQ(parrot.stunTimer, 0.5);
  EXPECT_EQ(parrot.hitCooldown, 0.6);
  EXPECT_EQ(parrot.animFrame, 0);
  // The second blow was queued without a callback, so it leaves no gap in the order.
  EXPECT_EQ(calls, (std::vector<std::string>{"combat", "first", "third", "hurt"}));

  // The batch is spent: the next blow opens a fresh one.
  EXPECT_FALSE(batcher.isReady());
  EXPECT_FALSE(batcher.advance(1));
  // Flushing an empty batch does nothing, so even the callbacks in the options stay silent.
  batcher.flush(parrot, numbers, options);
  EXPECT_EQ(parrot.health, 78);
  EXPECT_EQ(calls.size(), 4u);
}

TEST(ParrotDamageBatcher, StaggersOnlyAParrotThatIsNotAttackingAndRestartsOnlyAFreshStagger) {
  // An attacking parrot loses health but keeps its state, frame and 0.05 of stun. One already
  // staggering also keeps its 0.05 rather than being raised to 0.4, so repeated hits cannot hold
  // it in the stagger.
  const struct {
    ParrotCombatState before;
    ParrotCombatState after;
    double stunAfter;
    int frameAfter;
  } cases[] = {
      {ParrotCombatState::Attacking, ParrotCombatState::Attacking, 0.05, 2},
      {ParrotCombatState::TakeDamage, ParrotCombatState::TakeDamage, 0.05, 2},
      {ParrotCombatState::Return, ParrotCombatState::TakeDamage, 0.4, 0},
  };
  for (const auto& c : cases) {
    RunParrot parrot;
    parrot.state = c.before;
    parrot.stunTimer = 0.05;
    parrot.animFrame = 2;
    parrot.hitCooldown = 0.9;  // already above the batch's: kept
    ParrotDamageBatcher batcher;
    std::vector<CombatNumber> numbers;
    batcher.queue(parrot, 20, 0.4, 0.5);
    batcher.advance(0.1);
    batcher.flush(parrot, numbers, {});
    const std::string label(parrotCombatStateName(c.before));
    EXPECT_EQ(parrot.health, 80) << label;
    EXPECT_EQ(parrot.state, c.after) << label;
    EXPECT_EQ(parrot.stunTimer, c.stunAfter) << label;
    EXPECT_EQ(parrot.animFrame, c.frameAfter) << label;
    EXPECT_EQ(parrot.hitCooldown, 0.9) << label;
  }
}

TEST(ParrotDamageBatcher, HealthEndsAtZeroAndDeathOrAtOneWhenKeptAlive) {
  for (const bool keepAlive : {false, true}) {
    RunParrot parrot;
    parrot.health = 30;
    ParrotDamageBatcher batcher;
    std::vector<CombatNumber> numbers;
    batcher.queue(parrot, 150, 0.3, 0.4);
    batcher.advance(0.1);
    bool hurt = false;
    ParrotDamageBatcher::FlushOptions options;
    options.keepParrotAlive = keepAlive;
    options.onParrotHurt = [&] { hurt = true; };
    batcher.flush(parrot, numbers, options);
    // 30 − 150 would be −120; the result is held at 0, or at 1 with keepParrotAlive, and that one
    // point also turns the death into a stagger.
    EXPECT_EQ(parrot.health, keepAlive ? 1 : 0);
    EXPECT_EQ(parrot.state, keepAlive ? ParrotCombatState::TakeDamage : ParrotCombatState::Death);
    EXPECT_EQ(numbers.size(), 1u);
    EXPECT_TRUE(hurt);
  }
}

TEST(ParrotDamageBatcher, IgnoresHarmlessBlowsBlowsOnTheDeadAndClearedBatches) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  RunParrot parrot;
  ParrotDamageBatcher batcher;
  std::vector<CombatNumber> numbers;
  for (const double damage : {0.0, -5.0, nan, std::numeric_limits<double>::infinity()}) {
    batcher.queue(parrot, damage, 1, 1);
  }
  // None of the four values opened a batch, so even a full second makes nothing due.
  EXPECT_FALSE(batcher.advance(1));

  bool applied = false;
  batcher.queue(parrot, 10, nan, nan, [&] { applied = true; });
  batcher.clear();
  EXPECT_FALSE(batcher.advance(1));
  batcher.flush(parrot, numbers, {});
  EXPECT_FALSE(applied);

  // A bad stun or cooldown counts as none; the damage still lands.
  batcher.queue(parrot, 10, nan, nan);
  batcher.advance(0.1);
  batcher.flush(parrot, numbers, {});
  EXPECT_EQ(parrot.health, 90);
  EXPECT_EQ(parrot.stunTimer, 0);
  EXPECT_EQ(parrot.hitCooldown, 0);

  RunParrot dead;
  dead.health = 0;
  dead.state = ParrotCombatState::Death;
  batcher.queue(dead, 10, 1, 1);
  EXPECT_FALSE(batcher.advance(1));

  // A parrot that dies between the blows and the flush takes none of them.
  RunParrot dying;
  // The parrot is alive here, so the queue accepts the blow; it is the flush that has to look at
  // its state again.
  batcher.queue(dying, 10, 1, 1, [&] { applied = true; });
  dying.health = 0;
  dying.state = ParrotCombatState::Death;
  numbers.clear();
  batcher.advance(0.1);
  batcher.flush(dying, numbers, {});
  EXPECT_TRUE(numbers.empty());
  EXPECT_FALSE(applied);
}

}  // namespace
}  // namespace qwib
