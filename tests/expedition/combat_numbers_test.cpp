/*
 * Checks the floating combat numbers, which live in a plain vector owned by the caller. A push
 * either merges into a recent entry with the same key and display target or appends a new one,
 * shifted to a free lane. The update then ages and moves the entries, drops expired ones and trims
 * the list to a cap. Because merging and lanes depend on the time left, the order of pushes and
 * updates in each test is part of what it checks. The parrot's incoming damage goes through its
 * own push function onto the same kind of list.
 */
#include "game/expedition/combat_numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qwib {
namespace {

// Timer, duration and priority keep the type's defaults, so a test sets them only where they
// matter. The merge window of 0.18 s is much shorter than the default life of 0.8 s, which lets a
// number stay visible after it has stopped merging.
CombatNumber combatHitAt(double x, double y, double amount, std::string key = "") {
  CombatNumber number;
  number.x = x;
  number.y = y;
  number.amount = amount;
  number.format = CombatNumberFormat::Damage;
  number.kind = CombatNumberKind::Damage;
  number.mergeKey = std::move(key);
  number.mergeTimer = 0.18;
  return number;
}

TEST(CombatNumbers, SameKeyInsideTheWindowMergesIntoOneNumber) {
  std::vector<CombatNumber> list;
  CombatNumber first = combatHitAt(100, 80, 120, "damage:7");
  first.color = "#ff4444";
  first.priority = 2;
  pushCombatNumber(list, first);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, "120");

  updateCombatNumbers(list, 0.1, kRunCombatNumberCap);  // timer 0.7 left of 0.8
  CombatNumber stronger = combatHitAt(140, 90, 30.5, "damage:7");
  stronger.color = "#facc15";
  stronger.priority = 3;
  // The longer life matters for the merge: 0.72 x 1.25 gives 0.9 s, more than the 0.7 s left, so
  // the timer is raised. The weaker hit below would give 0.72 x 0.8 = 0.576 s and therefore
  // changes nothing.
  stronger.timer = stronger.duration = 1.25;
  pushCombatNumber(list, stronger);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].amount, 150.5);
  EXPECT_EQ(list[0].value, "150.5");
  EXPECT_EQ(list[0].hitCount, 2);
  EXPECT_DOUBLE_EQ(list[0].timer, 0.72 * 1.25);
  EXPECT_EQ(list[0].color, "#facc15");
  EXPECT_EQ(list[0].anchorX, 100) << "a merged number stays where it was raised";

  CombatNumber weaker = combatHitAt(100, 80, 1, "damage:7");
  weaker.color = "#ff4444";
  weaker.priority = 2;
  pushCombatNumber(list, weaker);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].hitCount, 3);
  EXPECT_EQ(list[0].color, "#facc15") << "a lower priority keeps the colour";
  EXPECT_DOUBLE_EQ(list[0].timer, 0.72 * 1.25) << "a shorter entry never shortens it";

  // Another key, another display target, or a window run out: a number of its own.
  pushCombatNumber(list, combatHitAt(100, 80, 5, "damage:8"));
  CombatNumber elsewhere = combatHitAt(100, 80, 5, "damage:7");
  elsewhere.displayTarget = kParrotHealthBarTarget;
  pushCombatNumber(list, elsewhere);
  EXPECT_EQ(list.size(), 3u);
  // This outlasts the 0.18 s window but not the numbers themselves, so the next push with the
  // first key has to open a fourth entry. The first stays at 120 + 30.5 + 1 = 151.5.
  updateCombatNumbers(list, 0.2, kRunCombatNumberCap);
  pushCombatNumber(list, combatHitAt(100, 80, 5, "damage:7"));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].amount, 151.5);
}

// Eight numbers at one point fill the seven lanes, and the eighth wraps back to lane 0. Lanes
// alternate left and right and rise 7 px per pair: lane 3 lands at 200 - 36 = 164 across and 300 -
// 14 = 286 down.
TEST(CombatNumbers, CrowdedNumbersTakeFreeLanesThenWrap) {
  std::vector<CombatNumber> list;
  for (int i = 0; i < 8; ++i) pushCombatNumber(list, combatHitAt(200, 300, i));
  const int expectedLane[] = {0, 1, 2, 3, 4, 5, 6, 0};
  const double expectedDx[] = {0, -18, 18, -36, 36, -52, 52, 0};
  const double expectedDy[] = {0, -7, -7, -14, -14, -21, -21, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(list[i].lane, expectedLane[i]) << i;
    EXPECT_EQ(list[i].x, 200 + expectedDx[i]) << i;
    EXPECT_EQ(list[i].y, 300 + expectedDy[i]) << i;
  }

  std::vector<CombatNumber> spread;
  pushCombatNumber(spread, combatHitAt(200, 300, 1));
  pushCombatNumber(spread, combatHitAt(265, 300, 1));  // beyond 64 px across
  pushCombatNumber(spread, combatHitAt(200, 357, 1));  // beyond 56 px down
  CombatNumber status = combatHitAt(200, 300, 1);
  status.kind = CombatNumberKind::Status;
  pushCombatNumber(spread, status);
  CombatNumber heal = combatHitAt(200, 300, 1);
  heal.kind = CombatNumberKind::Heal;
  pushCombatNumber(spread, heal);
  EXPECT_EQ(spread[1].lane, 0);
  EXPECT_EQ(spread[2].lane, 0);
  EXPECT_EQ(spread[3].lane, 0) << "status lines always sit on the first lane";
  EXPECT_EQ(spread[4].lane, 1) << "a status line holds no lane";
  EXPECT_EQ(spread[4].x, 200 - 18 + 30) << "the heal's own offset";

  // A number about to fade gives its lane up.
  updateCombatNumbers(spread, 0.6, kRunCombatNumberCap);
  // After 0.6 s the default life of 0.8 s has 0.2 s left, which is little enough for lane 0 to be
  // given out again while the old number is still listed.
  pushCombatNumber(spread, combatHitAt(200, 300, 1));
  EXPECT_EQ(spread.back().lane, 0);
}

// The score behind the cap is ten times the priority plus the share of life left. After the first
// update the reward stands at 30.05, the fresh hit at 10.95 and the old one at 10.45, so the old
// one goes even though the reward is closer to expiring.
TEST(CombatNumbers, UpdateMovesAgesAndDropsTheLeastImportantOverTheCap) {
  std::vector<CombatNumber> list;
  CombatNumber reward = combatHitAt(0, 100, 1);
  reward.kind = CombatNumberKind::Reward;  // priority 3 by default
  reward.timer = 0.1;
  reward.duration = 1;
  pushCombatNumber(list, reward);
  CombatNumber old = combatHitAt(0, 100, 2);  // priority 1, half gone: 10.5
  old.timer = 0.5;
  old.duration = 1;
  pushCombatNumber(list, old);
  CombatNumber fresh = combatHitAt(0, 100, 3);  // priority 1, full: 11
  fresh.timer = fresh.duration = 1;
  pushCombatNumber(list, fresh);
  // The push may already have moved the number to another lane, so its starting height is read
  // back instead of being taken as 100.
  const double freshY = list[2].y;

  updateCombatNumbers(list, 0.05, 2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].amount, 1);
  EXPECT_EQ(list[1].amount, 3);
  EXPECT_DOUBLE_EQ(list[1].y, freshY - 28 * 0.05);

  // Together the two updates make 0.11 s, just past the reward's 0.1 s.
  updateCombatNumbers(list, 0.06, 2);
  ASSERT_EQ(list.size(), 1u) << "the reward ran out";
  EXPECT_EQ(list[0].amount, 3);
}

// Below 0.1 the text keeps two significant digits, so 0.0999 reads 0.10, while 0.1 itself already
// uses the form with at most one decimal.
TEST(CombatNumbers, IncomingDamageTextAndLook) {
  const struct {
    double amount;
    const char* text;
  } cases[] = {
      {0.05, "-0.050"}, {0.0123, "-0.012"}, {0.0999, "-0.10"},  {0.1, "-0.1"},
      {12.34, "-12.3"}, {40, "-40"},        {2500000, "-2.5M"},
  };
  for (const auto& c : cases) {
    std::vector<CombatNumber> list;
    pushParrotIncomingDamage(list, c.amount);
    ASSERT_EQ(list.size(), 1u) << c.amount;
    EXPECT_EQ(list[0].value, c.text) << c.amount;
  }

  std::vector<CombatNumber> list;
  pushParrotIncomingDamage(list, 6);
  // This reference is read only before the pushes below, because a push may reallocate the vector
  // and leave it dangling.
  const CombatNumber& number = list[0];
  EXPECT_EQ(number.kind, CombatNumberKind::Incoming);
  EXPECT_EQ(number.color, "#fb7185");
  EXPECT_EQ(number.duration, 0.9);
  EXPECT_EQ(number.displayTarget, "parrot-health-bar");
  EXPECT_EQ(number.mergeKey, "incoming:parrot");
  EXPECT_EQ(number.priority, 3);
  pushParrotIncomingDamage(list, 9);
  updateCombatNumbers(list, 0.13, kRunCombatNumberCap);
  pushParrotIncomingDamage(list, 1);
  ASSERT_EQ(list.size(), 2u) << "within 0.12 s they merge, after it they do not";
  EXPECT_EQ(list[0].value, "-15");

  // Zero, negative and NaN amounts must not raise a number of their own.
  for (const double nothing : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    pushParrotIncomingDamage(list, nothing);
  }
  EXPECT_EQ(list.size(), 2u);
}

}  // namespace
}  // namespace qwib
