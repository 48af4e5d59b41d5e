/*
 * Checks which artifacts can come out of chests and drops, how a rarity is rolled, and what an
 * item is worth in spirit aura. Pools are filtered from the real catalogue and compared as ordered
 * id lists, while the rolls use a fixed seed so their statistics repeat from run to run. The cache
 * test relies on queries that differ only in their id list being stored as separate entries.
 */
#include "game/parrot/artifact_loot.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/parrot/chest_resolution.h"

namespace qwib {
namespace {

// Keeps the pool's order, so the comparisons fail on a changed order as well as on a missing item.
std::vector<std::string> lootIds(const std::vector<const ArtifactDefinition*>& pool) {
  std::vector<std::string> ids;
  for (const ArtifactDefinition* item : pool) ids.emplace_back(item->id);
  return ids;
}

TEST(ArtifactLoot, ChestPoolsKeepTheirRarityAndLeaveOutTheExcluded) {
  struct Case {
    std::string type;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"equipment_common", {"crow_feather", "egg", "pair_of_boots", "bone"}},
      {"equipment_legendary", {"gold_ore", "divine_symbol", "mythic_book", "pile_of_points", "storm_locket", "skull"}},
      {"equipment_epic",
       {"holy_symbol", "spirit_amulete", "single_boot", "spirit_soup", "golden_amulet", "legendary_book",
        "shadow_shield", "blood_beak", "relentless_hunter"}},
      {"material_common", {"spirit_trash"}},
      {"material_legendary", {"legendary_spirit_trash"}},
  };
  for (const Case& c : cases) {
    // A chest type fixes both the rarity and the kind of its pool. Gold ore appears in an
    // equipment pool although its inventory category is material, so that category does not decide
    // the pool.
    const ChestTypeConfig* config = findChestTypeConfig(c.type);
    ASSERT_NE(config, nullptr) << c.type;
    EXPECT_EQ(lootIds(chestPool(*config, nullptr)), c.ids) << c.type;
  }
}

TEST(ArtifactLoot, MythicSacrificeRecordsOnlyWhenNamed) {
  ArtifactPoolQuery query;
  query.allowedRarities = {"mythic"};
  // With specials excluded no mythic item remains, so the pool is empty until a query names one.
  query.excludeSpecials = true;
  EXPECT_TRUE(artifactPool(query).empty());
  // Naming an item lifts the exclusion but not the rarity filter: crow_feather is common and stays
  // out.
  query.poolIds = std::vector<std::string>{"veil_heart", "crow_feather"};
  EXPECT_EQ(lootIds(artifactPool(query)), std::vector<std::string>{"veil_heart"});
  // The plain drop pool of a rarity holds materials and potions but never a sacrifice reward.
  EXPECT_EQ(lootIds(artifactDropPool("common")).front(), "spirit_trash");
}

TEST(ArtifactLoot, PoolCacheEmptiesPastThirtyTwoEntries) {
  ArtifactPoolCache cache;
  // The id list makes each query different, so 32 entries are stored and the cache is exactly
  // full.
  for (int i = 0; i < 32; ++i) {
    ArtifactPoolQuery query;
    query.allowedRarities = {"common"};
    query.poolIds = std::vector<std::string>{"id" + std::to_string(i)};
    cache.pool(query);
  }
  EXPECT_EQ(cache.size(), 32u);
  ArtifactPoolQuery another;
  another.allowedRarities = {"rare"};
  // The next query clears the whole cache instead of evicting one entry, then stores its own
  // result, which leaves a size of 1.
  EXPECT_FALSE(cache.pool(another).empty());
  EXPECT_EQ(cache.size(), 1u);
}

TEST(ArtifactLoot, RarityRollFollowsTheWeightsOfTheListedRarities) {
  Random random(11);
  const std::string_view legendaryOnly[] = {"legendary"};
  // A single listed rarity takes the whole weight, so the result is certain whatever the draw.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(rollArtifactRarity(legendaryOnly, random), "legendary");

  std::map<std::string_view, int> seen;
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) ++seen[rollArtifactRarity(kArtifactDropRarities, random)];
  // The weights are percentages, hence the division by 100. Over 100000 draws the random spread is
  // below 0.002, so 0.01 leaves ample room.
  for (size_t i = 0; i < std::size(kArtifactDropRarities); ++i)
    EXPECT_NEAR(seen[kArtifactDropRarities[i]] / double(draws), kArtifactDropWeights[i] / 100, 0.01)
        << kArtifactDropRarities[i];
  // Listed out of order, the roll still walks them common first.
  const std::string_view pair[] = {"rare", "common"};
  // Only the listed weights count, so common keeps 55 of 67 and comes up about 82% of the time.
  int common = 0;
  for (int i = 0; i < 10000; ++i) common += rollArtifactRarity(pair, random) == "common";
  EXPECT_NEAR(common / 10000.0, 55.0 / 67, 0.02);
  // With nothing to choose from, the roll returns an empty string.
  EXPECT_EQ(rollArtifactRarity({}, random), "");
}

TEST(ArtifactLoot, AuraValueOfItems) {
  struct Case {
    std::string id;
    std::string auraId;  // "" for no value
    double amount;
  };
  // Equipment is worth aura of its own rarity, and a mythic relic gives four. Potions, materials,
  // the key and the auras themselves have no value, so they cannot be converted.
  const Case cases[] = {
      {"crow_feather", "spirit_trash", 1},        {"divine_symbol", "legendary_spirit_trash", 1},
      {"veil_heart", "mythic_spirit_trash", 4},   {"minor_heal_pot", "", 0},
      {"spirit_trash", "", 0},                    {"gold_ore", "", 0},
      {"strange_key", "", 0},
  };
  for (const Case& c : cases) {
    const auto value = artifactAuraValue(*findArtifactById(c.id));
    ASSERT_EQ(value.has_value(), !c.auraId.empty()) << c.id;
    // Reading the value is only valid when there is one, and the assertion above has already
    // checked that its absence is expected.
    if (!value) continue;
    EXPECT_EQ(value->auraId, c.auraId) << c.id;
    EXPECT_EQ(value->amount, c.amount) << c.id;
  }
}

TEST(ArtifactLoot, AuraRewardLabel) {
  EXPECT_EQ(spiritAuraRewardLabel(ArtifactAuraValue{"spirit_trash", 1}), "1 COMMON SPIRIT AURA");
  EXPECT_EQ(spiritAuraRewardLabel(ArtifactAuraValue{"mythic_spirit_trash", 4}), "4 MYTHIC SPIRIT AURAS");
  // A name passed by the caller is used as it stands: no capitals and no plural ending, even for
  // two.
  EXPECT_EQ(spiritAuraRewardLabel(ArtifactAuraValue{"rare_spirit_trash", 2}, "Rare Spirit Aura"), "2 Rare Spirit Aura");
  EXPECT_EQ(spiritAuraRewardLabel(std::nullopt), "0 AURAS");
}

}  // namespace
}  // namespace qwib
