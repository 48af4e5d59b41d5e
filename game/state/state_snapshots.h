#pragma once
// The two recovery-snapshot lists: what a load normaliser had to drop travels on in
// the save. Nothing reads them back.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "game/base/json.h"

namespace qwib {

struct GameState;

inline constexpr size_t LEGACY_RECOVERY_SNAPSHOT_CAP = 12;
inline constexpr size_t PARROT_RECOVERY_SNAPSHOT_CAP = 8;

// Appends {capturedAt, payload, reason} to `state.legacyRecoverySnapshots`, dropping the
// oldest beyond 12. Skipped (false) when the last entry has the same reason and a
// payload with the same JSON text.
bool appendLegacyRecoverySnapshot(GameState& state, std::string_view reason, Json payload, double nowMs);
bool appendRecoverySnapshot(std::optional<std::vector<Json>>& list, std::string_view reason, Json payload,
                            double nowMs);

// Appends {capturedAt, reason, ...fields} to a parrot's list, dropping the oldest
// beyond 8; no duplicate test.
void appendParrotRecoverySnapshot(std::optional<std::vector<Json>>& list, std::string_view reason, Json fields,
                                  double nowMs);

}  // namespace qwib
