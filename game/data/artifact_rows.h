#pragma once
// One row of assets/parrot/artifacts.def as written, and the check every row passes
// before it becomes a catalogue record. The check is constexpr: the catalogue runs it
// at compile time on each row (a bad row stops the build at its line of the .def), and
// the tests run it on rows of their own.
#include <cmath>
#include <span>
#include <string_view>

namespace qwib {

struct ArtifactRow {
  const char* id;
  const char* name;
  const char* rarity;
  const char* type;
  const char* category;  // "artifact" or "material"
  const char* stacking;  // "stack" or "single"
  const char* icon;
  double damage, maxHealth, attackSpeed, moveSpeed, lifeRegenMult;
  const char* effect;
  const char* drop;
  const char* tier;
  double budget;
  int line;  // where the row stands in the .def
};

// Every effect id an item may carry; their combat behaviour belongs to the artifact rules.
inline constexpr std::string_view ARTIFACT_EFFECT_IDS[] = {
    "splitter_haste_5th_3s",
    "crit_5th_hit",
    "hunter_momentum_3s",
    "kill_cooldown_reset",
    "sp_gain_10",
    "xp_gain_2",
    "sp_gain_15",
    "sp_gain_20",
    "sp_gain_25",
    "sp_gain_30",
    "sp_triple_jackpot",
    "loot_aura_chance_5",
    "combat_regen_relief_10",
    "dmg_reduce_5",
    "scale_per_floor",
    "scale_per_kill",
    "scale_per_artifact",
    "redline_fury",
    "opening_strike",
    "focused_assault",
    "storm_chain",
    "resonant_recovery",
    "heal_20_pct",
    "heal_35_pct",
    "heal_60_pct",
    "instant_heal_25",
    "instant_heal_50",
    "instant_heal_full",
};

inline constexpr std::string_view ARTIFACT_RARITIES[] = {"common", "uncommon", "rare", "epic", "legendary", "mythic"};
inline constexpr std::string_view ARTIFACT_TYPES[] = {"damage", "survivability", "utility", "scaling", "consumable"};

enum class ArtifactRowFault {
  None,
  BadId,  // empty, or not lower-case letters, digits and "_"
  DuplicateId,
  NoName,
  DuplicateName,
  UnknownRarity,
  UnknownType,
  UnknownCategory,
  UnknownStacking,
  UnknownIcon,  // names no item of the table
  BadStat,      // not finite, or outside 0 .. 10
  UnknownEffect,
  UnknownDrop,
  BadTier,              // a tier other than "mid"/"end", or a budget without a tier (or the reverse)
  UnstackedMaterial,    // a material that does not stack
  MalformedConsumable,  // a consumable without an effect, with stats, or not stacking
};

namespace artifact_rows {

constexpr bool oneOf(std::string_view value, std::span<const std::string_view> list) {
  for (std::string_view entry : list)
    if (entry == value) return true;
  return false;
}

constexpr bool isIdText(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

constexpr bool isStat(double value) { return value == value && value >= 0 && value <= 10; }

}  // namespace artifact_rows

// What is wrong with `row`, read against the whole `table` (which holds it): the first
// fault found, or None.
constexpr ArtifactRowFault artifactRowFault(const ArtifactRow& row, std::span<const ArtifactRow> table) {
  using namespace artifact_rows;
  const std::string_view id = row.id, name = row.name, type = row.type, tier = row.tier;
  if (!isIdText(id)) return ArtifactRowFault::BadId;
  bool iconKnown = false;
  for (const ArtifactRow& other : table) {
    if (std::string_view(other.id) == row.icon) iconKnown = true;
    if (other.line == row.line) continue;
    if (std::string_view(other.id) == id) return ArtifactRowFault::DuplicateId;
    if (std::string_view(other.name) == name) return ArtifactRowFault::DuplicateName;
  }
  if (name.empty()) return ArtifactRowFault::NoName;
  if (!oneOf(row.rarity, ARTIFACT_RARITIES)) return ArtifactRowFault::UnknownRarity;
  if (!oneOf(type, ARTIFACT_TYPES)) return ArtifactRowFault::UnknownType;
  const std::string_view category = row.category, stacking = row.stacking;
  if (category != "artifact" && category != "material") return ArtifactRowFault::UnknownCategory;
  if (stacking != "stack" && stacking != "single") return ArtifactRowFault::UnknownStacking;
  if (!iconKnown) return ArtifactRowFault::UnknownIcon;
  const double stats[] = {row.damage, row.maxHealth, row.attackSpeed, row.moveSpeed, row.lifeRegenMult};
  bool hasStats = false;
  for (double stat : stats) {
    if (!isStat(stat)) return ArtifactRowFault::BadStat;
    if (stat != 0) hasStats = true;
  }
  const std::string_view effect = row.effect, drop = row.drop;
  if (!effect.empty() && !oneOf(effect, ARTIFACT_EFFECT_IDS)) return ArtifactRowFault::UnknownEffect;
  if (!drop.empty() && drop != "mythic-sacrifice") return ArtifactRowFault::UnknownDrop;
  if (!(row.budget == row.budget && row.budget >= 0)) return ArtifactRowFault::BadTier;
  if (tier.empty() != (row.budget == 0) || (!tier.empty() && tier != "mid" && tier != "end"))
    return ArtifactRowFault::BadTier;
  if (category == "material" && stacking != "stack") return ArtifactRowFault::UnstackedMaterial;
  if (type == "consumable" && (effect.empty() || hasStats || stacking != "stack"))
    return ArtifactRowFault::MalformedConsumable;
  return ArtifactRowFault::None;
}

}  // namespace qwib
