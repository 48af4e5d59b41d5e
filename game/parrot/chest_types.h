#pragma once
// The ten chest types (`CHEST_TYPE_CONFIGS`): five material chests and five equipment
// (artifact) chests, one per rarity, with their reward tables, and the resolved reward
// (`ChestReward`) that opening a chest gives.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

enum class ChestGroup { Material, Equipment };

// One skill-point template of a reward table.
struct ChestCurrencyTemplate {
  double min = 0;
  double max = 0;
  double weight = 1;
  std::string_view rarity;
};

inline constexpr ChestCurrencyTemplate SKILL_POINT_CHEST_REWARDS[] = {
    {10, 13, 50, "common"}, {14, 18, 32, "uncommon"}, {19, 23, 14, "rare"}, {24, 25, 4, "epic"}};

struct ChestTypeConfig {
  std::string_view type;  // "material_common" .. "equipment_legendary"
  ChestGroup group;
  std::string_view rarity;
  std::string_view titleKey;
  std::string_view selectorLabelKey;
  double artifactChance;
  double spiritTrashInsteadChance;
  std::span<const ChestCurrencyTemplate> currencyTable;
  double currencyMultiplier;
  std::string_view auraId;  // the chest's aura tier item
  // The material chests' pools are their aura tier alone.
  std::optional<std::string_view> artifactPoolId;
  bool forceArtifactOnly;
};

inline constexpr size_t kChestTypeCount = 10;
extern const std::array<ChestTypeConfig, kChestTypeCount> CHEST_TYPE_CONFIGS;

// The config of a type; null for an unknown id.
const ChestTypeConfig* findChestTypeConfig(std::string_view type);
// The config a reward counts under: unknown types are "material_common".
const ChestTypeConfig& chestTypeConfigOrDefault(std::string_view type);
// "equipment_<rarity>" / "material_<rarity>".
std::string chestTypeId(ChestGroup group, std::string_view rarity);
inline constexpr std::string_view kChestSkillPointsType = "skillPoints";
inline constexpr std::string_view kChestArtifactType = "artifact";

// Chests held per type, in CHEST_TYPE_CONFIGS order.
struct ChestCounts {
  std::array<double, kChestTypeCount> byType{};
  double& of(std::string_view type);
  double of(std::string_view type) const;
  double total() const;
};
// A count read from outside: a finite number >= 0, floored; 0 otherwise (NaN, negative, infinite).
double sanitizeChestCount(double value);

struct ChestReward {
  std::string type;  // "skillPoints" or "artifact"
  double amount = 0;
  std::string label;
  std::string description;
  std::string rarity;
  std::optional<std::string> artifactName;  // English catalogue name
  std::string sourceChestType;
  std::optional<double> sourceChestCount;   // chests it stands for; 1 when absent
  bool discarded = false;                   // set when applied

  double chestsStoodFor() const;
};

}  // namespace qwib
