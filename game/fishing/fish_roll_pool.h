#pragma once
// The catch roll's pool: which species may bite and with what relative weight, every
// factor recorded with its kind (the chance preview lists them), and the pick over it.
// Pure: the manager hands in the species rows and the tackle's facts.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

// Rarity order used by comparisons: common 0 .. mythic 5.
inline constexpr int kRarityCommon = 0, kRarityUncommon = 1, kRarityRare = 2, kRarityEpic = 3, kRarityLegendary = 4,
                     kRarityMythic = 5;

// What the roll reads of one species.
struct FishRollSpecies {
  std::string_view id;
  int rarity = kRarityCommon;
  std::string_view type;
  double weight = 1;  // bridge weight
  int minTier = 0;
  int expeditionFloor = 0;  // 0: a bridge species
  double expeditionCatchChance = 0;
  int expeditionRodTier = 8;  // the rod tier its rarity needs on a floor
};

struct FishRollContribution {
  std::string kind;  // "location-pool", "rod-access", "bait-type", "hook-profile", "lure-objective",
                     // "permanent-modifier", "specific-fish"
  double multiplier = 1;
  std::string sourceId;
};

struct FishRollEntry {
  const FishRollSpecies* fish = nullptr;
  double weight = 0;
  double probability = 0;
  std::vector<FishRollContribution> contributions;
};

struct FishingRollPool {
  std::vector<FishRollEntry> entries;  // catalogue order
  double totalWeight = 0;
  bool baitApplied = true;
  std::vector<std::string> progressionFishIds;
};

enum class LureObjective { None, Progression, Collection, Aquarium };

// An equipped item whose effect names species ("specific_fish").
struct SpecificFishBoost {
  std::string sourceId;
  double value = 1;
  std::vector<std::string> targets;
};

struct FishRollSetup {
  std::span<const FishRollSpecies> species;  // catalogue order
  bool expedition = false;
  int floor = 0;
  int rodTier = 0;
  std::optional<int> minRarity;
  // The bait's target type (plain or shiny); none: a bait without one, or no bait.
  std::optional<std::string> baitTargetType;
  std::string baitId;
  std::string hookId;
  std::function<double(int rarity)> hookMultiplier;  // none: 1
  LureObjective lure = LureObjective::None;
  std::string lureId;
  std::vector<std::string> progressionFishIds;
  std::function<bool(std::string_view)> isDiscovered;
  std::function<bool(std::string_view)> isHoused;
  bool rodChanceNode = false;   // d_rod_chance: the Basic Lure's objective × 1.15 more
  bool deepDiveNode = false;    // d_deep_dive: rare species × 1.2
  double fishingLuckBonus = 0;  // the market's "fishing_luck_mult" contract bonus
  std::vector<SpecificFishBoost> specificFish;
};

inline constexpr double kBridgeOneTierAboveFactor = 0.15;
inline constexpr double kDeepDiveRareFactor = 1.2;

FishingRollPool buildFishingRollPool(const FishRollSetup& setup);
// The caught entry for a draw in [0, 1); null when the pool is empty or weighs nothing.
const FishRollEntry* pickFromRollPool(const FishingRollPool& pool, double random);

}  // namespace qwib
