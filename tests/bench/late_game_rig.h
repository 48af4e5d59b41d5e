#pragma once
// The game on the fake page, loaded from the late-game state as last active
// awayMs before the bench's fixed now (or another state built on it): the rig of the
// economy and companions benchmarks, natively and in the page's WebAssembly bench module.
#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_text.h"
#include "tests/bench/late_game_state.h"

namespace qwib::bench {

struct LateGameRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  explicit LateGameRig(double awayMs = 0, Json state = lateGameState()) {
    page.timers.setWallClock(kBenchNowMs);
    page.serveSheets();
    state["lastActiveAt"] = kBenchNowMs - awayMs;
    page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] =
        encodeSaveText(js::stringify(state));
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 1;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    page.finishLoading(*game);
  }
};

}  // namespace qwib::bench
