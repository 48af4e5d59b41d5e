/*
 * Pins the numbers an enemy gets from its kind, floor key and depth, from base stats down to the
 * skill points it pays. Base stats pass through type scaling and floor growth; the depth ratio
 * then picks a health band, a quantile picks the health inside it, and attack and reward follow
 * from that health. Spawn building and later rescaling are held to the same chain through an
 * EnemySpawnNumbers, which the elite bonus and the rescale change in place. The generators have
 * fixed seeds, so a failure points to a changed formula, table or order of draws.
 */
#include "game/expedition/enemy_depth_balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/base/random.h"
#include "game/expedition/enemy_catalog.h"
#include "game/expedition/enemy_floor_scaling.h"
#include "game/expedition/enemy_spawn_numbers.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// Big amounts are compared to twelve digits: the chain multiplies past 2^53.
void expectCloseToTwelveDigits(double actual, double expected, const char* what) {
  // The tolerance is relative: 5.8e22 may be off by 5.8e10, while neighbouring doubles there are
  // about 8.4e6 apart. An expected value of 0 would demand an exact match.
  EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-12) << what;
}

TEST(EnemyDepthBalance, TheChainStepByStep) {
  // Every stage of one enemy's numbers: the floor's type scaling, the floor growth, the depth
  // health at a quantile of its band, the attack from that life, the reward from health, the
  // band minimum and the floor's reward factor.
  const struct {
    const char* type;
    int key;
    bool boss;
    // The ratio is the depth within the floor, the quantile the place inside that depth's health
    // band: 0 gives its minimum, 0.5 its median, 1 its maximum. The first row's band runs from 18
    // to 36, so 0.5 gives 27.
    double ratio, quantile;
    double typeHp, typeAtk, typeXp, typeSp;
    double hp, atk, xp;
    double depthHealth, attack, spFromHealth, bandMinimum, reward;
  } cases[] = {
      {"masked-forest-spirit", 1, false, 0.05, 0.5, 50, 10, 100, 1, 50, 10, 100, 27, 1, 3, 3, 3},
      {"masked-forest-spirit", 1, false, 0.95, 1, 50, 10, 100, 1, 50, 10, 100, 60000, 2400, 134, 345, 345},
      {"cobra", 2, false, 0.05, 0.5, 193, 22, 325, 1, 222, 24, 365, 110000, 4180, 159, 139, 477},
      {"cobra", 2, false, 0.95, 0, 193, 22, 325, 1, 222, 24, 365, 18000000, 684000, 515, 5438, 5438},
      {"cobra", 1, true, 0.9, 0.5, 642, 21, 2220, 6, 706, 23, 2220, 550000, 23408, 585, 2270, 2270},
      {"mummy", 3, false, 0.5, 0.25, 472, 29, 630, 2, 622, 36, 795, 1.9e9, 72200000, 1334, 3470, 26199},
      // Floor 4 starts from floor 3's deepest band; floor 8 from four times floor 7's.
      {"fishfolk-whipe", 4, false, 0.1, 0.5, 1493, 44, 1516, 3, 2261, 60, 2150, 5.7e10, 2166000000, 2541, 26720,
       155510},
      {"black-pudding", 8, false, 0.1, 0.5, 121083, 383, 74007, 10, 318765, 801, 167323, 5.8e22, 2.204e21, 279269,
       603621033332, 1207242066664},
  };
  const EnemyDepthBalance balance;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " key " + std::to_string(c.key) + " ratio " + std::to_string(c.ratio));
    // The result is dereferenced at once, so a kind added to the table must have base stats in the
    // catalog.
    const EnemyBaseStats& base = *findEnemyBaseStats(c.type);
    const EnemyFloorStats typed = applyFloorTypeScaling(c.type, base, c.key, c.boss);
    EXPECT_EQ(typed.health, c.typeHp);
    EXPECT_EQ(typed.attack, c.typeAtk);
    EXPECT_EQ(typed.xpBase, c.typeXp);
    EXPECT_EQ(typed.skillPointReward, c.typeSp);
    // Growth works on the type-scaled numbers, not on the base. On key 1 the forest spirit stays
    // as it was, but the boss cobra still goes from 642 to 706 health and from 21 to 23 attack.
    const EnemyFloorStats grown = applyFloorGrowth(typed, c.key, c.boss);
    EXPECT_EQ(grown.health, c.hp);
    EXPECT_EQ(grown.attack, c.atk);
    EXPECT_EQ(grown.xpBase, c.xp);
    EXPECT_EQ(grown.skillPointReward, c.typeSp);
    // The one-call route used by spawns must agree with the two steps made by hand above.
    const auto resolved = resolveEnemyStatsForMapSpawn(c.type, c.key, c.boss);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->health, c.hp);

    // From here on the inputs are the grown health and attack. Passing the type-scaled 193 instead
    // of 222 for the cobra would feed the wrong base into the later stages.
    const double health = balance.resolveDepthScaledHealthAtQuantile(c.type, c.hp, c.ratio, c.key, c.quantile);
    expectCloseToTwelveDigits(health, c.depthHealth, "depth health");
    // Attack follows the depth health: the deep cobra's 684000 is 3.8 percent of 18000000, and the
    // boss row's 23408 is 1.12 times 3.8 percent of 550000.
    expectCloseToTwelveDigits(EnemyDepthBalance::resolveAttackFromLife(c.atk, c.hp, health, c.boss), c.attack, "attack");
    expectCloseToTwelveDigits(EnemyDepthBalance::calculateSkillPointRewardFromHealth(health, c.typeSp, c.boss), c.spFromHealth,
                "reward from health");
    const int band = EnemyDepthBalance::getDepthBandIndex(c.ratio);
    expectCloseToTwelveDigits(balance.getMinimumSkillPointRewardForDepthBand(c.type, c.hp, c.typeSp, c.boss, c.key, band),
                c.bandMinimum, "band minimum");
    // The rows fit the larger of the two rewards, then the floor factor. The shallow cobra has 159
    // from health against a minimum of 139, and 159 * 3 = 477; the deep one has 515 against 5438
    // and gets 5438.
    const double reward = balance.resolveSkillPointReward(c.type, health, c.hp, c.typeSp, c.boss, c.key, c.ratio);
    expectCloseToTwelveDigits(EnemyDepthBalance::applyFloorSkillPointRewardScaling(reward, c.key, c.ratio), c.reward, "reward");
  }
}

TEST(EnemyDepthBalance, BuildsSpawnNumbersFromTheChainAndAddsTheEliteBonus) {
  // A floor-1 masked forest spirit near the bottom of the floor (y 3500: ratio 0.949).
  const EnemyDepthBalance balance;
  const EnemyFloorStats stats = *resolveEnemyStatsForMapSpawn("masked-forest-spirit", 1, false);
  Random random(7);
  EnemySpawnNumbers n = buildEnemySpawnNumbers(balance, "masked-forest-spirit", stats, {6, 1000, 3500, 1, 0}, random);
  EXPECT_NEAR(n.depthRatio, (3500 - 160) / 3520.0, 1e-12);
  // The quantile is drawn at random, so only the limits of the deepest band can be stated: a ratio
  // of 0.949 lies in band 4, 45000 to 60000.
  EXPECT_GE(n.maxHealth, 45000);
  EXPECT_LE(n.maxHealth, 60000);
  EXPECT_EQ(n.health, n.maxHealth);
  EXPECT_EQ(n.attack, EnemyDepthBalance::resolveAttackFromLife(10, 50, n.maxHealth, false));
  EXPECT_FALSE(n.isShiny);
  // Copied before the bonus, which overwrites n; the shiny check further down needs these
  // unboosted numbers too.
  const EnemySpawnNumbers plain = n;
  applyEliteHalfBossBonus(n);
  EXPECT_TRUE(n.isElite);
  // The product is rounded to two digits again: 52000 * 5.5 = 286000 becomes 290000.
  EXPECT_EQ(n.maxHealth, EnemyDepthBalance::roundEnemyHealthValue(plain.maxHealth * 5.5));
  EXPECT_EQ(n.health, n.maxHealth);
  EXPECT_EQ(n.attack, std::round(plain.attack * 1.42));
  EXPECT_EQ(n.speed, std::round(plain.speed * 1.14));
  EXPECT_EQ(n.xpReward, std::round(plain.xpReward * 9.5));
  EXPECT_EQ(n.skillPointReward, std::round(plain.skillPointReward * 4.5));
  const EnemySpawnNumbers once = n;
  applyEliteHalfBossBonus(n);
  EXPECT_EQ(n.maxHealth, once.maxHealth) << "a second bonus changes nothing";

  // Certain shiny: 1.2 to 1.5 times the health, rounded to two digits.
  Random shinyRandom(7);
  // The same seed as the first spawn repeats its health roll, which makes plain.maxHealth the
  // health before the shiny factor. Another seed, or a shiny draw placed ahead of the health draw,
  // would break the comparison below.
  const EnemySpawnNumbers shiny =
      buildEnemySpawnNumbers(balance, "masked-forest-spirit", stats, {6, 1000, 3500, 1, 1}, shinyRandom);
  EXPECT_TRUE(shiny.isShiny);
  EXPECT_GE(shiny.shinyHealthMultiplier, 1.2);
  EXPECT_LT(shiny.shinyHealthMultiplier, 1.5);
  EXPECT_EQ(shiny.maxHealth, EnemyDepthBalance::roundEnemyHealthValue(plain.maxHealth * shiny.shinyHealthMultiplier));
}

TEST(EnemyDepthBalance, BalanceChangesRescaleLiveEnemies) {
  const EnemyDepthBalance balance;
  const EnemyFloorStats stats = *resolveEnemyStatsForMapSpawn("cobra", 2, false);
  const EnemySpawnPoint at{7, 1000, 900, 2, 0};
  Random random(21);
  EnemySpawnNumbers n = buildEnemySpawnNumbers(balance, "cobra", stats, at, random);
  // The reward again from the stored health: what the spawn paid.
  EXPECT_EQ(rescaleEnemySkillPointReward(balance, "cobra", stats, at, n), n.skillPointReward);
  applyEliteHalfBossBonus(n);
  // Kept aside because the rescales below overwrite n, while the last reward check needs the elite
  // as it was first built.
  const EnemySpawnNumbers elite = n;
  n.health = n.maxHealth / 4;
  // The fraction, a quarter here, has to come from the old health and maximum before the maximum
  // is replaced. The check reads the new maximum and so holds whatever value the rescale gives it.
  rescaleEnemyForDepthBalance(balance, "cobra", stats, at, true, random, n);
  EXPECT_TRUE(n.isElite);
  EXPECT_EQ(n.health, std::max(1.0, std::round(n.maxHealth / 4))) << "the health fraction is kept";
  rescaleEnemyForDepthBalance(balance, "cobra", stats, at, false, random, n);
  EXPECT_EQ(n.health, 0) << "a dead enemy stays dead";
  // An elite's stored health loses its factor first (up to the rounding of the health).
  EXPECT_NEAR(rescaleEnemySkillPointReward(balance, "cobra", stats, at, elite), elite.skillPointReward,
              elite.skillPointReward * 0.05);
  // The stamp joins both numbers and a version with colons. Health and skill points have separate
  // versions, so one can change without the other; raising either constant means updating its
  // string here.
  EXPECT_EQ(enemyBalanceStamp(7, 2, ENEMY_DEPTH_BALANCE_VERSION), "7:2:19");
  EXPECT_EQ(enemyBalanceStamp(7, 2, ENEMY_SKILL_POINT_BALANCE_VERSION), "7:2:12");
}

TEST(EnemyDepthBalance, HealthRoundingKeepsTwoDigitsAbove99) {
  const struct {
    double in, out;
  } cases[] = {{99.4, 99}, {100.4, 100}, {12345, 12000}, {1, 1}, {155, 160}, {0.2, 1}, {-5, 1},
               {std::numeric_limits<double>::quiet_NaN(), 1}, {std::numeric_limits<double>::infinity(), 1}};
  // Up to 99 the result is a whole number; above that two digits stay: 12345 becomes 12000 and 155
  // goes up to 160. Values below 1, NaN and infinity all give 1, so the result is never zero.
  for (const auto& c : cases) EXPECT_EQ(EnemyDepthBalance::roundEnemyHealthValue(c.in), c.out) << c.in;
}

TEST(EnemyDepthBalance, BandsAndMultipliersByFloorKey) {
  const EnemyDepthBalance balance;
  const DepthHealthRange shallow = balance.resolveDepthScaledHealthRange("masked-forest-spirit", 50, 0.05, 1);
  EXPECT_EQ(shallow.min, 18);
  EXPECT_EQ(shallow.median, 27);
  EXPECT_EQ(shallow.max, 36);
  const DepthHealthRange deep = balance.resolveDepthScaledHealthRange("masked-forest-spirit", 50, 0.95, 1);
  EXPECT_EQ(deep.min, 45000);
  EXPECT_EQ(deep.max, 60000);

  const struct {
    // The key is a double so that NaN can be passed; it gives 1, as do keys 0 and 1. The steps
    // between floors are uneven, though key 10 is again 1200 times key 9.
    double key, multiplier;
  } multipliers[] = {{0, 1}, {1, 1}, {2, 1200}, {3, 250000}, {4, 3e8}, {8, 1.188e18}, {9, 7.776e21}, {10, 9.3312e24},
                     {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& m : multipliers) {
    expectCloseToTwelveDigits(EnemyDepthBalance::getFloorDepthHealthMultiplier(m.key), m.multiplier, "multiplier");
  }
  // The night floor's key reads the row of key 7 and above.
  EXPECT_EQ(EnemyDepthBalance::getDepthHealthBandByIndex(4, 10).max, 9216);
  EXPECT_EQ(EnemyDepthBalance::getDepthHealthBandByIndex(1, getFloorKey(1, true)).min, 72);

  const struct {
    double ratio;
    int band;
  } bands[] = {{0, 0}, {0.199, 0}, {0.2, 1}, {0.4, 2}, {0.6, 3}, {0.79, 3}, {0.8, 4}, {1, 4}};
  // A band owns its lower edge: 0.199 is band 0 and 0.2 is band 1. The edge at 0.6 is delicate,
  // since 0.6 / 0.2 in doubles falls just short of 3. A ratio of 1 stays in band 4 instead of
  // opening a sixth band.
  for (const auto& b : bands) EXPECT_EQ(EnemyDepthBalance::getDepthBandIndex(b.ratio), b.band) << b.ratio;
}

TEST(EnemyDepthBalance, BandMinimumsGrowTwoAndAHalfTimesAndChainAcrossFloors) {
  const EnemyDepthBalance balance;
  for (const char* type : {"masked-forest-spirit", "fishfolk-whipe", "ghost"}) {
    for (int key = 1; key <= 10; ++key) {
      const auto stats = *resolveEnemyStatsForMapSpawn(type, key, false);
      // Starts over for each key, because growth by bands is a rule within one floor; the step
      // between floors is checked separately below.
      double previous = 0;
      for (int band = 0; band < 5; ++band) {
        const double value = balance.getMinimumSkillPointRewardForDepthBand(type, stats.health,
                                                                             stats.skillPointReward, false, key, band);
        if (band > 0) {
          // With a previous minimum of 3, the next must be at least ceil(7.5) = 8.
          EXPECT_GE(value, std::ceil(2.5 * previous)) << type << " key " << key << " band " << band;
        }
        previous = value;
      }
      if (key >= 4) {
        // The previous floor's deepest band is asked for with this floor's stats, not with the
        // stats resolved for key - 1; only then do both sides of the comparison start from the
        // same health and reward. For key 8 a minimum of 100 carries over as 400.
        const double carry = std::ceil(balance.getMinimumSkillPointRewardForDepthBand(
                                           type, stats.health, stats.skillPointReward, false, key - 1, 4) *
                                       (key == 8 ? 4 : 1));
        EXPECT_GE(balance.getMinimumSkillPointRewardForDepthBand(type, stats.health, stats.skillPointReward, false, key,
                                                                 0),
                  carry)
            << type << " key " << key;
      }
    }
  }
}

TEST(EnemyDepthBalance, FloorRewardFactors) {
  const struct {
    double reward, key, ratio, out;
  } cases[] = {
      {10, 1, 0.5, 10},   {10, 2, 0.1, 30},  {10, 2, 0.3, 15},  {10, 2, 0.5, 10},  {10, 3, 0, 129},
      {10, 3, 1, 22},     {10, 4, 0.5, 43},  {10, 5, 0, 44},    {10, 6, 1, 20},    {10, 7, 0.3, 20},
      {10, 9, 0.3, 24},   {10, 10, 0.9, 24}, {0, 3, 0, 0},      {10.9, 1, 0, 10},  {-4, 2, 0, 0},
      {10, 3, -2, 129},
  };
  for (const auto& c : cases) {
    // At key 3 the factor falls from 12.9 at the top to 2.2 at the bottom. A ratio of -2 counts as
    // 0, a negative reward pays nothing, and 10.9 on key 1 pays 10.
    EXPECT_EQ(EnemyDepthBalance::applyFloorSkillPointRewardScaling(c.reward, c.key, c.ratio), c.out)
        << c.reward << " key " << c.key << " ratio " << c.ratio;
  }
}

TEST(EnemyFloorScaling, UnknownKindsResolveToNothingAndOverridesWin) {
  EXPECT_FALSE(resolveEnemyStatsForMapSpawn("dragon", 1, false));
  EXPECT_FALSE(resolveEnemyStatsForMapSpawn(kMiniFlyType, 1, false)) << "the mini fly has no base stats";
  EnemyStatOverrides overrides;
  overrides.health = 500;
  overrides.speed = 90;
  // Overrides replace the finished values and are not scaled themselves: 500 stays 500, where the
  // floor alone would give 222.
  const auto s = *resolveEnemyStatsForMapSpawn("cobra", 2, false, &overrides);
  EXPECT_EQ(s.health, 500);
  EXPECT_EQ(s.speed, 90);
  EXPECT_EQ(s.attack, 24) << "what the spawn leaves alone keeps the floor's value";
  // The mini fly scales like any kind but never pays.
  const EnemyFloorStats fly = applyFloorTypeScaling(kMiniFlyType, EnemyBaseStats{60, 10, 0, 60, 100, 1}, 3, false);
  EXPECT_EQ(fly.xpBase, 0);
  EXPECT_EQ(fly.skillPointReward, 0);
  // 60 * 0.25 = 15, and 15 * 2.4 * 2.4 = 86.4, which rounds to 86.
  EXPECT_EQ(fly.health, std::round(60 * 0.25 * 2.4 * 2.4));
}

}  // namespace
}  // namespace qwib
