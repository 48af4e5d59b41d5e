/*
 * Checks the reward of a flock order, computed from boss clears, stored farm samples, coefficients
 * and two separate sources of chance. The order id seeds the draws that pick the auras, while the
 * game's Random feeds the points per kill. The reference tier pays ten minutes of farming on the
 * deepest cleared floor; the other tier tested here pays twenty kills and two auras. The fixture
 * reseeds Random for both the reward and the expected value, so the two can be compared exactly.
 * The last test takes the same path through ExpeditionManager, with samples it recorded itself.
 */
#include "game/expedition/flock_order_reward.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/expedition/enemy_depth_balance.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_state.h"

namespace qwib {
namespace {

constexpr double kOrderNow = 1700000000000;
// Every fresh Random built from this seed gives the same draws, which is what lets perKill()
// predict the figure used inside reward().
constexpr uint64_t kOrderSeed = 77;

// Boss clears on the given floors, and farm samples per floor.
struct FlockOrderFixture {
  ExpeditionQuestStats stats;
  Json merchant = Json::object();
  FlockRewardCoefficients coefficients;
  EnemyDepthBalance balance;

  void clearBoss(int floor) { stats.bossClearsByFloor.set(std::to_string(floor), 1); }

  // Leaving out pointsPerMinute omits the key altogether, which is a different input from a stored
  // 0. The default age of one minute keeps a sample well inside the week that counts.
  void addSample(int floor, double killsPerMinute, std::optional<double> pointsPerMinute, double ageMs = 60000) {
    Json s = Json::object();
    s["at"] = kOrderNow - ageMs;
    s["killsPerMinute"] = killsPerMinute;
    if (pointsPerMinute) s["baseSkillPointsPerMinute"] = *pointsPerMinute;
    merchant["flockFarmSamples"][std::to_string(floor)].push_back(s);
  }

  // The id matters for the aura draws, so the default serves tests that look at points or errors.
  FlockOrderRewardResult reward(int tier, std::string_view id = "20240101:3:reference") const {
    Random random(kOrderSeed);
    return createFlockOrderReward(id, tier, stats, merchant, kOrderNow, coefficients, balance, random);
  }

  // The reward per kill the same draws give.
  double perKill(int floor) const {
    Random random(kOrderSeed);
    return flockRewardPerKill(floor, balance, random);
  }
};

// These values must hold exactly, because an order's auras are rolled from its id alone and a
// changed hash or generator would change them. From state 1, the xorshift steps of 13, 17 and 5
// give 8193, 8193 and then 270369.
TEST(FlockOrderReward, TheDrawsFollowFnvAndXorshift) {
  // FNV-1a test vectors.
  EXPECT_EQ(FlockOrderRandom::seed(""), 2166136261u);
  EXPECT_EQ(FlockOrderRandom::seed("a"), 0xe40c292cu);
  EXPECT_EQ(FlockOrderRandom::seed("foobar"), 0xbf9cf968u);
  // Outside ASCII the id hashes as UTF-16: "é" is the one unit 0xE9, not two bytes.
  EXPECT_EQ(FlockOrderRandom::seed("\xc3\xa9"), (2166136261u ^ 0xE9u) * 16777619u);
  // Xorshift from 1 starts 270369; draws lie in [0, 1).
  EXPECT_EQ(FlockOrderRandom::withState(1).nextUint32(), 270369u);
  FlockOrderRandom draws("a");
  for (int i = 0; i < 1000; ++i) {
    const double d = draws.next();
    ASSERT_GE(d, 0);
    ASSERT_LT(d, 1);
  }
}

TEST(FlockOrderReward, DeeperFloorsPayMorePerKill) {
  EnemyDepthBalance balance;
  double previous = 0;
  for (int floor = 1; floor <= EXPEDITION_MAX_FLOOR; ++floor) {
    // Reseeding for each floor repeats the same draws, so the floor is all that differs between
    // two results. Without it a lucky draw could hide or fake an increase.
    Random random(kOrderSeed);
    const double a = flockRewardPerKill(floor, balance, random);
    EXPECT_GT(a, previous) << "floor " << floor;
    previous = a;
  }
}

TEST(FlockOrderReward, TheReferenceIsTenMinutesOfTheDeepestClearedFloor) {
  struct Case {
    const char* what;
    std::vector<int> clears;
    int floor;
    double killsPerMinute;  // the observed median, or the stage pace
    const char* source;
    double pointsPerMinute;  // the observed median; 0: from the kills
  };
  const Case cases[] = {
      {"nothing cleared", {}, 1, 30, "stage", 0},
      {"deepest clear", {1, 3}, 3, 60, "stage", 0},
      {"floor 9", {9}, 9, 200, "stage", 0},
      {"observed points", {2}, 2, 20, "observed", 200},
      {"observed kills, too few points", {4}, 4, 25, "observed", 0},
      {"stale samples", {5}, 5, 100, "stage", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlockOrderFixture f;
    // Every case gets the same samples on floors 2, 4 and 5; its clears alone decide which floor's
    // list is looked at. With clears on 1 and 3 that is floor 3, which has none and falls back to
    // the stage pace.
    for (int floor : c.clears) f.clearBoss(floor);
    f.addSample(2, 10, 100);
    f.addSample(2, 30, 300);
    f.addSample(2, 20, 200);
    // Floor 4: four paces (median 25), only two with points.
    f.addSample(4, 10, 400);
    f.addSample(4, 20, std::nullopt);
    // A stored 0 counts as no points, as does the missing value above it. That leaves 400 and 800,
    // too few for a median, while the three values on floor 2 are enough.
    f.addSample(4, 30, 0);
    f.addSample(4, 40, 800);
    // Three samples would be enough if they were fresh, so their age is what rules them out. The
    // odd pace of 999 would show at once if they were used.
    for (int i = 0; i < 3; ++i) f.addSample(5, 999, 999, 8 * 24 * 3600 * 1000.0);
    f.coefficients.passiveSkillPointMultiplier = 2;
    f.coefficients.pointHoardExpectedFactor = 1.25;

    const FlockOrderRewardResult result = f.reward(FLOCK_REFERENCE_TIER);
    ASSERT_TRUE(result.reward) << result.error;
    const FlockOrderReward& r = *result.reward;
    EXPECT_EQ(r.floor, c.floor);
    EXPECT_TRUE(r.isReference);
    EXPECT_EQ(r.referenceMinutes, 10);
    EXPECT_EQ(r.referenceKillsPerMinute, c.killsPerMinute);
    EXPECT_EQ(r.referenceSource, c.source);
    EXPECT_TRUE(r.auras.empty());
    // Observed points are taken as they are: floor 2 gives 10 * 200 = 2000. Otherwise the pace is
    // turned into points by the reward per kill: floor 4 gives 10 * 25 = 250 kills' worth.
    const double base = c.pointsPerMinute > 0 ? 10 * c.pointsPerMinute : 10 * c.killsPerMinute * f.perKill(c.floor);
    // 2.5 is the passive multiplier 2 times the hoard factor 1.25. Rounding down happens once,
    // after the factors, so floor 2 pays exactly 5000.
    EXPECT_EQ(r.skillPoints, std::floor(base * 2.5));
  }
}

TEST(FlockOrderReward, OtherTiersPayTwentyKillsAndTwoAurasOfTheOrderId) {
  FlockOrderFixture f;
  f.clearBoss(2);
  f.coefficients.sacrificeAuraQuantityMultiplier = 1.5;
  const FlockOrderRewardResult result = f.reward(2, "20240101:3:0");
  ASSERT_TRUE(result.reward) << result.error;
  const FlockOrderReward& r = *result.reward;
  EXPECT_EQ(r.floor, 2);
  EXPECT_EQ(r.skillPoints, std::floor(20 * f.perKill(2)));
  EXPECT_FALSE(r.isReference);
  ASSERT_EQ(r.auras.size(), 2u);
  // 1.5, then 1.5 and the half carried.
  EXPECT_EQ(r.auras[0].amount, 1);
  // The two amounts add up to 3, which is 2 * 1.5, so the carry loses nothing here.
  EXPECT_EQ(r.auras[1].amount, 2);
  for (const FlockOrderAura& aura : r.auras)
    EXPECT_TRUE(aura.id == "spirit_trash" || aura.id == "uncommon_spirit_trash") << aura.id;

  // The same id rolls the same auras whatever the game's draws; the ids spread over the table.
  int uncommon = 0;
  for (int slot = 0; slot < 200; ++slot) {
    const std::string id = "20240101:3:" + std::to_string(slot);
    const FlockOrderRewardResult a = f.reward(2, id);
    // Another seed changes the game's draws, so auras that still match can depend on the id only.
    Random other(kOrderSeed + 1);
    const FlockOrderRewardResult b =
        createFlockOrderReward(id, 2, f.stats, f.merchant, kOrderNow, f.coefficients, f.balance, other);
    ASSERT_TRUE(a.reward && b.reward);
    // Both auras of 200 orders are counted, 400 rolls in all. The ids are fixed, so the count is
    // the same on every run and the wide bounds below cannot fail by chance.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(a.reward->auras[i].id, b.reward->auras[i].id);
      uncommon += a.reward->auras[i].id == "uncommon_spirit_trash";
    }
  }
  EXPECT_GT(uncommon, 10);  // about 10 % of 400
  EXPECT_LT(uncommon, 80);
}

TEST(FlockOrderReward, PromotedAurasStopAtTheFloorsHighestRarity) {
  const struct {
    int floor;
    std::string_view aura;
  } cases[] = {
      {1, "spirit_trash"}, {2, "uncommon_spirit_trash"}, {4, "rare_spirit_trash"}, {9, "legendary_spirit_trash"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.floor);
    FlockOrderFixture f;
    f.clearBoss(c.floor);
    // With certain promotion an aura climbs from whatever it was rolled as until the floor's cap
    // stops it. The result is therefore the cap itself: uncommon on floor 2, rare on floor 4.
    f.coefficients.sacrificeAuraRarityPromotionChance = 1;
    f.coefficients.sacrificeAuraQuantityMultiplier = 0.4;  // at least 1 each
    f.coefficients.auraRewardMultiplier = 1;
    for (int slot = 0; slot < 20; ++slot) {
      const FlockOrderRewardResult r = f.reward(2, "seed:1:" + std::to_string(slot));
      ASSERT_TRUE(r.reward);
      for (const FlockOrderAura& aura : r.reward->auras) {
        EXPECT_EQ(aura.amount, 1);
        EXPECT_EQ(aura.id, c.aura);
      }
    }
  }
}

// Each case spoils the coefficients in one way and expects the matching error with no reward at
// all. The aura cases use tier 2, because the reference has no auras to overflow. NaN needs cases
// of its own: it compares false with everything, so a plain check for values below 1 would let it
// pass.
TEST(FlockOrderReward, BadCoefficientsAreAnErrorNotAReward) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int tier;
    FlockRewardCoefficients c;
    std::string_view error;
  };
  // Starts from the default coefficients, so what the case changes is the sole cause of its error.
  auto with = [](auto change) {
    FlockRewardCoefficients c;
    change(c);
    return c;
  };
  const Case cases[] = {
      {"multiplier below 1", 3, with([](auto& c) { c.passiveSkillPointMultiplier = 0.5; }),
       FLOCK_REWARD_INVALID_COEFFICIENTS},
      {"multiplier not a number", 2, with([](auto& c) { c.passiveSkillPointMultiplier = kNaN; }),
       FLOCK_REWARD_INVALID_COEFFICIENTS},
      {"hoard factor below 1", 3, with([](auto& c) { c.pointHoardExpectedFactor = 0.9; }),
       FLOCK_REWARD_INVALID_COEFFICIENTS},
      {"points overflow", 3, with([](auto& c) { c.passiveSkillPointMultiplier = c.pointHoardExpectedFactor = 1e300; }),
       FLOCK_REWARD_INVALID_COEFFICIENTS},
      {"aura quantity overflow", 2, with([](auto& c) { c.sacrificeAuraQuantityMultiplier = kInf; }),
       FLOCK_REWARD_AURA_OVERFLOW},
      {"aura quantity not a number", 2, with([](auto& c) { c.auraRewardMultiplier = kNaN; }),
       FLOCK_REWARD_AURA_OVERFLOW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlockOrderFixture f;
    f.coefficients = c.c;
    const FlockOrderRewardResult r = f.reward(c.tier);
    EXPECT_FALSE(r.reward);
    EXPECT_EQ(r.error, c.error);
  }
  // The reference pays no auras: their quantity cannot fail it.
  FlockOrderFixture f;
  f.coefficients.sacrificeAuraQuantityMultiplier = kInf;
  EXPECT_TRUE(f.reward(3).reward);
}

// Bonuses as the pieces that own them will answer.
struct PluggedFlockSources : FlockRewardSources {
  double artifactSkillPointMultiplier(std::span<const std::string> names) const override {
    return names.empty() ? 1 : 2;
  }
  // Models a hoard worth 1.3 times the plain bonus on average: 2.6 with artifacts and 1.3 without.
  double expectedArtifactSkillPointMultiplier(std::span<const std::string> names) const override {
    return artifactSkillPointMultiplier(names) * 1.3;
  }
  // A bonus on top of 1, so it enters the expected product below as 1.5.
  double skillPointMult() const override { return 0.5; }
  ParrotRewardModifiers rewardModifiers() const override {
    ParrotRewardModifiers m;
    m.externalSkillPointMult = 1;
    m.chestRewardMult = 1.5625;  // 1 + soft(1.5625) = 2
    return m;
  }
};

TEST(FlockOrderReward, TheManagersRewardReadsItsFarmSamplesAndPluggedBonuses) {
  double clock = kOrderNow;
  int map = 5;
  ExpeditionHost host;
  // The callbacks hold references to clock and map, which are declared before the manager and so
  // outlive it.
  host.nowMs = [&] { return clock; };
  host.onMapChange = [&](int mapId) { map = mapId; };
  host.currentMap = [&] { return map; };
  ExpeditionManager manager(std::move(host), Json::object());
  ExpeditionStartOptions options;
  ASSERT_TRUE(manager.startRun(options));
  manager.trackQuestKill(1, {"flower-monster", true, false});
  ASSERT_TRUE(manager.registerPlayerCombatAction());
  // Three minutes at 2, 4 and 3 kills of 10 base points.
  for (int kills : {2, 4, 3}) {
    for (int s = 0; s < 60; ++s) {
      clock += 1000;
      manager.updateCurrentMap(1, map, 0, 0);
      // Kills come one per second at the start of each minute, after the update, so none falls on
      // the edge between two samples.
      if (s < kills) manager.recordFlockFarmKill({.floor = 1, .baseSkillPoints = 10});
    }
  }
  clock += 1000;
  manager.updateCurrentMap(1, map, 0, 0);

  const std::vector<std::string> names = {"lucky_feather"};
  // This generator runs on through the calls below without reseeding. The reference still repeats
  // exactly, since its points come from the observed samples and not from a draw.
  Random random(kOrderSeed);
  FlockOrderRewardResult r = manager.createFlockOrderReward("d:1:reference", names, random);
  ASSERT_TRUE(r.reward) << r.error;
  EXPECT_EQ(r.reward->floor, 1);
  EXPECT_EQ(r.reward->referenceSource, "observed");
  EXPECT_EQ(r.reward->referenceKillsPerMinute, 3);
  // The three minutes gave 20, 40 and 30 points; the median 30 over ten minutes makes 300. The
  // artifact name adds nothing while no sources are plugged in.
  EXPECT_EQ(r.reward->skillPoints, 300);

  // Artifacts 2 x skills 1.5 x quest merchant 2, the hoard's 1.3.
  PluggedFlockSources sources;
  manager.setFlockRewardSources(&sources);
  r = manager.createFlockOrderReward("d:1:reference", names, random);
  ASSERT_TRUE(r.reward);
  EXPECT_EQ(r.reward->skillPoints, std::floor(300 * 6 * 1.3));
  // Tier 2 is passed explicitly; the calls without it get the reference.
  r = manager.createFlockOrderReward("d:1:0", names, random, 2);
  ASSERT_TRUE(r.reward);
  EXPECT_EQ(r.reward->auras[0].amount, 2);
  EXPECT_EQ(r.reward->auras[1].amount, 2);

  const Json stored = flockOrderRewardJson(*r.reward);
  EXPECT_EQ(stored["floor"], 1);
  EXPECT_EQ(stored["auras"][0]["id"], "spirit_trash");
  EXPECT_FALSE(stored.contains("referenceSource"));
  // The manager outlives the local sources, so they are unplugged here. The reward then drops back
  // to the plain 300.
  manager.setFlockRewardSources(nullptr);
  r = manager.createFlockOrderReward("d:1:reference", names, random);
  ASSERT_TRUE(r.reward);
  EXPECT_EQ(r.reward->skillPoints, 300);
  EXPECT_EQ(flockOrderRewardJson(*r.reward)["referenceSource"], "observed");
}

}  // namespace
}  // namespace qwib
