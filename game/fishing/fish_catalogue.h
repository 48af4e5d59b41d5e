#pragma once
// The fish species (`FISH_CATALOGUE`, compiled in from assets/fishing/fish_species.def, the
// same rows as the id table of game/data/fish_ids.h) and the vocabulary around them:
// rarities, water types, buff effect types, their colours, ranks and specimen mass rules.
// Texts are translation keys; the English fields of a record are the fallbacks.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/fish_ids.h"

namespace qwib {

// Enumerators are spelt as the ids the saves, the texts and the rules use.
enum class FishRarity : unsigned char { common, uncommon, rare, epic, legendary, mythic };
inline constexpr size_t FISH_RARITY_COUNT = 6;

enum class FishType : unsigned char {
  coastal,
  reef,
  freshwater,
  river,
  ocean,
  creature,
  exotic_reef,
  spirit,
  cosmic,
  mechanical,
  crab,
  abyssal,
  expedition,
};
inline constexpr size_t FISH_TYPE_COUNT = 13;

enum class FishEffectType : unsigned char {
  popcorn_mult,
  xp_mult,
  reel_speed_mult,
  seed_mult,
  feather_mult,
  pickup_mult,
  speed_mult,
  golden_popcorn_mult,
  parrot_damage_mult,
  parrot_life_regen_mult,
  parrot_hp_mult,
  parrot_skill_point_mult,
  parrot_attack_speed_mult,
  parrot_move_speed_mult,
};
inline constexpr size_t FISH_EFFECT_TYPE_COUNT = 14;

// `value` is a multiplier: 1.05 is +5 %, 0.5 is -50 %.
struct FishEffect {
  FishEffectType type;
  double value;
};

struct FishSpecies {
  const char* id;           // also the key of fish.<id>.name / fish.<id>.description
  const char* name;         // English fallback
  const char* description;  // English buff text, e.g. "+5% Reel Speed"
  FishRarity rarity;
  FishType type;
  const char* color;  // "#rrggbb"
  double weight;      // relative catch weight at the bridge (1 on expedition species)
  double sellValue;   // base sale price in sunflower seeds
  FishEffect effect;
  int minTier;                   // rod tier of full catch weight at the bridge; 8 on expedition species
  int expeditionFloor;           // 0 on bridge species
  double expeditionCatchChance;  // catch weight on that floor; 0 on bridge species
  const char* icon;              // sprite URL
  // A species' own specimen mass range; 0 and 0 (every species today): the default rule.
  double minWeightKg;
  double maxWeightKg;

  bool isExpedition() const { return expeditionFloor != 0; }
  bool hasOwnWeightRange() const { return maxWeightKg > 0; }
};

extern const FishSpecies FISH_CATALOGUE[FISH_SPECIES_COUNT];

// The species of an id, through a map built once; null for an unknown id (callers skip it).
// A shiny id is not a species: use findFishSpeciesOfInventoryId for inventory entries.
const FishSpecies* findFishSpecies(std::string_view id);
const FishSpecies* findFishSpeciesOfInventoryId(std::string_view id);
// The sprite's address from the page (the icon path is under the page's assets/).
std::string fishIconUrl(const FishSpecies& species);

// ---- rarities ----
std::string_view fishRarityId(FishRarity rarity);
std::optional<FishRarity> parseFishRarity(std::string_view id);
// Comparison order: common 0 .. mythic 5.
inline constexpr int fishRarityOrder(FishRarity rarity) { return static_cast<int>(rarity); }
// Sorting rank, highest first: common 1 .. mythic 6, anything else 0.
int fishRarityRank(std::string_view rarity);
// `RARITY_COLORS`, indexed by rarity.
extern const char* const RARITY_COLORS[FISH_RARITY_COUNT];
// `EXPEDITION_ROD_TIER_BY_RARITY`: the owned-rod tier needed to catch a rarity on an
// expedition floor.
extern const int EXPEDITION_ROD_TIER_BY_RARITY[FISH_RARITY_COUNT];
// The tier for a rarity id; an unknown rarity needs 8.
int expeditionRodTierForRarity(std::string_view rarity);
// Factor on the default specimen mass range.
extern const double FISH_RARITY_KG_FACTORS[FISH_RARITY_COUNT];
double fishRarityKgFactor(std::string_view rarity);  // 1 for an unknown rarity

// ---- water types ----
std::string_view fishTypeId(FishType type);
std::optional<FishType> parseFishType(std::string_view id);
// `FISH_TYPE_COLORS`, indexed by type.
extern const char* const FISH_TYPE_COLORS[FISH_TYPE_COUNT];
inline constexpr std::string_view UNKNOWN_FISH_TYPE_COLOR = "#8b9bb4";
std::string_view fishTypeColor(std::string_view type);
// The default specimen mass range of a water type, before the rarity factor. Expedition
// species (and unknown types) use the coastal range.
struct FishKgRange {
  double min;
  double max;
};
FishKgRange fishTypeDefaultKgRange(FishType type);
FishKgRange fishTypeDefaultKgRange(std::string_view type);

// ---- buff effects ----
std::string_view fishEffectTypeId(FishEffectType type);
std::optional<FishEffectType> parseFishEffectType(std::string_view id);
// The "expedition" buff family: the six parrot effects and "expedition_mult".
bool isExpeditionBuffEffectType(std::string_view type);

// ---- texts ----
std::string fishNameKey(std::string_view id);         // fish.<id>.name
std::string fishDescriptionKey(std::string_view id);  // fish.<id>.description
std::string rarityLabelKey(std::string_view rarity);  // rarities.<rarity>; "all" for the filter entry
std::string fishTypeLabelKey(std::string_view type);  // fishTypes.<type>
std::string fishingEffectLabelKey(std::string_view type);  // fishingEffects.<type>
// The translated name and description of a species, falling back to the record's English.
std::string fishName(const FishSpecies& species);
std::string fishDescription(const FishSpecies& species);
// The translated water-type label; without a text, the id with underscores turned into blanks.
std::string fishTypeLabel(std::string_view type);
// Where to find a species, for cost tooltips: "{zone} · rod tier {tier}+", or the
// expedition text for species fished in expedition runs.
std::string fishWhereToFindHint(const FishSpecies& species);

}  // namespace qwib
