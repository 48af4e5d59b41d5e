/*
 * Holds the rod table and the fishing level numbers, and answers lookups and derived values from
 * them. The tables are constant and initialised at compile time, so returned pointers and
 * references stay valid for the whole run and lookups can be used during start-up. Lookups scan
 * the table by id and differ in how they report an unknown one: a null pointer, the first rod, or
 * ROD_COUNT. The table's order carries meaning, since rodIndex exposes it and findRod falls back
 * on its first row.
 */
#include "game/fishing/rod_catalogue.h"

#include <algorithm>
#include <cmath>

namespace qwib {

// clang-format off
constinit const RodDefinition ROD_CATALOGUE[ROD_COUNT] = {
    {"rod_simple", "Simple", "A plain rod for the first casts.", 0, 1, 1, {}, 0, 0},
    {"rod_normal", "Sturdy", "A sturdier rod that casts a little faster.", 1, 0.9, 3, {{"fish_silver", 10}, {"fish_blue_grey", 10}}, 2, 0},
    {"rod_reinforced", "Reinforced", "Reinforced joints for a quicker reel.", 1, 0.85, 4, {{"fish_tan", 25}, {"gudgeon", 25}}, 2, 0},
    {"rod_pro", "Professional", "A professional's rod, balanced and quick.", 1, 0.8, 5, {{"fish_lavender", 50}, {"stickleback", 50}}, 2, 0},
    {"rod_fiberglass", "Fiberglass", "Light fiberglass that bends without breaking.", 2, 0.75, 7, {{"perch_tan", 35}, {"bass_orange", 35}}, 2, 0},
    {"rod_carbon", "Carbon Fiber", "Stiff carbon fiber for fast, clean casts.", 2, 0.7, 8, {{"snapper_red", 45}, {"sunfish_gold", 45}}, 2, 0},
    {"rod_mechanic", "Steamwork", "Gears and steam wind the line for you.", 2, 0.65, 9, {{"clownfish_orange", 50}, {"tetra_neon", 50}}, 2, 0},
    {"rod_coco", "Coconut", "Carved from a palm, it smells of the beach.", 3, 0.6, 11, {{"perch_pink", 40}, {"bullhead", 40}}, 2, 0},
    {"rod_roots", "Nature's Root", "A living root that pulls fish to the shore.", 3, 0.58, 12, {{"perch_dark_green", 45}, {"f_gold_fresh", 45}}, 2, 0},
    {"rod_banana", "Banana", "Curved, yellow and surprisingly quick.", 3, 0.55, 13, {{"perch_teal", 50}, {"whitefish", 50}}, 2, 0},
    {"rod_lizard", "Lizard Spine", "A flexible spine that snaps back fast.", 4, 0.52, 16, {{"perch_lime", 40}, {"veiltail_brown", 30}}, 2, 0},
    {"rod_pirate", "Pirate's Hook", "Plundered from a ship that sank long ago.", 4, 0.5, 17, {{"perch_black", 20}, {"mandarin_fish", 60}}, 2, 0},
    {"rod_skeleton", "Bone", "Bleached bones that feel no strain.", 4, 0.45, 18, {{"perch_lavender", 30}, {"ghost_blob_pink", 50}}, 2, 0},
    {"rod_green", "Jade", "Polished jade, cool and steady in the hand.", 5, 0.42, 19, {{"grayling", 35}, {"boxfish_blue", 35}, {"perch_gold", 15}}, 3, 0},
    {"rod_blue", "Sapphire", "A sapphire tip that glints under water.", 5, 0.41, 20, {{"discus_pink", 50}, {"tang_blue", 50}, {"perch_magenta", 15}}, 3, 0},
    {"rod_shark", "Apex Predator", "Built for the hunt: nothing gets away.", 5, 0.4, 21, {{"swallowtail_purple", 50}, {"arctic_char", 40}, {"mandarin_fish", 100}}, 3, 0},
    {"rod_infernal", "Infernal", "Forged in fire, it boils the water it touches.", 6, 0.35, 23, {{"perch_purple", 50}, {"veiltail_orange", 50}, {"ghost_angel_purple", 25}, {"ghost_axolotl_pink", 10}}, 4, 0},
    {"rod_void_v2", "Void Reacher", "It reaches into waters that are not there.", 6, 0.3, 24, {{"perch_yellow_green", 60}, {"lionfish_green", 40}, {"ghost_whale_purple", 15}}, 3, 0},
    {"rod_rune", "Runic", "Runes along the rod hum when a fish bites.", 7, 0.25, 25, {{"perch_neon_green", 75}, {"swallowtail_pink", 75}, {"ghost_shark_blue", 25}, {"sub_shark", 5}}, 4, 0},
    {"rod_ancient", "Ancient Jungle", "Older than the jungle it was cut from.", 7, 0.2, 26, {{"swallowtail_teal", 90}, {"veiltail_purple", 90}, {"eel_moray", 20}}, 3, 0},
    {"rod_abyssal_v2", "Abyssal Depth", "Its line never seems to reach the bottom.", 7, 0.18, 27, {{"swallowtail_green", 100}, {"ocean_whale_maroon", 40}, {"sea_angel", 2}}, 3, 0},
    {"rod_prism", "Prism", "Light bends around it in every colour.", 8, 0.15, 28, {{"ocean_whale_purple", 100}, {"ghost_shark_blue", 75}, {"golden_creature", 2}, {"sub_whale", 5}}, 4, 0},
    {"rod_divine", "Divine", "A rod fit for the heavens.", 8, 0.1, 30, {{"cosmic_seraph_purple", 100}, {"dragonfish_black", 2}, {"cosmic_wraith", 25}}, 3, 5},
};
// clang-format on

constinit const FishingProgression FISHING_PROGRESSION = {{5, 15, 40, 100, 300, 600}, 5, 100, 1.2, 0.02};

// Compares the text of the ids, not the pointers, and needs an exact match including case. Use
// this one where an unknown id must be told apart from a real rod_simple, which findRod hides.
const RodDefinition* findRodExact(std::string_view id) {
  for (const RodDefinition& rod : ROD_CATALOGUE)
    if (id == rod.id) return &rod;
  return nullptr;
}

const RodDefinition& findRod(std::string_view id) {
  const RodDefinition* rod = findRodExact(id);
  // The fallback is taken by position, so rod_simple has to stay the first row of the table.
  return rod ? *rod : ROD_CATALOGUE[0];
}

size_t rodIndex(std::string_view id) {
  for (size_t i = 0; i < ROD_COUNT; ++i)
    if (id == ROD_CATALOGUE[i].id) return i;
  // One past the last valid index: compare with ROD_COUNT before using the result as a subscript.
  // An unknown id also compares greater than every real rod's place.
  return ROD_COUNT;
}

// speedBonus scales a base of 3 s: rod_simple waits 3 s, rod_carbon 2.1 s and rod_divine 0.3 s.
// The 0.25 s floor takes effect for a speedBonus below about 0.083.
double getRodCooldownSeconds(const RodDefinition& rod) { return std::max(0.25, 3 * rod.speedBonus); }

// The constant 0.35 is a share of the reel time that no rod removes, so reeling shrinks more
// slowly than the cooldown: rod_simple gives 1, rod_void_v2 0.545 and rod_divine 0.415. Passed to
// computeReelingDuration without other bonuses, 0.415 means 1.66 s instead of 4 s. The clamp keeps
// the factor within 0.3825..1.
double getRodReelFactor(const RodDefinition& rod) { return 0.35 + 0.65 * std::clamp(rod.speedBonus, 0.05, 1.0); }

// The id goes in unchecked, so an unknown one yields a key as well; rod_coco gives
// rods.rod_coco.name.
std::string rodNameKey(std::string_view id) { return "rods." + std::string(id) + ".name"; }
std::string rodDescriptionKey(std::string_view id) { return "rods." + std::string(id) + ".description"; }

int getFishingXpPerCatch(std::string_view rarity) {
  auto r = parseFishRarity(rarity);
  // The parsed enum value is the index into xpPerFish, so that list must keep the order of
  // FishRarity: value 0 earns 5 XP and value 5 earns 600. Text that does not parse takes the
  // separate fallback instead of indexing.
  return r ? FISHING_PROGRESSION.xpPerFish[static_cast<size_t>(*r)] : FISHING_PROGRESSION.xpPerUnknownRarity;
}

double getFishingLevelXpRequirement(double level) {
  // Level 1 costs 100, level 4 costs 172 (floor of 172.8) and level 10 costs 515. The level is not
  // clamped, so one below 1 costs less than 100.
  return std::floor(FISHING_PROGRESSION.xpPerLevel * std::pow(FISHING_PROGRESSION.levelScaling, level - 1));
}

}  // namespace qwib
