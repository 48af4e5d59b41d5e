/*
 * Hands the state's optional snapshot list to the shared append helper and returns its answer
 * unchanged.
 */
#include "game/state/state_snapshots.h"

#include "game/state/saved_state.h"

namespace qwib {

bool appendLegacyRecoverySnapshot(GameState& state, std::string_view reason, Json payload, double nowMs) {
  return appendRecoverySnapshot(state.legacyRecoverySnapshots, reason, std::move(payload), nowMs);
}

}  // namespace qwib
