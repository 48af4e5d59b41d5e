#pragma once
// A game started on the fake page from a save: the default state with the save's keys
// laid over it, stored as the page's save and loaded as a player's page would.
#include <cstdint>
#include <memory>

#include "game/app/headless/fake_page.h"
#include "game/base/json.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"

namespace qwib {

struct SavedGameRig {
  struct Start {
    bool profilePreferences = false;  // apply the saved profile's preferences before the start
    double settleMs = 0;              // game time run once loaded
    double wallClockMs = 0;           // the page's wall clock at load; 0: the fake page's own
    uint64_t randomSeed = 7;
  };

  explicit SavedGameRig(const Json& save) : SavedGameRig(save, Start{}) {}
  SavedGameRig(const Json& save, Start start);

  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  // The page's stored save, once the timers due have run.
  Json storedSave();
};

}  // namespace qwib
