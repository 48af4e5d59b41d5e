#pragma once
// What enemies drop, by floor key (assets/expedition/drops.def, compiled in and
// checked): the rarity of an equipment chest, of a spirit aura and which potion. Every pick draws
// from the game's Random.
#include <array>
#include <string_view>

namespace qwib {

class Random;

enum class DropRarity { Common, Uncommon, Rare, Epic, Legendary, Mythic };
inline constexpr int kDropRarityCount = 6;

// "common" ... "mythic".
std::string_view dropRarityName(DropRarity rarity);

// One weight per rarity, common first.
using RarityWeights = std::array<double, kDropRarityCount>;

struct PotionDropWeights {
  double minor = 0;   // "minor_heal_pot"
  double medium = 0;  // "full_potion"
  double major = 0;   // "full_recovery_pot"
};

// The rows of a floor key; a key past the last row takes the last row, a key below 1 (or not
// finite) the first.
RarityWeights getEquipmentChestRarityWeights(double floorKey);
RarityWeights getAuraDropRarityWeights(double floorKey);
DropRarity getAuraDropMaxRarity(double floorKey);
PotionDropWeights getPotionDropWeights(double floorKey);

// A uniform number in [0, sum) walks the weights; weights at or below 0 (or not finite) are
// skipped; all of them zero answers Common.
DropRarity pickWeightedRarity(const RarityWeights& weights, Random& random);

// One chest per boss or elite kill.
DropRarity rollEquipmentChestRarity(double floorKey, Random& random);

// The aura of one drop: the night floor (key 10 and above) with three or more parrot Reqwibs
// moves 5 of epic's weight to mythic and allows mythic; the pick is capped at the floor's highest
// rarity, then promoted one step (capped again) with `promotionChance` (the sacrifice milestone's).
DropRarity rollAuraDropRarity(double floorKey, double parrotReqwibCount, double promotionChance, Random& random);
// "spirit_trash", "uncommon_spirit_trash" ... "mythic_spirit_trash".
std::string_view auraItemIdForRarity(DropRarity rarity);

// "minor_heal_pot", "full_potion" or "full_recovery_pot" ("minor_heal_pot" when every weight is 0).
std::string_view rollPotionDrop(double floorKey, Random& random);

}  // namespace qwib
