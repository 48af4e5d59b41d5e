// The crow's XP and levels, its pecking speed, the reqwib table, the tracks, and hostile
// saves read through those rules.
#include "game/mine/crow_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/amounts.h"
#include "game/economy/resources_state.h"
#include "game/mine/mine_state.h"
#include "game/parrot/parrot_state.h"
#include "mine_test_levels.h"

namespace qwib {
namespace {

// Checks the crow's rules by calling them directly on small records that each test builds for
// itself. XP, peck timing, reqwib rows and track costs are mostly tables of inputs and wanted
// values, while levelling and the reqwib reset change a MineState whose fields are then read back.
// MapMineLevels supplies the owned nodes, which unlock the reqwib and speed up pecking. The last
// test joins the pieces: JSON is read into a MineState, ensureMineState normalises it, and only
// then do the rules run on it.
TEST(CrowXp, NeedsAndGainsAtKnownPoints) {
  EXPECT_EQ(crowXpNeeded(1), 60);
  // 60 · 2^1.55 is about 175.7 and 60 · 10^1.55 about 2128.9; both are floored.
  EXPECT_EQ(crowXpNeeded(2), 175);
  EXPECT_EQ(crowXpNeeded(10), 2128);
  // Past 25 the second term joins: 60·26^1.55 + 120·1^1.25.
  EXPECT_EQ(crowXpNeeded(26), std::floor(60 * std::pow(26, 1.55) + 120));
  // The plain power overflows a double at this level, so the need has to be bounded to stay
  // finite.
  EXPECT_TRUE(std::isfinite(crowXpNeeded(1e308)));

  struct Case {
    // The base is floored before the factors apply: 3.9 golden gives 3 × 2 = 6, not 7.8 rounded.
    // The finished product is rounded up, so even 6.25 becomes 7.
    double xpBase;
    bool golden;
    double area, reqwibs, memory, want;
  } cases[] = {
      {0.4, false, 0, 0, 1, 1},             // base floored, at least 1
      {3.9, true, 0, 0, 1, 6},              // golden doubles
      {2, false, 2, 0, 1, 3},               // 2 × 1.3 = 2.6 → 3
      {4, false, 0, 2, 1, 7},               // 4 × 1.5625 = 6.25 → 7
      {10, false, 0, 0, 1.5, 15},           // Flock Memory
      {10, false, 0, 0, NAN, 10},           // a broken factor counts as 1
      {1, false, 0, 1e9, 1, MAX_SAFE_AMOUNT},  // capped, never infinite
  };
  for (const Case& c : cases)
    EXPECT_EQ(crowOreXp(c.xpBase, c.golden, c.area, c.reqwibs, c.memory), c.want) << c.xpBase << " " << c.reqwibs;
}

TEST(CrowXp, LevelsUpWhileTheXpCovers) {
  MineState mine;
  // One short of the 60 that level 1 needs, so the XP is kept. The return value counts levels
  // gained, not XP.
  EXPECT_EQ(addCrowXp(mine, 59), 0);
  EXPECT_EQ(mine.crowXp, 59);
  // 59 + 180 = 239 covers 60 (level 1) and 175 (level 2) with 4 left.
  EXPECT_EQ(addCrowXp(mine, 180), 2);
  EXPECT_EQ(mine.crowLevel, 3);
  EXPECT_EQ(mine.crowXp, 4);
  // Non-positive or broken gains change nothing.
  for (double bad : std::initializer_list<double>{0.0, -5.0, NAN, INFINITY}) EXPECT_EQ(addCrowXp(mine, bad), 0);
  EXPECT_EQ(mine.crowXp, 4);
}

TEST(CrowXp, HugeXpTotalsStayBoundedPerCall) {
  MineState mine;
  mine.crowXp = MAX_SAFE_AMOUNT;
  const double gained = addCrowXp(mine, 1);
  EXPECT_GT(gained, 0);
  // The bound is on levels paid out by one call, so a total at the cap cannot keep the levelling
  // going for an unbounded time.
  EXPECT_LE(gained, 100000);
  EXPECT_TRUE(std::isfinite(mine.crowLevel));
  EXPECT_GE(mine.crowXp, 0);
}

TEST(CrowSpeed, BaseIntervalOverTrainingAndLegacy) {
  struct Case {
    // The wanted interval is 0.55 / (1 + 0.015 · (training - 1)) / 1.06^legacy, held above a
    // floor. That floor is 0.24 without legacy reqwibs and 0.16 with 8 of them. A NaN training
    // level reads as level 1.
    double training, legacy, want;
  } cases[] = {
      {1, 0, 0.55},
      {100, 0, 0.55 / (1 + 0.015 * 99)},  // 0.2212 under the 0.24 floor → 0.24
      {1, 8, 0.55 / std::pow(1.06, 8)},
      {1e9, 8, 0.16},                      // the lowest floor
      {1e9, 20, 0.16},                     // legacy capped at 8
      {NAN, 0, 0.55},
  };
  // The second row lists the unfloored formula to show why the floor applies; the value really
  // wanted is set here, before the loop reads it.
  cases[1].want = 0.24;
  for (const Case& c : cases) EXPECT_NEAR(crowBaseInterval(c.training, c.legacy), c.want, 1e-12) << c.training;
  MineState mine;
  mine.crowLevel = 7;
  mine.crowTrainingLevel = 3;
  // The higher of the current level and the stored training level counts: 7 beats a stored 3, and
  // below a stored 40 beats 7.
  EXPECT_EQ(crowTrainingLevel(mine), 7);
  mine.crowTrainingLevel = 40;
  EXPECT_EQ(crowTrainingLevel(mine), 40);
}

TEST(CrowSpeed, PeckTimingOverNodeSetsAndLowBases) {
  MapMineLevels levels;
  EXPECT_EQ(crowTreeSpeed(levels), 1);
  levels.ownChain({"work_perch", "precise_peck", "peck_rhythm"});
  EXPECT_NEAR(crowTreeSpeed(levels), 1.35, 1e-12);
  // A node whose parent is missing counts for nothing.
  MapMineLevels orphan;
  orphan.ownChain({"work_pulse"});
  EXPECT_EQ(crowTreeSpeed(orphan), 1);
  // A second ownChain adds to the nodes already owned, so the first three still give their 1.35 in
  // the product below.
  levels.ownChain({"unbroken_rhythm", "work_pulse"});
  const double all = 1.35 * 1.25 * 1.05;
  EXPECT_NEAR(crowTreeSpeed(levels), all, 1e-12);

  struct Case {
    // The interval is base / speed but never under 0.18, and damage makes up what the floor takes.
    // With every node the speed is about 1.772: 0.24 / 1.772 = 0.135 is raised to 0.18, and the
    // damage factor is 0.18 · 1.772 / 0.24, about 1.33. Above the floor the factor stays 1.
    double base, speed, interval, damage;
  } cases[] = {
      {0.55, 1, 0.55, 1},
      {0.55, 1.35, 0.55 / 1.35, 1},
      {0.24, all, 0.18, 0.18 * all / 0.24},  // the floor's lost speed comes back as damage
      {0.16, all, 0.18, 0.18 * all / 0.16},
      {0.16, 1, 0.18, 1.125},                // a base under the floor alone
      {0, 1, 0.55, 1},                       // broken inputs fall back
      {0.3, NAN, 0.3, 1},
  };
  for (const Case& c : cases) {
    const CrowPeckTiming t = crowPeckTiming(c.base, c.speed);
    EXPECT_NEAR(t.interval, c.interval, 1e-12) << c.base << " " << c.speed;
    EXPECT_NEAR(t.damageFactor, c.damage, 1e-12) << c.base << " " << c.speed;
    // Pecks per second times damage per peck grows by the whole speed.
    if (c.base > 0.18 && std::isfinite(c.speed))
      EXPECT_NEAR(t.damageFactor / t.interval, c.speed / c.base, 1e-9);
  }
}

TEST(CrowReqwib, RequirementRowsAndTheDeepNode) {
  struct Case {
    // The count is of reqwibs already done, so it selects the row for the next one. Negative and
    // NaN counts read as 0, and count 8 has a row only with the deep node.
    double count;
    bool deep, exists;
    double level, giants;
  } cases[] = {
      {0, false, true, 3, 1},  {2, false, true, 7, 3},   {3, false, true, 7, 3},  // the 4th equals the 3rd
      {7, false, true, 20, 7}, {8, false, false, 0, 0},  {8, true, true, 20, 10},
      {10, true, true, 30, 16}, {-1, false, true, 3, 1}, {NAN, false, true, 3, 1},
  };
  for (const Case& c : cases) {
    const auto row = crowReqwibRequirement(c.count, c.deep);
    ASSERT_EQ(row.has_value(), c.exists) << c.count;
    // The zeros in a row that should not exist are placeholders and are not compared.
    if (!row) continue;
    EXPECT_EQ(row->level, c.level) << c.count;
    EXPECT_EQ(row->giants, c.giants) << c.count;
  }
}

TEST(CrowReqwib, PerformNeedsRootLevelAndGiants) {
  MapMineLevels levels;
  MineState mine;
  // Level 5 is over the first row's 3 and highestArea 1 covers its one giant, so only the missing
  // root node blocks the first attempt.
  mine.crowLevel = 5;
  mine.crowXp = 12;
  mine.highestArea = 1;
  mine.journeyVersion = 1;
  EXPECT_FALSE(crowReqwibStatus(mine, levels).unlocked);
  EXPECT_FALSE(performCrowReqwib(mine, levels));  // no root node
  levels.ownChain({"work_perch"});
  const CrowReqwibStatus s = crowReqwibStatus(mine, levels);
  EXPECT_TRUE(s.ready());
  ASSERT_TRUE(performCrowReqwib(mine, levels));
  EXPECT_EQ(mine.crowLevel, 1);
  EXPECT_EQ(mine.crowXp, 0);
  EXPECT_EQ(mine.crowReqwibCount, 1);
  EXPECT_EQ(mine.crowTrainingLevel, 5);  // the learned speed stays
  // The second row needs level 5 and 2 giants: neither is met now.
  const CrowReqwibStatus after = crowReqwibStatus(mine, levels);
  EXPECT_FALSE(after.levelMet);
  EXPECT_FALSE(after.giantsMet);
  EXPECT_FALSE(performCrowReqwib(mine, levels));
  EXPECT_EQ(mine.crowReqwibCount, 1);
  // Maxed at 8 without the deep node.
  mine.crowReqwibCount = 8;
  // Level and area are far above the largest row, 30 and 16, so the refusal can come only from the
  // end of the rows.
  mine.crowLevel = 99;
  mine.highestArea = 40;
  EXPECT_FALSE(crowReqwibStatus(mine, levels).next.has_value());
  EXPECT_FALSE(performCrowReqwib(mine, levels));
}

TEST(CrowReqwib, EffectFactors) {
  EXPECT_EQ(crowReqwibDamageFactor(0), 1);
  EXPECT_NEAR(crowReqwibDamageFactor(8), std::pow(1.25, 8), 1e-9);
  // The first eight compound at 1.25 each; the ninth and tenth together multiply by 4.
  EXPECT_NEAR(crowReqwibDamageFactor(10), std::pow(1.25, 8) * 4, 1e-9);
  EXPECT_NEAR(crowReqwibRarityFactor(3), 1.3, 1e-12);
  EXPECT_NEAR(crowReqwibGoldFactor(2), 1.3, 1e-12);
  EXPECT_NEAR(crowReqwibXpFactor(2), 1.5625, 1e-12);
  // Raising 1.25 to counts like these overflows to infinity, and NaN would spread into every later
  // product.
  for (double n : std::initializer_list<double>{MAX_SAFE_AMOUNT, INFINITY, NAN}) {
    EXPECT_TRUE(std::isfinite(crowReqwibDamageFactor(n))) << n;
    EXPECT_TRUE(std::isfinite(crowReqwibXpFactor(n))) << n;
  }
}

TEST(CrowTracks, BonusCostAndDrainTarget) {
  EXPECT_EQ(crowTrackBonusAt(0), 0);
  EXPECT_NEAR(crowTrackBonusAt(100), 0.25 + 0.25, 1e-12);
  EXPECT_EQ(crowTrackNextCost(0), 1250000);
  // 121 is 11 squared, against a factor of 1 at level 0: 1250000 · 121 · 1.1 = 166375000.
  EXPECT_EQ(crowTrackNextCost(10), std::ceil(1250000 * 121 * 1.1));
  EXPECT_TRUE(std::isfinite(crowTrackNextCost(1e300)));

  MineState mine;
  mine.crowDamageLevel = 12;
  EXPECT_EQ(crowTrackLevel(mine, CrowTrackId::Damage), 12);
  CrowTrackUnlocks none, regen;
  regen.unlocked = {false, false, true};
  struct Case {
    // Damage is accepted with nothing unlocked. Text that names no track falls back to regen when
    // that is unlocked, else to armor.
    const char* saved;
    const CrowTrackUnlocks* unlocks;
    const char* want;
  } cases[] = {
      {"damage", &none, "damage"}, {"regen", &regen, "regen"}, {"<script>", &regen, "regen"},
      {"<script>", &none, "armor"}, {"", &none, "armor"},
  };
  for (const Case& c : cases) {
    mine.crowDrainTarget = c.saved;
    EXPECT_EQ(crowDrainTarget(mine, *c.unlocks), c.want) << c.saved;
  }
}

// Hostile records after the mine's normaliser: every crow rule answers a finite, sane value.
TEST(CrowHostileSaves, LoadNormalisedAndRulesStayFinite) {
  struct Case {
    const char* text;
    // Training is raised to at least the crow's level. An absent legacy count is filled from the
    // reqwib count up to 8, so 99 gives 8, and a saved one may not exceed the count, so 6 beside 4
    // becomes 4.
    double level, xp, reqwibs, legacy, training;
  } cases[] = {
      {R"({"crowLevel": 1e308, "crowXp": 5})", MAX_SAFE_AMOUNT, 5, 0, 0, MAX_SAFE_AMOUNT},
      {R"({"crowXp": "NaN"})", 1, 0, 0, 0, 1},
      {R"({"crowXp": null, "crowReqwibCount": 99})", 1, 0, 99, 8, 1},
      {R"({"crowReqwibCount": -1})", 1, 0, 0, 0, 1},
      {R"({"crowReqwibCount": "x", "crowReqwibLegacyCount": 3})", 1, 0, 0, 0, 1},
      {R"({"crowReqwibCount": 4, "crowReqwibLegacyCount": 6})", 1, 0, 4, 4, 1},  // legacy above count
      {R"({"crowTrainingLevel": 1e9})", 1, 0, 0, 0, 1e9},
  };
  for (const Case& c : cases) {
    MineState mine;
    ResourcesState resources;
    MapMineLevels levels;
    ParrotState parrot;
    // Skipping the case's opening brace lets its fields follow the two version fields inside one
    // object. Each text must therefore start with the brace and hold at least one field.
    readValue(Json::parse(std::string(R"({"deepCoreMigrationVersion": 3, "currencyVersion": 1,)") + (c.text + 1)),
              mine);
    ensureMineState({mine, resources, levels, &parrot, false});
    EXPECT_EQ(mine.crowLevel, c.level) << c.text;
    EXPECT_EQ(mine.crowXp, c.xp) << c.text;
    EXPECT_EQ(mine.crowReqwibCount, c.reqwibs) << c.text;
    EXPECT_EQ(mine.crowReqwibLegacyCount, c.legacy) << c.text;
    EXPECT_EQ(mine.crowTrainingLevel, c.training) << c.text;
    const CrowPeckTiming t = crowTiming(mine, levels);
    EXPECT_GE(t.interval, 0.18) << c.text;
    EXPECT_LE(t.interval, 0.55) << c.text;
    EXPECT_TRUE(std::isfinite(crowXpNeeded(mine.crowLevel))) << c.text;
    // Runs after the field checks because it changes the XP and may change the level.
    EXPECT_GE(addCrowXp(mine, 10), 0) << c.text;
    EXPECT_TRUE(std::isfinite(mine.crowLevel)) << c.text;
  }
  MineState mine;
  ResourcesState resources;
  MapMineLevels levels;
  readValue(Json::parse(R"({"crowDrainTarget": "<script>"})"), mine);
  // The parrot is null here, unlike in the loop above, so normalising must cope without one.
  ensureMineState({mine, resources, levels, nullptr, false});
  EXPECT_EQ(crowDrainTarget(mine, {}), "armor");
}

}  // namespace
}  // namespace qwib
