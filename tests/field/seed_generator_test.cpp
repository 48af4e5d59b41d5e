/*
 * Drives SeedGenerator through a fake host whose fields stand for the game state, and checks what
 * it computes and what it pays back. seedSpeed() and seedGain() multiply the host's factors; run()
 * adds time to seedTimer, turns whole ticks into seeds and calls addSeeds, reportGain and
 * floatText on the host. The fake records those calls, so a test sets fields, runs the generator
 * and then reads the host. The generator is given the host at construction and still sees fields
 * changed before a call.
 */
#include "game/field/seed_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace qwib {
namespace {

// Every hook answers a distinct value, so that a factor left out or counted twice
// shows in the product.
class FakeSeedHost : public SeedHost {
 public:
  // std::less<> lets count() take the string_view from ownsUpgrade-style lookups directly, without
  // building a std::string first. The machine is owned by default because nothing is paid without
  // it.
  std::set<std::string, std::less<>> owned{"d_sunflower_machine"};
  double moreSeeds = 1, feathers = 0, fish = 0, evolution = 0;
  bool platform_ = true, baseView = true;
  double seeds = 0;
  std::vector<std::string> floats;
  std::vector<std::string> reports;
  // Neutral defaults: multipliers start at 1, while quest and community start at 0 because they
  // are bonuses added to 1, so 0.23 enters the product as 1.23.
  double nest = 1, room = 1, fishMult = 1, drain = 1, quest = 0, community = 0, nap = 1, silo = 1;

  bool ownsSunflower(std::string_view id) const override { return owned.count(id) > 0; }
  double shopLevel(std::string_view id) const override { return id == "s_more_seeds" ? moreSeeds : 0; }
  double goldenFeathers() const override { return feathers; }
  double totalFishCaught() const override { return fish; }
  double evolutionCount() const override { return evolution; }
  bool onPlatform() const override { return platform_; }
  bool inFieldBaseView() const override { return baseView; }
  PlatformRect platform() const override { return {520, 280, 180, 80}; }
  void addSeeds(const Decimal& amount) override { seeds += amount.toNumber(); }
  void reportGain(std::string_view key, const Decimal&) override { reports.emplace_back(key); }
  // Flattens one float text into a single string such as "+2@610,320 #22c55e". The casts to int
  // drop any fraction of the position, so a shift of less than a pixel can go unseen.
  void floatText(std::string_view text, double x, double y, std::string_view color) override {
    floats.push_back(std::string(text) + "@" + std::to_string(int(x)) + "," + std::to_string(int(y)) + " " +
                     std::string(color));
  }
  double nestSeedProductionMultiplier() const override { return nest; }
  double roomMultiplier() const override { return room; }
  double fishMultiplier(std::string_view key) const override { return key == "seed_mult" ? fishMult : 1; }
  double sparrowDrainMultiplier() const override { return drain; }
  double questBonus(std::string_view key) const override { return key == "seed_gain_mult" ? quest : 0; }
  double communityBonus() const override { return community; }
  double redPandaNapMultiplier() const override { return nap; }
  double nestGrainSiloMultiplier() const override { return silo; }
};

TEST(SeedGenerator, SpeedAndGainMultiplyEveryFactorOnce) {
  FakeSeedHost host;
  host.owned.insert({"d_faster_seeds", "d_seed_pipeline", "d_seed_multiplier", "d_golden_harvest", "d_seed_bag",
                     "d_fish_seeds", "d_desert_seed_generation_x2", "d_desert_seed_generation_x5",
                     "d_desert_seed_generation_x2_plus", "d_desert_bountiful_harvest"});
  host.moreSeeds = 7;
  host.feathers = 180000;  // fertiliser 1 + 0.8·log10(10) = 1.8
  host.fish = 90;          // fish seeds 1 + 1.4·log10(10) = 2.4
  host.evolution = 3;
  host.nest = 1.1;
  host.room = 1.3;
  host.fishMult = 1.7;
  host.drain = 1.9;
  host.quest = 0.23;
  host.community = 0.29;
  host.nap = 3.1;
  host.silo = 3.7;
  SeedGenerator gen(host);
  EXPECT_DOUBLE_EQ(gen.seedSpeed(), 2 * 1.25 * 1.1);
  const double shared = 1.8 * 7 * 3 * 1.5 * 2.4 * 1.7 * 3 * 1.9 * 1.23 * 1.29 * 16 * 3.1 * 3.7;
  // The product is about 384,000, so the tolerance scales with it: multiplying the same factors in
  // another order may change the last digits. Room's 1.3 stays out of shared because the profile
  // value below leaves it out.
  EXPECT_NEAR(gen.seedGain(), shared * 1.3, 1e-9 * shared);
  // The display rate includes the grain silo, as the generator pays it.
  EXPECT_NEAR(gen.getEstimatedSeedGenPerSecond(), 2 * 1.25 * 1.1 * shared * 1.3, 1e-9 * shared);
  // The profile: no room multiplier, the nest's seed production instead.
  EXPECT_NEAR(gen.profileSeedsMultiplier(), shared * 1.1, 1e-9 * shared);
}

TEST(SeedGenerator, FactorsOfNodesNotOwnedAndLowCountsStayNeutral) {
  FakeSeedHost host;
  host.moreSeeds = 0;   // level 0 does not zero the gain
  host.evolution = 1;   // below 2: no evolution factor
  host.feathers = 1e9;  // without d_seed_multiplier no fertiliser
  host.fish = 1e9;      // without d_fish_seeds no fish factor
  host.nap = NAN;       // a broken hook counts as neutral
  SeedGenerator gen(host);
  // Exact comparison works here because each factor is 1, so no rounding arises.
  EXPECT_EQ(gen.seedGain(), 1);
  EXPECT_EQ(gen.seedSpeed(), 1);
}

// Speed is 1, so one tick takes one second, and moreSeeds makes each tick worth 2. The last step
// brings the timer to 3.1 and pays 3 × 2 = 6, for 8 in total. Ticks paid in the same run() share
// one report and one float text. The text sits at 520 + 180/2 = 610 and 280 + 80/2 = 320.
TEST(SeedGenerator, TheTimerPaysWholeTicksAndCarriesTheFraction) {
  FakeSeedHost host;
  host.moreSeeds = 2;
  SeedGenerator gen(host);
  gen.run(0.6);
  EXPECT_EQ(host.seeds, 0);
  EXPECT_NEAR(gen.seedTimer, 0.6, 1e-12);
  gen.run(0.6);  // 1.2: one tick paid, 0.2 kept
  EXPECT_EQ(host.seeds, 2);
  EXPECT_NEAR(gen.seedTimer, 0.2, 1e-12);
  gen.run(2.9);  // 3.1: three ticks in one step
  EXPECT_EQ(host.seeds, 8);
  EXPECT_NEAR(gen.seedTimer, 0.1, 1e-9);
  EXPECT_EQ(host.reports, (std::vector<std::string>{"seeds", "seeds"}));
  // "+" and the amount over the platform's centre, in green.
  EXPECT_EQ(host.floats, (std::vector<std::string>{"+2@610,320 #22c55e", "+6@610,320 #22c55e"}));
}

TEST(SeedGenerator, RunsOnThePlatformOrEverywhereWithAutoGeneration) {
  const struct {
    const char* name;
    bool machine, platform, autoGen, baseView;
    double seeds;
    size_t floats;
  } cases[] = {
      {"on the platform", true, true, false, true, 1, 1},
      {"off the platform", true, false, false, true, 0, 0},
      {"no machine", false, true, true, true, 0, 0},
      {"auto, elsewhere on the map", true, false, true, false, 1, 0},  // paid, no float text off the base view
      {"auto, on the field", true, false, true, true, 1, 1},
  };
  for (const auto& c : cases) {
    FakeSeedHost host;
    if (!c.machine) host.owned.erase("d_sunflower_machine");
    if (c.autoGen) host.owned.insert("d_auto_gen");
    host.platform_ = c.platform;
    host.baseView = c.baseView;
    SeedGenerator gen(host);
    gen.run(1);
    EXPECT_EQ(host.seeds, c.seeds) << c.name;
    EXPECT_EQ(host.floats.size(), c.floats) << c.name;
    // With true the estimate respects where the player is, so it matches what one second of run()
    // paid. With false it ignores the place but still needs the machine: off the platform it gives
    // 1 although nothing was paid.
    EXPECT_EQ(gen.getEstimatedSeedGenPerSecond(true), c.seeds) << c.name;
    EXPECT_EQ(gen.getEstimatedSeedGenPerSecond(false), c.machine ? 1 : 0) << c.name;
  }
}

TEST(SeedGenerator, BadStepsAndTimersPayNothing) {
  FakeSeedHost host;
  SeedGenerator gen(host);
  for (double dt : {-1.0, double(NAN), double(INFINITY), 0.0}) gen.run(dt);
  EXPECT_EQ(host.seeds, 0);
  // A NaN timer would stay NaN through every addition and stop payment for good. It restarts from
  // zero instead, so the half second that follows is kept as 0.5.
  gen.seedTimer = NAN;
  gen.run(0.5);
  EXPECT_EQ(host.seeds, 0);
  EXPECT_NEAR(gen.seedTimer, 0.5, 1e-12);
}

// A trailing zero decimal is dropped, so 2.04 gives "2", and 1.25 rounds up to "1.3". In these
// rows the short form still writes 12,345.6 in full and abbreviates only the millions.
TEST(SeedGenerator, FloatAmountsUseOneDecimalBelowTenThousandThenTheShortForm) {
  const struct {
    double amount;
    const char* text;
  } cases[] = {
      {1, "1"},        {1.25, "1.3"}, {2.04, "2"}, {1234.56, "1,234.6"}, {9999.9, "9,999.9"}, {12345.6, "12,345.6"},
      {2.5e6, "2.5M"},
  };
  for (const auto& c : cases) EXPECT_EQ(SeedGenerator::formatSeedGeneratorFloatAmount(c.amount), c.text) << c.amount;
}

}  // namespace
}  // namespace qwib
