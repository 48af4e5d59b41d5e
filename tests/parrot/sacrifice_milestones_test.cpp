/*
 * Pins down the rules beneath the altar as plain functions of a standing, which is the count, the
 * expansion flag and the Reqwibs held. Thresholds and caps turn a standing into a level, a target
 * and bonuses, and offers and holds are then limited by what remains to that target. Stored
 * records pass through migrateSacrificeRecord or readMythicSacrifice first, which must accept any
 * JSON shape tried here and give the same result when run on their own output. SacrificeHold alone
 * keeps state between calls: start, advance once per frame, then pause or stop.
 */
#include "game/parrot/sacrifice_milestones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qwib {
namespace {

// The defaults describe a player without the expansion or a Reqwib, so a bare count tests the cap
// at III.
SacrificeStanding standing(double count, bool expansion = false, double reqwibs = 0) {
  return {count, expansion, reqwibs};
}

TEST(SacrificeMilestones, ThresholdsAreRunningSumsOfTheCosts) {
  EXPECT_EQ(commonSacrificeMilestoneThreshold(0), 0);
  // The costs are 450, 10000 and 100000, so the thresholds run 450, 10450, 110450.
  EXPECT_EQ(commonSacrificeMilestoneThreshold(1), 450);
  EXPECT_EQ(commonSacrificeMilestoneThreshold(2), 10450);
  EXPECT_EQ(commonSacrificeMilestoneThreshold(3), 110450);
  EXPECT_EQ(sacrificeMilestoneProfile(0).auraQuantity, 1);
  // 19 is past the last milestone and is not clamped to XVIII: level 18 gives a promotion of 0.1,
  // this profile 0.
  EXPECT_EQ(sacrificeMilestoneProfile(19).promotion, 0);
  EXPECT_STREQ(sacrificeMilestoneProfile(18).label, "XVIII");
}

TEST(SacrificeMilestones, AvailabilityCapsLevelAndTarget) {
  struct Case {
    const char* label;
    SacrificeStanding s;
    int level;
    double target;
    int maxPage;
  };
  const double t3 = commonSacrificeMilestoneThreshold(3), t4 = commonSacrificeMilestoneThreshold(4);
  // The level is capped at III, at VI with the expansion, and at XVIII with one Reqwib, whether or
  // not the flag is set. A target of 0 means that nothing more can be reached. Pages count from 0
  // and hold three milestones, so 5 is the page of XVI to XVIII; without the expansion page 1 can
  // already be seen although its milestones are closed.
  const Case cases[] = {
      {"new game", standing(0), 0, 450, 1},
      {"just short of I", standing(449), 0, 450, 1},
      {"exactly I", standing(450), 1, 10450, 1},
      {"no expansion caps at III", standing(500000), 3, 0, 1},
      {"the expansion opens IV", standing(500000, true), 4, commonSacrificeMilestoneThreshold(5), 3},
      {"the expansion stops at VI", standing(1e12, true), 6, 0, 3},
      {"a parrot Reqwib opens all", standing(1e12, true, 1), 13, commonSacrificeMilestoneThreshold(14), 5},
      {"a Reqwib without the flag", standing(t3 + 1, false, 1), 3, t4, 5},
      {"everything", standing(1e300, false, 3), 18, 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commonSacrificeMilestoneLevel(c.s), c.level) << c.label;
    EXPECT_EQ(commonSacrificeMilestoneTarget(c.s), c.target) << c.label;
    EXPECT_EQ(commonSacrificeMilestoneMaxPage(c.s), c.maxPage) << c.label;
  }
  // Needs the threshold of III, no expansion yet and no Reqwib, since a Reqwib already opens
  // everything the expansion would.
  EXPECT_TRUE(canUnlockCommonMilestoneExpansion(standing(500000)));
  EXPECT_FALSE(canUnlockCommonMilestoneExpansion(standing(t3 - 1)));
  EXPECT_FALSE(canUnlockCommonMilestoneExpansion(standing(500000, true)));
  EXPECT_FALSE(canUnlockCommonMilestoneExpansion(standing(500000, false, 1)));
}

TEST(SacrificeMilestones, ATargetKnowsItsStartCostAndProgress) {
  EXPECT_EQ(commonSacrificeMilestoneLevelByTarget(10450), 2);
  EXPECT_EQ(commonSacrificeMilestoneLevelByTarget(5000), 2);  // the first threshold at or above
  EXPECT_EQ(commonSacrificeMilestoneStartByTarget(10450), 450);
  EXPECT_EQ(commonSacrificeMilestoneCostByTarget(10450), 10000);
  // Progress is the count less the start, held between 0 and the cost: 1450 - 450 = 1000, while
  // 100 lies before the start and 1e9 beyond the end.
  EXPECT_EQ(commonSacrificeMilestoneProgressByTarget(1450, 10450), 1000);
  EXPECT_EQ(commonSacrificeMilestoneProgressByTarget(100, 10450), 0);
  EXPECT_EQ(commonSacrificeMilestoneProgressByTarget(1e9, 10450), 10000);
  EXPECT_EQ(commonSacrificeMilestoneLevelByTarget(0), 0);
}

TEST(SacrificeMilestones, OffersNeverCrossIntoTheNextMilestone) {
  struct Case {
    double available, remaining, fraction, offer;
  };
  // The fraction applies to the smaller of available and remaining, rounded down: 450 x 0.25 =
  // 112.5 gives 112. For 3 available, 0.75 would round to 0 and is raised to 1, but a zero
  // balance, remainder or fraction still offers 0.
  const Case cases[] = {
      {1e9, 450, 1, 450},   // all at a new game: exactly milestone I
      {1e9, 450, 0.5, 225}, {1e9, 450, 0.25, 112}, {3, 450, 0.25, 1},  // at least one
      {100, 450, 1, 100},   {0, 450, 1, 0},        {5, 0, 1, 0},       {5, 450, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sacrificeOfferAmount(c.available, c.remaining, c.fraction), c.offer)
        << c.available << " " << c.remaining << " " << c.fraction;
  EXPECT_EQ(sacrificeOfferFraction("half"), 0.5);
  EXPECT_EQ(sacrificeOfferFraction("most"), 0);
  // By 6 + floor(3 log10(amount + 1)), 1 would give 6 and 1e6 would give 24, so 8 and 18 are the
  // limits; 999 gives 6 + 9 = 15 untouched. Reduced motion brings 18 down to 4.
  EXPECT_EQ(sacrificeOfferFlightCount(1, false), 8);
  EXPECT_EQ(sacrificeOfferFlightCount(1e6, false), 18);
  EXPECT_EQ(sacrificeOfferFlightCount(999, false), 15);
  EXPECT_EQ(sacrificeOfferFlightCount(1e6, true), 4);
}

TEST(SacrificeMilestones, BonusesFollowTheLevelAndSoftCaps) {
  const Json none = Json::object();
  const SacrificeBonuses fresh = sacrificeBonuses(standing(0), none);
  // Quantities are factors and start at 1, while multiplierBonus is added and starts at 0.
  EXPECT_EQ(fresh.auraQuantity, 1);
  EXPECT_EQ(fresh.seeds, 1);
  EXPECT_EQ(fresh.multiplierBonus, 0);
  const SacrificeBonuses top = sacrificeBonuses(standing(1e300, false, 1), none);
  EXPECT_EQ(top.popcorn, 16);
  EXPECT_EQ(top.radius, 1.3);
  EXPECT_EQ(top.attackSpeed, 1.2);
  EXPECT_EQ(top.promotion, 0.1);
  EXPECT_NEAR(top.multiplierBonus, 0.6, 1e-12);
  // The legacy seed bonus is soft above 14, the chest bonus asymptotic above 0.12.
  const SacrificeBonuses legacy = sacrificeBonuses(standing(0), Json{{"seedMultiplierBonus", 28}, {"chestChanceBonus", 0.36}});
  EXPECT_NEAR(legacy.seeds, 1 + 14 + 14 * std::log(2.0), 1e-9);
  EXPECT_NEAR(legacy.chestChanceBonus, 0.12 + 0.08 * (1 - std::exp(-2.0)), 1e-12);
  EXPECT_EQ(sacrificeChestChanceCap(0.05), 0.05);
  // NaN has to become 0 here, or it would spread through each bonus computed from it.
  EXPECT_EQ(sacrificeSoftCap(std::nan(""), 14), 0);
}

TEST(SacrificeMilestones, MigrationsReachTheCurrentScale) {
  struct Case {
    const char* label;
    const char* stored;
    double count;
    bool expansion;
    double rare;
  };
  const double t = commonSacrificeMilestoneThreshold(2);
  // A converted count that ends beyond III also sets the expansion flag, as in the rows for IV and
  // XVIII; without it the level would fall back to III. In the rare row the stored seed bonus of
  // 1.12 reads as 12, beats the key's 7 and is written back as 0.01 x 12 = 0.12.
  const Case cases[] = {
      {"a current count stays", R"({"skillPointsSacrificed": 500, "commonMilestoneProgressVersion": 3})", 500, false, 0},
      {"legacy 100-999 is II's reach", R"({"spiritTrashSacrificed": 250})", t, false, 0},
      {"legacy 10-99 is I's reach", R"({"trashSacrificed": 42})", 450, false, 0},
      {"the largest count key wins", R"({"skillPointsSacrificed": 3, "spiritTrashSacrifice": 12})", 450, false, 0},
      // version 2: halfway through its milestone II (1000 + 5000) is halfway through II here.
      {"version 2 maps proportionally", R"({"skillPointsSacrificed": 6000, "commonMilestoneProgressVersion": 2})",
       450 + 5000, false, 0},
      {"version 2 beyond the end", R"({"skillPointsSacrificed": 1e300, "commonMilestoneProgressVersion": 2})",
       commonSacrificeMilestoneThreshold(18), true, 0},
      // version 1 counts reached the costs themselves: 250000 reached IV of version 2.
      {"version 1 reads the costs", R"({"skillPointsSacrificed": 250000, "commonMilestoneProgressVersion": 1})",
       commonSacrificeMilestoneThreshold(4), true, 0},
      {"an old bonus mark raises the count", R"({"multiplierBonus": 4.5})", commonSacrificeMilestoneThreshold(3), false,
       0},
      {"the old flag counts", R"({"commonSacrificeMilestoneExpansionUnlocked": true, "commonMilestoneProgressVersion": 3})",
       0, true, 0},
      {"rare keys and bonuses", R"({"rareTrashSacrificed": 7, "seedMultiplierBonus": 1.12})", 0, false, 12},
      {"hostile counts", R"({"skillPointsSacrificed": "lots", "spiritTrashSacrificed": -5, "rareSpiritTrashSacrificed": null})",
       0, false, 0},
      {"not a record", R"([1, 2])", 0, false, 0},
  };
  for (const Case& c : cases) {
    const Json out = migrateSacrificeRecord(Json::parse(c.stored));
    EXPECT_EQ(out["skillPointsSacrificed"].get<double>(), c.count) << c.label;
    EXPECT_EQ(out["commonMilestoneExpansionUnlocked"].get<bool>(), c.expansion) << c.label;
    EXPECT_EQ(out["rareSpiritTrashSacrificed"].get<double>(), c.rare) << c.label;
    EXPECT_NEAR(out["seedMultiplierBonus"].get<double>(), 0.01 * c.rare, 1e-12) << c.label;
    EXPECT_EQ(out["commonMilestoneProgressVersion"].get<double>(), 3) << c.label;
    EXPECT_FALSE(out["commonMilestoneEvo5Unlocked"].get<bool>()) << c.label;
    // The old key has to go, or a later load could take it for a legacy count again.
    EXPECT_FALSE(out.contains("spiritTrashSacrificed")) << c.label;
  }
  // Migrating twice changes nothing.
  const Json once = migrateSacrificeRecord(Json::parse(R"({"spiritTrashSacrificed": 250, "rareTrashSacrificed": 3})"));
  // The count is now 10450 under version 3; scaling it again would change the player's progress on
  // each load.
  EXPECT_EQ(migrateSacrificeRecord(once), once);
}

TEST(SacrificeMilestones, HostileMythicRecordsLoadNormalised) {
  struct Case {
    const char* label;
    const char* stored;
    int level;
    double eliteKills, pendingAura, refundSkillPoints;
    const char* relic;
  };
  // The level comes from the payments, not from the stored number: the levels cost 2e15 and 1200,
  // 4e15 and 3600, 8e15 and 9000. The first unfinished entry stays and later ones go back, so row
  // three refunds 7 + 1 = 8 points and owes 3 + 2 + 4 = 9 aura, the 4 having been pending before.
  // Kills are capped at 12 and drop to 0 at level 0, and text is not read as a number.
  const Case cases[] = {
      {"level 9 without payments", R"({"level": 9, "eliteKills": 50, "claimedRelicId": "veil_heart"})", 0, 0, 0, 0, ""},
      {"paid in order", R"({"level": 1, "contributions": [{"skillPoints": 2e15, "aura": 1200},
                                                          {"skillPoints": 4e15, "aura": 3600},
                                                          {"skillPoints": 8e15, "aura": 9000}],
                            "eliteKills": 50, "claimedRelicId": "watcher_oath"})",
       3, 12, 0, 0, "watcher_oath"},
      {"later payments go back", R"({"contributions": [{"skillPoints": 10, "aura": 5}, {"skillPoints": 7, "aura": 3},
                                                       {"skillPoints": 1, "aura": 2}], "pendingAura": 4})",
       0, 0, 9, 8, ""},
      {"overpaid parts go back", R"({"contributions": [{"skillPoints": 3e15, "aura": 1300}]})", 1, 0, 100, 1e15, ""},
      {"text and NaN", R"({"level": "3", "contributions": "x", "eliteKills": "9", "pendingAura": -3,
                          "relicDrops": 2.7, "claimedRelicId": 5})",
       0, 0, 0, 0, ""},
      {"an unknown relic", R"({"contributions": [{"skillPoints": 2e15, "aura": 1200}, {"skillPoints": 4e15, "aura": 3600},
                                                 {"skillPoints": 8e15, "aura": 9000}], "claimedRelicId": "crown"})",
       3, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    MythicSacrificeRefund refund;
    const MythicSacrificeRecord r = readMythicSacrifice(Json::parse(c.stored), &refund);
    EXPECT_EQ(r.level, c.level) << c.label;
    EXPECT_EQ(r.eliteKills, c.eliteKills) << c.label;
    EXPECT_EQ(r.pendingAura, c.pendingAura) << c.label;
    EXPECT_EQ(refund.skillPoints, c.refundSkillPoints) << c.label;
    EXPECT_EQ(r.claimedRelicId, c.relic) << c.label;
  }
  // The refund pointer may be left out. A fractional drop count is cut to 2; even counts lead to
  // veil_heart, odd ones to watcher_oath.
  const MythicSacrificeRecord r = readMythicSacrifice(Json::parse(R"({"relicDrops": 2.7})"));
  EXPECT_EQ(r.relicDrops, 2);
  EXPECT_STREQ(nextMythicRelicId(r.relicDrops), "veil_heart");
  EXPECT_STREQ(nextMythicRelicId(3), "watcher_oath");
  // The written record reads back as itself.
  const Json written = toJson(readMythicSacrifice(Json::parse(R"({"contributions": [{"skillPoints": 5, "aura": 1}]})")));
  EXPECT_EQ(toJson(readMythicSacrifice(written)), written);
}

TEST(SacrificeMilestones, ReadinessAddsTheHeldPointsUpToTheCost) {
  const MythicSacrificeRecord none;
  struct Case {
    const char* label;
    SacrificeStanding s;
    double available, aura;
    bool shown, ready;
    double progress, cost;
  };
  MythicSacrificeRecord half;
  half.contributions[0] = {1e15, 1200};
  // Progress adds paid and held points up to the cost: 100 + 200 = 300 of 450. In the mythic rows
  // it tracks points only, so it can be full while ready stays false for lack of aura.
  const Case cases[] = {
      {"short", standing(100), 200, 0, true, false, 300, 450},
      {"enough", standing(100), 350, 0, true, true, 450, 450},
      {"plenty, capped", standing(100), 1e9, 0, true, true, 450, 450},
      {"nothing left without the expansion", standing(1e9), 1e9, 0, false, false, 0, 0},
      {"mythic needs both parts", standing(1e300, false, 3), 2e15, 0, true, false, 2e15, 2e15},
      {"mythic ready", standing(1e300, false, 3), 2e15, 1200, true, true, 2e15, 2e15},
  };
  for (const Case& c : cases) {
    const SacrificeReadiness r = sacrificeReadiness(c.s, c.available, none, c.aura);
    EXPECT_EQ(r.shown, c.shown) << c.label;
    EXPECT_EQ(r.ready, c.ready) << c.label;
    EXPECT_EQ(r.progress, c.progress) << c.label;
    EXPECT_EQ(r.cost, c.cost) << c.label;
  }
  // Aura already paid counts toward the level.
  EXPECT_TRUE(sacrificeReadiness(standing(1e300, false, 3), 1e15, half, 0).ready);
}

TEST(SacrificeMilestones, TheHoldStreamsAMilestoneInAboutTwoAndAHalfSeconds) {
  SacrificeHold hold;
  hold.start();
  double offered = 0;
  double t = 0;
  const double target = 450;
  // The limit of 10 s ends the loop if the offers ever stall below 450.
  while (offered < 450 && t < 10) {
    // Large frame steps are cut to 0.05 s.
    const double offer = hold.advance(0.05, 1e9, target, 450 - offered);
    ASSERT_LE(offered + offer, 450);
    offered += offer;
    t += 0.05;
  }
  EXPECT_EQ(offered, 450);
  EXPECT_NEAR(t, 2.4, 0.15);

  // Slow rates never fall below ten a second, and never offer more than is held.
  SacrificeHold slow;
  slow.start();
  double got = 0, held = 3;
  // Twenty steps make one second, enough for about ten points at the lowest rate, so the 3 held
  // are what limits the total.
  for (int i = 0; i < 20; ++i) {
    const double offer = slow.advance(0.05, held, 10450, 10000);
    EXPECT_LE(offer, held);
    held -= offer;
    got += offer;
  }
  EXPECT_EQ(got, 3);

  // A pause holds the stream; a stop ends it.
  SacrificeHold paused;
  paused.start();
  paused.pause(0.85);
  double during = 0;
  // 16 steps are 0.8 s, just inside the pause of 0.85 s; the six that follow reach 1.1 s, so the
  // stream must have resumed.
  for (int i = 0; i < 16; ++i) during += paused.advance(0.05, 1e9, 450, 450);
  EXPECT_EQ(during, 0);
  double after = 0;
  for (int i = 0; i < 6; ++i) after += paused.advance(0.05, 1e9, 450, 450);
  EXPECT_GT(after, 0);
  paused.stop();
  EXPECT_EQ(paused.advance(1, 1e9, 450, 450), 0);
  EXPECT_FALSE(paused.active());
}

}  // namespace
}  // namespace qwib
