#pragma once
// What the fishing rules read of the fish, rod and tackle catalogue, in rows of their own:
// the game builds them once from the catalogue, tests from a small fixture.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fish_roll_pool.h"
#include "game/fishing/fishing_rules.h"
#include "game/fishing/tackle_catalogue.h"

namespace qwib {

struct FishPriceEntry {
  std::string_view fishId;
  double count = 0;
};

struct FishingRodRow {
  std::string_view id;
  int tier = 0;
  double speedBonus = 1;
  double monetaPerCatch = 1;
  double evolutionRequired = 0;
  std::vector<FishPriceEntry> cost;  // empty: free
};

struct FishingTackleRow {
  std::string_view id;
  TackleKind kind = TackleKind::consumable;
  std::string_view effectType;
  double value = 1;
  std::optional<std::string_view> targetType;
  bool shiny = false;
  std::vector<std::string_view> targetFish;  // "specific_fish" effects
  double evolutionRequired = 0;
  bool aquariumRequired = false;
};

struct FishingCatalogueView {
  std::span<const FishRollSpecies> species;  // catalogue order
  std::span<const FishingRodRow> rods;       // list order (the purchase order)
  std::span<const FishingTackleRow> tackle;
  // The species' specimen range before the rod: its own, else its type's × the rarity factor.
  std::function<FishMassRange(const FishRollSpecies&)> massRange;
  // A hook's relative weight for a rarity (1 for none).
  std::function<double(std::string_view hookId, int rarity)> hookRarityMultiplier;
  // XP that leaves a fishing level; fishing XP of one catch of a rarity.
  std::function<double(double level)> levelXpRequirement;
  std::function<double(int rarity)> xpPerFish;
  // A rod's reel-time factor and cast cooldown from its speedBonus.
  std::function<double(double speedBonus)> rodReelFactor;
  std::function<double(double speedBonus)> rodCooldownSeconds;
  int maxRodTier = 8;

  const FishRollSpecies* findSpecies(std::string_view id) const;
  // Unknown ids: the first rod (the simple one).
  const FishingRodRow& rod(std::string_view id) const;
  const FishingRodRow* findRod(std::string_view id) const;
  const FishingTackleRow* findTackle(std::string_view id) const;
};

}  // namespace qwib
