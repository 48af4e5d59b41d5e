// The seagull fleet over a scripted host: forecasts fixed by the hour and route, catch
// intervals and the per-update cap, the rerolls and the rare penalty, XP and migrations,
// the frenzy, the daily legendary on an injected clock, routes, and hostile saves.
#include "game/companions/seagull_fleet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/random.h"
#include "game/companions/seagull_rules.h"
#include "game/state/saved_state.h"
#include "tests/companions/fake_seagull_host.h"

namespace qwib {
namespace {

constexpr double kHour = 3600000;

// A met fleet at hour `hour` of the forecast timeline.
struct GullRig {
  FakeSeagullHost host;
  SeagullFleet fleet{host};
  explicit GullRig(double hour = 3, double migrations = 0) {
    host.record.discovered = true;
    host.record.forecastTimelineMs = hour * kHour + 1000;
    host.record.migrationCount = migrations;
    host.record.hasReborn = migrations >= 10;
    host.record.gulls.resize(static_cast<size_t>(seagullFleetSize(migrations)));
  }
  GullState& gull(int i = 0) { return host.record.gulls[static_cast<size_t>(i)]; }
};

TEST(SeagullRules, ForecastsAreFixedByHourAndRoute) {
  struct Case {
    double hour;
    int route;
    const char* forecast;
    const char* favoured;
  };
  const Case cases[] = {
      {0, 0, "bustling_shoal", "balanced"}, {0, 2, "study_current", "training"}, {1, 3, "predator_wake", "hunter"},
      {2, 2, "archive_bloom", "training"},  {2, 3, "archive_bloom", "training"}, {472222, 4, "predator_wake", "hunter"},
      // Kings tide's doctrine turns with (hour + offset) mod 3.
      {10, 0, "kings_tide", "hunter"},      {63, 0, "kings_tide", "balanced"},
  };
  for (const Case& c : cases) {
    const SeagullForecastPick pick = pickSeagullForecast(c.hour * kHour + 5, SEAGULL_ROUTES[c.route]);
    EXPECT_EQ(pick.forecast->id, c.forecast) << c.hour << " " << c.route;
    EXPECT_EQ(pick.favoured, c.favoured) << c.hour << " " << c.route;
  }
  EXPECT_DOUBLE_EQ(pickSeagullForecast(kHour + 1000, SEAGULL_ROUTES[0]).msToNext, kHour - 1000);
}

TEST(SeagullRules, NumbersOfTheFleet) {
  EXPECT_NEAR(seagullBaseInterval(1, 0, 0.02), 9.9, 1e-12);
  EXPECT_NEAR(seagullSpeedPerMigration(100, 0), 0.04, 1e-12);
  EXPECT_NEAR(seagullRarePerMigration(20, 10), 0.03, 1e-12);
  EXPECT_NEAR(seagullXpPerMigration(100, 10), 3, 1e-12);
  EXPECT_NEAR(seagullCatchInterval(4, 1.18, 1.3, false, false), 4 * 1.18 * 1.3, 1e-12);
  EXPECT_NEAR(seagullCatchInterval(4, 1, 1, true, true), 5, 1e-12);
  EXPECT_EQ(seagullCatchInterval(0.1, 1, 1, false, false), 0.25);
  EXPECT_EQ(seagullXpToNext(5), 157);
  EXPECT_EQ(seagullMigrationRequirement(9), 25);
  EXPECT_EQ(seagullMigrationRequirement(10), 50);
  EXPECT_EQ(seagullMigrationRequirement(50), 100);
  EXPECT_FALSE(seagullMigrationRequirement(100));
  EXPECT_NEAR(seagullDuplicateChance(15, true, 9), 0.23, 1e-12);
  EXPECT_EQ(seagullDailyLegendarySeed(1831565813, 0, 50), 4148813315u);
  EXPECT_EQ(seagullDailyLegendarySeed(12345, 3, 51), 37397689u);
}

TEST(SeagullFleet, CatchesOnItsIntervalAndCarriesTheRest) {
  GullRig r;  // hour 3 favours training: a balanced gull takes the plain 9.9 s
  EXPECT_NEAR(r.fleet.getGullInterval(0, r.host.now, r.host.record.forecastTimelineMs), 9.9, 1e-12);
  r.fleet.updateSeagull(5);
  EXPECT_EQ(r.host.caught, 0);
  EXPECT_NEAR(r.gull().progressSeconds, 5, 1e-9);
  r.fleet.updateSeagull(5);
  EXPECT_EQ(r.host.caught, 1);
  EXPECT_EQ(r.host.moneta, 1);
  EXPECT_NEAR(r.gull().progressSeconds, 0.1, 1e-9);
  EXPECT_EQ(r.host.record.forecastTimelineMs, 3 * kHour + 1000 + 10000);

  // A day closed: the load stamps now and the saved progress goes on from where it was.
  r.host.now += 24 * kHour;
  r.fleet.touchSeagullLastLogin();
  r.fleet.updateSeagull(1);
  EXPECT_EQ(r.host.caught, 1);
  EXPECT_NEAR(r.gull().progressSeconds, 1.1, 1e-9);

  // Not met, or before the third evolution: nothing moves.
  r.host.evolution = 2;
  r.fleet.updateSeagull(100);
  EXPECT_EQ(r.host.caught, 1);
}

TEST(SeagullFleet, ForecastAndDoctrineShapeTheInterval) {
  GullRig r(0);  // hour 0 on the bridge: bustling shoal, for balanced
  const double timeline = r.host.record.forecastTimelineMs;
  EXPECT_NEAR(r.fleet.getGullInterval(0, r.host.now, timeline), 9.9 * 0.88, 1e-12);
  r.gull().doctrine = "hunter";
  EXPECT_NEAR(r.fleet.getGullInterval(0, r.host.now, timeline), 9.9 * 1.3, 1e-12);
  r.host.record.frenzyActiveUntil = r.host.now + 1000;
  EXPECT_NEAR(r.fleet.getGullInterval(0, r.host.now, timeline), 9.9 * 1.3 / 2, 1e-12);
}

TEST(SeagullFleet, OneUpdateCatchesAtMost32) {
  GullRig r;
  r.host.record.level = 400;  // far below the 0.25 s floor
  r.fleet.updateSeagull(10);
  EXPECT_EQ(r.host.caught, 32);
  EXPECT_NEAR(r.gull().progressSeconds, 2, 1e-9);
  r.fleet.updateSeagull(0.01);  // the rest is already due
  EXPECT_EQ(r.host.caught, 40);
}

TEST(SeagullFleet, RerollsUpAndTheRarePenalty) {
  struct Case {
    const char* doctrine;
    double hour;
    std::vector<const char*> rolls;
    std::vector<double> draws;
    const char* kept;
  };
  const Case cases[] = {
      // migration reroll, doctrine reroll, penalty: the training gull loses its epic
      {"training", 0, {"gull_epic", "gull_common"}, {0.99, 0.99, 0.5}, "gull_common"},
      {"training", 0, {"gull_epic", "gull_common"}, {0.99, 0.99, 0.6}, "gull_epic"},
      // a study current favours training: the penalty falls to 0.36
      {"training", 3, {"gull_epic", "gull_common"}, {0.99, 0.99, 0.4}, "gull_epic"},
      // the hunter's reroll keeps the rarer of two
      {"hunter", 0, {"gull_common", "gull_rare"}, {0.99, 0.5}, "gull_rare"},
      {"hunter", 0, {"gull_uncommon", "gull_common"}, {0.99, 0.5}, "gull_uncommon"},
  };
  for (const Case& c : cases) {
    GullRig r(c.hour);
    r.gull().doctrine = c.doctrine;
    for (const char* id : c.rolls) r.host.rolls.push_back(gullFish(id));
    r.host.draws.assign(c.draws.begin(), c.draws.end());
    const SeagullCatch got = r.fleet.resolveSeagullCatch(0, r.host.now, r.host.record.forecastTimelineMs);
    EXPECT_EQ(got.fishId, c.kept) << c.doctrine << " " << c.hour << " " << c.rolls[0];
  }
}

TEST(SeagullFleet, TheSpecialistBanksADailyLegendary) {
  GullRig r(3, 50);
  ASSERT_EQ(r.host.record.gulls.size(), 3u);
  r.host.record.randomSeed = 1831565813;
  const double at = r.host.now;
  const SeagullCatch first = r.fleet.resolveSeagullCatch(2, at, r.host.record.forecastTimelineMs);
  EXPECT_TRUE(first.dailyLegendary);
  EXPECT_EQ(first.fishId, "gull_legend_a");
  EXPECT_FALSE(first.shiny);
  EXPECT_EQ(r.host.record.dailyLegendaryReadyAt, at + 24 * kHour);
  EXPECT_EQ(r.host.record.dailyLegendaryCycle, 1);
  EXPECT_EQ(r.host.saves, 1);
  EXPECT_TRUE(r.host.record.lastDailyLegendaryCatchSummary["isDailyLegendary"].get<bool>());

  // Before the cooldown ends the specialist rolls again, rare or better only.
  const SeagullCatch next = r.fleet.resolveSeagullCatch(2, at + kHour, r.host.record.forecastTimelineMs);
  EXPECT_FALSE(next.dailyLegendary);
  EXPECT_EQ(next.fishId, "gull_rare");
  // The next cycle draws its own fish; the beacon shortens the wait.
  r.host.upgrades["d_legend_beacon"] = 1;
  const SeagullCatch second = r.fleet.resolveSeagullCatch(2, at + 24 * kHour, r.host.record.forecastTimelineMs);
  EXPECT_TRUE(second.dailyLegendary);
  EXPECT_EQ(second.fishId, "gull_legend_b");
  EXPECT_EQ(r.host.record.dailyLegendaryReadyAt, at + 40 * kHour);

  // The same seed, cycle and migrations give the same fish, and the beacon's 3 % takes its shiny draw.
  GullRig again(3, 50);
  again.host.record.randomSeed = 1831565813;
  again.host.upgrades["d_legend_beacon"] = 1;
  const SeagullCatch replay = again.fleet.resolveSeagullCatch(2, at, again.host.record.forecastTimelineMs);
  EXPECT_EQ(replay.fishId, "gull_legend_a");
  EXPECT_TRUE(replay.shiny);
  // An ordinary gull never banks one.
  EXPECT_FALSE(again.fleet.resolveSeagullCatch(0, at, 0).dailyLegendary);
}

TEST(SeagullFleet, XpLevelsAndSharesWithTheSparrow) {
  GullRig r(3, 5);
  EXPECT_EQ(r.fleet.awardSeagullXp(0, kRarityRare, r.host.record.forecastTimelineMs), 300);  // 50 × (1 + 5)
  EXPECT_EQ(r.host.sparrowXp, 15);
  EXPECT_EQ(r.host.record.level, 3);  // 100 + 112 spent
  EXPECT_EQ(r.host.record.xp, 88);
  r.host.upgrades["d_seagull_xp"] = 1;
  r.host.upgrades["d_fleet_training"] = 4;
  EXPECT_EQ(r.fleet.awardSeagullXp(0, kRarityCommon, 0), std::floor(std::floor(60 * 1.5) * 1.24));
  // At the maximum level the fleet gains nothing.
  r.host.record.level = 50;
  EXPECT_EQ(r.fleet.awardSeagullXp(0, kRarityEpic, 0), 0);
}

TEST(SeagullFleet, MigrationsKeepTheFractionAndGrowTheFleet) {
  GullRig r;
  r.host.record.level = 24;
  EXPECT_FALSE(r.fleet.migrateSeagull());
  r.host.record.level = 30;
  r.host.record.xp = seagullXpToNext(30) / 2;
  r.gull().progressSeconds = 4;
  r.gull().pendingDoctrine = "hunter";
  ASSERT_TRUE(r.fleet.migrateSeagull());
  EXPECT_EQ(r.host.record.level, 5);
  EXPECT_EQ(r.host.record.xp, 157 / 2.0);
  EXPECT_EQ(r.host.record.migrationCount, 1);
  EXPECT_EQ(r.gull().progressSeconds, 0);
  EXPECT_TRUE(r.gull().pendingDoctrine.isNull());

  r.host.record.migrationCount = 2;
  r.host.record.level = 25;
  ASSERT_TRUE(r.fleet.migrateSeagull());
  EXPECT_EQ(r.host.record.gulls.size(), 2u);

  // At nine the reborn step needs the fourth evolution.
  r.host.record.migrationCount = 9;
  r.host.record.level = 25;
  r.host.floats.clear();
  EXPECT_FALSE(r.fleet.migrateSeagull());
  EXPECT_EQ(r.fleet.migrationBlock(), SeagullMigrationBlock::Evolution4);
  EXPECT_EQ(r.host.floats.size(), 1u);
  EXPECT_EQ(r.host.record.migrationCount, 9);
  r.host.evolution = 4;
  ASSERT_TRUE(r.fleet.migrateSeagull());
  EXPECT_TRUE(r.host.record.hasReborn);
  EXPECT_EQ(r.fleet.maxLevel(), 100);
}

TEST(SeagullFleet, AutoReqwibFromFifty) {
  GullRig r(3, 50);
  r.host.record.level = 100;
  EXPECT_TRUE(r.fleet.setAutoReqwib(true));
  r.fleet.updateSeagull(0.01);
  EXPECT_EQ(r.host.record.migrationCount, 51);
  GullRig early(3, 49);
  EXPECT_FALSE(early.fleet.setAutoReqwib(true));
}

TEST(SeagullFleet, FrenzyRunsThenCoolsDown) {
  GullRig r;
  EXPECT_FALSE(r.fleet.activateSeagullFrenzy());
  r.host.record.migrationCount = 1;
  ASSERT_TRUE(r.fleet.activateSeagullFrenzy());
  EXPECT_EQ(r.host.record.frenzyActiveUntil, r.host.now + 30000);
  EXPECT_EQ(r.host.record.frenzyCooldownUntil, r.host.now + 30000 + 3600000);
  EXPECT_FALSE(r.fleet.activateSeagullFrenzy());
  r.host.now += 31000;
  EXPECT_TRUE(r.fleet.isFrenzyCoolingDown());
  EXPECT_FALSE(r.fleet.activateSeagullFrenzy());
  r.host.now += 3600000;
  r.fleet.updateSeagull(0.3);
  EXPECT_EQ(r.host.record.frenzyActiveUntil, 0);
  EXPECT_EQ(r.host.record.frenzyCooldownUntil, 0);
  EXPECT_TRUE(r.fleet.activateSeagullFrenzy());
}

TEST(SeagullFleet, RoutesDoctrinesAndTackle) {
  GullRig r(3, 3);
  EXPECT_FALSE(r.fleet.setSeagullGullRoute(1, "expedition_f1"));  // without the scout: the bridge
  EXPECT_EQ(r.gull(1).routeId, "bridge");
  r.host.upgrades["d_desert_scout_gull"] = 1;
  r.host.floor = 4;
  r.host.baits = {{"bait_coastal", 3}, {"bait_exp_grub", 2}};
  ASSERT_TRUE(r.fleet.setGullBait(1, "bait_coastal"));
  r.gull(1).progressSeconds = 3;
  r.fleet.setSeagullDispatchFloor(4);
  EXPECT_EQ(r.gull(1).routeId, "expedition_f4");
  EXPECT_EQ(r.fleet.getSeagullDispatchFloor(), 4);
  EXPECT_EQ(r.gull(1).progressSeconds, 0);
  EXPECT_FALSE(r.gull(1).equippedBaitId);  // a bridge bait does not go on an expedition
  EXPECT_FALSE(r.fleet.setGullBait(1, "bait_coastal"));
  EXPECT_TRUE(r.fleet.setGullBait(1, "bait_exp_grub"));
  EXPECT_FALSE(r.fleet.setSeagullGullRoute(0, "expedition_f6"));  // floor 6 not reached
  r.fleet.resolveSeagullCatch(1, r.host.now, 0);
  EXPECT_EQ(r.host.rolledFloors.back(), 4);
  EXPECT_EQ(r.host.baits["bait_exp_grub"], 1);

  EXPECT_FALSE(r.fleet.setGullRod(0, "rod_golden"));
  EXPECT_TRUE(r.fleet.setGullRod(0, "rod_carbon"));
  r.host.rods = {"rod_simple"};  // the carbon rod is gone: the gull follows the player
  EXPECT_EQ(r.fleet.gullRodId(0), "rod_simple");
  EXPECT_EQ(r.gull(0).equippedRodId, "current");

  ASSERT_TRUE(r.fleet.queueSeagullDoctrine(0, "hunter"));
  EXPECT_TRUE(r.gull(0).pendingDoctrine.is("hunter"));
  r.fleet.resolveSeagullCatch(0, r.host.now, 0);
  EXPECT_EQ(r.gull(0).doctrine, "hunter");
  EXPECT_TRUE(r.gull(0).pendingDoctrine.isNull());
  r.fleet.queueSeagullDoctrine(0, "training");
  r.fleet.queueSeagullDoctrine(0, "hunter");  // the current one clears the queue
  EXPECT_TRUE(r.gull(0).pendingDoctrine.isNull());
  EXPECT_FALSE(r.fleet.queueSeagullDoctrine(0, "pirate"));
}

TEST(SeagullFleet, HostileSavesLoadIntoAFleetThatRuns) {
  GullRig r;
  GameState state = stateFromJson(Json::parse(R"({"hasMetSeagull": true, "seagull": {"level": 1e308, "xp": "lots",
      "migrationCount": 1e9, "frenzyActiveUntil": "soon", "forecastTimelineMs": -5, "randomSeed": 0,
      "gulls": [{"routeId": "moon", "doctrine": "pirate", "equippedRodId": "rod_none", "progressSeconds": 1e300,
                 "pendingDoctrine": "evil"}, {"routeId": 7}, 5, null]}})"));
  Random random(7);
  ensureSeagullState(state.seagull,
                     {isStateKeyMissing(state, "seagull"), state.fishing, state.hasMetSeagull,
                      state.lastShinyFishCaughtAt, state.discoveredShinyFish},
                     r.host.now, random);
  const SeagullState& s = state.seagull;
  EXPECT_EQ(s.migrationCount, 100);
  ASSERT_EQ(s.gulls.size(), 3u);
  EXPECT_EQ(s.gulls[0].routeId, "bridge");
  EXPECT_EQ(s.gulls[0].doctrine, "balanced");
  EXPECT_TRUE(s.gulls[0].pendingDoctrine.isNull());
  EXPECT_NE(s.randomSeed, 0);
  r.host.record = s;
  r.fleet.updateSeagull(1);
  for (const GullState& g : r.host.record.gulls) EXPECT_TRUE(std::isfinite(g.progressSeconds));
  EXPECT_TRUE(std::isfinite(r.host.record.xp));
  EXPECT_LE(r.host.caught, 3 * kSeagullMaxCatchesPerUpdate);
  // A progress of 1e300 pays one burst, not one per update for ever.
  const int afterFirst = r.host.caught;
  r.fleet.updateSeagull(0.01);
  EXPECT_LT(r.host.caught - afterFirst, kSeagullMaxCatchesPerUpdate);
  // The rod it named is not owned: it casts with the player's.
  EXPECT_EQ(r.fleet.gullRodId(0), "rod_simple");
}

}  // namespace
}  // namespace qwib
