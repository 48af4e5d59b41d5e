#pragma once
// The counters in `state.hatUnlockProgress` that hat requirements read.
#include "game/base/decimal.h"
#include "game/base/json.h"

namespace qwib {

// Adds a seed gain (floored) to "totalSunflowerSeedsGained"; ignores gains that are not positive and a
// progress value that is not a record.
void countSeedsTowardHats(Json& hatUnlockProgress, const Decimal& gain);

}  // namespace qwib
