/*
 * Builds the species table at compile time and translates between the enums and the string ids
 * used elsewhere. Parsing searches an id array and casts the position found to the enum, and the
 * enum in turn indexes the id, colour, tier and mass arrays, so each array must keep its enum's
 * order. Species are found through a map made on first use. Texts come from the translation
 * tables, with fallbacks taken from the species record or the id.
 */
#include "game/fishing/fish_catalogue.h"

#include <string>
#include <unordered_map>

#include "game/i18n/localization.h"

namespace qwib {

// Each row of the included file expands to one record. Rarity, type and effect are bare words
// pasted behind their enum's name, so a misspelt one fails to compile. The two closing zeros are
// the species' own mass range, which makes `hasOwnWeightRange` false for every row. The row count
// must equal `FISH_SPECIES_COUNT`: too many rows won't compile, and too few would leave records
// with a null id.
constinit const FishSpecies FISH_CATALOGUE[FISH_SPECIES_COUNT] = {
#define FISH(id, name, description, rarity, type, color, weight, sell, effect, value, tier, floor, chance, icon) \
  FishSpecies{id,                                                                                            \
              name,                                                                                          \
              description,                                                                                   \
              FishRarity::rarity,                                                                            \
              FishType::type,                                                                                \
              color,                                                                                         \
              weight,                                                                                        \
              sell,                                                                                          \
              FishEffect{FishEffectType::effect, value},                                                     \
              tier,                                                                                          \
              floor,                                                                                         \
              chance,                                                                                        \
              icon,                                                                                          \
              0,                                                                                             \
              0},
#include "assets/fishing/fish_species.def"
#undef FISH
};

constinit const char* const RARITY_COLORS[FISH_RARITY_COUNT] = {"#9ca3af", "#22c55e", "#3b82f6",
                                                                "#a855f7", "#f59e0b", "#ff597d"};
// Legendary and mythic share tier 8, so tier alone doesn't tell them apart.
constinit const int EXPEDITION_ROD_TIER_BY_RARITY[FISH_RARITY_COUNT] = {0, 2, 4, 6, 8, 8};
// Scales both ends of a type's range: an ocean fish of 0.5 to 50 kg becomes 1.25 to 125 kg when
// rare (2.5).
constinit const double FISH_RARITY_KG_FACTORS[FISH_RARITY_COUNT] = {1, 1.5, 2.5, 4, 8, 12};
constinit const char* const FISH_TYPE_COLORS[FISH_TYPE_COUNT] = {
    "#67e8f9", "#fb7185", "#4ade80", "#60a5fa", "#2dd4bf", "#f59e0b", "#e879f9",
    "#c084fc", "#818cf8", "#cbd5e1", "#f97316", "#a78bfa", "#facc15"};

namespace {

// Read in both directions, by index for the id and by search for the enum, so a new rarity needs
// the same position here and in `FishRarity`.
constexpr std::string_view kRarityIds[FISH_RARITY_COUNT] = {"common", "uncommon", "rare",
                                                            "epic",   "legendary", "mythic"};
constexpr std::string_view kFishTypeIds[FISH_TYPE_COUNT] = {
    "coastal", "reef",   "freshwater", "river",      "ocean", "creature",  "exotic_reef",
    "spirit",  "cosmic", "mechanical", "crab",       "abyssal", "expedition"};
// The parrot effects stand last, as in the enum; `isExpeditionBuffEffectType` depends on that
// order.
constexpr std::string_view kFishEffectIds[FISH_EFFECT_TYPE_COUNT] = {
    "popcorn_mult",           "xp_mult",        "reel_speed_mult",         "seed_mult",
    "feather_mult",           "pickup_mult",    "speed_mult",              "golden_popcorn_mult",
    "parrot_damage_mult",     "parrot_life_regen_mult", "parrot_hp_mult",  "parrot_skill_point_mult",
    "parrot_attack_speed_mult", "parrot_move_speed_mult"};
// Indexed by water type; expedition has no range of its own and takes coastal's.
constexpr FishKgRange kTypeKgRanges[FISH_TYPE_COUNT] = {
    {0.1, 2}, {0.2, 3},   {0.15, 2.5}, {0.2, 4}, {0.5, 50}, {0.05, 5}, {0.3, 4},
    {0.01, 1}, {0.1, 3}, {1, 20},     {0.1, 5}, {0.3, 15}, {0.1, 2}};

// A plain scan suits these short tables. The match is exact, including case, and the array length
// is deduced, so a table can't be passed with a wrong size.
template <size_t N>
std::optional<size_t> indexOf(const std::string_view (&ids)[N], std::string_view id) {
  for (size_t i = 0; i < N; ++i)
    if (ids[i] == id) return i;
  return std::nullopt;
}

// The map is built once and deliberately never freed, so it stays usable while other statics are
// destroyed at exit. Its keys are views into the catalogue's literals and its values point into
// the table, both of which live as long as the program.
const std::unordered_map<std::string_view, const FishSpecies*>& speciesById() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string_view, const FishSpecies*>();
    m->reserve(FISH_SPECIES_COUNT);
    // `emplace` keeps the first record if an id occurs twice.
    for (const FishSpecies& s : FISH_CATALOGUE) m->emplace(s.id, &s);
    return m;
  }();
  return *map;
}

// An empty leaf leaves out the last dot too: "fish", an id and "name" give three parts, while
// "rarities" and "rare" give "rarities.rare".
std::string keyOf(std::string_view section, std::string_view id, std::string_view leaf) {
  std::string key(section);
  key += '.';
  key += id;
  if (!leaf.empty()) {
    key += '.';
    key += leaf;
  }
  return key;
}

// A translated text, or the fallback when the tables hold none (the lookup answers the key).
std::string textOr(const std::string& key, std::string_view fallback) {
  std::string text = translateText(key);
  if (text == key) return std::string(fallback);
  return text;
}

}  // namespace

const FishSpecies* findFishSpecies(std::string_view id) {
  const auto& map = speciesById();
  auto it = map.find(id);
  return it == map.end() ? nullptr : it->second;
}

const FishSpecies* findFishSpeciesOfInventoryId(std::string_view id) { return findFishSpecies(getBaseFishId(id)); }

// Indexes without a range check, as the other enum lookups here do, so the value must be a real
// enumerator; text from outside goes through the parse functions first.
std::string_view fishRarityId(FishRarity rarity) { return kRarityIds[static_cast<size_t>(rarity)]; }

std::optional<FishRarity> parseFishRarity(std::string_view id) {
  if (auto i = indexOf(kRarityIds, id)) return static_cast<FishRarity>(*i);
  return std::nullopt;
}

// The added 1 frees 0 for unknown rarities, so they rank below common: rare has order 2 and rank
// 3.
int fishRarityRank(std::string_view rarity) {
  auto r = parseFishRarity(rarity);
  return r ? fishRarityOrder(*r) + 1 : 0;
}

// An unknown rarity gets the table's highest tier, so a bad id never makes a fish easier to catch.
int expeditionRodTierForRarity(std::string_view rarity) {
  auto r = parseFishRarity(rarity);
  return r ? EXPEDITION_ROD_TIER_BY_RARITY[static_cast<size_t>(*r)] : 8;
}

double fishRarityKgFactor(std::string_view rarity) {
  auto r = parseFishRarity(rarity);
  return r ? FISH_RARITY_KG_FACTORS[static_cast<size_t>(*r)] : 1;
}

std::string_view fishTypeId(FishType type) { return kFishTypeIds[static_cast<size_t>(type)]; }

std::optional<FishType> parseFishType(std::string_view id) {
  if (auto i = indexOf(kFishTypeIds, id)) return static_cast<FishType>(*i);
  return std::nullopt;
}

// Both outcomes are views of constant text, so the result may be kept.
std::string_view fishTypeColor(std::string_view type) {
  auto t = parseFishType(type);
  return t ? std::string_view(FISH_TYPE_COLORS[static_cast<size_t>(*t)]) : UNKNOWN_FISH_TYPE_COLOR;
}

FishKgRange fishTypeDefaultKgRange(FishType type) { return kTypeKgRanges[static_cast<size_t>(type)]; }

// An unknown type is read as coastal, giving 0.1 to 2 before the rarity factor.
FishKgRange fishTypeDefaultKgRange(std::string_view type) {
  return fishTypeDefaultKgRange(parseFishType(type).value_or(FishType::coastal));
}

std::string_view fishEffectTypeId(FishEffectType type) { return kFishEffectIds[static_cast<size_t>(type)]; }

std::optional<FishEffectType> parseFishEffectType(std::string_view id) {
  if (auto i = indexOf(kFishEffectIds, id)) return static_cast<FishEffectType>(*i);
  return std::nullopt;
}

// "expedition_mult" has no enumerator, so it is tested as text before parsing. The rest is a
// comparison by enum order: an effect appended after `parrot_damage_mult` would join this family
// without further change.
bool isExpeditionBuffEffectType(std::string_view type) {
  if (type == "expedition_mult") return true;
  auto t = parseFishEffectType(type);
  return t && *t >= FishEffectType::parrot_damage_mult;
}

std::string fishNameKey(std::string_view id) { return keyOf("fish", id, "name"); }
std::string fishDescriptionKey(std::string_view id) { return keyOf("fish", id, "description"); }
// The id isn't checked against the enum, which lets "all" through for the filter entry.
std::string rarityLabelKey(std::string_view rarity) { return keyOf("rarities", rarity, ""); }
std::string fishTypeLabelKey(std::string_view type) { return keyOf("fishTypes", type, ""); }
std::string fishingEffectLabelKey(std::string_view type) { return keyOf("fishingEffects", type, ""); }

std::string fishName(const FishSpecies& species) { return textOr(fishNameKey(species.id), species.name); }

std::string fishDescription(const FishSpecies& species) {
  return textOr(fishDescriptionKey(species.id), species.description);
}

// Only the fallback loses its underscores: "exotic_reef" is looked up under that spelling and
// shown as "exotic reef" when no text exists.
std::string fishTypeLabel(std::string_view type) {
  std::string fallback(type);
  for (char& c : fallback)
    if (c == '_') c = ' ';
  return textOr(fishTypeLabelKey(type), fallback);
}

std::string fishWhereToFindHint(const FishSpecies& species) {
  // Decided by the id's prefix and before the zones, since an expedition species has no bridge
  // zone or useful rod tier to name.
  if (std::string_view(species.id).starts_with("exp_")) return translateText("fishing.fishedInExpeditions");
  // Types without a case below, such as freshwater, crab or cosmic, keep this special zone.
  const char* zoneKey = "fishing.zoneSpecial";
  switch (species.type) {
    case FishType::coastal:
      zoneKey = "fishing.zoneCoastal";
      break;
    case FishType::reef:
      zoneKey = "fishing.zoneReef";
      break;
    case FishType::river:
      zoneKey = "fishing.zoneRiver";
      break;
    case FishType::ocean:
      zoneKey = "fishing.zoneOcean";
      break;
    default:
      break;
  }
  const std::string zone = translateText(zoneKey);
  // A reef species with `minTier` 3 fills the text with the reef zone's name and "3".
  const std::string tier = std::to_string(species.minTier);
  return formatText("fishing.whereToFind", {{"zone", zone}, {"tier", tier}}).text;
}

// The stored icon path is relative to the assets folder, so it must not carry that prefix itself.
std::string fishIconUrl(const FishSpecies& species) { return std::string("assets/") + species.icon; }

}  // namespace qwib
