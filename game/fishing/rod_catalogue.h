#pragma once
// The rods (`ROD_CATALOGUE`, in purchase order), the fishing level table
// (`FISHING_PROGRESSION`) and the quantities derived from a rod.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "game/fishing/fish_catalogue.h"

namespace qwib {

struct FishPrice {
  const char* fishId;
  int count;
};

inline constexpr size_t ROD_MAX_PRICE_ENTRIES = 4;

struct RodDefinition {
  const char* id;           // also rods.<id>.name / rods.<id>.description
  const char* name;         // English fallback
  const char* description;  // English fallback
  int tier;                 // 0-8
  double speedBonus;        // factor on cast cooldown and reel time; lower is faster
  int monetaPerCatch;
  FishPrice cost[ROD_MAX_PRICE_ENTRIES];
  int costCount;
  int evolutionRequired;  // 0 when the rod asks for none

  std::span<const FishPrice> price() const { return {cost, static_cast<size_t>(costCount)}; }
  bool isFree() const { return costCount == 0; }
};

inline constexpr size_t ROD_COUNT = 23;
extern const RodDefinition ROD_CATALOGUE[ROD_COUNT];
inline constexpr std::string_view DEFAULT_ROD_ID = "rod_simple";

// The rod of an id; an unknown id resolves to rod_simple.
const RodDefinition& findRod(std::string_view id);
// The rod of an id, or null for an unknown id.
const RodDefinition* findRodExact(std::string_view id);
// Its place in ROD_CATALOGUE (the purchase order); ROD_COUNT for an unknown id.
size_t rodIndex(std::string_view id);

// Cast cooldown and reel-time factor of a rod.
double getRodCooldownSeconds(const RodDefinition& rod);
double getRodReelFactor(const RodDefinition& rod);

std::string rodNameKey(std::string_view id);         // rods.<id>.name
std::string rodDescriptionKey(std::string_view id);  // rods.<id>.description

struct FishingProgression {
  int xpPerFish[FISH_RARITY_COUNT];  // by rarity
  int xpPerUnknownRarity;
  double xpPerLevel;
  double levelScaling;
  double cooldownReductionPerLevel;
};
extern const FishingProgression FISHING_PROGRESSION;

// Fishing XP of one catch of a rarity (5 for an unknown rarity).
int getFishingXpPerCatch(std::string_view rarity);
// XP that leaving fishing level `level` costs: floor(100 * 1.2^(level - 1)).
double getFishingLevelXpRequirement(double level);

}  // namespace qwib
