/*
 * Copies the fish, rod and tackle catalogues into plain rows and offers them, together with
 * callbacks for the rules that go with them, as one view. The rows are built on the first request
 * and shared by every later one. The id rules are separate: they are made anew on each call and
 * look ids up in the catalogues, not in the rows.
 */
#include "game/fishing/fishing_catalogue_rows.h"

#include <algorithm>
#include <vector>

#include "game/fishing/fish_catalogue.h"
#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_catalogue.h"

namespace qwib {

namespace {

std::string_view tackleEffectName(TackleEffectType type) {
  switch (type) {
    case TackleEffectType::type_boost:
      return "type_boost";
    case TackleEffectType::shiny_type_boost:
      return "shiny_type_boost";
    case TackleEffectType::rarity_profile:
      return "rarity_profile";
    case TackleEffectType::progression_objective:
      return "progression_objective";
    case TackleEffectType::collection_objective:
      return "collection_objective";
    case TackleEffectType::aquarium_objective:
      return "aquarium_objective";
    case TackleEffectType::trophy_weight_mult:
      return "trophy_weight_mult";
    case TackleEffectType::shiny_chance_mult:
      return "shiny_chance_mult";
  }
  // An effect type without a case above gets an empty name.
  return "";
}

// Keeps the view together with the lists it is filled from, so that they live equally long.
struct FishingCatalogueRows {
  std::vector<FishRollSpecies> species;
  std::vector<FishingRodRow> rods;
  std::vector<FishingTackleRow> tackle;
  FishingCatalogueView view;
};

FishingCatalogueRows buildFishingCatalogueRows() {
  FishingCatalogueRows rows;
  rows.species.reserve(FISH_SPECIES_COUNT);
  for (const FishSpecies& s : FISH_CATALOGUE) {
    // The rarity's order number is also the index into the rod tier table here and the weight
    // factors below, so those tables must follow the same order.
    const int rarity = fishRarityOrder(s.rarity);
    rows.species.push_back({s.id, rarity, fishTypeId(s.type), s.weight, s.minTier, s.expeditionFloor,
                            s.expeditionCatchChance, EXPEDITION_ROD_TIER_BY_RARITY[rarity]});
  }
  int maxTier = 0;
  for (const RodDefinition& r : ROD_CATALOGUE) {
    FishingRodRow row{
        r.id, r.tier, r.speedBonus, static_cast<double>(r.monetaPerCatch), static_cast<double>(r.evolutionRequired),
        {}};
    for (const FishPrice& p : r.price()) row.cost.push_back({p.fishId, static_cast<double>(p.count)});
    rows.rods.push_back(std::move(row));
    // Taken as a maximum, so the catalogue need not be sorted by tier.
    maxTier = std::max(maxTier, r.tier);
  }
  for (const TackleDefinition& t : TACKLE_CATALOGUE) {
    FishingTackleRow row;
    row.id = t.id;
    row.kind = t.kind;
    row.effectType = tackleEffectName(t.effect);
    row.value = t.effectValue;
    // A null and an empty target both leave the row's default.
    if (t.targetType && *t.targetType) row.targetType = std::string_view(t.targetType);
    row.shiny = t.shiny;
    row.evolutionRequired = t.evolutionRequired;
    row.aquariumRequired = t.aquariumRequired;
    rows.tackle.push_back(std::move(row));
  }
  // Filled only once the three lists are complete, as rows added later might not reach the view.
  FishingCatalogueView& v = rows.view;
  v.species = rows.species;
  v.rods = rows.rods;
  v.tackle = rows.tackle;
  v.maxRodTier = maxTier;
  // An unknown id gets 0.1 to 2. A species' own range counts only with a minimum above 0;
  // otherwise the type's range is scaled by rarity, so that 1 to 4 kg at a factor of 2 would give
  // 2 to 8 kg.
  v.massRange = [](const FishRollSpecies& row) {
    const FishSpecies* s = findFishSpecies(row.id);
    if (!s) return FishMassRange{0.1, 2};
    if (s->hasOwnWeightRange() && s->minWeightKg > 0) return FishMassRange{s->minWeightKg, s->maxWeightKg};
    const FishKgRange kg = fishTypeDefaultKgRange(s->type);
    const double factor = FISH_RARITY_KG_FACTORS[fishRarityOrder(s->rarity)];
    return FishMassRange{kg.min * factor, kg.max * factor};
  };
  // The number is cast straight to a rarity, so it must be a valid one; xpPerFish below has a
  // fallback instead.
  v.hookRarityMultiplier = [](std::string_view hookId, int rarity) {
    return getHookRarityMultiplier(hookId, fishRarityId(static_cast<FishRarity>(rarity)));
  };
  v.levelXpRequirement = [](double level) { return getFishingLevelXpRequirement(level); };
  v.xpPerFish = [](int rarity) {
    return rarity >= 0 && rarity < static_cast<int>(FISH_RARITY_COUNT)
               ? static_cast<double>(FISHING_PROGRESSION.xpPerFish[rarity])
               : static_cast<double>(FISHING_PROGRESSION.xpPerUnknownRarity);
  };
  // The rule takes a whole rod, so a zeroed one carries the bonus and its other fields read as
  // zero.
  v.rodReelFactor = [](double speedBonus) {
    RodDefinition rod{};
    rod.speedBonus = speedBonus;
    return getRodReelFactor(rod);
  };
  v.rodCooldownSeconds = [](double speedBonus) {
    RodDefinition rod{};
    rod.speedBonus = speedBonus;
    return getRodCooldownSeconds(rod);
  };
  return rows;
}

}  // namespace

// The static is built once, even with several threads calling, and the reference stays valid until
// the program shuts down.
const FishingCatalogueView& fishingCatalogueView() {
  static const FishingCatalogueRows rows = buildFishingCatalogueRows();
  return rows.view;
}

FishingIdRules fishingCatalogueIdRules() {
  FishingIdRules ids;
  ids.isRod = [](std::string_view id) { return findRodExact(id) != nullptr; };
  // An id of another kind is refused, as is an unknown one: a hook's id is no bait.
  ids.isBait = [](std::string_view id) {
    const TackleDefinition* t = findTackle(id);
    return t && t->isBait();
  };
  ids.isHook = [](std::string_view id) {
    const TackleDefinition* t = findTackle(id);
    return t && t->isHook();
  };
  ids.isLure = [](std::string_view id) {
    const TackleDefinition* t = findTackle(id);
    return t && t->isLure();
  };
  return ids;
}

}  // namespace qwib
