#pragma once
// A game started on the fake page from a save: the default state with the save's keys
// laid over it, stored as the page's save and loaded as a player's page would.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/app/headless/fake_page.h"
#include "game/base/json.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"

namespace qwib {

class InitialMapData;

struct SavedGameRig {
  struct Start {
    bool profilePreferences = false;  // apply the saved profile's preferences before the start
    double settleMs = 0;              // game time run once loaded
    double wallClockMs = 0;           // the page's wall clock at load; 0: the fake page's own
    uint64_t randomSeed = 7;
    bool hostMode = false;             // the desktop host's channel is there
    bool steam = false;
    InitialMapData* mapData = nullptr;  // null: the shipped maps
    // Browser storage (local area) beside the save, as an earlier visit left it.
    std::vector<std::pair<std::string, std::string>> localItems;
  };

  explicit SavedGameRig(const Json& save) : SavedGameRig(save, Start{}) {}
  SavedGameRig(const Json& save, Start start);

  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  // The page's stored save, once the timers due have run.
  Json storedSave();
  // A pointer press on an element.
  void press(std::string_view id);
  // A key press on the page's body (code "KeyA", "Digit3", "Escape" …; key its character or name).
  void key(std::string_view code, std::string_view name);
  // What the browser does with a slide: its styles start the canvas's animation.
  void animationEvent(std::string_view type, std::string_view id);
  void animationStart() { animationEvent("animationstart", "game-canvas"); }
  // A map change's slide as the page runs it: the frames before it, its animation, its time, and
  // the end of the picture's and the canvas's animations.
  void slide(double ms = 300);
};

}  // namespace qwib
