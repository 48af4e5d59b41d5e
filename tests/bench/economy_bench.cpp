// The economy on the late-game state: one popcorn award, the multiplier chain per
// step (shared by every award of a step, and evaluated afresh), and the catch-up
// at load after eight hours away (timed-buff shift, offline earnings, first tick).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/popcorn/popcorn_rules.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_text.h"
#include "tests/bench/late_game_state.h"

namespace {

struct LateGame {
  qwib::FakePage page;
  qwib::Profiler profiler;
  std::unique_ptr<qwib::Game> game;

  explicit LateGame(double awayMs = 0) {
    page.timers.setWallClock(qwib::bench::kBenchNowMs);
    page.serveSheets();
    qwib::Json state = qwib::bench::lateGameState();
    state["lastActiveAt"] = qwib::bench::kBenchNowMs - awayMs;
    page.storage.area(qwib::StorageArea::Local).items[std::string(qwib::kSaveStorageKey)] =
        qwib::encodeSaveText(qwib::js::stringify(state));
    start();
  }
  void start() {
    qwib::GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 1;
    game = std::make_unique<qwib::Game>(page.browser, std::move(options));
    game->start();
    page.finishLoading(*game);
  }
};

void BM_PopcornAward(benchmark::State& run) {
  LateGame rig;
  qwib::PopcornCollector& popcorn = rig.game->popcorn();
  const qwib::Popcorn kernel{1, "caramel", 300, 300};
  for (auto _ : run) popcorn.awardCollectedPopcorn(kernel, "player", 0, true);
  run.SetItemsProcessed(run.iterations());
}
BENCHMARK(BM_PopcornAward)->Unit(benchmark::kNanosecond);

void BM_PopcornMultiplierPerStep(benchmark::State& run) {
  LateGame rig;
  qwib::PopcornRules& rules = rig.game->popcorn().rules();
  rules.cacheEnabled = run.range(0) != 0;
  double sink = 0;
  for (auto _ : run) benchmark::DoNotOptimize(sink += rules.getPopcornCollectionMultiplier(0));
  run.SetLabel(rules.cacheEnabled ? "cached" : "evaluated each time");
}
BENCHMARK(BM_PopcornMultiplierPerStep)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

void BM_EightHourCatchUpAtLoad(benchmark::State& run) {
  for (auto _ : run) {
    LateGame rig(8 * 3600e3);
    rig.game->update(0.016);
  }
}
BENCHMARK(BM_EightHourCatchUpAtLoad)->Unit(benchmark::kMillisecond);

}  // namespace
