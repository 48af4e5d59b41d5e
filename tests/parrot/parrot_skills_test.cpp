/*
 * Checks the arithmetic on a parrot's skill points: spending, refunding, adding, and the
 * multipliers that decide how many are earned. Most cases load a parrot from JSON text, call one
 * function and compare the result. Stored amounts are compared as JSON text, because an amount may
 * be kept as a number or, when large, as a string. The last tests cover the progress score and the
 * two ways the parrot takes over level and experience from the expedition.
 */
#include "game/parrot/parrot_skills.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "game/base/js_text.h"
#include "tests/parrot/parrot_fixture.h"

namespace qwib {
namespace {

using parrot_test::loadParrot;

// Both arguments go into the JSON as they are, so an amount stored as a string has to bring its
// own escaped quotes.
ParrotState withPoints(const std::string& stored, const std::string& skills = "{}") {
  return loadParrot(R"({"skillPoints": )" + stored + R"(, "skills": )" + skills + "}");
}

TEST(ParrotSkills, SpendablePointsAreTheFlooredNumber) {
  // Negative amounts count as 0 and fractions are cut off. "1e400" is beyond a double and becomes
  // DBL_MAX, so callers never get infinity.
  const std::pair<const char*, double> cases[] = {
      {"0", 0}, {"-5", 0}, {"12.7", 12}, {"\"12345678901234567890\"", 12345678901234567000.0}, {"\"1e400\"", DBL_MAX}};
  for (const auto& [stored, expected] : cases)
    EXPECT_EQ(spendableParrotSkillPoints(withPoints(stored)), expected) << stored;
}

TEST(ParrotSkills, InvestingTakesWhatIsThere) {
  struct Case {
    const char* label;
    const char* stored;
    double chosen;
    bool invested;
    double hp;
    const char* left;
  };
  // The choice is floored and then limited to what is there: 2.9 invests 2, and 25 out of 10
  // invests 10. A refused investment leaves the stored amount alone, even the half point. In the
  // last row 5 is too small to show at that amount's precision.
  const Case cases[] = {
      {"as chosen", "10", 4, true, 4, "6"},
      {"capped at what is there", "10", 25, true, 10, "0"},
      {"fractions floor", "10", 2.9, true, 2, "8"},
      {"less than a point", "10", 0.5, false, 0, "10"},
      {"NaN", "10", std::nan(""), false, 0, "10"},
      {"nothing to spend", "0.5", 1, false, 0, "0.5"},
      {"a big stored amount", "\"12345678901234567890\"", 5, true, 5, "\"12345678901234567000\""},
  };
  for (const Case& c : cases) {
    ParrotState parrot = withPoints(c.stored);
    EXPECT_EQ(investParrotSkillPoints(parrot, ParrotSkill::Hp, c.chosen), c.invested) << c.label;
    EXPECT_EQ(parrot.skills.hp, c.hp) << c.label;
    // Comparing the text also pins the stored type, since an amount kept as a string prints with
    // quotes.
    EXPECT_EQ(js::stringify(parrot.skillPoints), c.left) << c.label;
  }
  ParrotSkill skill;
  EXPECT_TRUE(parseParrotSkill("lifeRegen", skill));
  EXPECT_EQ(skill, ParrotSkill::LifeRegen);
  EXPECT_FALSE(parseParrotSkill("armor", skill));
}

TEST(ParrotSkills, ResetCostsTheRootOfAHundredthOfTheInvestment) {
  struct Case {
    const char* skills;
    double cost;
    bool reset;
    const char* points;  // after the reset, from 0
  };
  // The cost is rounded up and is at least 1. With 150 invested, the root of 1.5 is about 1.22, so
  // the reset costs 2 and gives back 148. The refund itself can pay the cost, as these parrots
  // start with 0 points. With nothing invested the reset is refused.
  const Case cases[] = {
      {R"({"hp": 100, "lifeRegen": 30, "damage": 20})", 2, true, "148"},
      {R"({"hp": 1})", 1, true, "0"},
      {R"({"damage": 10000})", 10, true, "9990"},
      {R"({})", 1, false, "0"},
  };
  for (const Case& c : cases) {
    ParrotState parrot = withPoints("0", c.skills);
    EXPECT_EQ(parrotSkillResetCost(parrot), c.cost) << c.skills;
    EXPECT_EQ(resetParrotSkills(parrot), c.reset) << c.skills;
    EXPECT_EQ(js::stringify(parrot.skillPoints), c.points) << c.skills;
    EXPECT_EQ(investedParrotSkillPoints(parrot), 0) << c.skills;
  }
}

TEST(ParrotSkills, AddingAndSubtractingGoThroughStoredAmounts) {
  // Adding 10 gives 9007199254741000, past the largest integer a double holds without gaps
  // (9007199254740991), so the amount changes from a number to a string.
  ParrotState parrot = withPoints("9007199254740990");
  addParrotSkillPoints(parrot, Decimal(10));
  EXPECT_TRUE(parrot.skillPoints.is_string()) << js::stringify(parrot.skillPoints);
  subtractParrotSkillPoints(parrot, Decimal("1e30"));
  EXPECT_EQ(js::stringify(parrot.skillPoints), "0") << "never below 0";
  // Adding a negative amount stops at 0 as well.
  addParrotSkillPoints(parrot, Decimal(-4));
  EXPECT_EQ(js::stringify(parrot.skillPoints), "0");
}

TEST(ParrotSkills, ReqwibMultipliers) {
  struct Case {
    double reqwibs;
    double progressLevel;
    double parrotLevel;
    double skillPoints;
    double levelBonus;
    int slots;
  };
  // Each Reqwib doubles the points, up to three, and the level bonus multiplies on top: two at
  // level 100 give 4 * 1.1. A count of 7 loads as 3 and gives 8 * 1.5 at level 500.
  const Case cases[] = {
      {0, 50, 1, 1, 1, 3},          {1, 50, 1, 2, 1, 4},
      {2, 100, 1, 4 * 1.1, 1.1, 5}, {3, 0, 200, 8 * 1.2, 1.2, 5},  // no progress level: the parrot's
      {7, 500, 1, 8 * 1.5, 1.5, 5},
  };
  for (const Case& c : cases) {
    ParrotState parrot = loadParrot(R"({"reqwibCount": )" + js::numberToString(c.reqwibs) + R"(, "level": )" +
                                    js::numberToString(c.parrotLevel) + "}");
    EXPECT_DOUBLE_EQ(parrotReqwibSkillPointMultiplier(parrot, c.progressLevel), c.skillPoints) << c.reqwibs;
    EXPECT_DOUBLE_EQ(parrotLevelSkillPointBonusMultiplier(parrot, c.progressLevel), c.levelBonus) << c.reqwibs;
    EXPECT_EQ(parrotArtifactSlotCount(parrot), c.slots) << c.reqwibs;
  }
}

TEST(ParrotSkills, SunflowerMultipliers) {
  EXPECT_EQ(muadQwibSkillPointMultiplier(false, Decimal(1e12)), 1);
  EXPECT_EQ(muadQwibSkillPointMultiplier(true, Decimal(0)), 1);
  EXPECT_EQ(muadQwibSkillPointMultiplier(true, Decimal(-5)), 1);
  // Up to 20 the multiplier is 1 plus the root of the amount over 1.5e8, so 19 * 19 times that
  // amount gives 20. Beyond it only the logarithm grows: a root of 39 would make 40, and 20 + 4.4
  // * ln(40 / 20) is about 23.05.
  EXPECT_DOUBLE_EQ(muadQwibSkillPointMultiplier(true, Decimal(1.5e8)), 2);
  EXPECT_DOUBLE_EQ(muadQwibSkillPointMultiplier(true, Decimal(1.5e8 * 19 * 19)), 20);
  EXPECT_NEAR(muadQwibSkillPointMultiplier(true, Decimal(1.5e8 * 39 * 39)), 20 + 4.4 * std::log(2.0), 1e-9);
  // Far beyond a double's range the logarithm still answers.
  const double huge = muadQwibSkillPointMultiplier(true, Decimal("1e1000"));
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_GT(huge, 1000);

  EXPECT_EQ(fieldNotesSkillPointsPerSecond(false, 3, 8), 0);
  EXPECT_EQ(fieldNotesSkillPointsPerSecond(true, 3, 8), 24);
  EXPECT_DOUBLE_EQ(expeditionShinyEnemyChance(true, 0.02), 0.03);
  EXPECT_EQ(expeditionShinyEnemyChance(false, 5), 1);
  EXPECT_EQ(expeditionShinyEnemyChance(false, std::nan("")), 0);
}

TEST(ParrotSkills, ProgressScoreIsTheLargerOfXpAndPoints) {
  // The points side is 40.5 unspent plus 10 invested, floored from 50.5 to 50. It beats an
  // experience of 20.9 and loses to 77.9.
  const ParrotState parrot = withPoints("40.5", R"({"hp": 5, "lifeRegen": 3, "damage": 2})");
  EXPECT_EQ(js::stringify(parrotProgressScore(parrot, 20.9)), "50");
  EXPECT_EQ(js::stringify(parrotProgressScore(parrot, 77.9)), "77");
  EXPECT_EQ(js::stringify(parrotProgressScore(parrot, "1e20")), "\"100000000000000000000\"");
}

TEST(ParrotSkills, TheParrotMirrorsTheExpeditionProgress) {
  struct Case {
    double level, xp;
    double expectLevel, expectXp;
  };
  // Levels are floored and start at 1, with NaN read as 1. Experience stays one below what the
  // level needs: level 3 needs 300, so 500 becomes 299.
  const Case cases[] = {{0, 50, 1, 50}, {3.7, 500, 3, 299}, {NAN, -4, 1, 0}, {2, NAN, 2, 0}};
  for (const Case& c : cases) {
    ParrotState parrot;
    double level = c.level, xp = c.xp, toNext = 0;
    // The braces bind references to the three locals, so the repair writes back into them as well
    // as into the parrot.
    reconcileParrotProgressWithExpedition(parrot, {level, xp, toNext}, [](double l) { return 100 * l; });
    EXPECT_EQ(level, c.expectLevel) << c.level;
    EXPECT_EQ(toNext, 100 * c.expectLevel) << c.level;
    EXPECT_EQ(xp, c.expectXp) << c.level;
    EXPECT_EQ(parrot.level, c.expectLevel);
    EXPECT_EQ(parrot.xp, c.expectXp);
  }
  ParrotState parrot;
  parrot.level = 5;
  EXPECT_FALSE(syncParrotProgressFromExpedition(parrot, false, 9, 3));
  EXPECT_FALSE(parrot.unlocked);
  EXPECT_TRUE(syncParrotProgressFromExpedition(parrot, true, 4, 3));
  EXPECT_TRUE(parrot.unlocked);
  EXPECT_EQ(parrot.level, 5) << "only raised";
  EXPECT_EQ(parrot.xp, 3);
  // The return value tells whether anything changed, so repeating the same call answers false.
  EXPECT_FALSE(syncParrotProgressFromExpedition(parrot, true, 4, 3));
}

}  // namespace
}  // namespace qwib
