// The cost of one update step and of one logic tick (a 60 Hz tick is one step
// of 0.016 s plus the rate sampling, the heartbeats and, every 625th tick, the
// autosave), on a new state and on a late-game one. The page half of the same
// measurement is tests/bench/game_step_page_bench.mjs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/app/headless/fake_page.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_text.h"
#include "tests/bench/late_game_state.h"

namespace {

struct RunningGame {
  qwib::FakePage page;
  qwib::Profiler profiler;
  std::unique_ptr<qwib::Game> game;

  explicit RunningGame(bool lateGame) {
    page.timers.setWallClock(qwib::bench::kBenchNowMs);
    page.serveSheets();
    if (lateGame) {
      page.storage.area(qwib::StorageArea::Local).items[std::string(qwib::kSaveStorageKey)] =
          qwib::encodeSaveText(qwib::js::stringify(qwib::bench::lateGameState()));
    }
    qwib::GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 1;
    game = std::make_unique<qwib::Game>(page.browser, std::move(options));
    game->start();
    page.finishLoading(*game);
  }
};

void BM_GameUpdateStep(benchmark::State& run) {
  RunningGame rig(run.range(0) != 0);
  for (auto _ : run) rig.game->update(0.016);
  run.SetLabel(run.range(0) ? "late game" : "new state");
}
BENCHMARK(BM_GameUpdateStep)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

void BM_GameTick(benchmark::State& run) {
  RunningGame rig(run.range(0) != 0);
  qwib::MainLoop& loop = rig.game->loop();
  const long before = rig.game->logicFrame;
  for (auto _ : run) {
    loop.setLastTime(rig.page.timers.now() - 1000.0 / 60);
    loop.guardedTick();
  }
  run.counters["steps_per_tick"] =
      static_cast<double>(rig.game->logicFrame - before) / static_cast<double>(run.iterations());
  run.SetLabel(run.range(0) ? "late game" : "new state");
}
BENCHMARK(BM_GameTick)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
