#pragma once
// The chest window's rules that need no page: reading the batch-size field, when a chest
// type is blocked, how many chests one press opens and which type open-until-full takes next.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/parrot/chest_types.h"

namespace qwib {

inline constexpr double kChestBatchDefault = 100;
inline constexpr double kChestBatchMin = 1;
inline constexpr double kChestBatchMax = 5000;
inline constexpr double kChestBulkThreshold = 500;   // batches this large resolve in bulk when they can
inline constexpr double kChestAnimatedBatchMax = 12;  // batches this small still play the chest's animation
inline constexpr double kChestOpenUntilFullBatch = 500;

// The field's text as a batch size: a non-number (empty included) reads as 100, a number
// is floored and kept in 1..5000.
double parseChestBatchSize(std::string_view text);

// The player's chest filter (`autoDiscardArtifactRarities`, `autoDiscardDuplicateArtifacts`).
struct ChestAutoDiscardConfig {
  std::vector<std::string> rarities;  // common..legendary only
  bool discardDuplicates = false;
  bool any() const { return !rarities.empty() || discardDuplicates; }
  bool has(std::string_view rarity) const;
};
// Keeps the known rarities common..legendary, once each, in their order.
ChestAutoDiscardConfig normalizeChestAutoDiscardConfig(const std::vector<std::string>& rarities, bool duplicates);

// An equipment type is blocked while the artifact grid is full and no filter rule is set;
// material chests never are.
bool isChestTypeBlocked(const ChestTypeConfig& config, bool artifactInventoryFull, const ChestAutoDiscardConfig& filter);

// The next type open-until-full opens: the selected one if it has chests and is not blocked,
// else the next of its group in order (wrapping), then the other group. Nothing when none can open.
std::optional<std::string_view> nextOpenableChestType(std::string_view selected, const ChestCounts& counts,
                                                      bool artifactInventoryFull, const ChestAutoDiscardConfig& filter);

}  // namespace qwib
