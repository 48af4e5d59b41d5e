#pragma once
// The parts of `state.expedition` the load sequence needs before the expedition
// manager exists: its version and the one-time reset of the expedition rework. The
// manager owns and normalises the record itself.
#include "game/base/json.h"

namespace qwib {

struct GameState;

inline constexpr double EXPEDITION_SAVE_VERSION = 3;
// XP needed to leave level 1.
inline constexpr double EXPEDITION_LEVEL_ONE_XP = 100;

// True for an object whose `saveVersion` (floored; missing, negative or not finite
// counting as 0) is below 1.
bool shouldApplyExpeditionReworkReset(const Json& expedition);

// Snapshots what the parrot had ("expedition-rework") when it had anything, then
// empties its inventory and slots and resets its and the expedition's progress.
void applyExpeditionReworkInventoryReset(GameState& state, double nowMs);

}  // namespace qwib
