/*
 * Checks the harm a parrot takes outside ordinary blows: venom that ticks over time and the touch
 * of a giant fly, along with the artifacts that reduce damage. Venom is first applied to the
 * parrot, which stores its strength and remaining ticks, and then takes effect only as the tick
 * function is called with elapsed time. Both kinds of harm add a combat number to the list passed
 * in.
 */
#include "game/expedition/parrot_afflictions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/expedition/combat_numbers.h"

namespace qwib {
namespace {

// Steps the venom by dt for `seconds`, as the parrot's step does, numbers ageing alongside.
int runVenomFor(RunParrot& parrot, double seconds, std::vector<CombatNumber>& numbers, bool keepAlive = false) {
  // Counts calls of the hurt callback, one for each tick that lands, so callers can check ticks
  // apart from health.
  int hurts = 0;
  const double dt = 0.05;
  for (double t = 0; t < seconds - 1e-9; t += dt) {
    tickParrotPoison(
        parrot, dt, numbers, [&] { ++hurts; }, keepAlive);
    updateCombatNumbers(numbers, dt, kRunCombatNumberCap);
  }
  return hurts;
}

TEST(ParrotAfflictions, VenomTicksThreeTimesAtTheStrongestBlowAndARepeatRestartsIt) {
  RunParrot parrot;
  parrot.health = parrot.maxHealth = 400;
  std::vector<CombatNumber> numbers;
  applyCobraVenom(parrot, 50);
  applyCobraVenom(parrot, 30);
  EXPECT_EQ(parrot.poisonDamagePerTick, 50);
  EXPECT_EQ(parrot.poisonTicksRemaining, 3);

  // Ticks are one second apart: none by 0.95 s, the first by 1.05 s and the other two by 3.05 s,
  // which takes 400 down to 400 - 3 * 50 = 250.
  EXPECT_EQ(runVenomFor(parrot, 0.95, numbers), 0);
  EXPECT_EQ(runVenomFor(parrot, 0.1, numbers), 1);
  EXPECT_EQ(parrot.health, 350);
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.back().value, "-50");
  EXPECT_EQ(runVenomFor(parrot, 2.0, numbers), 2);
  EXPECT_EQ(parrot.health, 250);
  EXPECT_EQ(runVenomFor(parrot, 2.0, numbers), 0) << "three ticks over three seconds, then none";
  EXPECT_EQ(parrot.poisonTicksRemaining, 0);

  // Finished venom leaves no strength behind; a running one is refreshed to three ticks.
  applyCobraVenom(parrot, 20);
  // The strongest blow counts only among venoms that overlap. The spent 50 must not carry over, or
  // this 20 would hurt like the old one.
  EXPECT_EQ(parrot.poisonDamagePerTick, 20);
  EXPECT_EQ(runVenomFor(parrot, 1.5, numbers), 1);
  // The weaker 10 renews the count but not the strength, so one tick before and three after it
  // each take 20, leaving 170.
  applyCobraVenom(parrot, 10);
  EXPECT_EQ(parrot.poisonTicksRemaining, 3);
  EXPECT_EQ(runVenomFor(parrot, 3.6, numbers), 3);
  EXPECT_EQ(parrot.health, 250 - 4 * 20);
}

TEST(ParrotAfflictions, VenomCanKillUnlessTheParrotIsKeptAliveAndCatchesUpOnALongStep) {
  for (const bool keepAlive : {false, true}) {
    RunParrot parrot;
    parrot.health = 60;
    std::vector<CombatNumber> numbers;
    int hurts = 0;
    applyCobraVenom(parrot, 50);
    // One step of 3.5 s has to deliver every tick due within it. Kept alive, health goes 60, 10,
    // 1, 1; otherwise it goes 60, 10, 0 and death clears the tick still owed.
    tickParrotPoison(
        parrot, 3.5, numbers, [&] { ++hurts; }, keepAlive);
    if (keepAlive) {
      EXPECT_EQ(hurts, 3);
      EXPECT_EQ(parrot.health, 1);
      EXPECT_TRUE(parrot.isAlive());
    } else {
      EXPECT_EQ(hurts, 2) << "the tick after death never comes";
      EXPECT_EQ(parrot.health, 0);
      EXPECT_EQ(parrot.state, ParrotCombatState::Death);
      EXPECT_EQ(parrot.poisonTicksRemaining, 0);
    }
  }

  RunParrot parrot;
  applyCobraVenom(parrot, 0);
  applyCobraVenom(parrot, -4);
  EXPECT_EQ(parrot.poisonTicksRemaining, 0);
}

TEST(ParrotAfflictions, GiantFlyContactNeedsALivingFlyCloseAndAnUnguardedParrot) {
  const struct {
    const char* label;
    const char* type;
    double distance;
    bool flyDead;
    ParrotCombatState state;
    double hitCooldown;
    bool hit;
  } cases[] = {
      {"touching", "giant-fly", 24.9, false, ParrotCombatState::Follow, 0, true},
      {"out of reach", "giant-fly", 25.1, false, ParrotCombatState::Follow, 0, false},
      {"dead fly", "giant-fly", 10, true, ParrotCombatState::Follow, 0, false},
      {"its minion", "mini-fly", 10, false, ParrotCombatState::Follow, 0, false},
      {"staggered", "giant-fly", 10, false, ParrotCombatState::TakeDamage, 0, false},
      {"on cooldown", "giant-fly", 10, false, ParrotCombatState::Follow, 0.1, false},
      {"attacking", "giant-fly", 10, false, ParrotCombatState::Attacking, 0, true},
  };
  for (const auto& c : cases) {
    RunParrot parrot;
    parrot.x = 300;
    parrot.y = 200;
    parrot.state = c.state;
    parrot.hitCooldown = c.hitCooldown;
    DungeonEnemy fly;
    fly.type = c.type;
    fly.family = enemyFamilyOf(c.type);
    fly.attack = 40;
    // The factors 0.6 and 0.8 form a right triangle with a hypotenuse of 1, so the fly is exactly
    // c.distance away: 24.9 gives offsets of 14.94 and 19.92.
    fly.x = 300 + c.distance * 0.6;
    fly.y = 200 + c.distance * 0.8;
    if (c.flyDead) fly.health = 0;
    std::vector<DungeonEnemy> enemies{DungeonEnemy{}, fly};  // the first one is far away
    // This fly is of the right family but out of reach, so the search has to go on past it to find
    // the second one.
    enemies[0].family = EnemyFamily::GiantFly;
    std::vector<CombatNumber> numbers;

    EXPECT_EQ(applyGiantFlyContactDamage(parrot, enemies, 0.9, numbers), c.hit) << c.label;
    if (!c.hit) {
      EXPECT_EQ(parrot.health, 100) << c.label;
      EXPECT_TRUE(numbers.empty()) << c.label;
      continue;
    }
    // Touch deals half the fly's attack times the multiplier passed in: 0.5 * 40 * 0.9 = 18,
    // leaving 82.
    EXPECT_DOUBLE_EQ(parrot.health, 100 - 0.5 * 40 * 0.9) << c.label;
    EXPECT_EQ(numbers.size(), 1u) << c.label;
    EXPECT_EQ(parrot.hitCooldown, 2) << c.label;
    // A parrot in mid-attack loses health but is not staggered, so touching the fly does not break
    // off its blow.
    if (c.state == ParrotCombatState::Attacking) {
      EXPECT_EQ(parrot.state, ParrotCombatState::Attacking) << c.label;
    } else {
      EXPECT_EQ(parrot.state, ParrotCombatState::TakeDamage) << c.label;
      EXPECT_EQ(parrot.stunTimer, 0.3) << c.label;
    }
  }
}

TEST(ParrotAfflictions, EachDamageReductionArtifactTakesFivePercentOff) {
  const std::vector<std::string> none;
  const std::vector<std::string> two{"dmg_reduce_5", "sp_gain_10", "dmg_reduce_5"};
  EXPECT_EQ(getParrotDamageTakenMultiplier(none), 1);
  // The reductions multiply, giving 0.9025 and not 0.90, and the same artifact held twice counts
  // twice.
  EXPECT_DOUBLE_EQ(getParrotDamageTakenMultiplier(two), 0.95 * 0.95);
}

}  // namespace
}  // namespace qwib
