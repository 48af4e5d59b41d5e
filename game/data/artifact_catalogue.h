#pragma once
// The parrot's item catalogue (`ARTIFACT_CATALOGUE`, compiled in from
// assets/parrot/artifacts.def and checked row by row at build time) and the vocabulary
// around it: aura tiers, relics, potions' healing effects, rarity ranks and colours,
// the starter equipment. Saves identify items by their English `name`.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qwib {

// Fractional bonuses.
struct ArtifactStats {
  double damage = 0;
  double maxHealth = 0;
  double attackSpeed = 0;
  double moveSpeed = 0;
  double lifeRegenMult = 0;
};

struct ArtifactDefinition {
  const char* id;
  const char* name;    // English catalogue name: items are identified by it
  const char* rarity;  // common .. mythic
  const char* type;    // damage, survivability, utility, scaling, consumable
  bool material;       // inventory category "material" (else "artifact")
  bool stackable;
  const char* icon;  // sprite key
  ArtifactStats stats;
  const char* effectId;     // "" when none; applied in combat by the artifact rules
  const char* dropSource;   // "mythic-sacrifice": never from chests or enemies; else ""
  const char* balanceTier;  // "mid", "end" or ""
  double powerBudget;       // 0 without a balance tier

  bool hasEffect() const { return effectId[0] != '\0'; }
  bool isConsumable() const { return std::string_view(type) == "consumable"; }
  // "material" or "artifact".
  std::string_view inventoryCategory() const { return material ? "material" : "artifact"; }
};

inline constexpr size_t ARTIFACT_COUNT = 47;
extern const ArtifactDefinition ARTIFACT_CATALOGUE[ARTIFACT_COUNT];

// The aura tiers, lowest first.
inline constexpr size_t AURA_TIER_COUNT = 6;
extern const char* const AURA_TIERS[AURA_TIER_COUNT];

// The two relics (by name), and their names of older saves.
inline constexpr std::string_view RELIC_NAMES[] = {"Heart of the Veil", "Watcher's Oath"};

inline constexpr std::string_view ARCHIVIST_BOOK_NAME = "Archivist's Book";
inline constexpr std::string_view STRANGE_KEY_ID = "strange_key";
inline constexpr std::string_view GOLD_ORE_ID = "gold_ore";

// Effects of the consumables that heal.
inline constexpr std::string_view HEALING_POTION_EFFECTS[] = {
    "heal_20_pct", "heal_35_pct", "heal_60_pct", "instant_heal_25", "instant_heal_50", "instant_heal_full"};

// The legacy equipment list's two records.
struct StarterEquipment {
  const char* id;
  const char* name;
  const char* rarity;
  const char* slot;
  double multiplier;
  const char* instanceId;  // the id a missing record is created with
};
inline constexpr StarterEquipment STARTER_EQUIPMENT[] = {
    {"basic_beak", "Feather Punch", "common", "beak", 0.1, "starter_beak_instance"},
    {"basic_armor", "Feather Armor", "common", "armor", 1, "starter_armor_instance"},
};

// Catalogue record by name or id; null when unknown.
const ArtifactDefinition* findArtifactByName(std::string_view name);
const ArtifactDefinition* findArtifactById(std::string_view id);
bool isRelicName(std::string_view name);
// Stackable or consumable: records of one such name share one count.
bool isStackingArtifact(const ArtifactDefinition& record);
// Has an effect id or a non-zero finite stat: the only items worth a slot.
bool artifactHasEquipEffect(const ArtifactDefinition& record);
bool isHealingParrotPotionEffect(std::string_view effectId);
// An aura tier is sold by nobody: it is the sale's currency.
bool isUnsellableSpiritAuraArtifact(const ArtifactDefinition& record);
// The current name of an item read from an old save: relic renames and the two
// legacy aura names ("spirit trash", "rare spirit trash", trimmed, any case).
// Other names come back unchanged.
std::string_view canonicalArtifactName(std::string_view name);

// Index of an aura tier id in AURA_TIERS; nullopt for anything else.
std::optional<size_t> auraTierIndex(std::string_view id);
// The neighbours in AURA_TIERS; "" past the ends or for a non-tier.
std::string_view nextAuraArtifactId(std::string_view id);
std::string_view previousAuraArtifactId(std::string_view id);

// Sorting rank: mythic 6, legendary 5 .. common 1, anything else 0.
int artifactRarityRank(std::string_view rarity);
// Text colour of a rarity (`ITEM_RARITY_COLORS`); grey for anything else.
std::string_view itemRarityColor(std::string_view rarity);

// Translation keys of an item's texts. Relics describe themselves in the relic table.
std::string artifactNameKey(std::string_view id);
std::string artifactDescriptionKey(std::string_view id);
std::string equipmentNameKey(std::string_view id);

}  // namespace qwib
