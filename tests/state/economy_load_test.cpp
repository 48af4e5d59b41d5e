// Bad economy values in a loaded save: each becomes a normalised value, nothing
// throws and nothing the game does not own is lost.
#include <gtest/gtest.h>

#include "game/base/amounts.h"
#include "game/base/random.h"
#include "game/state/state_load.h"

namespace qwib {
namespace {

// Loads with a fixed clock, a fixed seed and no hooks, so each case depends on its text alone. The
// generator lives only for this call, which is enough because the options that point at it end
// here too.
GameState loadText(const char* text) {
  Random random(5);
  LoadOptions options;
  options.env.nowMs = 1700000000000;
  options.env.random = &random;
  return loadSavedState(Json::parse(text), options);
}

TEST(EconomyLoad, BadLevelsAreNormalisedAndUnknownIdsKept) {
  const GameState s = loadText(R"({"saveVersion": 14, "echoUpgradeLevelVersion": 1,
    "upgrades": {"p_value": -4, "p_capacity": 1e300, "p_speed": "fast", "pr_popcorn_mult": 3.7,
                 "p_echo_capacity": 0, "f_rainbow_chance": 2, "legacy_row": -9},
    "sunflowerUpgrades": {"d_sunflower_machine": 7, "d_desert_warpath": -2, "d_old_node": 12}})");
  struct Case {
    const char* id;
    double level;
  };
  // Known rows are raised to 1 (-4, 0 and the text all give 1), capped (1e300 gives 50) and cut to
  // whole levels (3.7 gives 3). The unknown row keeps even its -9, because no limits are known for
  // it.
  for (const Case& c : {Case{"p_value", 1}, Case{"p_capacity", 50}, Case{"p_speed", 1}, Case{"pr_popcorn_mult", 3},
                        Case{"p_echo_capacity", 1}, Case{"f_rainbow_chance", 2}, Case{"legacy_row", -9}})
    EXPECT_EQ(s.upgrades.level(c.id), c.level) << c.id;
  // Tree nodes may stay unowned, so their floor is 0 where the rows above have 1: 7 becomes 1 and
  // -2 becomes 0, while the unknown node keeps 12.
  EXPECT_EQ(s.sunflowerUpgrades.level("d_sunflower_machine"), 1);
  EXPECT_EQ(s.sunflowerUpgrades.level("d_desert_warpath"), 0);
  EXPECT_EQ(s.sunflowerUpgrades.level("d_old_node"), 12);
}

TEST(EconomyLoad, EvolutionCountersAndBigAmounts) {
  struct Case {
    const char* save;
    double evolution;
  };
  // The counter is held between 0 and 6 and loses its fraction. A number written as text is not
  // read here, so "4" gives 0, unlike the amounts below.
  for (const Case& c : {Case{R"({"evolutionCount": 9})", 6}, Case{R"({"evolutionCount": -1})", 0},
                        Case{R"({"evolutionCount": 2.5})", 2}, Case{R"({"evolutionCount": "4"})", 0}})
    EXPECT_EQ(loadText(c.save).evolutionCount, c.evolution) << c.save;

  // Amounts may be numbers or texts. The 23-digit one is beyond what a double holds exactly, so it
  // has to stay a text.
  const GameState s = loadText(R"({"monsterPopcornFed": "NaN", "monsterSeedsFed": -5, "monsterFeedProgress": 400,
    "monsterFeathersFed": "12345678901234567890123", "totalPopcornCollected": "9.5e40",
    "resources": {"popcorn": "1.25e30", "goldenFeathers": "not a number"}, "rebirthCount": -3})");
  EXPECT_EQ(s.monsterPopcornFed, 0);
  EXPECT_EQ(s.monsterSeedsFed, 0);
  EXPECT_EQ(s.monsterFeedProgress, 100);
  EXPECT_EQ(compareAmounts(s.monsterFeathersFed, "12345678901234567890123"), 0);
  EXPECT_TRUE(s.monsterFeathersFed.is_string());
  EXPECT_EQ(compareAmounts(s.totalPopcornCollected, "9.5e40"), 0);
  EXPECT_EQ(compareAmounts(s.resources.popcorn, "1.25e30"), 0);
  EXPECT_EQ(compareAmounts(s.resources.goldenFeathers, 0), 0);
  EXPECT_EQ(s.rebirthCount, 0);
}

}  // namespace
}  // namespace qwib
