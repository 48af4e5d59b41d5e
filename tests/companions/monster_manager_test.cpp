/*
 * Checks how the monster is fed, when it may evolve and what an evolution resets or keeps. A fake
 * host holds the whole game state in public fields; the manager reads and writes it through the
 * interface, and the tests compare the fields afterwards. Progress comes from the fed counters,
 * full progress opens the evolution gate, and the reset then raises the stage and clears the
 * counters. The shop and sunflower rules are free functions tested by id alone.
 */
#include "game/companions/monster_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/companions/evolution_requirements.h"
#include "game/companions/monster_host.h"

namespace qwib {
namespace {

// Setters store what they are given without limits, so every cap seen in the tests comes from the
// manager.
class FakeMonsterHost : public MonsterHost {
 public:
  double evolution = 0, progress = 0, twigs = 0, fish = 0, draw = 0.5;
  bool unlockEvolve = true, rescued = false;
  MonsterFed counters;
  // Currencies by key. One that was never set reads as zero, so a test lists just those it needs.
  std::map<std::string, Decimal, std::less<>> held;
  int particles = 0, resets = 0;

  double evolutionCount() const override { return evolution; }
  void setEvolutionCount(double e) override { evolution = e; }
  MonsterFed fed() const override { return counters; }
  void setFed(const MonsterFed& f) override { counters = f; }
  double feedProgress() const override { return progress; }
  void setFeedProgress(double p) override { progress = p; }
  Decimal currency(std::string_view key) const override {
    auto it = held.find(key);
    return it == held.end() ? Decimal(0) : it->second;
  }
  void setCurrency(std::string_view key, const Decimal& amount) override { held[std::string(key)] = amount; }
  bool hasUnlockEvolve() const override { return unlockEvolve; }
  double random01() override { return draw; }
  void spawnFeedingParticle(std::string_view) override { ++particles; }
  void onEvolutionReset() override { ++resets; }
  bool castleMonsterRescued() const override { return rescued; }
  double nestTwigs() const override { return twigs; }
  void setNestTwigs(double t) override { twigs = t; }
  double totalFishCaught() const override { return fish; }
};

// Progress is the mean of the fed shares, each capped at 1. At evolution 3, popcorn and moneta are
// full and twigs stand at 5e4 of 1e5, so (1 + 0.5 + 1) / 3 gives 83.3 %. Evolution 5 has nothing
// to feed, and the rescue alone switches it from 0 to 100.
TEST(MonsterManager, ProgressPerStage) {
  struct Case {
    double evolution;
    MonsterFed fed;
    bool rescued;
    double percent;
  };
  const Case cases[] = {
      {0, {5e6}, false, 50},
      {0, {2e7}, false, 100},              // capped per entry
      {1, {1e10, 0, 0, 0, 0}, false, 50},  // popcorn and moneta only
      {1, {5e9, 0, 0, 0, 500}, false, 50},
      {2, {2.5e11, 0, 1.5e7}, false, 75},
      {3, {1e15, 0, 0, 5e4, 1e4}, false, 100 * (1 + 0.5 + 1) / 3},
      {4, {0, 0, 0, 1e6}, false, 50},
      {5, {}, false, 0},
      {5, {}, true, 100},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(getEvolutionProgress(c.evolution, c.fed, c.rescued), c.percent, 1e-9) << c.evolution;
  // The rescue opens one more stage, yet the requirements already name no next stage at 5, so
  // callers must expect a null there.
  EXPECT_EQ(getMaxEvolution(false), 5);
  EXPECT_EQ(getMaxEvolution(true), 6);
  EXPECT_STREQ(getEvolutionRequirements(4).nextStage, "omega");
  EXPECT_EQ(getEvolutionRequirements(5).nextStage, nullptr);
}

TEST(MonsterManager, FeedingMovesAShareOfEachRequirement) {
  FakeMonsterHost host;
  MonsterManager monster(host);
  host.held["popcorn"] = 5e6;  // half of what evolution 0 needs
  // Twenty steps of 10 % would cover the need of 1e7 twice, but only 5e6 is held. The steps after
  // the stock runs out must neither raise the counter nor take the currency below zero.
  for (int i = 0; i < 20; ++i) monster.feedMonster(10);
  EXPECT_EQ(host.counters.popcorn, 5e6);
  EXPECT_EQ(host.currency("popcorn").toNumber(), 0);
  EXPECT_EQ(host.progress, 50);
  EXPECT_EQ(host.particles, 0);  // draw 0.5 ≥ 0.3

  // Evolution 3: popcorn, twigs from the nest, moneta; each step at most 10 % of the need.
  FakeMonsterHost three;
  three.evolution = 3;
  // Under the 0.3 limit for particles, unlike the default draw of 0.5.
  three.draw = 0.1;
  three.held["popcorn"] = Decimal::pow10(20);
  three.held["monetariaMoneta"] = 500;
  three.twigs = 2e5;
  MonsterManager m3(three);
  m3.feedMonster(10);
  // Popcorn is limited by the step, 10 % of 1e15, although 1e20 is held. Moneta is limited by the
  // stock: all 500 go.
  EXPECT_EQ(three.counters.popcorn, 1e14);
  EXPECT_EQ(three.counters.moneta, 500);
  EXPECT_EQ(three.counters.twigs, 1e4);
  // Twigs are taken from the nest and not from the currencies: 2e5 less the step of 1e4.
  EXPECT_EQ(three.twigs, 1.9e5);
  EXPECT_EQ(three.held["goldenFeathers"].toNumber(), 0);
  // One call can spawn more than one particle. Here it is two, though three needs were fed.
  EXPECT_EQ(three.particles, 2);
  // Nothing is fed at evolution 5.
  FakeMonsterHost five;
  five.evolution = 5;
  five.held["popcorn"] = 1e30;
  // A temporary manager is enough, since the result is read from the host, which outlives it.
  MonsterManager(five).feedMonster(100);
  EXPECT_EQ(five.counters.popcorn, 0);
}

// The result names the cinematic to play, or None when a gate is shut. At evolution 0, 9e6 of 1e7
// popcorn is still too little. At evolution 5 feeding no longer counts and the rescue decides; 6
// is the last stage, so nothing follows it.
TEST(MonsterManager, EvolvePigeonGates) {
  struct Case {
    double evolution;
    double popcornFed;
    bool unlockEvolve, rescued, cinematic;
    EvolutionCinematic result;
  };
  const Case cases[] = {
      {0, 1e7, false, false, false, EvolutionCinematic::None},  // needs d_unlock_evolve
      {0, 1e7, true, false, false, EvolutionCinematic::Monster}, {0, 9e6, true, false, false, EvolutionCinematic::None},
      {0, 1e7, true, false, true, EvolutionCinematic::None},    // a cinematic runs
      {4, 1e18, true, false, false, EvolutionCinematic::None},  // twigs missing
      {5, 0, true, false, false, EvolutionCinematic::None},      {5, 0, true, true, false, EvolutionCinematic::Rescue},
      {6, 0, true, true, false, EvolutionCinematic::None},
  };
  for (const Case& c : cases) {
    // A fresh host for each row, so no row inherits state from the one before.
    FakeMonsterHost host;
    host.evolution = c.evolution;
    host.counters.popcorn = c.popcornFed;
    host.unlockEvolve = c.unlockEvolve;
    host.rescued = c.rescued;
    EXPECT_EQ(MonsterManager(host).evolvePigeon(c.cinematic), c.result) << c.evolution << " " << c.popcornFed;
  }
  FakeMonsterHost four;
  four.evolution = 4;
  // With 1e18 popcorn and 1e6 twigs both needs of evolution 4 are met, which the table's row
  // without twigs fails.
  four.counters = {1e18, 0, 0, 1e6};
  EXPECT_EQ(MonsterManager(four).evolvePigeon(), EvolutionCinematic::Portal);
}

TEST(MonsterManager, TheResetRaisesTheCounterAndClearsTheFeeding) {
  FakeMonsterHost host;
  // Every counter starts non-zero, so one left uncleared would be visible.
  host.counters = {1e7, 1, 2, 3, 4, 5};
  host.progress = 100;
  MonsterManager monster(host);
  EXPECT_TRUE(monster.performEvolutionReset());
  EXPECT_EQ(host.evolution, 1);
  EXPECT_EQ(host.progress, 0);
  EXPECT_EQ(host.counters.popcorn, 0);
  EXPECT_EQ(host.counters.fish, 0);
  EXPECT_EQ(host.resets, 1);
  // Set by hand to reach the top stage. The reset is refused at 5 and goes through once the rescue
  // raises the limit to 6.
  host.evolution = 5;
  EXPECT_FALSE(monster.performEvolutionReset());
  host.rescued = true;
  EXPECT_TRUE(monster.performEvolutionReset());
  EXPECT_EQ(host.evolution, 6);
}

// Both rules go by exact id: "d_desert_core_mockup" stays while "d_desert_warpath" goes, so a
// shared prefix proves nothing.
TEST(MonsterManager, WhatAnEvolutionKeeps) {
  struct Shop {
    const char* id;
    bool kept;
  };
  for (const Shop& s : {Shop{"p_echo_value", true}, Shop{"p_echo_capacity", true}, Shop{"p_value", false},
                        Shop{"pr_popcorn_mult", false}, Shop{"s_more_seeds", false}, Shop{"m_ore_value", false},
                        Shop{"legacy_row", false}})
    EXPECT_EQ(keepsShopLevelThroughEvolution(s.id), s.kept) << s.id;
  struct Node {
    const char* id;
    double level;
    // Empty means the node has no level afterwards. A kept node carries its own level, as 4 stays
    // 4, and one at level 0 gives empty even if its id is on the kept side.
    std::optional<double> after;
  };
  const Node nodes[] = {
      {"d_unlock_evolve", 1, 1},
      {"d_unlock_evolve", 0, std::nullopt},
      {"d_unlock_desert_tree", 1, 1},
      {"d_double_catch", 1, 1},
      {"d_seagull_synergy", 1, 1},
      {"d_desert_core_mockup", 1, 1},
      {"d_archivist_popcorn_echo", 1, 1},
      {"d_unlock_archivist_tree", 1, 1},
      {"d_sunflower_machine", 1, std::nullopt},
      {"d_free_seeds", 1, std::nullopt},
      {"d_desert_warpath", 3, std::nullopt},
      {"d_spirit_shell", 4, 4},
  };
  for (const Node& n : nodes) EXPECT_EQ(sunflowerLevelAfterEvolution(n.id, n.level), n.after) << n.id;
}

}  // namespace
}  // namespace qwib
