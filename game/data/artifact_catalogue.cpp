/*
 * Builds the item table at compile time and answers lookups on it. The .def is included twice:
 * first as plain rows, so that each row can be checked against the whole table, then through
 * checkedArtifact to make the final records. Static assertions pin the row count and the items
 * that constants name directly. At run time the finders scan the constant table and return
 * pointers into it, which stay valid for the whole run, while the aura helpers step through
 * AURA_TIERS by index.
 */
#include "game/data/artifact_catalogue.h"

#include <cmath>
#include <iterator>

#include "game/base/ascii.h"
#include "game/data/artifact_rows.h"

namespace qwib {
namespace {

// The rows as written, each with its line: the duplicate tests read the whole table.
constexpr ArtifactRow kArtifactRows[] = {
#define ARTIFACT(...) ArtifactRow{__VA_ARGS__, __LINE__},
#include "assets/parrot/artifacts.def"
#undef ARTIFACT
};

// Reached only from a row that fails its check, which makes the row's constant
// evaluation fail where the .def writes it; the function's name says what is wrong.
void artifacts_def_row_id_is_not_lower_snake_case() {}
void artifacts_def_row_repeats_an_id() {}
void artifacts_def_row_has_no_name() {}
void artifacts_def_row_repeats_a_name() {}
void artifacts_def_row_has_an_unknown_rarity() {}
void artifacts_def_row_has_an_unknown_type() {}
void artifacts_def_row_category_is_not_artifact_or_material() {}
void artifacts_def_row_stacking_is_not_stack_or_single() {}
// An icon must equal the id of some row, its own included, so one item can borrow another's
// picture.
void artifacts_def_row_icon_names_no_item() {}
void artifacts_def_row_has_a_stat_outside_0_to_10() {}
void artifacts_def_row_has_an_unknown_effect() {}
void artifacts_def_row_drop_is_not_mythic_sacrifice() {}
// Also reached for a tier other than "mid" or "end" and for a negative budget: tier "low" with
// budget 5 agrees on both being set, yet ends here.
void artifacts_def_row_tier_and_budget_disagree() {}
void artifacts_def_row_is_a_material_that_does_not_stack() {}
void artifacts_def_row_is_a_consumable_without_effect_or_stack_or_with_stats() {}

// Must stay consteval, and the functions it calls for faults must stay non-constexpr: that pairing
// turns a bad row into a build error. Only the first fault found is reported, so a row with two
// mistakes shows the second once the first is gone.
consteval ArtifactDefinition checkedArtifact(const ArtifactRow& row) {
  switch (artifactRowFault(row, kArtifactRows)) {
    case ArtifactRowFault::None:
      break;
    case ArtifactRowFault::BadId:
      artifacts_def_row_id_is_not_lower_snake_case();
      break;
    case ArtifactRowFault::DuplicateId:
      artifacts_def_row_repeats_an_id();
      break;
    case ArtifactRowFault::NoName:
      artifacts_def_row_has_no_name();
      break;
    case ArtifactRowFault::DuplicateName:
      artifacts_def_row_repeats_a_name();
      break;
    case ArtifactRowFault::UnknownRarity:
      artifacts_def_row_has_an_unknown_rarity();
      break;
    case ArtifactRowFault::UnknownType:
      artifacts_def_row_has_an_unknown_type();
      break;
    case ArtifactRowFault::UnknownCategory:
      artifacts_def_row_category_is_not_artifact_or_material();
      break;
    case ArtifactRowFault::UnknownStacking:
      artifacts_def_row_stacking_is_not_stack_or_single();
      break;
    case ArtifactRowFault::UnknownIcon:
      artifacts_def_row_icon_names_no_item();
      break;
    case ArtifactRowFault::BadStat:
      artifacts_def_row_has_a_stat_outside_0_to_10();
      break;
    case ArtifactRowFault::UnknownEffect:
      artifacts_def_row_has_an_unknown_effect();
      break;
    case ArtifactRowFault::UnknownDrop:
      artifacts_def_row_drop_is_not_mythic_sacrifice();
      break;
    case ArtifactRowFault::BadTier:
      artifacts_def_row_tier_and_budget_disagree();
      break;
    case ArtifactRowFault::UnstackedMaterial:
      artifacts_def_row_is_a_material_that_does_not_stack();
      break;
    case ArtifactRowFault::MalformedConsumable:
      artifacts_def_row_is_a_consumable_without_effect_or_stack_or_with_stats();
      break;
  }
  // Two text columns become flags here. Any other spelling would quietly give false, so this
  // relies on the check above having accepted the row.
  return ArtifactDefinition{row.id,
                            row.name,
                            row.rarity,
                            row.type,
                            std::string_view(row.category) == "material",
                            std::string_view(row.stacking) == "stack",
                            row.icon,
                            ArtifactStats{row.damage, row.maxHealth, row.attackSpeed, row.moveSpeed, row.lifeRegenMult},
                            row.effect,
                            row.drop,
                            row.tier,
                            row.budget};
}

// True only if the item exists and is of the wanted category, so a relic entered as a material
// fails the assertion below.
constexpr bool catalogueHasArtifact(std::string_view name, bool material) {
  for (const ArtifactRow& row : kArtifactRows)
    if (name == row.name) return (std::string_view(row.category) == "material") == material;
  return false;
}

// Asks for more than presence: the row must be a stacking material. It serves the key and the ore
// as well as the tiers.
constexpr bool catalogueHasTier(std::string_view id) {
  for (const ArtifactRow& row : kArtifactRows)
    if (id == row.id) return std::string_view(row.category) == "material" && std::string_view(row.stacking) == "stack";
  return false;
}

}  // namespace

// Both includes give a row the same __LINE__, and artifactRowFault uses that number to skip the
// row itself when looking for duplicates. Keep each row on a line of its own.
constinit const ArtifactDefinition ARTIFACT_CATALOGUE[ARTIFACT_COUNT] = {
#define ARTIFACT(...) checkedArtifact(ArtifactRow{__VA_ARGS__, __LINE__}),
#include "assets/parrot/artifacts.def"
#undef ARTIFACT
};

// Position is the tier, from 0 to 5, so changing the order changes which aura follows which.
constinit const char* const AURA_TIERS[AURA_TIER_COUNT] = {
    "spirit_trash",      "uncommon_spirit_trash",  "rare_spirit_trash",
    "epic_spirit_trash", "legendary_spirit_trash", "mythic_spirit_trash",
};

// Too few rows would leave zeroed records at the end, whose null ids and names the finders would
// then compare as text.
static_assert(std::size(kArtifactRows) == ARTIFACT_COUNT, "assets/parrot/artifacts.def: not 47 rows");
static_assert(catalogueHasArtifact(RELIC_NAMES[0], false) && catalogueHasArtifact(RELIC_NAMES[1], false) &&
                  catalogueHasArtifact(ARCHIVIST_BOOK_NAME, true),
              "assets/parrot/artifacts.def: a relic or the Archivist's Book is missing");
// The tier ids are spelled out again because AURA_TIERS is constinit, not constexpr, and cannot be
// read in a constant expression.
static_assert(
    catalogueHasTier("spirit_trash") && catalogueHasTier("uncommon_spirit_trash") &&
        catalogueHasTier("rare_spirit_trash") && catalogueHasTier("epic_spirit_trash") &&
        catalogueHasTier("legendary_spirit_trash") && catalogueHasTier("mythic_spirit_trash") &&
        catalogueHasTier(STRANGE_KEY_ID) && catalogueHasTier(GOLD_ORE_ID),
    "assets/parrot/artifacts.def: an aura tier, the Strange Key or Gold Ore is missing or not a stacking material");

// The match is exact, case included, so names from old saves need canonicalArtifactName first.
const ArtifactDefinition* findArtifactByName(std::string_view name) {
  for (const ArtifactDefinition& record : ARTIFACT_CATALOGUE)
    if (name == record.name) return &record;
  return nullptr;
}

const ArtifactDefinition* findArtifactById(std::string_view id) {
  for (const ArtifactDefinition& record : ARTIFACT_CATALOGUE)
    if (id == record.id) return &record;
  return nullptr;
}

bool isRelicName(std::string_view name) {
  for (std::string_view relic : RELIC_NAMES)
    if (name == relic) return true;
  return false;
}

// A checked consumable already has to stack; the type test covers records that did not come
// through the row check.
bool isStackingArtifact(const ArtifactDefinition& record) { return record.stackable || record.isConsumable(); }

// An effect id is enough by itself, even with all stats at zero.
bool artifactHasEquipEffect(const ArtifactDefinition& record) {
  if (record.hasEffect()) return true;
  const ArtifactStats& s = record.stats;
  for (double stat : {s.damage, s.maxHealth, s.attackSpeed, s.moveSpeed, s.lifeRegenMult})
    if (std::isfinite(stat) && stat != 0) return true;
  return false;
}

bool isHealingParrotPotionEffect(std::string_view effectId) {
  for (std::string_view effect : HEALING_POTION_EFFECTS)
    if (effect == effectId) return true;
  return false;
}

// The id decides, not the displayed name.
bool isUnsellableSpiritAuraArtifact(const ArtifactDefinition& record) { return auraTierIndex(record.id).has_value(); }

// Relic renames need the exact old text, while the aura names are compared trimmed and in lower
// case: " Rare Spirit Trash " becomes "Rare Spirit Aura", but "veil fang" comes back as it is. An
// unchanged result still views the caller's text and must not outlive it.
std::string_view canonicalArtifactName(std::string_view name) {
  if (name == "Veil Fang") return RELIC_NAMES[0];
  if (name == "Watcher Sigil") return RELIC_NAMES[1];
  // Used for comparing only; returning a view of this local string would leave it dangling.
  const std::string lower = asciiLower(trimAsciiSpace(name));
  if (lower == "spirit trash") return "Spirit Aura";
  if (lower == "rare spirit trash") return "Rare Spirit Aura";
  return name;
}

std::optional<size_t> auraTierIndex(std::string_view id) {
  for (size_t i = 0; i < AURA_TIER_COUNT; ++i)
    if (id == AURA_TIERS[i]) return i;
  return std::nullopt;
}

std::string_view nextAuraArtifactId(std::string_view id) {
  const auto index = auraTierIndex(id);
  // For the top tier, index 5, the test 6 < 6 fails before the array is read.
  return index && *index + 1 < AURA_TIER_COUNT ? AURA_TIERS[*index + 1] : "";
}

std::string_view previousAuraArtifactId(std::string_view id) {
  const auto index = auraTierIndex(id);
  // Index 0 must be ruled out first, since subtracting from an unsigned zero wraps to a huge
  // index.
  return index && *index > 0 ? AURA_TIERS[*index - 1] : "";
}

int artifactRarityRank(std::string_view rarity) {
  if (rarity == "mythic") return 6;
  if (rarity == "legendary") return 5;
  if (rarity == "epic") return 4;
  if (rarity == "rare") return 3;
  if (rarity == "uncommon") return 2;
  if (rarity == "common") return 1;
  return 0;
}

// Common has no line of its own and shares the final grey with unknown rarities.
std::string_view itemRarityColor(std::string_view rarity) {
  if (rarity == "mythic") return "#ff597d";
  if (rarity == "legendary") return "#f1c40f";
  if (rarity == "epic") return "#9b59b6";
  if (rarity == "rare") return "#3498db";
  if (rarity == "uncommon") return "#2ecc71";
  return "#b0b0b0";
}

std::string artifactNameKey(std::string_view id) { return "misc.artifact_name_" + std::string(id); }

// Relics are known by name, so the id is resolved to its record first: "veil_heart" gives
// "misc.relic_desc_veil_heart", "gold_ore" gives "misc.artifact_desc_gold_ore". An unknown id gets
// the ordinary artifact key.
std::string artifactDescriptionKey(std::string_view id) {
  const ArtifactDefinition* record = findArtifactById(id);
  if (record && isRelicName(record->name)) return "misc.relic_desc_" + std::string(id);
  return "misc.artifact_desc_" + std::string(id);
}

std::string equipmentNameKey(std::string_view id) { return "misc.equipment_name_" + std::string(id); }

}  // namespace qwib
