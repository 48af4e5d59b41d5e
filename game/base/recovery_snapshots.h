#pragma once
// The recovery-snapshot lists that travel on in the save: what a load normaliser had
// to drop is kept there. Below the features, so each appends to the list it is given.
// Nothing reads them back.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "game/base/json.h"

namespace qwib {

// A saved list of snapshots; absent until the first one.
using RecoverySnapshotList = std::optional<std::vector<Json>>;

inline constexpr size_t LEGACY_RECOVERY_SNAPSHOT_CAP = 12;
inline constexpr size_t PARROT_RECOVERY_SNAPSHOT_CAP = 8;

// Appends {capturedAt, payload, reason}, dropping the oldest beyond 12. Skipped (false)
// when the last entry has the same reason and a payload with the same JSON text.
bool appendRecoverySnapshot(RecoverySnapshotList& list, std::string_view reason, Json payload, double nowMs);

// Appends {capturedAt, reason, ...fields} to a parrot's list, dropping the oldest
// beyond 8; no duplicate test.
void appendParrotRecoverySnapshot(RecoverySnapshotList& list, std::string_view reason, Json fields, double nowMs);

}  // namespace qwib
