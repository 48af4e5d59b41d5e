/*
 * Checks the sparrow's arithmetic, its repair at load and the flock that applies both over time.
 * The rule tests run tables of worked numbers through plain functions, and those that change saved
 * data go through a rig whose records refer to its own fields, so results are read back from the
 * rig. The load tests first repair a single bird, then pass whole saves through the loader. The
 * flock tests replace the game with callbacks over simple fields and advance in steps of a
 * sixtieth of a second, so eating, feeding, draining and automatic resets happen in the order the
 * update gives them.
 */
#include "game/companions/sparrow_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/companions/sparrow_flock.h"
#include "game/economy/popcorn/popcorn_system.h"
#include "game/state/state_load.h"

namespace qwib {
namespace {

// The sparrow's saved keys, as the state holds them.
struct SparrowRig {
  // The optional fields start with a value, as in a save that has the keys. A test for absent keys
  // makes its own empty ones.
  SparrowState bird;
  double count = 1;
  double reqwibs = 0;
  std::optional<double> resonance = 0;
  double totalDrained = 0;
  std::optional<bool> draining = false;
  bool feeding = false;
  std::optional<bool> autoMitosis = false;
  std::optional<bool> autoReqwib = false;
  double feedRate = 25;

  // The records refer to these fields, so a rule called on them changes the rig, and the rig must
  // outlive them. The list is positional with several neighbours of the same type: two swapped
  // entries would still compile.
  SparrowRecords records() {
    return {bird, count, reqwibs, resonance, totalDrained, draining, feeding, autoMitosis, autoReqwib, feedRate};
  }
  // Returns the rig so that a call can be chained.
  SparrowRig& at(double level, double xp) {
    bird.level = level;
    bird.xp = xp;
    return *this;
  }
};

TEST(SparrowRules, XpCurveAndTotalValue) {
  struct Case {
    double level, need;
  };
  // Up to level 100 the need is 40 × level, with level 0 costing the same as level 1. Beyond that
  // it is 40 × (100 + (level - 100)²): level 110 gives 40 × 200 = 8000. A fractional level is
  // rounded down first, so 150.7 counts as 150.
  for (const Case& c : {Case{0, 40}, Case{1, 40}, Case{50, 2000}, Case{100, 4000}, Case{101, 4040}, Case{110, 8000},
                        Case{150.7, 40 * (100 + 2500)}})
    EXPECT_EQ(sparrowXpForLevel(c.level), c.need) << c.level;
  // The closed form against the sum of the curve, across the bend at 100.
  double sum = 0;
  for (int level = 1; level <= 300; ++level) {
    // Compared before this level's need is added, because the total value covers the levels
    // already completed plus the XP in hand. At level 1 the sum is still 0, leaving just the 7.
    EXPECT_EQ(sparrowTotalValue(level, 7), sum + 7) << level;
    sum += sparrowXpForLevel(level);
  }
  EXPECT_EQ(sparrowTotalValue(0, 25), 25);
}

TEST(SparrowRules, LevelUpsCrossSeveralLevels) {
  struct Case {
    double level, xp, toLevel, toXp, best;
  };
  const Case cases[] = {
      {1, 130, 3, 10, 3},                                         // 40 + 80
      {0, 40, 1, 0, 1},                                           // a fresh flock's first 40 XP make level 1
      {0, 39, 0, 39, 1},  {99, 3960 + 4000 + 4040, 102, 0, 102},  // across the bend
      {5, 10, 5, 10, 5},
  };
  for (const Case& c : cases) {
    SparrowState bird;
    bird.level = c.level;
    bird.xp = c.xp;
    // The best level starts at 1 or more, which is why the row that stays at level 0 still expects
    // a best of 1.
    bird.maxLevelReached = std::max(1.0, c.level);
    applySparrowLevelUps(bird);
    EXPECT_EQ(bird.level, c.toLevel) << c.level << " " << c.xp;
    EXPECT_DOUBLE_EQ(bird.xp, c.toXp) << c.level << " " << c.xp;
    EXPECT_EQ(bird.maxLevelReached.value_or(0), c.best) << c.level << " " << c.xp;
  }
  // A saved XP too large to count level by level still settles, in one call.
  SparrowState huge;
  // Past the bend the total grows with the cube of the level, so 1e200 XP ends near level 2e66. A
  // loop over single levels would never get there, and the test would hang instead of failing.
  huge.xp = 1e200;
  applySparrowLevelUps(huge);
  EXPECT_GT(huge.level, 1e60);
}

TEST(SparrowRules, SpeedAndItsCap) {
  struct Case {
    double level;
    bool hiveMind;
    double speed;
  };
  // The speed is 148 + 2 × level. The hive mind adds nothing at level 10 but raises the cap from
  // 2048 to 3072: level 1000 would reach 2148, which is cut to 2048 without it and kept with it.
  for (const Case& c : {Case{1, false, 150}, Case{0, false, 148}, Case{100, false, 348}, Case{10, true, 168},
                        Case{1000, false, 2048}, Case{1000, true, 2148}, Case{5000, true, 3072}})
    EXPECT_EQ(sparrowSpeed(c.level, c.hiveMind), c.speed) << c.level << " " << c.hiveMind;
}

TEST(SparrowRules, KernelXpAndReqwibFactors) {
  struct Kind {
    const char* kind;
    double xp;
  };
  for (const Kind& k : {Kind{"plain", 1}, Kind{"butter", 2}, Kind{"caramel", 3}, Kind{"cheese", 5}, Kind{"rainbow", 10},
                        Kind{"golden", 10}, Kind{"red", 1}})
    EXPECT_EQ(sparrowKernelXp(k.kind, 1), k.xp) << k.kind;

  SparrowNodes all;
  all.xp2 = all.snacks = all.wisdom = true;
  // The three nodes give 1.25 × 1.5 × 1.5, four Reqwibs give 1 + 2 × √4 = 5, and the last argument
  // multiplies directly.
  EXPECT_DOUBLE_EQ(sparrowXpFactor(all, 4, 2), 1.25 * 1.5 * 1.5 * 5 * 2);
  EXPECT_DOUBLE_EQ(sparrowKernelXp("cheese", sparrowXpFactor({}, 1, 1)), 15);

  struct Reqwibs {
    double n, xp, respawn;
    bool maxed;
  };
  // Both factors grow with the square root of the Reqwibs, but only the respawn factor has a
  // ceiling. It reaches 10 at 36, as 1 + 1.5 × 6, and stays there at 100, while the XP factor goes
  // on to 21.
  for (const Reqwibs& r : {Reqwibs{0, 1, 1, false}, Reqwibs{1, 3, 2.5, false},
                           Reqwibs{35, 1 + 2 * std::sqrt(35.0), 1 + 1.5 * std::sqrt(35.0), false},
                           Reqwibs{36, 13, 10, true}, Reqwibs{100, 21, 10, true}}) {
    EXPECT_DOUBLE_EQ(sparrowReqwibXpFactor(r.n), r.xp) << r.n;
    EXPECT_DOUBLE_EQ(sparrowRespawnFactor(r.n), r.respawn) << r.n;
    EXPECT_EQ(sparrowRespawnMaxed(r.n), r.maxed) << r.n;
  }
}

TEST(SparrowRules, MitosisRequirements) {
  struct Case {
    double count, factor, need;
  };
  // The need does not rise steadily: 3 sparrows, a count that doubling from one does not produce,
  // need more than 4. From 16 on it stays at 1.6e7. The factor scales it, so 1e4 × 0.8 × 0.85 =
  // 6800, and the result does not fall below 1.
  for (const Case& c : {Case{1, 1, 1e4}, Case{2, 1, 1e5}, Case{3, 1, 1.5e6}, Case{4, 1, 1e6}, Case{8, 1, 1e7},
                        Case{16, 1, 1.6e7}, Case{40, 1, 1.6e7}, Case{1, 0.8 * 0.85, 6800}, Case{1, 1e-9, 1}})
    EXPECT_EQ(sparrowMitosisRequirement(c.count, c.factor), c.need) << c.count << " " << c.factor;
}

TEST(SparrowRules, MitosisOrReqwibByFlockAndNest) {
  // A level 1 bird has completed no level, so its value is just its XP and this equals the need of
  // a full flock. The rows can then sit exactly on the limit or one XP below it.
  const double full = sparrowTotalValue(1, 0) + 1.6e7;
  struct Case {
    double count;
    double xp;
    bool nest;
    bool mitosis, reqwib;
  };
  const Case cases[] = {
      {8, 1e7, true, true, false},  // with 8 sparrows it is a mitosis, nest or not
      {16, full, true, false, true},      {16, full, false, false, false},  // the Reqwib needs the nest tier
      {16, full - 1, true, false, false}, {1, 9999, false, false, false},
  };
  for (const Case& c : cases) {
    SparrowRig rig;
    rig.count = c.count;
    rig.at(1, c.xp);
    // Draining starts switched on so that both outcomes show: a reset must stop it, and a refused
    // attempt must leave it running.
    rig.draining = true;
    SparrowRecords r = rig.records();
    EXPECT_EQ(canSparrowMitosis(r, 1), c.mitosis) << c.count;
    EXPECT_EQ(canSparrowReqwib(r, 1, c.nest), c.reqwib) << c.count;
    // The two resets leave different birds: a Reqwib returns to one sparrow at level 1, while a
    // mitosis doubles the flock and starts at level 0.
    if (trySparrowReqwib(r, 1, c.nest)) {
      EXPECT_EQ(rig.count, 1);
      EXPECT_EQ(rig.reqwibs, 1);
      EXPECT_EQ(rig.bird.level, 1);
      EXPECT_EQ(rig.draining, false);
    } else if (trySparrowMitosis(r, 1)) {
      EXPECT_EQ(rig.count, 2 * c.count);
      EXPECT_EQ(rig.bird.level, 0);
      EXPECT_EQ(rig.bird.xp, 0);
      EXPECT_EQ(rig.draining, false);
    } else {
      EXPECT_EQ(rig.count, c.count);
      EXPECT_EQ(rig.draining, true);
    }
  }
}

// In the first call the two limits meet: 25 % of the income of 1000 is 250, and so is 25 % of the
// 1000 seeds a second that 0.25 × 40 / 0.01 allows. The second call has far more income, so the XP
// limit decides.
TEST(SparrowRules, FeederRateAndCaps) {
  // min(income x p, 0.25 x need / XP per seed x p)
  EXPECT_DOUBLE_EQ(sparrowSeedFeedRate(1000, 1, 0.01, 25), 250);
  EXPECT_DOUBLE_EQ(sparrowSeedFeedRate(1e6, 1, 0.01, 100), 1000);  // 25 % of the level's 40 XP a second
  EXPECT_EQ(sparrowSeedFeedRate(0, 1, 0.01, 100), 0);
  // One step: the rate, the seeds held (over the cost factor) and the XP cap, whichever is least.
  struct Case {
    double rate, seeds, cost, spent, xp;
  };
  const Case cases[] = {
      {100, 1e9, 1, 10, 0.1},   // the rate over 0.1 s
      {100, 3, 0.75, 3, 0.04},  // the seeds held: 4 units at 0.75 each
      {1e6, 1e9, 1, 100, 1},    // the XP cap: 0.25 x 40 x 0.1 = 1 XP
      {100, 0, 1, 0, 0},        // nothing to spend
      {0, 1e9, 1, 0, 0},        // no income: waits
  };
  for (const Case& c : cases) {
    // XP follows the units eaten, not the seeds paid. In the second row 3 seeds buy 4 units at the
    // reduced cost, and 4 × 0.01 = 0.04 XP.
    const SparrowFeed fed = sparrowFeedStep(c.rate, 0.1, c.seeds, c.cost, 1, 0.01);
    EXPECT_DOUBLE_EQ(fed.seedsSpent, c.spent) << c.rate << " " << c.seeds;
    EXPECT_DOUBLE_EQ(fed.xpGained, c.xp) << c.rate << " " << c.seeds;
  }
  SparrowNodes nodes;
  EXPECT_DOUBLE_EQ(sparrowSeedXp(nodes, 0, 1.5 * 1.25, 1), 0.01 * 1.5 * 1.25);
  nodes.xp2 = true;
  EXPECT_EQ(sparrowSeedCostFactor(nodes), 0.75);
}

TEST(SparrowRules, DrainingAcrossLevelsAndTheMultiplier) {
  struct Case {
    double level, xp, dt, toLevel;
  };
  // The third row asks for 120: it takes the 50 XP of level 3 and then 70 of the 80 that level 2
  // holds, leaving 10. The last row asks for 4000 but stops at the 400 the bird is worth.
  const Case cases[] = {
      {1, 0, 1, 1},      // level 1 with no XP drains nothing
      {3, 200, 0.5, 3},  // 120 x 2 x 0.5 = 120 of the 200
      {3, 50, 0.5, 2},   // 120: the 50, then level 2 drained from full
      {5, 0, 10, 1},     // more than everything: level 1 with 0 XP
  };
  for (const Case& c : cases) {
    SparrowState bird;
    bird.level = c.level;
    bird.xp = c.xp;
    const double before = sparrowTotalValue(c.level, c.xp);
    // The rate is set once from the starting level and is not reduced as levels are lost on the
    // way. The factor of 2 is a minimum that 0.1 × level overtakes above level 20.
    const double amount = std::min(before, sparrowXpForLevel(c.level) * std::max(2.0, 0.1 * c.level) * c.dt);
    EXPECT_DOUBLE_EQ(drainSparrow(bird, c.dt), amount) << c.level << " " << c.xp;
    EXPECT_EQ(bird.level, c.toLevel) << c.level << " " << c.xp;
    // What leaves the bird must equal what is reported as drained, even across level boundaries.
    EXPECT_DOUBLE_EQ(sparrowTotalValue(bird.level, bird.xp), before - amount);
  }
  // With a first argument of 1 the multiplier stays at 1 however large the second is. With 2 it
  // starts at 1 and grows.
  EXPECT_EQ(sparrowDrainMultiplier(1, 1e9), 1);
  EXPECT_EQ(sparrowDrainMultiplier(2, 0), 1);
  EXPECT_DOUBLE_EQ(sparrowDrainMultiplier(2, 5000 * 39.6), 3.5);
}

TEST(SparrowRules, EvolutionKeepsWhatTheLegacyNodesSay) {
  struct Case {
    bool legacy, lineage;
    double share;
  };
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 0.25}, Case{true, true, 0.5}}) {
    SparrowRig rig;
    rig.at(120, 3000);
    rig.count = 8;
    rig.reqwibs = 3;
    rig.resonance = 5e4;
    rig.draining = true;
    rig.feeding = true;
    rig.bird.milestonesReached = std::vector<std::string>{"resonance_flow"};
    // Measured before the reset, which overwrites the bird. Level 120 with 3000 XP is worth
    // 379800, so a quarter is 94950: level 69 with 1110 XP.
    const double total = sparrowTotalValue(120, 3000);
    SparrowNodes nodes;
    nodes.legacy = c.legacy;
    nodes.lineage = c.lineage;
    SparrowRecords r = rig.records();
    resetSparrowForEvolution(r, nodes);
    EXPECT_DOUBLE_EQ(sparrowTotalValue(rig.bird.level, rig.bird.xp), c.share * total) << c.share;
    // The kept share must be turned into levels, not left as a pile of XP on a low one.
    EXPECT_LT(rig.bird.xp, sparrowXpForLevel(rig.bird.level)) << c.share;
    EXPECT_EQ(rig.bird.level, c.share > 0 ? rig.bird.level : 0);
    EXPECT_EQ(rig.count, 1);
    EXPECT_EQ(rig.resonance, 0);
    EXPECT_EQ(rig.draining, false);
    EXPECT_FALSE(rig.feeding);
    EXPECT_EQ(rig.reqwibs, 3);  // kept, with the milestones
    EXPECT_EQ(rig.bird.milestonesReached->size(), 1u);
  }
}

TEST(SparrowRules, MilestonesAndTheirEffects) {
  // (evolution, Reqwibs, count, best level) -> reached, in table order.
  struct Case {
    double evo, reqwibs, count, best;
    std::vector<std::string> reached;
  };
  // One Reqwib brings the flock milestones although the count is back to 1, since it takes a full
  // flock to make one. The steady feeder depends on the best level, so it is missing from the last
  // two rows.
  const Case cases[] = {
      {1, 10, 16, 500, {}},  // all need evolution 2
      {2, 0, 2, 10, {"resonance_flow"}},
      {2, 0, 8, 50, {"resonance_flow", "steady_feeder", "mitosis_rhythm", "full_flock"}},
      {2, 1, 1, 1, {"resonance_flow", "mitosis_rhythm", "full_flock", "first_reqwib"}},
      {3, 5, 1, 1, {"resonance_flow", "mitosis_rhythm", "full_flock", "first_reqwib", "loop_engine"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sparrowMilestonesReached({}, c.evo, c.reqwibs, c.count, c.best), c.reached) << c.evo << c.reqwibs;
  // Stored ones stay, unknown ids go, the order is the table's.
  EXPECT_EQ(sparrowMilestonesReached({"full_flock", "nope", "resonance_flow"}, 0, 0, 1, 1),
            (std::vector<std::string>{"resonance_flow", "full_flock"}));

  // The last row holds five of the milestones. Where two affect the same number they multiply: two
  // bonuses of 1.25 on drained XP, and 0.8 × 0.85 on the mitosis need.
  const SparrowMilestoneEffects all = sparrowMilestoneEffects(cases[4].reached);
  EXPECT_DOUBLE_EQ(all.drainedXp, 1.25 * 1.25);
  EXPECT_DOUBLE_EQ(all.seedXp, 1.25);
  EXPECT_DOUBLE_EQ(all.mitosisNeed, 0.8 * 0.85);
  EXPECT_TRUE(all.autoMitosis && all.autoReqwib);
  EXPECT_FALSE(sparrowMilestoneEffects({"resonance_flow"}).autoMitosis);
}

TEST(SparrowState, MilestonesKeptOrDerivedAtLoad) {
  struct Case {
    const char* sparrow;
    double evo, count, reqwibs;
    std::vector<std::string> reached;
  };
  const Case cases[] = {
      // No list: derived by the rule.
      {R"({"level": 3, "maxLevelReached": 3})", 2, 4, 0, {"resonance_flow", "mitosis_rhythm"}},
      {R"({"level": 3})", 2, 2, 0, {"resonance_flow", "steady_feeder"}},  // 2 sparrows: level 50 was reached
      {R"({"level": 3})", 1, 4, 0, {}},
      // A list is kept as stored, after the counts an evolution reset.
      {R"({"milestonesReached": ["full_flock", "resonance_flow"]})", 3, 1, 0, {"resonance_flow", "full_flock"}},
      // Non-strings and unknown ids are dropped; the rest stays.
      {R"({"milestonesReached": [1, null, "first_reqwib", {"id": "x"}, "made_up"]})", 2, 1, 0, {"first_reqwib"}},
      // Not a list: derived.
      {R"({"maxLevelReached": 3, "milestonesReached": "abc"})", 2, 2, 0, {"resonance_flow"}},
  };
  for (const Case& c : cases) {
    SparrowState bird;
    readValue(Json::parse(c.sparrow), bird);
    // Local copies, because the repair works on the caller's values. The empty optionals stand for
    // keys that the save does not have.
    double count = c.count, reqwibs = c.reqwibs, drained = 0, rate = 25;
    std::optional<double> resonance;
    std::optional<bool> draining, autoMitosis, autoReqwib;
    ensureSparrowState(bird, {count, reqwibs, resonance, drained, draining, autoMitosis, autoReqwib, rate}, c.evo);
    // The "unset" marker separates a list that was never created from one that is empty, so the
    // row expecting no milestones also proves that a list was made.
    EXPECT_EQ(bird.milestonesReached.value_or(std::vector<std::string>{{"unset"}}), c.reached) << c.sparrow;
  }
}

// Hostile sparrow keys in a whole save: each takes its fallback and nothing else is lost.
TEST(SparrowState, HostileSavesTakeTheirFallbacks) {
  struct Case {
    const char* keys;
    double count, xp, resonance, rate;
    std::vector<std::string> milestones;  // derived, or the stored list without its non-strings
  };
  const Case cases[] = {
      // 16 sparrows: four mitoses, and level 50 was reached on the way.
      {R"("sparrowCount": 1e9)", 16, 5, 0, 25, {"resonance_flow", "steady_feeder", "mitosis_rhythm", "full_flock"}},
      {R"("sparrowCount": "abc")", 1, 5, 0, 25, {}},
      {R"("sparrow": {"unlocked": true, "level": 4, "xp": "NaN"})", 1, 0, 0, 25, {}},
      {R"("sparrowResonanceXP": -500)", 1, 5, 0, 25, {}},
      {R"("sparrowSeedFeedRatePercent": 0)", 1, 5, 0, 1, {}},
      {R"("sparrowSeedFeedRatePercent": 500)", 1, 5, 0, 100, {}},
      {R"("sparrow": {"unlocked": true, "level": 4, "xp": 5, "milestonesReached": [3, "full_flock", false]})", 1, 5, 0,
       25, {"full_flock"}},
  };
  for (const Case& c : cases) {
    Random random(5);
    // A fixed clock and a seeded generator make each load repeatable.
    LoadOptions options;
    options.env.nowMs = 1700000000000;
    options.env.random = &random;
    // Rows with their own "sparrow" object repeat the key, and their expectations hold because the
    // later one wins: the XP of "NaN" then falls back to 0, where the first object would have
    // given 5.
    const std::string text = std::string(R"({"saveVersion": 14, "evolutionCount": 2, "playTime": 77, )") +
                             R"("sparrow": {"unlocked": true, "level": 4, "xp": 5}, )" + c.keys + "}";
    const GameState s = loadSavedState(Json::parse(text), options);
    EXPECT_EQ(s.sparrowCount, c.count) << c.keys;
    EXPECT_EQ(s.sparrow.xp, c.xp) << c.keys;
    EXPECT_EQ(s.sparrow.level, 4) << c.keys;
    // An absent value would read as -1, so the key must really have been filled in.
    EXPECT_EQ(s.sparrowResonanceXP.value_or(-1), c.resonance) << c.keys;
    EXPECT_EQ(s.sparrowSeedFeedRatePercent, c.rate) << c.keys;
    // The play time has nothing to do with the broken key. It shows that one bad value does not
    // make the loader drop the rest.
    EXPECT_EQ(s.playTime, 77) << c.keys;
    EXPECT_EQ(s.evolutionCount, 2) << c.keys;
    EXPECT_TRUE(s.sparrow.unlocked) << c.keys;
    EXPECT_EQ(s.sparrow.milestonesReached, c.milestones) << c.keys;
  }
}

// --- the flock in the update step ---

struct FlockRig {
  SparrowRig saved;
  SparrowNodes nodes;
  double evolution = 2;
  bool nest = false;
  double seeds = 0;
  double seedIncome = 0;
  std::vector<Popcorn> kernels;
  std::vector<int> eaten;
  int saves = 0;
  // The callbacks capture this rig's address, so the rig must not be copied or moved. The flock
  // comes after the fields that the callbacks read.
  SparrowFlock flock{host()};

  SparrowFlockHost host() {
    SparrowFlockHost h;
    h.records = [this] { return saved.records(); };
    h.evolutionCount = [this] { return evolution; };
    h.nodes = [this] { return nodes; };
    h.flockMemory = [] { return 1.0; };
    h.nestAllowed = [this] { return nest; };
    h.onMeadow = [] { return false; };
    h.playerX = [] { return 0.0; };
    h.playerY = [] { return 0.0; };
    h.meadowKernels = [this]() -> const std::vector<Popcorn>& { return kernels; };
    // The pointer leads into the vector, so it does not survive a kernel being added or removed.
    h.findKernel = [this](int id) -> const Popcorn* {
      for (const Popcorn& k : kernels)
        if (k.id == id) return &k;
      return nullptr;
    };
    h.playerTarget = [] { return std::optional<int>(); };
    // The kernel is removed before the XP is given, so it cannot be eaten twice. Giving the XP
    // calls back into the flock, as the game would.
    h.collectKernel = [this](int id) {
      std::erase_if(kernels, [id](const Popcorn& k) { return k.id == id; });
      eaten.push_back(id);
      flock.gainKernelXp("plain");
    };
    h.seeds = [this] { return seeds; };
    h.spendSeeds = [this](double amount) { seeds -= amount; };
    h.seedIncomePerSecond = [this] { return seedIncome; };
    // A constant instead of a random draw makes each run take the same course.
    h.random = [] { return 0.5; };
    h.requestSave = [this] { ++saves; };
    return h;
  }
  void kernel(int id, double x, double y) {
    Popcorn k;
    k.id = id;
    k.x = x;
    k.y = y;
    kernels.push_back(k);
  }
  // Splits the time into frames, because one long step would not move and feed the birds as the
  // running game does.
  void advance(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) flock.updateSparrow(1.0 / 60);
  }
};

TEST(SparrowFlock, EatsTheNearestKernelsEachBirdItsOwn) {
  FlockRig rig;
  rig.saved.count = 2;
  rig.kernel(1, 600, 300);
  rig.kernel(2, 200, 300);
  rig.kernel(3, 2000, 2000);
  // One frame is enough to bring the active birds in line with the saved count of 2.
  rig.flock.updateSparrow(1.0 / 60);
  ASSERT_EQ(rig.flock.activeSparrows().size(), 2u);
  rig.advance(3);
  // The two near kernels were each taken by one bird, then the far one.
  ASSERT_GE(rig.eaten.size(), 2u);
  // Either order is right: it depends on which bird arrives first. What matters is that the far
  // kernel is not among the first two.
  EXPECT_EQ(std::vector<int>(rig.eaten.begin(), rig.eaten.begin() + 2) == (std::vector<int>{2, 1}) ||
                std::vector<int>(rig.eaten.begin(), rig.eaten.begin() + 2) == (std::vector<int>{1, 2}),
            true);
  rig.advance(20);
  EXPECT_TRUE(rig.kernels.empty());
  // Three plain kernels are worth 1 XP each. The value of the completed levels is added so that a
  // level-up on the way does not hide any of it.
  EXPECT_EQ(rig.saved.bird.xp + sparrowTotalValue(rig.saved.bird.level, 0), 3);
}

TEST(SparrowFlock, FeedingAndDrainingExcludeEachOther) {
  FlockRig rig;
  rig.nodes.seedFeeder = rig.nodes.drainPower = true;
  // The bird needs some value to begin with, since level 1 with no XP has nothing to drain.
  rig.saved.at(10, 100);
  rig.seeds = 1e6;
  rig.seedIncome = 1000;
  ASSERT_TRUE(rig.flock.toggleFeeding());
  rig.advance(1);
  EXPECT_LT(rig.seeds, 1e6);
  EXPECT_EQ(rig.flock.feederState(), "active");
  rig.flock.toggleDraining();
  EXPECT_FALSE(rig.saved.feeding);
  // The seed count is compared after another second of updates, to show that feeding has really
  // stopped and not just that its flag is off.
  const double seeds = rig.seeds;
  rig.advance(1);
  EXPECT_EQ(rig.seeds, seeds);
  EXPECT_GT(rig.saved.resonance.value_or(0), 0);
  // Both start at 0 and nothing here spends resonance, so the running total and the balance must
  // agree.
  EXPECT_EQ(rig.saved.totalDrained, rig.saved.resonance);
  ASSERT_TRUE(rig.flock.toggleFeeding());
  EXPECT_EQ(rig.saved.draining, false);
  // Without income the feeder waits and spends nothing.
  rig.seedIncome = 0;
  const double before = rig.seeds;
  rig.advance(0.5);
  EXPECT_EQ(rig.seeds, before);
  EXPECT_EQ(rig.flock.feederState(), "waiting");
  // Without the node, feeding stops.
  rig.nodes.seedFeeder = false;
  rig.advance(0.1);
  EXPECT_FALSE(rig.saved.feeding);
}

TEST(SparrowFlock, AutoReqwibSwitchesOffWhenMaxed) {
  FlockRig rig;
  rig.nodes.mitosis = true;
  rig.nest = true;
  // The automatic switches depend on milestones, so these are stored up front instead of being
  // earned in the test.
  rig.saved.bird.milestonesReached = std::vector<std::string>{"first_reqwib", "loop_engine"};
  rig.saved.autoReqwib = true;
  rig.saved.count = 16;
  // One short of 36, where the respawn factor reaches its ceiling. The 2e7 XP covers the need of a
  // full flock, so the first update makes the last useful Reqwib and the second turns the switch
  // off.
  rig.saved.reqwibs = 35;
  rig.saved.at(1, 2e7);
  rig.flock.updateSparrow(1.0 / 60);
  EXPECT_EQ(rig.saved.reqwibs, 36);  // a Reqwib, then maxed
  rig.flock.updateSparrow(1.0 / 60);
  EXPECT_EQ(rig.saved.autoReqwib, false);
  EXPECT_FALSE(rig.flock.setAutoReqwib(true));
  // Auto mitosis goes on doubling the flock.
  ASSERT_TRUE(rig.flock.setAutoMitosis(true));
  // After the Reqwib the flock is one sparrow again, and 1e4 XP is enough for its first mitosis
  // even without a discount.
  rig.saved.at(1, 1e4);
  rig.flock.updateSparrow(1.0 / 60);
  EXPECT_EQ(rig.saved.count, 2);
}

TEST(SparrowFlock, FeedRateFieldTakesOnly1To100) {
  FlockRig rig;
  // NaN is in the list because it compares false with both limits, so a check that only rejects
  // values below 1 or above 100 would accept it.
  for (double bad : {0.0, 101.0, -5.0, std::nan("")}) EXPECT_FALSE(rig.flock.setFeedRatePercent(bad)) << bad;
  EXPECT_EQ(rig.saved.feedRate, 25);
  // A fraction is cut off, not rounded: 42.9 becomes 42.
  EXPECT_TRUE(rig.flock.setFeedRatePercent(42.9));
  EXPECT_EQ(rig.saved.feedRate, 42);
}

}  // namespace
}  // namespace qwib
