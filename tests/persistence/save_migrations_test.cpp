/*
 * Runs frozen save texts through the parser and compares the resulting JSON with golden files and
 * with fields picked out by hand, then calls the junk removal, aquarium, persistable state and
 * sacrifice functions directly on JSON. Fixtures normally arrive through loadFixture, which parses
 * against the default test state, so those tests see a save only after the whole load. The golden
 * test can also rewrite its own expected files when an environment variable is set.
 */
#include "game/persistence/save_migrations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/base/js_text.h"
#include "game/persistence/persistable_state.h"
#include "game/persistence/save_parse.h"
#include "tests/persistence/save_manager_rig.h"

namespace qwib {
namespace {

const std::string kDir = std::string(QWIB_SOURCE_DIR) + "/tests/persistence/fixtures/migrations/";

// Binary mode keeps line endings as stored, since the golden comparison is byte for byte. A file
// that cannot be opened gives an empty string rather than an error, so a missing golden shows up
// as a mismatch.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A failed parse is recorded with its reason, but the test goes on with a null Json, because a
// fatal assertion cannot be used in a function that returns a value.
Json loadFixture(const std::string& name) {
  const SaveParseResult parsed = parseSave(readFile(kDir + name + ".json"), testing::defaultTestState());
  EXPECT_TRUE(parsed.state) << name << ": " << parsed.reason;
  return parsed.state ? *parsed.state : Json();
}

// Each frozen save loads to its golden JSON (QWIB_UPDATE_GOLDEN=1 rewrites them after a reviewed change).
TEST(SaveMigrations, FrozenFixturesLoadToTheirGoldenJson) {
  for (const char* name :
       {"v0_expedition_backup", "v1_junk_catches", "v3_tutorial_flags", "v5_dry_catches", "v6_nest_cultivation",
        "v7_golden_cascade", "v8_seed_bank", "v9_twigs", "v10_nest_tier", "v14_aquarium_legacy"}) {
    const std::string loaded = js::stringify(loadFixture(name), 2) + "\n";
    const std::string golden = kDir + name + ".golden.json";
    // The temporary stream is closed at the end of this statement, so the comparison on the next
    // line already reads the rewritten file.
    if (std::getenv("QWIB_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << loaded;
    EXPECT_EQ(loaded, readFile(golden)) << name;
  }
}

TEST(SaveMigrations, TheStepsDoWhatTheyPromise) {
  const Json v0 = loadFixture("v0_expedition_backup");
  EXPECT_FALSE(v0.contains("oldExpeditionCopy"));
  EXPECT_EQ(v0["expedition"]["totalResourcesCollected"]["twigs"], 7);  // the larger count
  EXPECT_EQ(v0["expedition"]["equipmentChests"]["rare"], 5);
  EXPECT_EQ(v0["expedition"]["sacrifice"]["commonMilestoneEvo5Unlocked"], true);

  const Json v1 = loadFixture("v1_junk_catches");
  EXPECT_EQ(v1["fishInventory"], (Json::parse(R"([{"fishId":"salmon","count":2}])")));
  // The same 153000 must reach both the resource and the pending compensation, on top of 7 in one
  // and 100 in the other.
  EXPECT_EQ(v1["resources"]["monetariaMoneta"], 7 + 153000);
  EXPECT_EQ(v1["pendingJunkRemovalCompensationMoneta"], 100 + 153000);
  EXPECT_EQ(v1["aquarium"]["market"]["contractOffers"].size(), 1u);
  EXPECT_EQ(v1["sunflowerUpgrades"]["d_treasure_map"], 2);
  EXPECT_TRUE(v1["activeFishId"].is_null());

  const Json v3 = loadFixture("v3_tutorial_flags");
  EXPECT_EQ(v3["saveVersion"], 14);
  EXPECT_EQ(v3["hasSeenSparrowSeedFeederTutorial"], true);
  EXPECT_EQ(v3["hasSeenSparrowMilestonesTutorial"], true);
  EXPECT_EQ(v3["hasSeenSparrowResonanceTutorial"], true);

  EXPECT_FALSE(loadFixture("v5_dry_catches")["fishing"].contains("manualTreasureDryCatches"));
  EXPECT_EQ(loadFixture("v6_nest_cultivation")["nest"]["cultivation"]["treeBoxCount"], 0);
  EXPECT_TRUE(loadFixture("v7_golden_cascade")["goldenCascadeBestReqwib"].is_null());
  EXPECT_FALSE(loadFixture("v8_seed_bank").contains("seedBankBestReqwib"));
  const Json v9 = loadFixture("v9_twigs");
  EXPECT_EQ(v9["resources"]["twigs"], 0);
  EXPECT_EQ(v9["nest"]["resources"]["twigs"], 0);
  const Json v10 = loadFixture("v10_nest_tier");
  EXPECT_EQ(v10["nest"]["tier"], 2);
  EXPECT_EQ(v10["nest"]["forest"]["tierTwigsProgress"], 100000000);

  const Json aquarium = loadFixture("v14_aquarium_legacy")["aquarium"];
  EXPECT_EQ(aquarium["legacyResonanceMilestoneCount"], 4);  // 12 released: thresholds 1, 3, 5, 10
  EXPECT_EQ(aquarium["unlocked"], true);                    // evolutionCount 5
  EXPECT_EQ(aquarium["housedFish"]["salmon"], true);
  EXPECT_FALSE(aquarium["housedFish"].contains("cod"));
}

TEST(SaveMigrations, JunkRemovalRunTwicePaysOnce) {
  // Parsed straight from the file, because loadFixture would hand back a save whose junk has
  // already been removed and the first call would have nothing to pay for.
  Json save = Json::parse(readFile(kDir + "v1_junk_catches.json"));
  removeJunkAndTreasureCatches(save);
  const Json once = save;
  removeJunkAndTreasureCatches(save);
  EXPECT_EQ(save, once);
}

TEST(SaveMigrations, AquariumUnlockFollowsEvolutionsWhenNotStored) {
  // The aquarium object is empty, so the flag can come only from the evolution count: 5 unlocks
  // and 3 does not. The biome falls back to the same value either way.
  for (auto [evolutions, unlocked] : {std::pair{5, true}, std::pair{3, false}}) {
    const Json aquarium = normalizeAquarium(Json::object(), Json(), Json(evolutions));
    EXPECT_EQ(aquarium["unlocked"], unlocked) << evolutions;
    EXPECT_EQ(aquarium["activeBiomeId"], "coast");
  }
}

TEST(PersistableState, ARunIsFoldedIntoTotalsAndFloorsClamped) {
  struct Case {
    Json floor;
    int expected;
  };
  // The floor is cut to a whole number and held between 1 and 9: 0 rises to 1, 12 drops to 9, 4.7
  // becomes 4, and a text counts as 1.
  for (const Case& c : {Case{0, 1}, Case{12, 9}, Case{4.7, 4}, Case{"x", 1}}) {
    Json state = testing::defaultTestState();
    // The unfinished run's 5 twigs join the stored 10 to make 15, and its 2 commonChests land
    // under the chests total, after which the run itself is null.
    state["expedition"] = {{"highestFloorReached", c.floor},
                           {"totalResourcesCollected", {{"twigs", 10}}},
                           {"enemyRespawnCooldowns", {{"forgotten:a", 1}, {"b", 2}}},
                           {"forgottenWorld", {{"x", 1}}},
                           {"activeRun", {{"collectedResources", {{"twigs", 5}, {"commonChests", 2}}}}}};
    const Json p = createPersistableState(state);
    EXPECT_EQ(p["expedition"]["highestFloorReached"], c.expected);
    EXPECT_EQ(p["expedition"]["totalResourcesCollected"]["twigs"], 15);
    EXPECT_EQ(p["expedition"]["totalResourcesCollected"]["chests"], 2);
    EXPECT_TRUE(p["expedition"]["activeRun"].is_null());
    // The cooldown with the forgotten: prefix goes and the other stays. The extra parentheses keep
    // the macro from splitting the braces at their comma.
    EXPECT_EQ(p["expedition"]["enemyRespawnCooldowns"], (Json{{"b", 2}}));
    EXPECT_FALSE(p["expedition"].contains("forgottenWorld"));
    EXPECT_EQ(withExpeditionBackup(p)["__expeditionPersistent"]["totalResourcesCollected"]["twigs"], 15);
  }
}

TEST(PersistableState, SacrificeIsRewrittenFromOlderKeys) {
  struct Case {
    Json stored;
    double skill;
    double multiplier;
  };
  // Older keys are raised to matching pairs: 150 points come out as 25000 with multiplier 1, a
  // bonus of 4.5 as 150000 with 4, and 50 spirit trash as 1000 with 1. A null record gives zeros.
  for (const Case& c : {Case{{{"skillPointsSacrificed", 150}}, 25000, 1}, Case{{{"multiplierBonus", 4.5}}, 150000, 4},
                        Case{{{"spiritTrashSacrificed", 50}}, 1000, 1}, Case{nullptr, 0, 0}}) {
    const Json s = normalizeSacrificeRecord(c.stored);
    EXPECT_EQ(s["skillPointsSacrificed"], c.skill) << c.stored;
    EXPECT_EQ(s["multiplierBonus"], c.multiplier) << c.stored;
    EXPECT_FALSE(s.contains("spiritTrashSacrificed"));
  }
  // Only the part of the seed bonus above 1 counts, so 1.5 gives 50 against 20 from the chest
  // bonus, and the larger is taken, not the sum of 70.
  const Json rare = normalizeSacrificeRecord(Json{{"seedMultiplierBonus", 1.5}, {"chestChanceBonus", 0.02}});
  EXPECT_EQ(rare["rareSpiritTrashSacrificed"], 50);  // max(100 x 0.5, 1000 x 0.02)
}

}  // namespace
}  // namespace qwib
