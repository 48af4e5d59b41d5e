#pragma once
// The parts of `state.expedition` the load sequence needs before the expedition
// manager exists: its version and the one-time reset of the expedition rework. The
// manager owns and normalises the record itself.
#include <optional>

#include "game/base/json.h"

namespace qwib {

struct ParrotState;

inline constexpr double EXPEDITION_SAVE_VERSION = 3;
// XP needed to leave level 1.
inline constexpr double EXPEDITION_LEVEL_ONE_XP = 100;

// True for an object whose `saveVersion` (floored; missing, negative or not finite
// counting as 0) is below 1.
bool shouldApplyExpeditionReworkReset(const Json& expedition);

// What the rework reset changes: the parrot, the saved expedition record and the
// tutorial flags of the first floor.
struct ExpeditionReworkTargets {
  ParrotState& parrot;
  std::optional<Json>& expedition;
  bool& hasMetMonsterInExpedition;
  bool& hasSeenExpeditionFloor1Tutorial;
  std::optional<bool>& hasSeenSacrificeRoomTutorial;
};

// Snapshots what the parrot had ("expedition-rework") when it had anything, then
// empties its inventory and slots and resets its and the expedition's progress.
void applyExpeditionReworkInventoryReset(const ExpeditionReworkTargets& state, double nowMs);

// Whether the saved record holds a run in progress (`activeRun` a record).
bool hasActiveExpeditionRun(const std::optional<Json>& expedition);

}  // namespace qwib
