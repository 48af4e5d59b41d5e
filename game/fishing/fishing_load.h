#pragma once
// The fishing keys of the saved state and their load repairs: the `fishing` record and the
// counters beside it (`totalFishCaught`, `manualFishingCatches`, the shiny pity and stamps,
// `fishWeightRecords`, `isAutoFishing`). Whatever a save holds, they come out valid.
#include <functional>
#include <optional>
#include <string_view>

#include "game/base/json.h"
#include "game/fishing/fishing_state.h"

namespace qwib {

// The saved keys fishing owns, borrowed from the state.
struct FishingKeys {
  FishingState& fishing;
  double& totalFishCaught;
  std::optional<double>& manualFishingCatches;
  std::optional<double>& shinyPityCatches;
  double& lastShinyFishCaughtAt;
  double& lastPlayerShinyFishCaughtAt;
  std::optional<Json>& lastShinyFishCaughtId;
  std::optional<Json>& lastPlayerShinyFishCaughtId;
  std::optional<Json>& fishWeightRecords;
  std::optional<bool>& isAutoFishing;
};

// Which ids the tackle catalogue knows, by kind.
struct FishingIdRules {
  std::function<bool(std::string_view)> isRod;
  std::function<bool(std::string_view)> isBait;
  std::function<bool(std::string_view)> isHook;
  std::function<bool(std::string_view)> isLure;
};

// Bait stock beyond this is a damaged save (a purchase buys at most 100000 at a time).
inline constexpr double kMaxBaitCount = 1e9;

// The load repairs. `seenBridgeTutorial` seeds a missing manual-catch count from the
// lifetime catches. Never throws.
void ensureFishingState(const FishingKeys& keys, const FishingIdRules& ids, bool seenBridgeTutorial);

}  // namespace qwib
