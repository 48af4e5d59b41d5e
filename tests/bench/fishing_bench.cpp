// Fishing on a mid-game angler (tests/bench/fishing_rig.h): the catch pool with the Basic Lure,
// one catch, and the two together as the fishing window's preview and the reel make them.
#include <benchmark/benchmark.h>

#include "tests/bench/fishing_rig.h"

namespace {

using qwib::bench::FishingRig;

void BM_FishingRollPool(benchmark::State& run) {
  FishingRig rig;
  std::size_t candidates = 0, progression = 0;
  for (auto _ : run) {
    const qwib::FishingRollPool pool = rig.manager().getFishingRollPool();
    candidates = pool.entries.size();
    progression = pool.progressionFishIds.size();
    benchmark::DoNotOptimize(pool.totalWeight);
  }
  run.counters["candidates"] = static_cast<double>(candidates);
  run.counters["progression"] = static_cast<double>(progression);
  double fish = 0;
  for (const qwib::Json& entry : rig.rig.game->state().fishInventory) fish += entry.value("count", 0.0);
  run.counters["fish"] = fish;
}
BENCHMARK(BM_FishingRollPool)->Unit(benchmark::kMicrosecond);

void BM_FishingCatch(benchmark::State& run) {
  FishingRig rig;
  for (auto _ : run) benchmark::DoNotOptimize(rig.manager().catchFish(false).count);
}
BENCHMARK(BM_FishingCatch)->Unit(benchmark::kMicrosecond);

void BM_FishingPoolPlusCatch(benchmark::State& run) {
  FishingRig rig;
  for (auto _ : run) benchmark::DoNotOptimize(rig.poolAndCatch());
}
BENCHMARK(BM_FishingPoolPlusCatch)->Unit(benchmark::kMicrosecond);

}  // namespace
