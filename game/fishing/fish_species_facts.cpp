#include "game/fishing/fish_species_facts.h"

#include <iterator>

#include "game/data/fish_ids.h"

namespace qwib {
namespace {

// The rows the rules need until the full catalogue is linked in.
constexpr FishSpeciesFacts kFishFactRows[] = {
    {"fish_silver", "Silver Fish", "common", 10, "reel_speed_mult", 1.05},
    {"dead_fish", "Dead Fish", "common", 1, "popcorn_mult", 0.5},
    {"catfish_brown", "Brown Catfish", "uncommon", 80, "pickup_mult", 1.15},
    {"perch_gold", "Gold Perch", "rare", 600, "popcorn_mult", 1.35},
    {"perch_neon_green", "Neon Green Perch", "epic", 1500, "reel_speed_mult", 1.4},
    {"huchen", "Huchen", "legendary", 15000, "feather_mult", 1.75},
    {"golden_creature", "Golden Creature", "legendary", 50000, "popcorn_mult", 3.5},
    {"sea_angel", "Sea Angel", "legendary", 28000, "xp_mult", 2.5},
};

struct RodFishPriceRow {
  const char* rod;
  const char* species;
  double count;
};
constexpr RodFishPriceRow kRodFishPriceRows[] = {
    {"rod_normal", "fish_silver", 10}, {"rod_normal", "fish_blue_grey", 10},
    {"rod_reinforced", "fish_tan", 25}, {"rod_reinforced", "gudgeon", 25},
};

struct TackleFishPriceRow {
  const char* item;
  const char* kind;
  const char* species;
  double count;
};
constexpr TackleFishPriceRow kTackleFishPriceRows[] = {
    {"hook_bronze", "hook", "catfish_albino", 5},
    {"hook_iron", "hook", "bobbit_worm", 1},
    {"hook_cursed", "hook", "dead_fish", 1},
    {"lure_advanced", "lure", "cosmic_shard_blue", 5},
};

}  // namespace

std::optional<FishSpeciesFacts> findFishSpeciesFacts(std::string_view inventoryId) {
  const std::string_view base = getBaseFishId(inventoryId);
  for (const FishSpeciesFacts& row : kFishFactRows)
    if (row.id == base) return row;
  return std::nullopt;
}

void forEachRodFishPrice(const std::function<void(std::string_view, std::string_view, double)>& fn) {
  for (const RodFishPriceRow& row : kRodFishPriceRows) fn(row.rod, row.species, row.count);
}

void forEachTackleFishPrice(
    const std::function<void(std::string_view, std::string_view, std::string_view, double)>& fn) {
  for (const TackleFishPriceRow& row : kTackleFishPriceRows) fn(row.item, row.kind, row.species, row.count);
}

std::optional<TackleEffectFacts> findTackleEffect(std::string_view) { return std::nullopt; }

}  // namespace qwib
