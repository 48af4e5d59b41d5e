/*
 * Gathers the fishing members of a state into one FishingKeys; the braces bind by position, so
 * their order must match its fields.
 */
#include "game/state/fishing_keys.h"

namespace qwib {

FishingKeys fishingKeysOf(GameState& s) {
  return {s.fishing,
          s.totalFishCaught,
          s.manualFishingCatches,
          s.shinyPityCatches,
          s.lastShinyFishCaughtAt,
          s.lastPlayerShinyFishCaughtAt,
          s.lastShinyFishCaughtId,
          s.lastPlayerShinyFishCaughtId,
          s.fishWeightRecords,
          s.isAutoFishing};
}

}  // namespace qwib
