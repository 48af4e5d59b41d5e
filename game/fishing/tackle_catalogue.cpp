/*
 * Holds the baits, hooks and lures in one constant table and answers questions about them by id.
 * findTackle returns a row, the key builders turn an id or a row into the names of its texts, and
 * getHookRarityMultiplier says how much a hook favours a rarity. That last answer comes from a
 * separate small table, because one hook can favour several rarities while its catalogue row
 * carries a single effect number. Nothing here changes at run time, so the functions depend only
 * on their arguments. Unknown input yields null or a neutral value, not an error.
 */
#include "game/fishing/tackle_catalogue.h"

#include "game/fishing/fish_catalogue.h"

namespace qwib {

// Baits (a shiny bait waits for the fish market), hooks (bought in a chain, except the
// cursed one), lures.
// clang-format off
constinit const TackleDefinition TACKLE_CATALOGUE[TACKLE_COUNT] = {
    {"bait_coastal_chum", "Coastal Chum", "Only coastal fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "coastal", {{false, "monetariaMoneta", 1}}, 1, 1, false, "", 0, 0, false, ""},
    {"bait_freshwater_pellet", "Lily Pellet", "Only freshwater fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "freshwater", {{false, "monetariaMoneta", 5}}, 1, 1, false, "", 0, 0, false, ""},
    {"bait_river_grub", "River Grub", "Only river fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "river", {{false, "monetariaMoneta", 10}}, 1, 2, false, "", 0, 0, false, ""},
    {"bait_reef_coral", "Coral Crumbs", "Only reef fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "reef", {{false, "monetariaMoneta", 15}}, 1, 2, false, "", 0, 0, false, ""},
    {"bait_crab", "Crab Bait", "Only crab fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "crab", {{false, "monetariaMoneta", 30}}, 1, 3, false, "", 0, 0, false, ""},
    {"bait_exotic_reef_prism", "Prism Flakes", "Only exotic reef fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "exotic_reef", {{false, "monetariaMoneta", 45}}, 1, 3, false, "", 0, 0, false, ""},
    {"bait_spirit", "Spirit Incense", "Only spirit fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "spirit", {{false, "monetariaMoneta", 60}}, 1, 3, false, "", 0, 0, false, ""},
    {"bait_mech", "Battery Bait", "Only mechanical fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "mechanical", {{false, "monetariaMoneta", 60}}, 1, 3, false, "", 0, 0, false, ""},
    {"bait_ocean_minnow", "Ocean Minnow", "Only ocean fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "ocean", {{false, "monetariaMoneta", 75}}, 1, 3, false, "", 0, 0, false, ""},
    {"bait_creature_morsel", "Creature Morsel", "Only creature fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "creature", {{false, "monetariaMoneta", 90}}, 1, 3, false, "", 0, 0, false, ""},
    {"bait_cosmic", "Stardust Bait", "Only cosmic fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "cosmic", {{false, "monetariaMoneta", 150}}, 1, 3, false, "", 0, 0, false, ""},
    {"bait_abyssal", "Abyssal Glow", "Only abyssal fish bite. One bait is used per catch.", TackleKind::consumable, TackleEffectType::type_boost, 1, "abyssal", {{false, "monetariaMoneta", 220}}, 1, 3, false, "", 0, 0, false, ""},
    {"shiny_bait_coastal", "Gleaming Coastal Chum", "Only coastal fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.2, "coastal", {{false, "monetariaMoneta", 180}}, 1, 3, true, "", 0, 0, false, ""},
    {"shiny_bait_freshwater", "Gleaming Lily Pellet", "Only freshwater fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.2, "freshwater", {{false, "monetariaMoneta", 180}}, 1, 3, true, "", 0, 0, false, ""},
    {"shiny_bait_river", "Gleaming River Grub", "Only river fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.25, "river", {{false, "monetariaMoneta", 200}}, 1, 3, true, "", 0, 0, false, ""},
    {"shiny_bait_reef", "Gleaming Coral Crumbs", "Only reef fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.2, "reef", {{false, "monetariaMoneta", 200}}, 1, 3, true, "", 0, 0, false, ""},
    {"shiny_bait_crab", "Gleaming Crab Bait", "Only crab fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.45, "crab", {{false, "monetariaMoneta", 250}}, 1, 4, true, "", 0, 0, false, ""},
    {"shiny_bait_exotic_reef", "Gleaming Prism Flakes", "Only exotic reef fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.45, "exotic_reef", {{false, "monetariaMoneta", 260}}, 1, 4, true, "", 0, 0, false, ""},
    {"shiny_bait_ocean", "Gleaming Ocean Minnow", "Only ocean fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.4, "ocean", {{false, "monetariaMoneta", 290}}, 1, 4, true, "", 0, 0, false, ""},
    {"shiny_bait_creature", "Gleaming Creature Morsel", "Only creature fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.4, "creature", {{false, "monetariaMoneta", 300}}, 1, 4, true, "", 0, 0, false, ""},
    {"shiny_bait_expedition", "Gleaming Expedition Ration", "Only expedition fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 3, "expedition", {{false, "monetariaMoneta", 650}}, 1, 4, true, "", 0, 0, false, ""},
    {"shiny_bait_spirit", "Gleaming Spirit Incense", "Only spirit fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.65, "spirit", {{false, "monetariaMoneta", 310}}, 1, 5, true, "", 0, 0, false, ""},
    {"shiny_bait_mechanical", "Gleaming Battery Bait", "Only mechanical fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.65, "mechanical", {{false, "monetariaMoneta", 310}}, 1, 5, true, "", 0, 0, false, ""},
    {"shiny_bait_cosmic", "Gleaming Stardust Bait", "Only cosmic fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 2.85, "cosmic", {{false, "monetariaMoneta", 430}}, 1, 5, true, "", 0, 0, false, ""},
    {"shiny_bait_abyssal", "Gleaming Abyssal Glow", "Only abyssal fish bite, and they are shiny more often. One bait is used per catch.", TackleKind::consumable, TackleEffectType::shiny_type_boost, 3, "abyssal", {{false, "monetariaMoneta", 520}}, 1, 5, true, "", 0, 0, false, ""},
    {"hook_wood", "Wooden Hook", "A simple hook: every rarity bites as usual.", TackleKind::hook, TackleEffectType::rarity_profile, 1, "", {{false, "popcorn", 200}}, 1, 0, false, "", 0, 0, false, "balancedNoChange"},
    {"hook_bronze", "Bronze Hook", "Uncommon fish bite twice as often.", TackleKind::hook, TackleEffectType::rarity_profile, 2, "", {{true, "catfish_albino", 5}}, 1, 2, false, "hook_wood", 3, 0, false, "uncommonRelativeChance"},
    {"hook_iron", "Iron Hook", "Rare fish bite 2.5 times as often.", TackleKind::hook, TackleEffectType::rarity_profile, 2.5, "", {{true, "bobbit_worm", 1}}, 1, 3, false, "hook_bronze", 4, 0, false, "rareRelativeChance"},
    {"hook_gold", "Golden Hook", "Epic fish bite three times as often.", TackleKind::hook, TackleEffectType::rarity_profile, 3, "", {{true, "ghost_angel_white", 1}}, 1, 3, false, "hook_iron", 5, 0, false, "epicRelativeChance"},
    {"hook_diamond", "Diamond Hook", "Legendary fish bite four times as often.", TackleKind::hook, TackleEffectType::rarity_profile, 4, "", {{true, "whale_magenta_ocean", 1}}, 1, 3, false, "hook_gold", 7, 0, false, "legendaryRelativeChance"},
    {"hook_ancient", "Ancient Hook", "Made for deep water: rare, epic and legendary fish bite more often.", TackleKind::hook, TackleEffectType::rarity_profile, 4, "", {{true, "huchen", 1}}, 1, 4, false, "hook_diamond", 8, 0, false, "deepWater"},
    {"hook_cursed", "Cursed Hook", "Common fish bite three times as often.", TackleKind::hook, TackleEffectType::rarity_profile, 3, "", {{true, "dead_fish", 1}}, 1, 3, false, "", 0, 25, false, "commonRelativeChance"},
    {"lure_basic", "Basic Lure", "Fish still needed for your next rod or upgrade bite three times as often.", TackleKind::lure, TackleEffectType::progression_objective, 3, "", {}, 0, 0, false, "", 0, 0, false, "progression"},
    {"lure_advanced", "Advanced Lure", "Fish you have never caught bite three times as often.", TackleKind::lure, TackleEffectType::collection_objective, 3, "", {{true, "cosmic_shard_blue", 5}}, 1, 2, false, "", 0, 0, false, "collection"},
    {"lure_pro", "Pro Lure", "Fish not yet housed in the aquarium bite three times as often.", TackleKind::lure, TackleEffectType::aquarium_objective, 3, "", {{true, "ghost_axolotl_pink", 5}}, 1, 3, false, "", 0, 0, true, "aquarium"},
    {"lure_master", "Master Lure", "Specimens weigh up to 25% more.", TackleKind::lure, TackleEffectType::trophy_weight_mult, 1.25, "", {{true, "bobbit_worm", 3}}, 1, 4, false, "", 0, 0, false, "trophy"},
    {"lure_legend", "Legend Lure", "Shiny fish appear 1.5 times as often.", TackleKind::lure, TackleEffectType::shiny_chance_mult, 1.5, "", {{true, "dragonfish_black", 2}}, 1, 4, false, "", 0, 0, false, "shiny"},
};
// clang-format on

namespace {

// One favoured pair of hook and rarity. A hook with several strengths takes several rows:
// hook_ancient has three, for rare, epic and legendary, with 1.5, 2.5 and 4. The number in the
// hook's catalogue row is not read by the lookup, so changing a hook's strength there alone leaves
// the multiplier as it was; keep both tables and the English description in step.
struct HookProfile {
  // Has to equal the id in TACKLE_CATALOGUE letter for letter. Nothing ties the two together at
  // compile time: a misspelt id simply never matches, and the hook then behaves like hook_wood.
  const char* hookId;
  // Stored as the enum rather than as text, so a misspelt rarity in the table fails to compile.
  // The rarity text that callers pass is parsed once and compared with this.
  FishRarity rarity;
  // A factor on a relative weight, not on the final chance. If a rarity holds 20 of a total weight
  // of 100, a factor of 2 makes it 40 of 120, a third of the bites rather than 40%.
  double multiplier;
};
// The hooks' relative weights; every pair not listed is 1 (hook_wood changes nothing).
constexpr HookProfile kHookProfiles[] = {
    {"hook_bronze", FishRarity::uncommon, 2},  {"hook_iron", FishRarity::rare, 2.5},
    {"hook_gold", FishRarity::epic, 3},        {"hook_diamond", FishRarity::legendary, 4},
    {"hook_ancient", FishRarity::rare, 1.5},   {"hook_ancient", FishRarity::epic, 2.5},
    {"hook_ancient", FishRarity::legendary, 4}, {"hook_cursed", FishRarity::common, 3},
};

}  // namespace

// All kinds of tackle share this table and so one set of ids. The result can be a bait, a hook or
// a lure, and a caller that needs one kind has to check the row's kind itself. The pointer leads
// into the constant table: it stays valid for the whole run and must not be freed.
const TackleDefinition* findTackle(std::string_view id) {
  // Scans from the top and stops at the first match, so an id used twice would hide the later row.
  // The comparison is by text and is case-sensitive.
  for (const TackleDefinition& item : TACKLE_CATALOGUE)
    if (id == item.id) return &item;
  // Unlike findRod there is no default row to fall back on, so callers have to handle null, for
  // example for an id from an old save that the table does not have.
  return nullptr;
}

// Hooks and lures use the baits prefix too: hook_iron gives baits.hook_iron.name and lure_pro
// gives baits.lure_pro.name. Texts for new tackle of any kind therefore belong under baits. The id
// is not checked against the catalogue.
std::string tackleNameKey(std::string_view id) { return "baits." + std::string(id) + ".name"; }
// Built like the name key, with only the last part different, so both texts of an item sit under
// the same baits entry.
std::string tackleDescriptionKey(std::string_view id) { return "baits." + std::string(id) + ".description"; }

// The key names the strategy and not the item, so it is built from the row's strategyKey instead
// of its id: hook_gold gives fishingStrategy.epicRelativeChance and lure_master gives
// fishingStrategy.trophy. Items that share a strategyKey would share the text.
std::string fishingStrategyKey(const TackleDefinition& item) {
  // Baits carry no strategy and get an empty result, which callers can test before looking up a
  // text. The first character is read directly, so strategyKey must point to a string in every
  // row, even an empty one, and never be null.
  if (item.strategyKey[0] == '\0') return {};
  return "fishingStrategy." + std::string(item.strategyKey);
}

// Looks up the pair of hook and rarity and treats a missing row as no change. For hook_ancient,
// epic gives 2.5 while uncommon gives 1; hook_cursed gives 3 for common and 1 for the rest. The
// result is meant to be multiplied into a weight, so the neutral answer is 1 and not 0, which
// would remove the rarity altogether.
double getHookRarityMultiplier(std::string_view hookId, std::string_view rarity) {
  const auto r = parseFishRarity(rarity);
  // Text that is no known rarity is left unweighted, whichever hook is equipped. This also guards
  // the dereference of r in the loop below.
  if (!r) return 1;
  // The first matching row decides and rows are not multiplied together, so each pair should be
  // listed once; a second row for the same pair would have no effect.
  for (const HookProfile& p : kHookProfiles)
    if (hookId == p.hookId && p.rarity == *r) return p.multiplier;
  // Reached for hook_wood, for an id that is not a hook, and for a rarity the hook does not
  // favour.
  return 1;
}

}  // namespace qwib
