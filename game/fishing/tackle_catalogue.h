#pragma once
// Baits, hooks and lures (`TACKLE_CATALOGUE`, in list order), and what a hook does to the
// relative weight of each rarity.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qwib {

enum class TackleKind : unsigned char { consumable, hook, lure };

enum class TackleEffectType : unsigned char {
  type_boost,
  shiny_type_boost,
  rarity_profile,
  progression_objective,
  collection_objective,
  aquarium_objective,
  trophy_weight_mult,
  shiny_chance_mult,
};

struct TacklePrice {
  bool fish;       // a fish species (else a currency)
  const char* id;  // species id or currency id ("monetariaMoneta", "popcorn")
  int count;
};

struct TackleDefinition {
  const char* id;           // also baits.<id>.name / baits.<id>.description
  const char* name;         // English fallback
  const char* description;  // English fallback
  TackleKind kind;
  TackleEffectType effect;
  double effectValue;
  const char* targetType;  // water type of a bait; "" otherwise
  TacklePrice cost[1];
  int costCount;
  int evolutionRequired;  // 0 when none
  bool shiny;
  const char* requiredHookId;  // "" when none
  int rodTierRequired;         // 0 when none
  int fishingLevelRequired;    // 0 when none
  bool aquariumRequired;
  const char* strategyKey;  // fishingStrategy.<key> of a hook or lure; "" for baits

  std::span<const TacklePrice> price() const { return {cost, static_cast<size_t>(costCount)}; }
  bool isBait() const { return kind == TackleKind::consumable; }
  bool isHook() const { return kind == TackleKind::hook; }
  bool isLure() const { return kind == TackleKind::lure; }
};

inline constexpr size_t TACKLE_COUNT = 37;
extern const TackleDefinition TACKLE_CATALOGUE[TACKLE_COUNT];

// The item of an id, or null (unknown tackle is refused by every caller).
const TackleDefinition* findTackle(std::string_view id);

std::string tackleNameKey(std::string_view id);         // baits.<id>.name
std::string tackleDescriptionKey(std::string_view id);  // baits.<id>.description
std::string fishingStrategyKey(const TackleDefinition& item);  // fishingStrategy.<key>; "" for baits

// Relative catch weight a hook gives a rarity: 1 for no hook, an unknown hook, an
// unlisted rarity, and always for mythic.
double getHookRarityMultiplier(std::string_view hookId, std::string_view rarity);

}  // namespace qwib
