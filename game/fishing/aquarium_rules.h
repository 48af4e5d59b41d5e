#pragma once
// The aquarium's tables and the pure rules over them: biomes, rarity points and shiny
// bonuses, resonance milestones, biome tiers, the scene's look per biome and the shiny
// tint. The manager (aquarium_manager.h) applies them to the saved record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/fishing/fish_catalogue.h"

namespace qwib {

// ---- biomes ----
inline constexpr size_t AQUARIUM_BIOME_COUNT = 9;

struct AquariumBiome {
  const char* id;
  int order;  // display order
  FishType types[2];
  int typeCount;
  const char* modifierType;  // the effect type its tiers raise
  const char* accent;
  const char* name;  // English fallback of aquarium.biomes.<id>
};

// `AQUARIUM_BIOMES`, in display order.
extern const AquariumBiome AQUARIUM_BIOMES[AQUARIUM_BIOME_COUNT];
inline constexpr std::string_view AQUARIUM_DEFAULT_BIOME_ID = "coast";

// Null for an unknown id.
const AquariumBiome* findAquariumBiome(std::string_view id);
// The index in AQUARIUM_BIOMES of the biome housing a water type.
size_t aquariumBiomeIndexOfType(FishType type);
// How many catalogue species live in the biome at that index.
int aquariumBiomeSpeciesTotal(size_t biomeIndex);

// ---- rarity values ----
// `AQUARIUM_RARITY_POINTS` and `AQUARIUM_RARITY_SHINY_BONUS`, by rarity; a shiny-upgraded
// species counts twice for both.
extern const double AQUARIUM_RARITY_POINTS[FISH_RARITY_COUNT];
extern const double AQUARIUM_RARITY_SHINY_BONUS[FISH_RARITY_COUNT];

// ---- tiers ----
inline constexpr double AQUARIUM_BIOME_TIER_THRESHOLDS[4] = {0.25, 0.5, 0.75, 1};
inline constexpr int AQUARIUM_MAX_BIOME_TIERS = 5;
inline constexpr double AQUARIUM_TIER_BONUS = 0.02;

// Base tiers from the housed ratio, plus the prestige tier when every species is housed
// and shiny-upgraded. A biome without species has no tiers.
int aquariumBiomeTiers(int housed, int shinyUpgraded, int total);

// ---- milestones ----
enum class AquariumRewardType : unsigned char {
  fish_buff_slot,
  shiny_chance_mult,
  shiny_buff_duration_hours,
  shiny_chance_per_fish,
  normal_fish_buff_mult,
  fish_market,
  fish_market_rerolls,
  nest_fish_breeding,
  aquarium_buff_mult,  // a factor on every aquarium bonus; no milestone grants it today
};
std::string_view aquariumRewardTypeId(AquariumRewardType type);

struct AquariumMilestone {
  const char* id;
  double pointsRequired;
  AquariumRewardType rewardType;
  double value;
  const char* title;        // English fallback of aquarium.milestones.<id>.title
  const char* description;  // English fallback of aquarium.milestones.<id>.description
};

inline constexpr size_t AQUARIUM_MILESTONE_COUNT = 8;
// `AQUARIUM_MILESTONES`, in list order (not sorted by points).
extern const AquariumMilestone AQUARIUM_MILESTONES[AQUARIUM_MILESTONE_COUNT];

using AquariumReachedMilestones = std::array<bool, AQUARIUM_MILESTONE_COUNT>;

// `legacyResonanceMilestoneCount` as a count of list entries: floored, clamped to 0..8;
// 0 for anything that is not a finite number.
int aquariumLegacyMilestoneCount(const std::optional<Json>& stored);
// Reached: below the legacy count in the list, or within the points.
AquariumReachedMilestones reachedAquariumMilestones(double points, int legacyCount);
// The next milestone to aim for: the lowest points (ties in list order) neither covered by
// the legacy count nor reached; -1 when none is left.
int nextAquariumMilestoneIndex(double points, int legacyCount);

// ---- weights and texts ----
// The weight a species counts with: the record when positive, else the middle of its own
// range when it has one, else the middle of its water type's range times the rarity
// factor; never below 0.05 kg.
double aquariumReferenceWeightKg(const FishSpecies& species, double recordKg);
// A shiny-chance fraction as the floats show it: whole from 100 %, one decimal from 10 %,
// else two ("0.10%").
std::string formatAquariumChancePercent(double fraction);

std::string aquariumBiomeNameKey(std::string_view biomeId);           // aquarium.biomes.<id>
std::string aquariumMilestoneTitleKey(std::string_view milestoneId);  // aquarium.milestones.<id>.title
std::string aquariumMilestoneDescriptionKey(std::string_view milestoneId);
// The translated biome name, or its English fallback.
std::string aquariumBiomeName(const AquariumBiome& biome);
// "Tier {tier}/5", or the prestige label for the fifth tier.
std::string aquariumTierLabel(int tiers);

// ---- scene look ----
struct AquariumBiomeVisual {
  const char* biomeId;
  // CSS filter texts ("" draws unfiltered) of the backdrop, the floor and the decorations.
  const char* backgroundFilter;
  const char* floorFilter;
  const char* decorationFilter;
  // Ids of the animated decoration sprites the biome keeps.
  const char* const* keptDecorations;
  size_t keptDecorationCount;
  bool staticAccents;
};

// `AQUARIUM_BIOME_VISUALS`, in the order of AQUARIUM_BIOMES.
extern const AquariumBiomeVisual AQUARIUM_BIOME_VISUALS[AQUARIUM_BIOME_COUNT];
// The look of a biome; coast's for an unknown id.
const AquariumBiomeVisual& aquariumBiomeVisual(std::string_view biomeId);
bool aquariumBiomeKeepsDecoration(const AquariumBiomeVisual& visual, std::string_view decorationId);

// 32-bit FNV-1a over the bytes of a text.
uint32_t aquariumFnv1a(std::string_view text);
// The hue rotation (degrees) of a shiny-upgraded species' tint.
int aquariumShinyTintHue(std::string_view speciesId);
// The tint as a filter text, for copies baked by the filtered image cache.
std::string aquariumShinyTintFilter(std::string_view speciesId);

}  // namespace qwib
