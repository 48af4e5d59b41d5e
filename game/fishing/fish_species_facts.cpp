/*
 * Turns catalogue entries into small facts made of string views and numbers, so the caller needs
 * none of the catalogue types. The lookups answer nullopt for an id the catalogue lacks, and the
 * two walks hand each fish price to a callback in catalogue order without building a list.
 */
#include "game/fishing/fish_species_facts.h"

#include "game/fishing/fish_catalogue.h"
#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_catalogue.h"

namespace qwib {
namespace {

std::string_view tackleEffectId(TackleEffectType type) {
  switch (type) {
    case TackleEffectType::type_boost: return "type_boost";
    case TackleEffectType::shiny_type_boost: return "shiny_type_boost";
    case TackleEffectType::rarity_profile: return "rarity_profile";
    case TackleEffectType::progression_objective: return "progression_objective";
    case TackleEffectType::collection_objective: return "collection_objective";
    case TackleEffectType::aquarium_objective: return "aquarium_objective";
    case TackleEffectType::trophy_weight_mult: return "trophy_weight_mult";
    case TackleEffectType::shiny_chance_mult: return "shiny_chance_mult";
  }
  // An effect type without a case above gets an empty id.
  return {};
}

}  // namespace

// The id and name are views of the catalogue's own text, not copies.
std::optional<FishSpeciesFacts> findFishSpeciesFacts(std::string_view inventoryId) {
  const FishSpecies* species = findFishSpeciesOfInventoryId(inventoryId);
  if (!species) return std::nullopt;
  return FishSpeciesFacts{species->id,
                          species->name,
                          fishRarityId(species->rarity),
                          species->sellValue,
                          fishEffectTypeId(species->effect.type),
                          species->effect.value};
}

void forEachRodFishPrice(const std::function<void(std::string_view, std::string_view, double)>& fn) {
  for (const RodDefinition& rod : ROD_CATALOGUE)
    for (const FishPrice& price : rod.price()) fn(rod.id, price.fishId, price.count);
}

void forEachTackleFishPrice(
    const std::function<void(std::string_view, std::string_view, std::string_view, double)>& fn) {
  for (const TackleDefinition& item : TACKLE_CATALOGUE) {
    // Leaves out baits, so that an item that is not a hook below can only be a lure. Price entries
    // not marked as fish are passed over as well.
    if (!item.isHook() && !item.isLure()) continue;
    for (const TacklePrice& price : item.price())
      if (price.fish) fn(item.id, item.isHook() ? "hook" : "lure", price.id, price.count);
  }
}

// The value is handed on as it stands in the catalogue, without any scaling.
std::optional<TackleEffectFacts> findTackleEffect(std::string_view tackleId) {
  const TackleDefinition* item = findTackle(tackleId);
  if (!item) return std::nullopt;
  return TackleEffectFacts{tackleEffectId(item->effect), item->effectValue};
}

}  // namespace qwib
