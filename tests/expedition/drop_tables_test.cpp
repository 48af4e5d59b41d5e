/*
 * Pins the loot odds of the expedition floors. The weight rows for a floor key are compared
 * exactly, while the functions that roll on them are sampled thousands of times with a fixed seed,
 * so that the results repeat. Rolls for auras are checked for which rarities can appear at all,
 * and chest and potion rolls for how often one appears.
 */
#include "game/expedition/drop_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <string>

#include "game/base/random.h"

namespace qwib {
namespace {

// Each row lists its weights from common to mythic. A key of 0 or NaN must fall back to the row of
// floor 1.
TEST(DropTables, RowsByFloorKey) {
  const struct {
    double key;
    RarityWeights chest, aura;
    DropRarity cap;
  } cases[] = {
      {1, {100, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0}, DropRarity::Common},
      {2, {43.75, 56.25, 0, 0, 0, 0}, {90, 10, 0, 0, 0, 0}, DropRarity::Uncommon},
      {5, {4, 26, 59.8, 10, 0.2, 0}, {0, 25, 75, 0, 0, 0}, DropRarity::Rare},
      {7, {4, 26, 58, 10, 2, 0}, {0, 0, 25, 75, 0, 0}, DropRarity::Epic},
      {10, {4, 26, 58, 10, 2, 0}, {0, 0, 0, 85, 15, 0}, DropRarity::Legendary},
      {0, {100, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0}, DropRarity::Common},
      {std::numeric_limits<double>::quiet_NaN(), {100, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 0, 0}, DropRarity::Common},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getEquipmentChestRarityWeights(c.key), c.chest) << c.key;
    EXPECT_EQ(getAuraDropRarityWeights(c.key), c.aura) << c.key;
    EXPECT_EQ(getAuraDropMaxRarity(c.key), c.cap) << c.key;
  }
  const PotionDropWeights first = getPotionDropWeights(1), deep = getPotionDropWeights(9);
  EXPECT_EQ(first.minor, 0.7);
  EXPECT_EQ(first.major, 0);
  EXPECT_EQ(deep.medium, 0.35);
  EXPECT_EQ(deep.major, 0.25);
}

TEST(DropTables, WeightedPickSkipsEmptyWeightsAndFollowsTheWeights) {
  Random random(11);
  const RarityWeights onlyRare{0, 0, 5, 0, 0, 0};
  // The negative, NaN and zero weights have to be passed over, leaving epic as the sole choice. If
  // the NaN entered the total, the total would be NaN too and comparisons with it would fail.
  const RarityWeights broken{-3, std::numeric_limits<double>::quiet_NaN(), 0, 2, 0, 0};
  const RarityWeights none{0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(pickWeightedRarity(onlyRare, random), DropRarity::Rare);
    EXPECT_EQ(pickWeightedRarity(broken, random), DropRarity::Epic);
    EXPECT_EQ(pickWeightedRarity(none, random), DropRarity::Common);
  }
  // Floor 2's chest: 56.25 % uncommon.
  int uncommon = 0;
  for (int i = 0; i < 20000; ++i) uncommon += rollEquipmentChestRarity(2, random) == DropRarity::Uncommon ? 1 : 0;
  // With 20000 rolls the standard deviation of the share is about 0.0035, so the tolerance of 0.02
  // leaves more than five deviations of room.
  EXPECT_NEAR(uncommon / 20000.0, 0.5625, 0.02);
}

TEST(DropTables, AuraRollsAreCappedPromotedAndGoMythicOnlyOnTheNightFloor) {
  const struct {
    double key, reqwibs, promotion;
    std::array<bool, kDropRarityCount> allowed;  // common .. mythic
  } cases[] = {
      // Floor 1 allows only common, promotion or not.
      {1, 5, 1, {true, false, false, false, false, false}},
      // Floor 4: uncommon promoted to rare, rare capped at rare.
      {4, 0, 1, {false, false, true, false, false, false}},
      {4, 0, 0, {false, true, true, false, false, false}},
      // Floor 9 by day: never mythic, whatever the Reqwibs.
      {9, 5, 0, {false, false, false, true, true, false}},
      // The night floor: mythic with three Reqwibs, not with two.
      {10, 3, 0, {false, false, false, true, true, true}},
      {10, 2, 0, {false, false, false, true, true, false}},
  };
  for (const auto& c : cases) {
    // A fresh generator per case keeps a case's rolls the same when rows are added or reordered.
    Random random(3);
    std::array<int, kDropRarityCount> seen{};
    // The rarity is used as an index, which relies on its values running from 0 in the same order
    // as the allowed array.
    for (int i = 0; i < 4000; ++i) ++seen[static_cast<size_t>(rollAuraDropRarity(c.key, c.reqwibs, c.promotion, random))];
    for (int r = 0; r < kDropRarityCount; ++r) {
      if (!c.allowed[static_cast<size_t>(r)]) {
        EXPECT_EQ(seen[static_cast<size_t>(r)], 0) << "key " << c.key << " " << dropRarityName(static_cast<DropRarity>(r));
      } else {
        EXPECT_GT(seen[static_cast<size_t>(r)], 0) << "key " << c.key << " " << dropRarityName(static_cast<DropRarity>(r));
      }
    }
  }
  EXPECT_EQ(auraItemIdForRarity(DropRarity::Common), "spirit_trash");
  EXPECT_EQ(auraItemIdForRarity(DropRarity::Legendary), "legendary_spirit_trash");
  EXPECT_EQ(auraItemIdForRarity(DropRarity::Mythic), "mythic_spirit_trash");
}

TEST(DropTables, PotionDrops) {
  Random random(5);
  std::map<std::string, int> first, deep;
  for (int i = 0; i < 4000; ++i) {
    // Indexing creates the entry on first sight, so a potion that was never rolled has no key.
    // That is why the check for floor 1 below uses count(), which does not insert one.
    ++first[std::string(rollPotionDrop(1, random))];
    ++deep[std::string(rollPotionDrop(7, random))];
  }
  EXPECT_EQ(first.count("full_recovery_pot"), 0u) << "floor 1 never drops the major potion";
  // Over 4000 rolls the deviation is about 0.007, so 0.03 allows roughly four of them.
  EXPECT_NEAR(first["minor_heal_pot"] / 4000.0, 0.7, 0.03);
  EXPECT_NEAR(deep["full_recovery_pot"] / 4000.0, 0.25, 0.03);
}

}  // namespace
}  // namespace qwib
