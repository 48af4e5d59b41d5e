/*
 * Decides how a batch size is read, which chest types the full artifact grid blocks and where
 * open-until-full goes next, as functions that keep no state and work only on the counts, filter
 * and full flag passed in.
 */
#include "game/ui/chest_window/chest_opening_rules.h"

#include <algorithm>
#include <cmath>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/data/parrot_item_icons.h"

namespace qwib {

double parseChestBatchSize(std::string_view text) {
  // Blank text is caught first because JavaScript's conversion reads it as 0, which the clamp
  // would raise to 1. Other text is converted: "12.9" gives 12, "0" gives 1 and "99999" gives
  // 5000.
  if (trimAsciiSpace(text).empty()) return kChestBatchDefault;
  const double value = js::stringToNumber(text);
  // NaN would pass through std::clamp unchanged, since its comparisons are all false.
  if (std::isnan(value)) return kChestBatchDefault;
  return std::clamp(std::floor(value), kChestBatchMin, kChestBatchMax);
}

bool ChestAutoDiscardConfig::has(std::string_view rarity) const {
  return std::find(rarities.begin(), rarities.end(), rarity) != rarities.end();
}

ChestAutoDiscardConfig normalizeChestAutoDiscardConfig(const std::vector<std::string>& rarities, bool duplicates) {
  ChestAutoDiscardConfig config;
  for (std::string_view rarity : kParrotGearRarities)
    if (std::find(rarities.begin(), rarities.end(), rarity) != rarities.end()) config.rarities.emplace_back(rarity);
  config.discardDuplicates = duplicates;
  return config;
}

bool isChestTypeBlocked(const ChestTypeConfig& config, bool artifactInventoryFull, const ChestAutoDiscardConfig& filter) {
  return config.group == ChestGroup::Equipment && artifactInventoryFull && !filter.any();
}

std::optional<std::string_view> nextOpenableChestType(std::string_view selected, const ChestCounts& counts,
                                                      bool artifactInventoryFull, const ChestAutoDiscardConfig& filter) {
  const ChestTypeConfig& start = chestTypeConfigOrDefault(selected);
  auto openable = [&](const ChestTypeConfig& config) {
    return counts.of(config.type) > 0 && !isChestTypeBlocked(config, artifactInventoryFull, filter);
  };
  if (openable(start)) return start.type;
  // The pointer difference is a valid index only while chestTypeConfigOrDefault answers a
  // reference into CHEST_TYPE_CONFIGS itself.
  const size_t startIndex = static_cast<size_t>(&start - CHEST_TYPE_CONFIGS.data());
  // Pass 0 accepts only the start's group and pass 1 only other groups; both begin one slot after
  // the start and wrap.
  for (int pass = 0; pass < 2; ++pass) {
    const bool sameGroup = pass == 0;
    for (size_t step = 1; step <= kChestTypeCount; ++step) {
      const ChestTypeConfig& config = CHEST_TYPE_CONFIGS[(startIndex + step) % kChestTypeCount];
      if ((config.group == start.group) == sameGroup && openable(config)) return config.type;
    }
  }
  return std::nullopt;
}

}  // namespace qwib
