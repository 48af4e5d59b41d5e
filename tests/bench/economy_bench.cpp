// The economy on the late-game state: one popcorn award, the multiplier chain per
// step (shared by every award of a step, and evaluated afresh), and the catch-up
// at load after eight hours away (timed-buff shift, offline earnings, first tick).
#include <benchmark/benchmark.h>

#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/popcorn/popcorn_rules.h"
#include "tests/bench/late_game_rig.h"

namespace {

using LateGame = qwib::bench::LateGameRig;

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
