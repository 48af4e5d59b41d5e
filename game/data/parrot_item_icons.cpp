/*
 * Turns icon keys into pixel cells of the item sheet. One key list, built on first use and then
 * kept, fixes the order, and a key's position in it gives its column and row.
 */
#include "game/data/parrot_item_icons.h"

#include <algorithm>

#include "game/data/artifact_catalogue.h"

namespace qwib {

std::string equipmentIconKey(std::string_view slot, std::string_view rarity) {
  return std::string(slot) + "_" + std::string(rarity);
}
std::string chestIconKey(std::string_view rarity) { return "chest_" + std::string(rarity); }
std::string chestGlowIconKey(std::string_view rarity) { return "chest_glow_" + std::string(rarity); }

const std::vector<std::string>& parrotItemIconKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    auto add = [&](std::string key) {
      // A repeated key must not take a second place, or the cells after it would all shift.
      if (!key.empty() && std::find(out.begin(), out.end(), key) == out.end()) out.push_back(std::move(key));
    };
    // The order of these loops is the sheet's layout; a new catalogue icon moves the gear and
    // chest cells behind it.
    for (const ArtifactDefinition& record : ARTIFACT_CATALOGUE) add(record.icon);
    for (std::string_view slot : {"beak", "armor"})
      for (std::string_view rarity : kParrotGearRarities) add(equipmentIconKey(slot, rarity));
    for (std::string_view rarity : kParrotGearRarities) add(chestIconKey(rarity));
    for (std::string_view rarity : kParrotGearRarities) add(chestGlowIconKey(rarity));
    return out;
  }();
  return keys;
}

std::optional<ParrotItemIconCell> parrotItemIconCell(std::string_view key) {
  const auto& keys = parrotItemIconKeys();
  const auto it = std::find(keys.begin(), keys.end(), key);
  if (it == keys.end()) return std::nullopt;
  // Index 10 gives column 2 and row 1, so x is 64 and y is 32.
  const int index = static_cast<int>(it - keys.begin());
  return ParrotItemIconCell{(index % kParrotItemIconColumns) * kParrotItemIconCell,
                            (index / kParrotItemIconColumns) * kParrotItemIconCell, kParrotItemIconCell};
}

}  // namespace qwib
