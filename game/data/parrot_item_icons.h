#pragma once
// The parrot's item sheet: one 32-pixel cell per icon, 8 to a row, in a fixed order that the art
// build and every window showing an item share. The order: the catalogue's icon keys (first use
// wins), the beak and the armor per rarity, then the chests and their glows per rarity.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

inline constexpr const char* kParrotItemIconSheetUrl = "assets/sprites/parrot-items.png";
inline constexpr int kParrotItemIconCell = 32;
inline constexpr int kParrotItemIconColumns = 8;

// The five rarities that have gear, chests and glows, lowest first.
inline constexpr std::string_view kParrotGearRarities[] = {"common", "uncommon", "rare", "epic", "legendary"};

struct ParrotItemIconCell {
  int x = 0;  // pixels in the sheet
  int y = 0;
  int size = kParrotItemIconCell;
};

// Every key of the sheet in cell order.
const std::vector<std::string>& parrotItemIconKeys();
// The cell of an icon key; nothing for a key the sheet lacks.
std::optional<ParrotItemIconCell> parrotItemIconCell(std::string_view key);
// The keys of the gear and chest cells: "beak_rare", "armor_epic", "chest_common", "chest_glow_common".
std::string equipmentIconKey(std::string_view slot, std::string_view rarity);  // slot "beak" or "armor"
std::string chestIconKey(std::string_view rarity);
std::string chestGlowIconKey(std::string_view rarity);

}  // namespace qwib
