#pragma once
// Load repairs of the fish inventory and the active fish buffs (`fishInventory`,
// `activeFishIds`, `activeFishId`, `activeFishBuffs`, `fishBuffThirdSlotUnlocked`).
#include <cstdint>
#include <optional>

#include "game/base/json.h"
#include "game/base/recovery_snapshots.h"
#include "game/base/state_record.h"

namespace qwib {

// The largest count one inventory entry holds (the largest whole number a double keeps exactly).
inline constexpr double MAX_FISH_ENTRY_COUNT = 9007199254740991.0;

// A whole count as the saved text writes it (an integer, as a browser would).
inline Json fishCountJson(double count) { return Json(static_cast<int64_t>(count)); }

// The active fish buffs of the saved state.
struct ActiveFishKeys {
  Json& activeFishIds;
  Json& activeFishBuffs;
  std::optional<IdRef>& activeFishId;
};

// The fish inventory keys of the saved state, and the list its dropped entries go to.
struct FishInventoryKeys {
  Json& fishInventory;
  ActiveFishKeys active;
  bool& fishBuffThirdSlotUnlocked;
  RecoverySnapshotList& legacyRecoverySnapshots;
};

// Once at construction: entries and active fish of species the catalogue no longer
// knows go to an "unsupported-fish-content" snapshot; entries of one id merge, counts are
// floored and entries without a whole positive count go; a legacy single active fish
// becomes the list; running shiny buffs get their start time; expired ones are
// normalised. `shinyBuffDurationMs` is the aquarium's shiny buff duration.
void cleanupFishInventory(const FishInventoryKeys& state, double nowMs, double shinyBuffDurationMs);

// Rebuilds the active list: unknown and empty ids dropped, an expired shiny becomes its
// species' normal buff in the same slot, a running shiny without a valid start starts
// now, duplicates dropped; `activeFishId` is the last entry. True when anything changed.
bool normalizeExpiredActiveFishBuffs(const ActiveFishKeys& state, double nowMs, double shinyBuffDurationMs);

}  // namespace qwib
