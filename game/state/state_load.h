#pragma once
// The load sequence: what turns any loaded (older, damaged) state into a valid one.
// The Game runs it in its constructor (LoadEntry::Constructor) and in
// applyLoadedState (LoadEntry::ApplyLoadedState, for imports and restores). Steps
// that belong to other features are hooks the Game fills; a missing hook is skipped.
//
// Steps, in order (C = constructor only, A = applyLoadedState only):
//   A   timed-buff offline pause (hook)
//   1 C moneta wealth peak raised to the moneta held
//   2   intro tutorial flag (hook; a change requests a save)
//   3   note whether the expedition rework reset applies
//   4 C community-goal counters
//   5   upgrade levels, evolution, Reqwib and monster counters; sunflower tree view and return maps
//   6   settings
//   7   hasSeenSeedTab when absent
//   8   legacy tutorial flags from browser storage; tutorial and fishing repairs (hooks)
//   9   settings take effect, game switches copied (hook)
//   10  arcadeMatchesPlayed
//   11  collared dove; hat progress and customisation (hook; a change requests a save);
//       sparrow; seagull; aquarium (with the echo field hook)
//   12 C fish market and timed-buff offline pause (hooks); both: seagull lastResolvedAt = now
//   13  expedition tutorial flags; A: mine (hook), bruteOre re-stored, mine entrance (hook)
//   14  desert unlock, return maps, tutorial stage, sandstorm timers
//   15  parrot; then the expedition rework reset when step 3 said so
//   16  nest and expedition managers take the state (hook; without it the expedition's
//       version is stamped after a reset); red panda; parrot progress and equipment
//       (hook); C: save at once after a reset
//   C   fish inventory clean-up (after the managers exist)
//   17  time catch-up (hook), or with skipTimeCatchup: lastActiveAt and the seagull's
//       lastResolvedAt = now, offline summary cleared and notice refreshed (hooks)
// Before step 1, an absent lastActiveAt becomes now.
// At the end every key of a new state that the loaded text lacked holds its default.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/state/saved_state.h"

namespace qwib {

enum class LoadEntry { Constructor, ApplyLoadedState };

// Each hook gets the state being normalised. Hooks returning bool report a change
// that asks for a save.
struct LoadHooks {
  std::function<void(GameState&)> applyTimedBuffOfflinePause;
  std::function<bool(GameState&)> normalizeIntroTutorialFlag;
  std::function<void(GameState&)> normalizeTutorialFlags;
  std::function<void(GameState&)> normalizeFishingState;
  std::function<void(GameState&)> applySettings;
  std::function<bool(GameState&)> normalizeHatProgressAndCustomization;
  std::function<bool(GameState&)> normalizeEchoField;
  std::function<void(GameState&)> createFishMarket;
  std::function<void(GameState&)> ensureMineState;
  std::function<void(GameState&)> repairFloorOneMineEntrance;
  std::function<void(GameState&)> adoptNestAndExpedition;
  std::function<void(GameState&)> reconcileParrotProgressAndEquipment;
  std::function<void(GameState&)> applyOfflineEarnings;
  std::function<void(GameState&)> clearPendingOfflineSummary;
  std::function<void(GameState&)> refreshOfflineRewardsNotice;
};

struct LoadOptions {
  LoadEntry entry = LoadEntry::Constructor;
  // Time, generator, language and platform facts; `env.nowMs` is "now" for every step.
  StateEnvironment env;
  bool skipTimeCatchup = false;  // applyLoadedState's option
  // Browser storage (local area) for the legacy tutorial flags; absent: none stored.
  std::function<std::optional<std::string>(std::string_view key)> readLocalItem;
  int nestManagerTier = 0;  // the live nest tier, for the red panda
  double shinyBuffDurationMs = 24.0 * 60 * 60 * 1000;
  LoadHooks hooks;
};

struct LoadReport {
  bool saveRequested = false;
  bool saveImmediately = false;  // the constructor saves at once after the rework reset
  bool reworkResetApplied = false;
};

// Runs the sequence in place. Never throws on bad data.
LoadReport normalizeLoadedState(GameState& state, const LoadOptions& options);
// The same on a loaded JSON value (an object; anything else counts as an empty one).
GameState loadSavedState(const Json& loaded, const LoadOptions& options, LoadReport* report = nullptr);

}  // namespace qwib
