/*
 * Checks how NestManager earns, spends and resets twigs, together with the price and text
 * functions it is used with. Most tests prepare a NestState, hand it to a manager with a
 * NestTestHost, act, then read the state, the balance and what the host recorded. The host carries
 * evolution and map, so a test moves the game on by changing it before the next call. Passing a
 * saved record, even an untouched one, opens the nest, while a null pointer can leave it locked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/nest/nest_manager.h"
#include "game/nest/nest_rules.h"
#include "tests/nest/nest_test_host.h"

namespace qwib {
namespace {

// Recomputes each maximum purchase by paying for one level at a time, and takes that slow result
// as the truth. Budgets run from nothing to 1e300, and the levels include the cap itself, where no
// level may be gained.
TEST(NestTwigShop, PricesAndMaxBuyAgreeWithAPlainLoop) {
  EXPECT_EQ(twigValueCost(0), 15);
  EXPECT_EQ(twigValueCost(1), 16);  // ceil(15.9744)
  EXPECT_EQ(peckRateCost(0), 150);
  EXPECT_EQ(peckRateCost(2), 209);  // ceil(208.86)
  EXPECT_EQ(peckPowerCost(0), 5000);
  EXPECT_EQ(peckPowerCost(1), 11500);
  for (NestTwigUpgrade kind : {NestTwigUpgrade::TwigValue, NestTwigUpgrade::PeckRate, NestTwigUpgrade::PeckPower}) {
    const int cap = nestTwigUpgradeCap(kind);
    for (int level : {0, 1, cap / 2, cap - 1, cap})
      for (double budget : {0.0, 14.0, 15.0, 1000.0, 123456.0, 1e9, 1e30, 1e300}) {
        int target = level;
        double spent = 0;
        // A price equal to the remaining budget is still paid: at twig value level 0 a budget of
        // 15 buys one level and 14 buys none.
        while (target < cap && spent + nestTwigUpgradeCost(kind, target) <= budget)
          spent += nestTwigUpgradeCost(kind, target++);
        const NestMaxBuy buy = nestTwigUpgradeMaxBuy(kind, level, budget);
        EXPECT_EQ(buy.targetLevel, target) << nestTwigUpgradeId(kind) << " " << level << " " << budget;
        EXPECT_EQ(buy.levelsGained, target - level);
        // The tolerance scales with the sum, because adding many large prices rounds differently
        // from another way of summing. When nothing is bought it is zero, so the total must be
        // exactly 0.
        EXPECT_NEAR(buy.totalCost, spent, spent * 1e-12);
      }
  }
}

TEST(NestTwigShop, TwigValuePerPeck) {
  struct Case {
    double value, power, multiplier, want;
  };
  // The rows fit (1 + 0.2 x value) x (1 + power) x multiplier, with a floor of 0.1. Value 3 and
  // power 2 give 1.6 x 3 = 4.8; a multiplier of 0.01 would give 0.01 and is raised to 0.1.
  const Case cases[] = {
      {0, 0, 1, 1},   {1, 0, 1, 1.2},    {5, 0, 2, 4},         {3, 2, 1, 4.8},
      {0, 0, 0, 0.1}, {0, 0, 0.01, 0.1}, {999, 15, 1, 3212.8}, {2, 0, 1.15, 1.61},  // 1.4 x 1.15 in 12 digits
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(twigValuePerPeck(c.value, c.power, c.multiplier), c.want)
        << c.value << " " << c.power << " " << c.multiplier;
}

TEST(NestTwigShop, PurchasesRefuseLockedCappedStaleAndUnaffordable) {
  NestTestHost host;
  Random random(3);
  // With 1e30 twigs none of the refusals below can come from a lack of twigs.
  NestState saved = nestWithTwigs(1e30);
  // One below the cap of 999, so that buying the maximum can gain just a single level.
  saved.upgrades[kNestTwigValueId] = 998;
  NestManager nest(host, random, &saved);
  // The whole state is compared, so a refused purchase may not leave even a small side effect, nor
  // report a change to the host.
  const Json before = toJson(nest.getState());
  EXPECT_FALSE(nest.purchaseTwigValueUpgrade(false, 5));      // stale level
  EXPECT_FALSE(nest.purchasePeckRateUpgrade());               // no fertilizer
  EXPECT_FALSE(nest.purchasePeckPowerUpgrade(true));          // peck rate below 10
  EXPECT_FALSE(nest.purchaseRiversideUpgrade("sauna"));       // unknown
  EXPECT_FALSE(nest.purchaseRiversideUpgrade("lumberyard"));  // below tier 3
  EXPECT_EQ(toJson(nest.getState()), before);
  EXPECT_EQ(host.changes, 0);

  EXPECT_TRUE(nest.purchaseTwigValueUpgrade(true, 998));  // max buys exactly one level
  EXPECT_EQ(nest.getTwigValueUpgradeLevel(), 999);
  EXPECT_FALSE(nest.purchaseTwigValueUpgrade(false));
  EXPECT_FALSE(nest.purchaseTwigValueUpgrade(true));

  // One twig short of the first price, 15.
  NestState poor = nestWithTwigs(14);
  NestManager broke(host, random, &poor);
  EXPECT_FALSE(broke.purchaseTwigValueUpgrade());
  EXPECT_FALSE(broke.purchaseTwigValueUpgrade(true));
  EXPECT_EQ(broke.getNestTwigs(), 14);
}

TEST(NestTwigShop, PeckPowerOpensAtPeckRateTen) {
  NestTestHost host;
  Random random(3);
  NestState saved = nestWithTwigs(1e12);
  saved.cultivation.specialUpgrades.fertilizer = true;
  // One level under the gate. The preview must respect the gate as well, or the shop would promise
  // levels that the purchase refuses.
  saved.upgrades[kNestPeckRateId] = 9;
  NestManager nest(host, random, &saved);
  EXPECT_FALSE(nest.purchasePeckPowerUpgrade());
  EXPECT_EQ(nest.getCultivationUpgradeMaxPreview("peck-power").levelsGained, 0);
  ASSERT_TRUE(nest.purchasePeckRateUpgrade());
  // Read after the peck rate purchase, so that the difference below holds the peck power cost
  // alone. The preview must also come before its purchase, which changes the level it starts from.
  const double twigs = nest.getNestTwigs();
  const NestUpgradeMaxPreview preview = nest.getCultivationUpgradeMaxPreview("peck-power");
  ASSERT_TRUE(nest.purchasePeckPowerUpgrade(true));
  EXPECT_EQ(nest.getPeckPowerUpgradeLevel(), preview.targetLevel);
  EXPECT_EQ(nest.getNestTwigs(), twigs - preview.totalCost);
  EXPECT_EQ(preview.targetValue, 1 + preview.targetLevel);
}

TEST(NestTiers, AcrossEvolutionsWithTheResetStep) {
  NestTestHost host;
  Random random(1);
  NestState fresh;  // a new game's saved nest
  NestManager nest(host, random, &fresh);
  ASSERT_TRUE(nest.isUnlocked());
  // Tier 2 comes at evolution 3 and tier 3 at evolution 6; the evolutions between them keep the
  // tier.
  const int want[] = {1, 1, 2, 2, 2, 3, 3};  // after evolutions 1..7
  for (int e = 1; e <= 7; ++e) {
    host.evolution = e;
    // Gives each reset something to clear; without it the zero checks would pass on an empty nest.
    nest.addNestTwigs(500);
    nest.resetForEvolution(nest.getState().tier);
    EXPECT_EQ(nest.tier(), want[e - 1]) << "evolution " << e;
    EXPECT_EQ(nest.getNestTwigs(), 0);
    EXPECT_EQ(nest.getState().forest.tierTwigsProgress, 0);
  }
  // Tier 2 at the third evolution unlocks the expedition at once.
  EXPECT_EQ(host.expeditionUnlocks, 1);
  // One check for each real step, 0 to 1, 1 to 2 and 2 to 3; the four resets that keep the tier
  // add none.
  EXPECT_EQ(std::count(host.achievementChecks.begin(), host.achievementChecks.end(), "nest-tier"), 3);

  // A nest with no saved record stays locked, and at tier 0, until the third evolution; then one step.
  NestTestHost lockedHost;
  lockedHost.map = map_id::kMeadow;  // standing on a nest map would unlock it
  NestManager locked(lockedHost, random, nullptr);
  for (int e = 1; e <= 3; ++e) {
    lockedHost.evolution = e;
    locked.resetForEvolution(0);
    // An open nest reaches tier 2 at the third evolution, but this one opens there and gets just
    // its first step, to tier 1.
    EXPECT_EQ(locked.tier(), e < 3 ? 0 : 1) << "evolution " << e;
  }
  EXPECT_TRUE(locked.isUnlocked());
}

TEST(NestTiers, ResetKeepsRiversideBreedingCarpentryAndForestFlags) {
  NestTestHost host;
  host.evolution = 6;
  Random random(1);
  // What should survive and what should be cleared are both set away from their defaults, so that
  // neither can pass by chance. firstTreeChopped is left unset because the reset itself must turn
  // it on.
  NestState saved = nestWithTwigs(1000);
  saved.tier = 2;
  saved.upgrades[kNestTwigValueId] = 40;
  saved.autoPopcornEnabled = true;
  saved.riverside.upgrades.lumberyard = 1;
  saved.fishBreeding["unlocked"] = true;
  saved.carpentry["woodRemainderHp"] = 7;
  saved.forest.hasSeenIntro = true;
  saved.forest.autoCollectEnabled = true;
  saved.cultivation.treeBoxes.push_back(makeNestTreeBox(0, false, false, 12));
  saved.keys.setExtra("futureKey", 5);
  NestManager nest(host, random, &saved);
  nest.resetForEvolution(2);
  const NestState& n = nest.getState();
  EXPECT_EQ(n.tier, 3);
  EXPECT_EQ(n.riverside.upgrades.lumberyard, 1);
  EXPECT_EQ(n.fishBreeding["unlocked"], true);
  EXPECT_EQ(n.carpentry["woodRemainderHp"], 7);
  EXPECT_TRUE(n.forest.hasSeenIntro);
  EXPECT_TRUE(n.forest.autoCollectEnabled);
  EXPECT_TRUE(n.forest.firstTreeChopped);  // tier above 0
  EXPECT_TRUE(n.cultivation.treeBoxes.empty());
  EXPECT_FALSE(n.autoPopcornEnabled);
  EXPECT_TRUE(n.upgrades.empty());
  EXPECT_EQ(*n.keys.extra("futureKey"), 5);
}

TEST(NestBuildBar, ProgressStopsAtTheGoalAndUnlocksTheExpeditionAtTierOne) {
  NestTestHost host;
  host.evolution = 1;
  Random random(1);
  NestState zero;
  // Tier 0 asks for 100000, so half of the 200000 added here goes past the goal and is not shown.
  NestManager tierZero(host, random, &zero);
  tierZero.addNestBuildProgress(200000);
  EXPECT_TRUE(tierZero.getNestBuildProgress().isComplete);
  EXPECT_EQ(tierZero.getNestBuildProgress().current, 100000);
  EXPECT_FALSE(host.expeditionUnlocked);  // a complete tier-0 bar unlocks nothing

  NestState one;
  one.tier = 1;
  NestManager tierOne(host, random, &one);
  // The negative amount adds nothing. 999999 is one short of the goal, so the expedition stays
  // locked; the 7 then completes the bar, which stops at 1000000 while the running total counts it
  // all: 999999 + 7 = 1000006.
  tierOne.addNestBuildProgress(-5);
  tierOne.addNestBuildProgress(999999);
  EXPECT_FALSE(host.expeditionUnlocked);
  tierOne.addNestBuildProgress(7);
  const NestBuildProgress p = tierOne.getNestBuildProgress();
  EXPECT_TRUE(p.isComplete);
  EXPECT_FALSE(p.isMaxed);
  EXPECT_EQ(p.current, 1000000);
  EXPECT_EQ(p.nextTier, 2);
  EXPECT_EQ(tierOne.getState().forest.totalTwigsFromTrees, 1000006);
  EXPECT_TRUE(host.expeditionUnlocked);
}

TEST(NestMultipliers, TwigMultiplierAndEstimates) {
  NestTestHost host;
  host.evolution = 6;
  Random random(1);
  NestState saved;
  saved.tier = 2;
  saved.cultivation.specialUpgrades.wateringWell = true;
  NestManager nest(host, random, &saved);
  EXPECT_EQ(nest.getResourceMultiplier(), 10);  // 5 x the well's 2
  // This is 3.6 damage a second, well above the 0.4 that the wild trees supply, which is why the
  // estimate below follows the supply.
  EXPECT_NEAR(nest.getForestChopDamagePerSecond(), 2.5 * 1.44, 1e-12);
  // Wild supply 12/30 per second is below the damage: the supply sets the rate.
  EXPECT_NEAR(nest.getEstimatedTwigGenPerSecond(), 0.4 * nest.getTwigRewardPerHit(), 1e-9);
  host.evolution = 0;
  host.map = map_id::kMeadow;
  NestManager none(host, random, nullptr);
  EXPECT_EQ(none.getEstimatedTwigGenPerSecond(), 0);
}

TEST(NestAutomation, BuysTheFirstEligibleRowOncePerSecond) {
  NestTestHost host;
  host.evolution = 3;
  Random random(1);
  NestState saved;
  saved.tier = 2;
  NestManager nest(host, random, &saved);
  EXPECT_FALSE(nest.toggleAutoGoldenPopcorn());  // needs tier 3
  ASSERT_TRUE(nest.toggleAutoPopcorn());
  ASSERT_TRUE(nest.toggleAutoSeeds());
  // The seeds row is listed as well, so that its absence from the tried ids is down to the gate.
  host.automationBuys = {"p_value", "s_more_seeds"};
  // 0.6 s is short of the one-second period; the second call brings the sum to 1.2 s and triggers
  // one pass.
  nest.updateUpgradeAutomation(0.6);
  EXPECT_TRUE(host.automationTried.empty());
  nest.updateUpgradeAutomation(0.6);
  ASSERT_FALSE(host.automationTried.empty());
  EXPECT_NE(std::find(host.automationTried.begin(), host.automationTried.end(), "p_value"), host.automationTried.end());
  // The seeds row waits for its sunflower gate; the golden rows are not the popcorn automation's.
  for (const std::string& id : host.automationTried) {
    EXPECT_NE(id, "s_more_seeds");
    EXPECT_NE(id, "p_golden_popcorn_value");
  }
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(NestBuildBar, Texts) {
  NestBuildProgress open;
  open.required = 100000;
  NestBuildProgress complete = open;
  complete.isComplete = true;
  NestBuildProgress maxed = complete;
  maxed.isMaxed = true;
  struct Case {
    const NestBuildProgress* progress;
    bool intro, chopped;
    const char* bar;
    const char* line;
  };
  // The collect hint shows only between the intro and the first chopped tree. A complete bar
  // replaces it with the advice to evolve, and the last tier drops that line too, since no level
  // is left to gain.
  const Case cases[] = {
      {&open, false, false, nullptr, nullptr},
      {&open, true, false, nullptr, "misc.nestForestCollectHint"},
      {&open, true, true, nullptr, nullptr},
      {&complete, true, false, "misc.nestComplete", "misc.nestEvolveToLevelUp"},
      {&maxed, true, true, "misc.nestComplete", nullptr},
  };
  for (const Case& c : cases) {
    const NestBuildBarTexts t = nestBuildBarTexts(*c.progress, c.intro, c.chopped);
    // Null means no text. Both sides turn null into "", so this check does not tell a null key
    // from an empty one.
    EXPECT_STREQ(t.barKey ? t.barKey : "", c.bar ? c.bar : "");
    EXPECT_STREQ(t.lineKey ? t.lineKey : "", c.line ? c.line : "");
  }
}

}  // namespace
}  // namespace qwib
