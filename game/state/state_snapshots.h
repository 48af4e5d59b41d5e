#pragma once
// The state's own recovery-snapshot list (`legacyRecoverySnapshots`); the list
// helpers themselves live below the features (game/base/recovery_snapshots.h).
#include <string_view>

#include "game/base/json.h"
#include "game/base/recovery_snapshots.h"

namespace qwib {

struct GameState;

// Appends to `state.legacyRecoverySnapshots`: see appendRecoverySnapshot.
bool appendLegacyRecoverySnapshot(GameState& state, std::string_view reason, Json payload, double nowMs);

}  // namespace qwib
