/*
 * Holds the fixed table of chest types and the lookups and count rules built on it. A type id is
 * resolved by a linear search, and the position of the entry found doubles as the index into
 * ChestCounts, so table and counts share one order. Ids that match nothing fall back to the first
 * entry, except in findChestTypeConfig, which returns null.
 */
#include "game/parrot/chest_types.h"

#include <cmath>
#include <limits>

namespace qwib {
namespace {

// Each material table has a single band, so its weight of 1 has nothing to compete with. The bands
// rise without overlapping, from 10-13 for common to 26-28 for legendary.
constexpr ChestCurrencyTemplate kMaterialCommonTable[] = {{10, 13, 1, "common"}};
constexpr ChestCurrencyTemplate kMaterialUncommonTable[] = {{14, 18, 1, "uncommon"}};
constexpr ChestCurrencyTemplate kMaterialRareTable[] = {{19, 23, 1, "rare"}};
constexpr ChestCurrencyTemplate kMaterialEpicTable[] = {{24, 25, 1, "epic"}};
constexpr ChestCurrencyTemplate kMaterialLegendaryTable[] = {{26, 28, 1, "legendary"}};

constexpr std::string_view kMaterialTitle = "chestUI.expeditionChestTitle";
constexpr std::string_view kEquipmentTitle = "chestUI.artifactChestTitle";

}  // namespace

// Entry order matters: it fixes the ChestCounts indexes, and entry 0 is the fallback for unknown
// types. The equipment chests share one reward table, whose weights 50, 32, 14 and 4 add up to
// 100. constinit has the table filled at compile time, so static initialisers elsewhere can read
// it.
constinit const std::array<ChestTypeConfig, kChestTypeCount> CHEST_TYPE_CONFIGS = {{
    {"material_common", ChestGroup::Material, "common", kMaterialTitle, "chestUI.selectorExpedition", 0.1, 0,
     kMaterialCommonTable, 1, "spirit_trash", "spirit_trash", false},
    {"material_uncommon", ChestGroup::Material, "uncommon", kMaterialTitle, "chestUI.selectorMaterialUncommon", 0.1, 0,
     kMaterialUncommonTable, 1, "uncommon_spirit_trash", "uncommon_spirit_trash", false},
    {"material_rare", ChestGroup::Material, "rare", kMaterialTitle, "chestUI.selectorMaterialRare", 0.1, 0,
     kMaterialRareTable, 1, "rare_spirit_trash", "rare_spirit_trash", false},
    {"material_epic", ChestGroup::Material, "epic", kMaterialTitle, "chestUI.selectorMaterialEpic", 0.1, 0,
     kMaterialEpicTable, 1, "epic_spirit_trash", "epic_spirit_trash", false},
    {"material_legendary", ChestGroup::Material, "legendary", kMaterialTitle, "chestUI.selectorMaterialLegendary", 0.1,
     0, kMaterialLegendaryTable, 1, "legendary_spirit_trash", "legendary_spirit_trash", false},
    {"equipment_common", ChestGroup::Equipment, "common", kEquipmentTitle, "chestUI.selectorEquipCommon", 1, 0,
     SKILL_POINT_CHEST_REWARDS, 1, "spirit_trash", std::nullopt, true},
    {"equipment_uncommon", ChestGroup::Equipment, "uncommon", kEquipmentTitle, "chestUI.selectorEquipUncommon", 1, 0,
     SKILL_POINT_CHEST_REWARDS, 1, "uncommon_spirit_trash", std::nullopt, true},
    {"equipment_rare", ChestGroup::Equipment, "rare", kEquipmentTitle, "chestUI.selectorEquipRare", 1, 0,
     SKILL_POINT_CHEST_REWARDS, 1, "rare_spirit_trash", std::nullopt, true},
    {"equipment_epic", ChestGroup::Equipment, "epic", kEquipmentTitle, "chestUI.selectorEquipEpic", 1, 0,
     SKILL_POINT_CHEST_REWARDS, 1, "epic_spirit_trash", std::nullopt, true},
    {"equipment_legendary", ChestGroup::Equipment, "legendary", kEquipmentTitle, "chestUI.selectorEquipLegendary", 1,
     0, SKILL_POINT_CHEST_REWARDS, 1, "legendary_spirit_trash", std::nullopt, true},
}};

const ChestTypeConfig* findChestTypeConfig(std::string_view type) {
  for (const ChestTypeConfig& config : CHEST_TYPE_CONFIGS)
    if (config.type == type) return &config;
  return nullptr;
}

const ChestTypeConfig& chestTypeConfigOrDefault(std::string_view type) {
  const ChestTypeConfig* config = findChestTypeConfig(type);
  return config ? *config : CHEST_TYPE_CONFIGS[0];
}

// The rarity is appended unchecked, so an unknown one gives an id that findChestTypeConfig answers
// with null.
std::string chestTypeId(ChestGroup group, std::string_view rarity) {
  return std::string(group == ChestGroup::Material ? "material_" : "equipment_") + std::string(rarity);
}

namespace {
// The subtraction is valid because chestTypeConfigOrDefault returns a reference into
// CHEST_TYPE_CONFIGS itself, never a copy. "material_rare" gives 2.
size_t chestTypeIndex(std::string_view type) {
  const ChestTypeConfig& config = chestTypeConfigOrDefault(type);
  return static_cast<size_t>(&config - CHEST_TYPE_CONFIGS.data());
}
}  // namespace

// An unknown type does not fail here: writing through the reference changes the material_common
// count.
double& ChestCounts::of(std::string_view type) { return byType[chestTypeIndex(type)]; }
double ChestCounts::of(std::string_view type) const { return byType[chestTypeIndex(type)]; }

double ChestCounts::total() const {
  double sum = 0;
  for (double count : byType) sum += count;
  return sum;
}

// Flooring comes after the sign test, so 0.5 also ends as 0, and 3.7 becomes 3.
double sanitizeChestCount(double value) {
  if (!std::isfinite(value) || value <= 0) return 0;
  return std::min(std::floor(value), std::numeric_limits<double>::max());
}

// The result is at least 1: a stored 0 or -2 gives 1, 2.9 gives 2, and NaN or infinity gives 1.
double ChestReward::chestsStoodFor() const {
  const double count = sourceChestCount.value_or(1);
  return std::isfinite(count) ? std::max(1.0, std::floor(count)) : 1;
}

}  // namespace qwib
