/*
 * Pins down the numbers of popcorn play: how a kernel's kind is drawn, pickup radii, spawn timing,
 * the multiplier chains and what an award pays. The first two tests call the roll and pickup
 * functions directly with plain numbers. The rest share a fixture in which one fake host feeds a
 * collector, and the spawn system and the rules are reached through that collector. These tests
 * set shop levels, nodes and bonuses on the host, call a rule or advance time, then compare the
 * result or the balances and counters the host has gathered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/popcorn/popcorn_kind.h"
#include "game/economy/popcorn/popcorn_rules.h"
#include "game/economy/popcorn/popcorn_system.h"
#include "tests/economy/fake_popcorn_host.h"

namespace qwib {
namespace {

// The draw is scaled by the sum of the weights, and the kind is the one whose stretch of the
// running sum holds the result. 100.5 lies past plain's 100 and before butter's end at 120, so it
// gives butter. The cases write each draw as position / total so the stretches can be read off.
TEST(PopcornKind, RollWalksTheWeightsWithTheInjectedDraw) {
  const PopcornRollContext none;
  const double total = 126.11;
  struct Case {
    double draw;
    const char* kind;
  };
  // Cumulative: plain 100, butter 120, caramel 125, cheese 126, rainbow 126.1, red 126.11.
  const Case cases[] = {{0, "plain"},
                        {99.99 / total, "plain"},
                        {100.5 / total, "butter"},
                        {124.9 / total, "caramel"},
                        {125.5 / total, "cheese"},
                        {126.05 / total, "rainbow"},
                        {126.105 / total, "red"},
                        {0.999999999, "red"}};
  for (const Case& c : cases) EXPECT_STREQ(rollPopcornType(none, c.draw), c.kind) << c.draw;
  // The draws above check the order of the stretches; this checks the size of the smallest one
  // against the whole sum. Red comes out of the weights about once in 12,611 kernels.
  double weights = 0, red = 0;
  for (const PopcornKind& kind : popcornKinds()) {
    weights += popcornKindWeight(kind, none);
    if (std::string(kind.id) == "red") red = popcornKindWeight(kind, none);
  }
  EXPECT_NEAR(red / weights, 0.01 / 126.11, 1e-12);

  // The bonuses reshape the table: cheese × 1.5, rainbow + level then × 2, butter × 1.5.
  PopcornRollContext boosted;
  boosted.cheesePowder = boosted.rainbowAura = boosted.butterBonanza = true;
  boosted.rainbowChanceLevel = 2;
  // The values follow the order of popcornKinds(), so a kind added or moved there needs the same
  // change here. Rainbow shows the order of its two bonuses: (0.1 + 2) × 2 = 4.2, where doubling
  // first would give 2.2. The last two kinds weigh 0, so the weighted draw leaves them out.
  const double w[] = {100, 30, 5, 1.5, 4.2, 0.01, 0, 0};
  int i = 0;
  for (const PopcornKind& kind : popcornKinds()) EXPECT_DOUBLE_EQ(popcornKindWeight(kind, boosted), w[i++]) << kind.id;

  // The desert rule: golden with the chance, else plain, whatever the weights.
  PopcornRollContext desert;
  // The comparison is strict: 0.049 is below the chance and gives golden, while a draw equal to
  // 0.05 already gives plain.
  desert.desertGoldenTypeChance = 0.05;
  EXPECT_STREQ(rollPopcornType(desert, 0.049), "golden");
  EXPECT_STREQ(rollPopcornType(desert, 0.05), "plain");
  desert.desertGoldenTypeChance = 3;  // clamped to 1
  EXPECT_STREQ(rollPopcornType(desert, 0.99), "golden");

  // d_crit_pop: one kernel in a hundred turns red before the weights.
  PopcornRollContext crit;
  // The third argument is a draw of its own, compared with 0.01. When it misses, the ordinary draw
  // decides, and 0 falls into plain's stretch.
  crit.critPop = true;
  EXPECT_STREQ(rollPopcornType(crit, 0, 0.0099), "red");
  EXPECT_STREQ(rollPopcornType(crit, 0, 0.01), "plain");
}

TEST(PopcornSystem, PickupProfile) {
  struct Case {
    double r, m, collect, magnet, speed;
  };
  // The collect radii fit r × (1 + 0.35 × log2 m): 40 × 1.35 = 54 at 2, 68 at 4 and 180 at 1024.
  // The magnet's reach past the collect radius is 40 at both 4 and 1024, so it stops growing with
  // the multiplier.
  const Case cases[] = {
      {40, 1, 40, 40, 0},  // no magnet at multiplier 1
      {0, 0, 1, 1, 0},     // missing values count as 1
      {40, 4, 40 * 1.7, 40 * 1.7 + 40, 300},
      {40, 2, 54, 54 + std::sqrt(26.0 * 40), 230},
      {40, 1024, 40 * 4.5, 40 * 4.5 + 40, 420},
  };
  for (const Case& c : cases) {
    const PickupProfile p = PopcornSystem::getPickupProfile(c.r, c.m);
    EXPECT_NEAR(p.collectRadius, c.collect, 1e-9) << c.r << " " << c.m;
    EXPECT_NEAR(p.magnetRadius, c.magnet, 1e-9) << c.r << " " << c.m;
    EXPECT_NEAR(p.magnetSpeed, c.speed, 1e-9) << c.r << " " << c.m;
  }
}

// Members are built in the order they are declared: the collector takes the host, and both
// references point into the collector, so this order must stay. Each test gets a new fixture and
// with it an untouched host.
class PopcornTest : public ::testing::Test {
 protected:
  FakePopcornHost host;
  PopcornCollector collector{host};
  PopcornSystem& system = collector.system();
  PopcornRules& rules = collector.rules();

  PopcornSpawnContext background() { return collector.spawnContext(0, false); }
};

TEST_F(PopcornTest, ANewGame) {
  EXPECT_EQ(rules.getMaxPopcorn(0), 2);
  EXPECT_DOUBLE_EQ(rules.getSpawnInterval(0), 2.4);
  EXPECT_DOUBLE_EQ(rules.getPickupProfile().collectRadius, 40);
  EXPECT_EQ(rules.getTotalMultiplier(), 1);
  // The echo field has no slots until its node is owned, unlike map 0, which starts with two.
  EXPECT_EQ(rules.getMaxPopcorn(kEchoFieldMap), 0);
}

TEST_F(PopcornTest, SpawningReleasesNoBurst) {
  // A bucket full for a minute keeps its stored time below one interval.
  system.update(2.5, 1056, 792, background(), 2, 2.4);
  // The first step left 2.5 − 2.4 = 0.1 s in the timer, so 2.4 s more makes 2.5 again: one further
  // kernel and the same 0.1 s left.
  system.update(2.4, 1056, 792, background(), 2, 2.4);
  EXPECT_EQ(system.getPopcorns(0).size(), 2u);
  const double stored = system.spawnTimer(0);
  EXPECT_NEAR(stored, 0.1, 1e-9);
  // Sixty seconds pass with both slots taken. That is exactly 25 intervals of 2.4 s, so the
  // unchanged remainder fits a timer that stands still as well as one that drops whole intervals.
  for (int i = 0; i < 600; ++i) system.update(0.1, 1056, 792, background(), 2, 2.4);
  EXPECT_NEAR(system.spawnTimer(0), stored, 1e-9);
  // One slot frees: one kernel, not a burst.
  system.collectPopcorn(system.getPopcorns(0)[0].id, 0);
  system.update(2.4, 1056, 792, background(), 2, 2.4);
  EXPECT_EQ(system.getPopcorns(0).size(), 2u);
  // A long step stores more than one interval only when slots ran out inside it.
  system.clear();
  // Three kernels use 3 × 2 s of the 10 s and the slots are then full, which leaves 4 s. The same
  // 4 shows that clear() also resets the timer, since the 0.1 s from before would make it 4.1.
  system.update(10, 1056, 792, background(), 3, 2);
  EXPECT_EQ(system.getPopcorns(0).size(), 3u);
  EXPECT_NEAR(system.spawnTimer(0), 4, 1e-9);
  for (const Popcorn& p : system.getPopcorns(0)) {
    // Kernels keep 40 px from every edge: 1056 − 40 = 1016 across and 792 − 40 = 752 down.
    EXPECT_GE(p.x, 40);
    EXPECT_LE(p.x, 1016);
    EXPECT_GE(p.y, 40);
    EXPECT_LE(p.y, 752);
  }
}

TEST_F(PopcornTest, AKernelSpawnedInsideTheCollectRadiusIsPaidAtOnce) {
  host.x = 528;
  host.y = 396;
  // The player stands in the middle of the 1056 × 792 map. The radius must be set on the context
  // before update(), because the pickup happens inside the spawning step and no collector run
  // follows.
  PopcornSpawnContext near = collector.spawnContext(0, true);
  near.immediateCollectRadius = 5000;  // covers the whole map
  system.update(2.4, 1056, 792, near, 2, 2.4);
  EXPECT_TRUE(system.getPopcorns(0).empty());
  // The kind of this kernel is drawn, not set, so the payout has a lower bound and no exact value.
  EXPECT_GE(host.held("popcorn"), 1);
  EXPECT_EQ(system.count(), 0u);
}

TEST_F(PopcornTest, PickupCollectsAndTheMagnetPulls) {
  host.fish["pickup_mult"] = 4;  // collect 68, magnet 108, 300 px/s
  Popcorn inside{0, "plain", 560, 400};
  Popcorn pulled{0, "butter", 600, 400};
  Popcorn far{0, "plain", 700, 400};
  // Ids come from the system's own counter, which keeps them unique; findPopcorn() below looks the
  // kernels up by these ids after the loop.
  for (Popcorn* p : {&inside, &pulled, &far}) {
    p->id = system.nextPopcornId++;
    system.insertPopcorn(*p, 0);
  }
  host.up.shop["p_value"] = 3;
  // The two runs last 0.11 s together, far below the 2.4 s spawn interval, so no new kernel
  // disturbs the counts. The pull changes x alone because the kernels stand level with the player.
  collector.run(0.01);  // pulls 3 px
  EXPECT_EQ(system.getPopcorns(0).size(), 2u);
  EXPECT_EQ(host.held("popcorn"), 3);
  EXPECT_NEAR(system.findPopcorn(pulled.id)->x, 597, 1e-9);
  collector.run(0.1);                  // 30 px: inside the collect radius
  EXPECT_EQ(host.held("popcorn"), 9);  // butter pays 2 × 3
  EXPECT_EQ(system.findPopcorn(far.id)->x, 700);
  // Each of the two runs collected one kernel, so both counters stand at 2.
  EXPECT_EQ(host.hudRefreshes, 2);
  EXPECT_EQ(host.pecks, 2);
}

TEST_F(PopcornTest, DelayedKernelsWaitAndEchoPendingReleasesEchoFirst) {
  host.up.own({"d_archivist_popcorn_echo"});
  PopcornSpawnContext echo = collector.spawnContext(kEchoFieldMap, false);
  // The first number is the plain kernels owed, the second the echo kernels. With two slots both
  // go to the echo kernels, and the 3 plain ones stay owed.
  system.echoPending = {3, 2};
  // A step of 0 s still fills the slots, so kernels that are owed do not wait for the spawn
  // interval.
  system.update(0, 1600, 1200, echo, 2, 1, kEchoFieldMap);
  ASSERT_EQ(system.getPopcorns(kEchoFieldMap).size(), 2u);
  for (const Popcorn& p : system.getPopcorns(kEchoFieldMap)) {
    EXPECT_EQ(p.type, "echo");
    EXPECT_EQ(p.pickupDelay, 0.35);
    EXPECT_FALSE(system.collectPopcorn(p.id, kEchoFieldMap));
    EXPECT_TRUE(system.getPopcornsInRadius(p.x, p.y, 1, kEchoFieldMap).empty());
  }
  EXPECT_EQ(system.echoPending.plain, 3);
  // The step equals the pickup delay of 0.35 s, and a delay that has just run out already allows
  // collecting.
  system.update(0.35, 1600, 1200, echo, 2, 1, kEchoFieldMap);
  const int id = system.getPopcorns(kEchoFieldMap)[0].id;
  EXPECT_TRUE(system.collectPopcorn(id, kEchoFieldMap));
  // Without the node the field empties.
  host.up.sunflower.clear();
  system.update(0.1, 1600, 1200, collector.spawnContext(kEchoFieldMap, false), 2, 1, kEchoFieldMap);
  EXPECT_TRUE(system.getPopcorns(kEchoFieldMap).empty());
  EXPECT_FALSE(system.spawnPopcorn(1600, 1200, collector.spawnContext(kEchoFieldMap, false), 40, kEchoFieldMap));
}

TEST_F(PopcornTest, TheMultiplierChainTakesEveryFactorInOrder) {
  // Each hook and node a distinct value, so a missing or doubled factor shows.
  host.up.shop["p_value"] = 3;          // 3
  host.up.shop["pr_popcorn_mult"] = 3;  // 4
  host.up.shop["s_more_popcorn"] = 6;   // 2
  host.up.own(
      {"d_butter_hose", "d_kernel_polish", "d_prism_shine", "d_seed_synergy", "d_trophy_bonus", "d_golden_butter"});
  host.fish["popcorn_mult"] = 1.7;
  host.up.evolution = 3;
  host.up.currencies["sunflowerSeeds"] = 450000;  // 1 + 1.3 × log10(10)
  host.grainSilo = 0.5;                           // max(1, ·)
  host.heaviest = 9;                              // 1 + 3 × log10(10)
  host.drain = 1.9;
  host.up.currencies["goldenFeathers"] = 99;  // 1 + 0.5 × log10(100)
  host.sacrifice = 2.3;
  host.quest["popcorn_gain_mult"] = 0.1;
  // The factors multiply to about 40,598, so the checks use tolerances relative to the result. The
  // lone 1 is the grain silo's 0.5 raised to its lower limit.
  const double calculated = 3 * 4 * 2 * 1.5 * 2 * 1.25 * 1.7 * 3 * 2.3 * 1 * 4 * 1.9 * 2 * 2.3 * 1.1;
  EXPECT_NEAR(rules.calculateMultiplier(), calculated, calculated * 1e-12);
  // The argument takes the place of p_value's own effect, so the 3 is divided out and 10 put in,
  // with the rest of the chain unchanged.
  EXPECT_NEAR(rules.calculateMultiplier(10), calculated / 3 * 10, calculated * 1e-11);
  host.panda = 1.25;
  host.well = 1.3;
  host.community = 0.15;
  // These three apply on top of calculateMultiplier(). Panda and well are whole factors, while
  // community is a bonus added to 1, so 0.15 becomes 1.15.
  const double total = calculated * 1.25 * 1.3 * 1.15;
  EXPECT_NEAR(rules.getTotalMultiplier(), total, total * 1e-12);
  host.room = 1.05;
  host.up.own({"d_desert_fever", "d_desert_popcorn_gain_x2"});
  // The two nodes together give 2 on map 0 and 10 on the desert, so a factor of 5 belongs to the
  // desert alone.
  EXPECT_NEAR(rules.getPopcornCollectionMultiplier(0), total * 1.05 * 2, total * 1e-11);
  EXPECT_NEAR(rules.getPopcornCollectionMultiplier(kDesertMeadowMap), total * 1.05 * 10, total * 1e-11);
  // Cached per game-clock value: a change in the same step is seen on the next one.
  const double cached = rules.getPopcornRewardBaseMultiplier();
  host.drain = 3.8;
  EXPECT_EQ(rules.getPopcornRewardBaseMultiplier(), cached);
  // Moving the game clock is what lets the doubled drain, 1.9 to 3.8, through. Code that changes a
  // bonus and reads this multiplier within the same step gets the old value.
  host.time = 0.1;
  EXPECT_NEAR(rules.getPopcornRewardBaseMultiplier(), cached * 2, cached * 1e-12);
}

TEST_F(PopcornTest, CapacityIntervalAndRadiusRules) {
  host.up.shop["p_capacity"] = 5;  // 10
  host.up.own({"d_desert_auric_blueprints", "d_popcorn_cap", "d_void_silo"});
  host.up.shop["p_auric_silo"] = 2;  // + 4
  // The silo's 4 is added before the factors and the floor comes last: (10 + 4) × 2 × 1.1 = 30.8
  // gives 30.
  EXPECT_EQ(rules.getMaxPopcorn(0), std::floor(14 * 2 * 1.1));
  host.up.shop["p_speed"] = 3;          // 2.0
  host.up.shop["pr_respawn_mult"] = 3;  // 2
  host.up.own({"d_quantum_corn"});
  host.sparrowReqwibs = 4;  // 4
  host.doveReqwibs = 100;   // 10 on the desert only
  host.nestRespawn = 1.6;
  // Speed bonuses divide the interval: 2.0 / 2 / 1.2 / 4 / 1.6 is about 0.13 s. On the desert the
  // dove's 10 replaces the sparrow's 4 instead of joining it, which gives about 0.052 s.
  EXPECT_NEAR(rules.getSpawnInterval(0), 2.0 / 2 / 1.2 / 4 / 1.6, 1e-12);
  EXPECT_NEAR(rules.getSpawnInterval(kDesertMeadowMap), 2.0 / 2 / 1.2 / 10 / 1.6, 1e-12);
  host.up.shop["pr_radius_mult"] = 2;  // 1.2
  host.up.own({"d_pickup_range", "d_focus_training"});
  host.quest["pickup_radius_mult"] = 0.5;
  // The two radii start from different bases, 40 and 70, and the factor 1.3 counts for the first
  // alone: 117 against 157.5.
  EXPECT_NEAR(rules.getPickupBaseRadius(), 40 * 1.2 * 1.25 * 1.3 * 1.5, 1e-9);
  EXPECT_NEAR(rules.getPickupRadius(), 70 * 1.2 * 1.25 * 1.5, 1e-9);
}

TEST_F(PopcornTest, GoldenRules) {
  EXPECT_EQ(rules.getDesertGoldenPopcornChance(), 0);
  host.up.own({"d_desert_core_mockup", "d_desert_golden_popcorn_chance", "d_desert_golden_popcorn_chance_3"});
  EXPECT_DOUBLE_EQ(rules.getDesertGoldenPopcornChance(), 0.1);
  host.sandstorm = true;
  EXPECT_EQ(rules.getDesertGoldenPopcornChance(), 1);
  host.sandstorm = false;

  // Per drop: each step floored, at least 1.
  host.up.shop["pr_golden_popcorn_mult"] = 2;  // × 2
  host.fish["golden_popcorn_mult"] = 1.3;
  host.up.own({"d_desert_golden_popcorn_x2", "d_desert_golden_popcorn_gain_2", "d_desert_signal_smoke",
               "d_desert_bloom_reservoir", "d_desert_bountiful_harvest"});
  host.up.sunflower["d_desert_field_notes_plus"] = 3;  // × 2
  host.up.evolution = 6;
  // 3 → 6 → 7 → 14 → 21 → 31 → 62 → 62 (no seeds) → 83 → 249 → 498
  EXPECT_EQ(rules.calculateGoldenPopcornGainPerDrop(3).toNumber(), 498);
  // A value effect of 0 still starts at 1: 1 → 2 → 2 → 4 → 6 → 9 → 18 → 24 → 72 → 144.
  EXPECT_EQ(rules.calculateGoldenPopcornGainPerDrop(0).toNumber(), 144);

  host.up.own({"d_desert_popcorn_spawn_rate"});
  host.up.currencies["sunflowerSeeds"] = 4e14;
  EXPECT_NEAR(rules.getDuneBloomGoldenPopcornMultiplier(), 3, 1e-12);
  host.up.own({"d_desert_feathered_harvest"});
  host.up.currencies["goldenFeathers"] = Decimal::pow10(27);  // h = 1 + 11 = 12
  EXPECT_NEAR(rules.getHarvestMultiplier(), 3 * 12, 1e-9);
  host.up.currencies["goldenFeathers"] = Decimal::pow10(44);  // h = 23: 12 + ln 12
  // Past 12 the growth turns logarithmic: h = 23 is 11 over, which adds ln(1 + 11), about 2.48.
  // The 3 in front is the dune bloom factor checked above.
  EXPECT_NEAR(rules.getHarvestMultiplier(), 3 * (12 + std::log(12.0)), 1e-9);

  host.goldenMemory = 1.15;
  EXPECT_DOUBLE_EQ(rules.getGoldenPopcornCollectionMultiplier(true), 2 * 1.15);
  host.sandstorm = true;
  host.up.own({"d_desert_golden_sand"});
  // With false the factor 2 of the call above is gone; the 3 comes with the sandstorm and the
  // golden sand node.
  EXPECT_DOUBLE_EQ(rules.getGoldenPopcornCollectionMultiplier(false), 1.15 * 3);
}

TEST_F(PopcornTest, AwardSteps) {
  host.up.shop["p_value"] = 4;
  struct Case {
    const char* type;
    int map;
    const char* source;
    double popcorn, golden, total;
    int floats;
  };
  // With p_value at level 4 a plain kernel pays 4, caramel ten times that and red a hundred times.
  const Case cases[] = {
      {"plain", 0, "player", 4, 0, 4, 1},
      {"caramel", 0, "player", 40, 0, 40, 1},
      {"golden", kDesertMeadowMap, "player", 0, 1, 0, 0},  // golden pays no popcorn; another map: no text
      {"golden", 0, "player", 4, 0, 4, 1},                 // golden off the desert pays as its base value
      {"plain", kDesertMeadowMap, "sparrow", 4, 0, 4, 0},  // a companion elsewhere: no float text
      {"red", 0, "player", 400, 0, 400, 1},
  };
  for (const Case& c : cases) {
    host.up.currencies.clear();
    host.totalCollected = 0;
    host.floats.clear();
    Popcorn kernel{1, c.type, 10, 10};
    collector.awardCollectedPopcorn(kernel, c.source, c.map, true);
    EXPECT_EQ(host.held("popcorn"), c.popcorn) << c.type << " " << c.map;
    EXPECT_EQ(host.held("goldenPopcorn"), c.golden) << c.type << " " << c.map;
    EXPECT_EQ(host.totalCollected.toNumber(), c.total) << c.type;
    EXPECT_EQ(static_cast<int>(host.floats.size()), c.floats) << c.type << " " << c.map;
  }
  // This counter is not cleared between the cases, so 1 is the sum over all six.
  EXPECT_EQ(host.communityCount, 1);
  // The sparrow's own factors.
  host.up.currencies.clear();
  host.up.own({"d_mecha_qwib", "d_sparrow_hoard"});
  // The two nodes turn a plain kernel's 4 into 40 for the sparrow.
  collector.awardCollectedPopcorn(Popcorn{1, "plain", 0, 0}, "sparrow", 0, true);
  EXPECT_EQ(host.held("popcorn"), 40);
  // Hyper metabolism: +5 per player pickup, up to 60.
  host.up.own({"d_hyper_metabolism"});
  // Twelve pickups reach 12 × 5 = 60; the thirteenth would make 65 and shows the cap.
  for (int i = 0; i < 13; ++i) collector.awardCollectedPopcorn(Popcorn{1, "plain", 0, 0}, "player", 0, true);
  EXPECT_EQ(host.buff, 60);
  EXPECT_EQ(host.buffTimer, 5);
}

}  // namespace
}  // namespace qwib
