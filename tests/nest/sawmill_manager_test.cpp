/*
 * Drives the sawmill through a fake host that holds the carpentry record, the nest's twigs and
 * wood, and counters for sounds, notices and saves. The first half works the manager: saw strokes,
 * crafting, automatic cuts over time, and saving when something has changed. The second half works
 * the shop functions, which take the same host but no manager, and checks what is shown, what may
 * be bought and what a purchase takes. Both halves change the one record in the host, so tests set
 * it up directly and read the results from it.
 */
#include "game/nest/sawmill_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/nest/carpentry_state.h"
#include "game/nest/sawmill_host.h"
#include "game/nest/sawmill_shop.h"

namespace qwib {
namespace {

class FakeSawmillHost : public SawmillHost {
 public:
  CarpentryState record;
  // Filled in by position, so reordering the struct's fields would silently change the nest these
  // tests start from.
  SawmillNestFacts facts{true, 3, 0, true, 6};
  double twigs = 0;
  double wood = 0;
  int purchaseSounds = 0, cutSounds = 0, notifies = 0, saves = 0;

  CarpentryState* carpentry() override { return &record; }
  const CarpentryState* carpentry() const override { return &record; }
  SawmillNestFacts nestFacts() const override { return facts; }
  // Both amounts must be covered and an exact match is enough, so a purchase may take the balance
  // down to zero. spendNest does not check again.
  bool nestCovers(double t, double w) const override { return twigs >= t && wood >= w; }
  void spendNest(double t, double w) override {
    twigs -= t;
    wood -= w;
  }
  Json nestTwigs() const override { return twigs; }
  Json nestWood() const override { return wood; }
  void playPurchaseSound() override { ++purchaseSounds; }
  void playCutSound() override { ++cutSounds; }
  void notifyNestChanged() override { ++notifies; }
  void saveGame() override { ++saves; }
};

class SawmillTest : public ::testing::Test {
 protected:
  // Leaves the sawmill ready to cut: workshop open, wood in stock, player in the room and at work.
  // A test then takes away the one condition it is about.
  SawmillTest() {
    host.record.production.workshopUnlocked = true;
    host.wood = 100;
    saw.setActive(true);
    saw.setWorking(true);
  }
  const SawmillShopItem item(std::string_view id) const { return sawmillShopItem(host, id); }
  // Declared before the manager, which is built on a reference to it, so the host exists first and
  // is destroyed last.
  FakeSawmillHost host;
  SawmillManager saw{host};
};

TEST_F(SawmillTest, BackAndForthOverTheBenchCutsOnce) {
  // Left, right, left: two turns, one cut.
  for (double x : {250.0, 400.0, 250.0}) saw.sawStroke(x);
  EXPECT_EQ(host.record.production.stock.plank, 1);
  EXPECT_EQ(host.wood, 99);
  EXPECT_EQ(host.record.production.xp, 10);
  EXPECT_EQ(saw.runtime().flights.size(), 1u);
  EXPECT_TRUE(saw.runtime().dirty);
  // Passing through the band between the thresholds neither turns nor resets the side.
  for (double x : {300.0, 330.0, 400.0, 340.0, 290.0, 288.0}) saw.sawStroke(x);
  EXPECT_EQ(host.record.production.stock.plank, 2);
}

TEST_F(SawmillTest, JitterOnOneSideOrInsideTheBandCutsNothing) {
  for (int i = 0; i < 50; ++i) saw.sawStroke(i % 2 ? 200.0 : 287.0);
  for (int i = 0; i < 50; ++i) saw.sawStroke(i % 2 ? 289.0 : 351.0);
  // Coming from the left, this loop makes a single turn to the right. A cut takes two, so the
  // stock stays empty.
  for (int i = 0; i < 50; ++i) saw.sawStroke(i % 2 ? 352.0 : 440.0);
  EXPECT_EQ(host.record.production.stock.plank, 0);
  EXPECT_EQ(host.wood, 100);
}

TEST_F(SawmillTest, StrokesNeedWorkAndSomethingToCraft) {
  saw.setWorking(false);
  for (double x : {250.0, 400.0, 250.0}) saw.sawStroke(x);
  EXPECT_EQ(host.record.production.stock.plank, 0);
  saw.setWorking(true);
  host.wood = 0;
  for (double x : {250.0, 400.0, 250.0}) saw.sawStroke(x);
  EXPECT_EQ(host.record.production.stock.plank, 0);
  // With nothing to craft no side is remembered, so idle strokes cannot build up half a cut for
  // when wood arrives.
  EXPECT_EQ(saw.runtime().strokeSide, 0);
  EXPECT_FALSE(saw.craftRecipe("plank"));
  // Enough for several planks at one wood each, so the two refusals that follow come from the
  // recipe and the missing lumberyard, not from the stock.
  host.wood = 5;
  EXPECT_FALSE(saw.craftRecipe("beam"));
  host.facts.lumberyardOwned = false;
  EXPECT_FALSE(saw.craftRecipe("plank"));
  EXPECT_EQ(host.wood, 5);
}

TEST_F(SawmillTest, YieldFractionCarriesToTheNextCut) {
  // Saw 5: 1.5 planks a cut.
  host.record.production.upgrades.saw = 5;
  ASSERT_TRUE(saw.craftRecipe("plank"));
  EXPECT_EQ(host.record.production.stock.plank, 1);
  EXPECT_DOUBLE_EQ(host.record.production.yieldRemainder, 0.5);
  // The carried half joins the new 1.5 to make 2 whole planks, so the stock goes from 1 to 3 and
  // nothing is left over.
  ASSERT_TRUE(saw.craftRecipe("plank"));
  EXPECT_EQ(host.record.production.stock.plank, 3);
  EXPECT_NEAR(host.record.production.yieldRemainder, 0, 1e-9);
  EXPECT_EQ(host.record.production.xp, 30);
}

TEST_F(SawmillTest, AutoCutsOncePerSecondFromLevelFive) {
  host.record.production.xp = 769;
  for (int i = 0; i < 40; ++i) saw.advanceSawmill(0.1);
  EXPECT_EQ(host.record.production.stock.plank, 0);
  EXPECT_FALSE(saw.toggleSawmillAuto());

  // One more point of experience reaches level five. The forty steps of 0.1 s then add up to four
  // seconds and four planks.
  host.record.production.xp = 770;
  for (int i = 0; i < 40; ++i) saw.advanceSawmill(0.1);
  EXPECT_EQ(host.record.production.stock.plank, 4);
  // A huge step counts as 0.25 s.
  saw.advanceSawmill(1000);
  // The capped step adds only a quarter of a cut. Counted in full, it would have used up the
  // remaining wood at once.
  EXPECT_EQ(host.record.production.stock.plank, 4);
  // The result says whether the switch was allowed, not whether automation is now on: it is true
  // here although automation has just been turned off.
  EXPECT_TRUE(saw.toggleSawmillAuto());
  EXPECT_FALSE(host.record.production.autoEnabled);
  for (int i = 0; i < 40; ++i) saw.advanceSawmill(0.1);
  EXPECT_EQ(host.record.production.stock.plank, 4);
}

TEST_F(SawmillTest, ManualStrokePausesAutoForASecond) {
  host.record.production.xp = 770;
  saw.advanceSawmill(0.25);
  saw.advanceSawmill(0.25);
  const double progress = host.record.production.progress.plank;
  EXPECT_DOUBLE_EQ(progress, 0.5);
  saw.sawStroke(250);  // a stroke, no cut yet
  // Four steps of 0.25 s use up the one second pause and leave progress at 0.5. The fifth step
  // counts again and brings it to 0.75.
  for (int i = 0; i < 4; ++i) saw.advanceSawmill(0.25);
  EXPECT_DOUBLE_EQ(host.record.production.progress.plank, progress);
  saw.advanceSawmill(0.25);
  EXPECT_DOUBLE_EQ(host.record.production.progress.plank, progress + 0.25);
}

TEST_F(SawmillTest, LeavingTheRoomStopsAutoAndSavesWhenDirty) {
  host.record.production.xp = 770;
  for (int i = 0; i < 10; ++i) saw.advanceSawmill(0.25);
  EXPECT_GT(host.record.production.stock.plank, 0);
  // Leaving does three things at once: it stops the work, saves the unsaved cuts without waiting
  // for the save interval, and clears the dirty mark.
  saw.setActive(false);
  EXPECT_EQ(host.saves, 1);
  EXPECT_FALSE(saw.runtime().working);
  EXPECT_FALSE(saw.runtime().dirty);
  const double planks = host.record.production.stock.plank;
  for (int i = 0; i < 20; ++i) saw.advanceSawmill(0.25);
  EXPECT_EQ(host.record.production.stock.plank, planks);
  // Leaving again with nothing new does not save.
  saw.setActive(false);
  EXPECT_EQ(host.saves, 1);
}

TEST_F(SawmillTest, DirtySawmillSavesAtMostEveryTenSeconds) {
  ASSERT_TRUE(saw.craftRecipe("plank"));
  saw.saveIfDue();
  EXPECT_EQ(host.saves, 0);
  // Forty steps of 0.25 s move the save clock on by ten seconds. The level is too low for
  // automatic cuts, so only the first craft is waiting to be saved.
  for (int i = 0; i < 40; ++i) saw.advanceSawmill(0.25);
  saw.saveIfDue();
  EXPECT_EQ(host.saves, 1);
  ASSERT_TRUE(saw.craftRecipe("plank"));
  saw.saveIfDue();
  EXPECT_EQ(host.saves, 1);
}

// Shop: the path, visibility and purchase rules.

class SawmillShopTest : public SawmillTest {
 protected:
  // Runs after the base constructor and closes the workshop again, so the shop tests start at the
  // beginning of the path.
  SawmillShopTest() { host.record.production.workshopUnlocked = false; }
};

TEST_F(SawmillShopTest, VisibilityFollowsTheNestAndThePath) {
  SawmillShopSnapshot snap = getSawmillShopSnapshot(host);
  EXPECT_TRUE(snap.visible);
  // Asks the shop afresh on each call, since the snapshot taken above does not follow later
  // changes to the host.
  auto visible = [&](std::string_view id) { return sawmillShopItem(host, id).visible; };
  EXPECT_TRUE(visible("timber"));
  EXPECT_TRUE(visible("forestry"));
  EXPECT_FALSE(visible("workshop"));
  EXPECT_FALSE(visible("bench"));
  host.record.production.upgrades.timber = 5;
  host.record.production.upgrades.forestry = 5;
  EXPECT_TRUE(visible("workshop"));
  EXPECT_FALSE(visible("tools"));
  host.record.production.workshopUnlocked = true;
  EXPECT_TRUE(visible("tools"));  // shown with its requirement
  EXPECT_TRUE(visible("bench"));
  EXPECT_FALSE(visible("saw"));  // needs workbench II for its first level
  host.record.workbenchLevel = 2;
  EXPECT_TRUE(visible("saw"));
  host.facts.evolutionCount = 5;
  EXPECT_FALSE(getSawmillShopSnapshot(host).visible);
  EXPECT_FALSE(visible("timber"));
}

TEST_F(SawmillShopTest, StaleAndUnaffordableClicksAnswerFalseAndChangeNothing) {
  // Plenty for a first timber level at 25 wood, so the next four refusals cannot be put down to
  // price.
  host.wood = 1000;
  const Json before = toJson(host.record);
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "timber", 1, false));  // shown level was 1, now 0
  // NaN equals no number, itself included, so it can never match the current level.
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "timber", NAN, false));
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "workshop", 0, false));  // path not open
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "nonsense", 0, false));
  host.wood = 10;
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "timber", 0, false));
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "timber", 0, true));
  EXPECT_EQ(toJson(host.record), before);
  EXPECT_EQ(host.wood, 10);
  EXPECT_EQ(host.purchaseSounds + host.notifies, 0);

  host.wood = 25;
  EXPECT_TRUE(purchaseSawmillUpgrade(host, "timber", 0, false));
  EXPECT_EQ(host.record.production.upgrades.timber, 1);
  EXPECT_EQ(host.wood, 0);
  EXPECT_EQ(host.record.revision, before["revision"].get<double>() + 1);
  EXPECT_EQ(host.purchaseSounds, 1);
  EXPECT_EQ(host.notifies, 1);
  // The same click again is stale.
  host.wood = 1000;
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "timber", 0, false));
}

TEST_F(SawmillShopTest, MaxPurchaseBuysTheLargestAffordableCount) {
  host.wood = 1e7;
  const SawmillShopItem timber = sawmillShopItem(host, "timber");
  ASSERT_GT(timber.maxBuyCount, 1);
  // The count is the largest: one more level is out of reach.
  EXPECT_LE(sawmillScalingCostSum(SawmillScaling::Timber, 0, timber.maxBuyCount, 0).wood, host.wood);
  // Together with the check above this pins the count from both sides: the sum for n levels fits
  // the wood and the sum for n + 1 does not.
  EXPECT_GT(sawmillScalingCostSum(SawmillScaling::Timber, 0, timber.maxBuyCount + 1, 0).wood, host.wood);
  EXPECT_EQ(timber.maxCosts, sawmillScalingCostSum(SawmillScaling::Timber, 0, timber.maxBuyCount, 0));
  ASSERT_TRUE(purchaseSawmillUpgrade(host, "timber", 0, true));
  EXPECT_EQ(host.record.production.upgrades.timber, timber.maxBuyCount);
  EXPECT_EQ(host.wood, 1e7 - timber.maxCosts.wood);
}

TEST_F(SawmillShopTest, ToolsStopAtFifteenAndMasteryWaitsForThem) {
  host.record.production.workshopUnlocked = true;
  host.record.workbenchLevel = 3;
  host.record.production.xp = sawmillMaxXp();
  host.facts.tierTwigsProgress = 2e10;
  host.twigs = 1e12;
  host.wood = 1e7;
  host.record.production.stock.plank = 1e7;
  host.record.production.toolLevel = 14;
  EXPECT_FALSE(sawmillShopItem(host, "mastery").visible);
  const SawmillShopItem tools = sawmillShopItem(host, "tools");
  // The stock would pay for far more, so the count of 1 comes from the limit: 15 - 14.
  EXPECT_EQ(tools.maxBuyCount, 1);
  EXPECT_EQ(tools.unlocks, std::vector<std::string>{"mastery"});
  ASSERT_TRUE(purchaseSawmillUpgrade(host, "tools", 14, true));
  EXPECT_EQ(host.record.production.toolLevel, 15);
  EXPECT_FALSE(sawmillShopItem(host, "tools").canBuy);
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "tools", 15, false));
  EXPECT_EQ(host.record.production.toolLevel, 15);

  const SawmillShopItem mastery = sawmillShopItem(host, "mastery");
  EXPECT_TRUE(mastery.visible);
  EXPECT_TRUE(mastery.canBuy);
  // The same price as the expansion's step from level 0, because mastery is that first step.
  EXPECT_EQ(mastery.costs, (SawmillCosts{1000000000, 5000, 24000}));
  // Not without the Grand Nest.
  host.facts.tierTwigsProgress = 1e10;
  EXPECT_FALSE(sawmillShopItem(host, "mastery").canBuy);
  host.facts.tierTwigsProgress = 2e10;
  ASSERT_TRUE(purchaseSawmillUpgrade(host, "mastery", 0, false));
  EXPECT_EQ(host.record.production.expansionLevel, 1);
  // Once owned, mastery stays shown even with fewer tools.
  host.record.production.toolLevel = 3;
  EXPECT_TRUE(sawmillShopItem(host, "mastery").visible);
  const SawmillShopItem expansion = sawmillShopItem(host, "expansion");
  EXPECT_TRUE(expansion.visible);
  // Mastery and expansion share one counter. Buying mastery moved it from 0 to 1, so the expansion
  // starts at level 1 with the price for that level.
  EXPECT_EQ(expansion.level, 1);
  EXPECT_EQ(expansion.costs, sawmillExpansionCost(1));
}

TEST_F(SawmillShopTest, BenchStepsNeedTheirLevels) {
  host.record.production.workshopUnlocked = true;
  host.twigs = 1e9;
  host.wood = 1e5;
  host.record.production.stock.plank = 1e5;
  // The total for n is the experience that completes level n, so reaching the total for 18 puts
  // the sawmill at the start of level 19.
  host.record.production.xp = sawmillXpTotal(18);  // level 19
  EXPECT_FALSE(sawmillShopItem(host, "bench").canBuy);
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "bench", 1, false));
  host.record.production.xp = sawmillXpTotal(19);  // level 20
  // The 1 is the stage shown on the button, which is the bench the record starts with; the
  // purchase raises it to 2.
  ASSERT_TRUE(purchaseSawmillUpgrade(host, "bench", 1, false));
  EXPECT_EQ(host.record.workbenchLevel, 2);
  EXPECT_EQ(host.twigs, 1e9 - 8000000);
  EXPECT_EQ(host.record.production.stock.plank, 1e5 - 1500);
  EXPECT_FALSE(purchaseSawmillUpgrade(host, "bench", 2, false));  // stage III needs level 40
}

}  // namespace
}  // namespace qwib
