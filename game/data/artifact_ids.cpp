/*
 * Lists the items' ids, names, rarities, types and two flags, and answers questions about them by
 * comparing text. Saved names go through canonicalArtifactName first, then findArtifactByName,
 * because the finders accept current spellings only. The record found can then be passed to
 * isStackingArtifact. Everything returned as a pointer refers to the constant table, so callers do
 * not free it.
 */
#include "game/data/artifact_ids.h"

#include <cctype>
#include <string>

namespace qwib {

// The flags are material, then stackable. Materials here carry both, the three potions stack
// without being materials, and the remaining items have neither. An id may differ widely from its
// name, as "spirit_trash" does from "Spirit Aura", so the two are not interchangeable in lookups.
constinit const ArtifactId ARTIFACT_IDS[ARTIFACT_COUNT] = {
    {"mythic_spirit_trash", "Mythic Spirit Aura", "mythic", "utility", true, true},
    {"veil_heart", "Heart of the Veil", "mythic", "damage", false, false},
    {"watcher_oath", "Watcher's Oath", "mythic", "survivability", false, false},
    {"archivist_book", "Archivist's Book", "mythic", "utility", true, true},
    {"spirit_trash", "Spirit Aura", "common", "utility", true, true},
    {"uncommon_spirit_trash", "Uncommon Spirit Aura", "uncommon", "utility", true, true},
    {"rare_spirit_trash", "Rare Spirit Aura", "rare", "utility", true, true},
    {"epic_spirit_trash", "Epic Spirit Aura", "epic", "utility", true, true},
    {"legendary_spirit_trash", "Legendary Spirit Aura", "legendary", "utility", true, true},
    {"gold_ore", "Gold Ore", "legendary", "utility", true, true},
    {"crow_feather", "Crow Feather", "common", "damage", false, false},
    {"egg", "Forest Egg", "common", "survivability", false, false},
    {"simple_book", "Simple Book", "uncommon", "utility", false, false},
    {"small_shield", "Small Shield", "uncommon", "survivability", false, false},
    {"pair_of_boots", "Pair of Boots", "common", "utility", false, false},
    {"flute", "Wooden Flute", "rare", "damage", false, false},
    {"spirit_vests", "Spirit Vest", "rare", "survivability", false, false},
    {"spirit_feather", "Spirit Feather", "rare", "damage", false, false},
    {"holy_symbol", "Holy Symbol", "epic", "survivability", false, false},
    {"divine_symbol", "Divine Symbol", "legendary", "survivability", false, false},
    {"spirit_amulete", "Spirit Amulet", "epic", "scaling", false, false},
    {"strange_key", "Strange Key", "legendary", "utility", true, true},
    {"empty_potion", "Cracked Vial", "uncommon", "utility", false, false},
    {"garden_cheese", "Aged Garden Cheese", "rare", "survivability", false, false},
    {"single_boot", "Lone Strider Boot", "epic", "utility", false, false},
    {"spirit_soup", "Spirit Broth", "epic", "damage", false, false},
    {"bone", "Marrow Charm", "common", "damage", false, false},
    {"famous_book", "Public Codex", "uncommon", "utility", false, false},
    {"golden_amulet", "Auric Oath", "epic", "scaling", false, false},
    {"harp", "Tempest Harp", "rare", "utility", false, false},
    {"lava_bucket", "Magma Vessel", "rare", "damage", false, false},
    {"legendary_book", "Depth Chronicle", "epic", "scaling", false, false},
    {"magic_mushroom", "Witchcap", "uncommon", "survivability", false, false},
    {"money_bag", "Bandit Purse", "uncommon", "utility", false, false},
    {"mythic_book", "Mythic Ledger", "legendary", "scaling", false, false},
    {"pile_of_points", "Point Hoard", "legendary", "utility", false, false},
    {"poison_pie", "Venom Tart", "rare", "damage", false, false},
    {"shadow_shield", "Umbra Bastion", "epic", "survivability", false, false},
    {"predator_instinct", "Predator Instinct", "rare", "damage", false, false},
    {"echo_shell", "Echo Shell", "rare", "survivability", false, false},
    {"blood_beak", "Blood Beak", "epic", "damage", false, false},
    {"relentless_hunter", "Relentless Hunter", "epic", "damage", false, false},
    {"storm_locket", "Storm Locket", "legendary", "damage", false, false},
    {"skull", "Skull of Reckoning", "legendary", "damage", false, false},
    {"minor_heal_pot", "Minor Healing Potion", "common", "consumable", false, true},
    {"full_potion", "Healing Potion", "rare", "consumable", false, true},
    {"full_recovery_pot", "Greater Recovery Potion", "epic", "consumable", false, true},
};

// Runs from common to mythic. The order cannot be taken from ARTIFACT_IDS, where the mythic aura
// stands first. Ids are matched as text, so they must be spelled as they are there.
constinit const char* const AURA_TIERS[AURA_TIER_COUNT] = {
    "spirit_trash",      "uncommon_spirit_trash",  "rare_spirit_trash",
    "epic_spirit_trash", "legendary_spirit_trash", "mythic_spirit_trash",
};

// Compares the whole name, case included: "Gold Ore" finds its record, "gold ore" gives null.
const ArtifactId* findArtifactByName(std::string_view name) {
  for (const ArtifactId& record : ARTIFACT_IDS)
    if (name == record.name) return &record;
  return nullptr;
}

// Expects an id such as "veil_heart"; a display name gives null.
const ArtifactId* findArtifactById(std::string_view id) {
  for (const ArtifactId& record : ARTIFACT_IDS)
    if (id == record.id) return &record;
  return nullptr;
}

// Takes the display name, so "veil_heart" is not recognised while "Heart of the Veil" is.
bool isRelicName(std::string_view name) {
  for (std::string_view relic : RELIC_NAMES)
    if (name == relic) return true;
  return false;
}

bool isStackingArtifact(const ArtifactId& record) {
  // The type is a plain C string; without the string_view, == would compare addresses instead of
  // text.
  return record.stackable || std::string_view(record.type) == "consumable";
}

// The two relic names are tested on the untouched text, before any trimming, so they need exact
// spelling and case.
std::string_view canonicalArtifactName(std::string_view name) {
  if (name == "Veil Fang") return RELIC_NAMES[0];
  if (name == "Watcher Sigil") return RELIC_NAMES[1];
  // The range is half open and shrinks from both sides. For " Spirit Trash ", 14 characters, begin
  // ends at 1 and end at 13, leaving the 12 in between. A name of spaces only stops with both
  // equal and gives an empty text that matches neither legacy name.
  size_t begin = 0, end = name.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(name[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(name[end - 1]))) --end;
  std::string lower(name.substr(begin, end - begin));
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
  // behaviour is undefined; isspace above needs it too.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "spirit trash") return "Spirit Aura";
  if (lower == "rare spirit trash") return "Rare Spirit Aura";
  // Returns the name as passed in, so " Gold Ore " keeps its spaces and its case.
  return name;
}

}  // namespace qwib
