// The nest and the seagull fleet at full stretch (tests/bench/nest_rig.h): one nest step with a full
// forest, 28 quadruple boxes and the red panda helping; the box layer's rebuild after a change (the
// scene fill, and the drawn frame) beside the plain fill and frame as its floor; one fleet update
// at the catch cap. The page half is tests/bench/nest_page_bench.mjs.
#include <benchmark/benchmark.h>

#include "tests/bench/nest_rig.h"

namespace {

using qwib::bench::NestRig;
using qwib::bench::SeagullRig;

void BM_NestStep(benchmark::State& run) {
  NestRig rig;
  for (auto _ : run) rig.step();
  run.counters["wild_trees"] = rig.wildTrees();
  run.counters["quad_boxes"] = rig.quadrupleBoxes();
  const auto& target = rig.game().redPandaForestTarget();
  run.counters["panda_working"] = target && target->working ? 1 : 0;
}
BENCHMARK(BM_NestStep)->Unit(benchmark::kMicrosecond);

// Arg 1: after a change (the rebuild); 0: the plain fill, its floor.
void BM_NestSceneFill(benchmark::State& run) {
  NestRig rig;
  const bool changed = run.range(0) != 0;
  qwib::RenderContext c;
  size_t laid = 0;
  for (auto _ : run) laid = rig.fillScene(c, changed);
  run.SetLabel(changed ? "rebuild after a change" : "plain fill (floor)");
  run.counters["boxes_and_trees"] = static_cast<double>(laid);
}
BENCHMARK(BM_NestSceneFill)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_NestFrame(benchmark::State& run) {
  NestRig rig;
  const bool changed = run.range(0) != 0;
  size_t commands = 0;
  for (auto _ : run) commands = rig.frame(changed);
  run.SetLabel(changed ? "rebuild after a change" : "plain frame (floor)");
  run.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_NestFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_SeagullFleetAtCap(benchmark::State& run) {
  SeagullRig rig;
  double catches = 0;
  for (auto _ : run) catches = rig.update();
  run.counters["gulls"] = rig.fleet().gullCount();
  run.counters["capped_gulls"] = rig.cappedGulls();
  run.counters["fish"] = catches;

}
BENCHMARK(BM_SeagullFleetAtCap)->Unit(benchmark::kMillisecond);

}  // namespace
