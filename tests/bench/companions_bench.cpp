// The companions' share of one update step: 16 sparrows on a full meadow, Dave's
// family on a full desert meadow, and both with the echo field's three mushrooms on
// a full echo field, working off-screen on the late-game state
// (tests/bench/companions_rig.h). The page half is tests/bench/companions_page_bench.mjs.
#include <benchmark/benchmark.h>

#include "tests/bench/companions_rig.h"

namespace {

using qwib::bench::CompanionsShare;

void BM_CompanionsStep(benchmark::State& run) {
  qwib::bench::CompanionsRig rig;
  const auto share = static_cast<CompanionsShare>(run.range(0));
  for (auto _ : run) rig.step(share);
  run.SetLabel(qwib::bench::companionsShareName(share));
  run.counters["meadow_kernels"] = rig.cap(qwib::kMeadowMap);
  run.counters["desert_kernels"] = rig.cap(qwib::kDesertMeadowMap);
  run.counters["echo_kernels"] = rig.cap(qwib::kEchoFieldMap);
  // 1 while the mushrooms collect: a rig whose field went idle would time nothing.
  run.counters["echo_active"] = rig.game().isEchoFieldActive() ? 1 : 0;
}
BENCHMARK(BM_CompanionsStep)
    ->Arg(static_cast<int>(CompanionsShare::Sparrows))
    ->Arg(static_cast<int>(CompanionsShare::Dove))
    ->Arg(static_cast<int>(CompanionsShare::Both))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
