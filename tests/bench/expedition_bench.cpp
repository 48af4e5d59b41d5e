// The expedition's fight on the floor that fills with the most enemies, on the real maps
// (tests/bench/expedition_rig.h): one fill of the floor with a new re-roll nonce (median and max
// over the fills), and one combat step of the game's expedition with the parrot fighting the full
// floor (p50, p95, p99 after a warm-up). The page half, which holds the goals, is
// tests/bench/expedition_page_bench.mjs. The map data is the web build's file (QWIB_MAP_DATA,
// default build/web/dist/assets/initial-map-data.json).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bench/expedition_rig.h"

namespace {

using qwib::bench::ExpeditionRig;
using qwib::bench::expeditionBenchNowMs;
using qwib::bench::expeditionBenchQuantile;

constexpr int kExpeditionFills = 40;
constexpr int kExpeditionWarmUpSteps = 600;
constexpr int kExpeditionSteps = 4000;

std::string expeditionMapDataPath() {
  if (const char* env = std::getenv("QWIB_MAP_DATA")) return env;
  return std::string(QWIB_SOURCE_DIR) + "/build/web/dist/assets/initial-map-data.json";
}

// A rig of its own per bench, so that the fills leave the combat step's floor untouched.
std::unique_ptr<ExpeditionRig> expeditionRigOrSkip(benchmark::State& st) {
  std::ifstream in(expeditionMapDataPath());
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) {
    st.SkipWithError("no map data (build the web tree, or set QWIB_MAP_DATA)");
    return nullptr;
  }
  auto rig = std::make_unique<ExpeditionRig>(text.str());
  if (!rig->error.empty()) {
    st.SkipWithError(rig->error.c_str());
    return nullptr;
  }
  return rig;
}

void expeditionLabel(benchmark::State& st, const ExpeditionRig& rig) {
  std::string label = "floor " + std::to_string(rig.floor) + " (enemies by floor:";
  for (int n : rig.enemiesByFloor) label += " " + std::to_string(n);
  st.SetLabel(label + ")");
}

void BM_ExpeditionFloorFill(benchmark::State& st) {
  std::unique_ptr<ExpeditionRig> rig = expeditionRigOrSkip(st);
  if (!rig) return;
  std::vector<double> ms;
  ms.reserve(kExpeditionFills);
  double enemies = 0;
  for (auto _ : st) {
    const double t0 = expeditionBenchNowMs();
    const bool filled = rig->refill();
    const double took = expeditionBenchNowMs() - t0;
    if (!filled) {
      st.SkipWithError("the floor refused its re-roll");
      return;
    }
    st.SetIterationTime(took / 1e3);
    ms.push_back(took);
    enemies += static_cast<double>(rig->enemyCount());
  }
  expeditionLabel(st, *rig);
  st.counters["enemies"] = enemies / static_cast<double>(ms.size());
  st.counters["median_ms"] = expeditionBenchQuantile(ms, 0.5);
  st.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_ExpeditionFloorFill)->UseManualTime()->Iterations(kExpeditionFills)->Unit(benchmark::kMillisecond);

void BM_ExpeditionCombatStep(benchmark::State& st) {
  std::unique_ptr<ExpeditionRig> rig = expeditionRigOrSkip(st);
  if (!rig) return;
  rig->startFight();
  for (int i = 0; i < kExpeditionWarmUpSteps; ++i) rig->step();
  std::vector<double> us;
  us.reserve(kExpeditionSteps);
  double living = 0;
  const double killsBefore = rig->manager().getActiveRun()->enemiesDefeated;
  for (auto _ : st) {
    const double t0 = expeditionBenchNowMs();
    rig->step();
    const double took = expeditionBenchNowMs() - t0;
    st.SetIterationTime(took / 1e3);
    us.push_back(took * 1e3);
    living += static_cast<double>(rig->livingCount());
  }
  if (!rig->fighting()) {
    st.SkipWithError("the fight stopped (the parrot fell or the gate closed)");
    return;
  }
  expeditionLabel(st, *rig);
  st.counters["enemies"] = static_cast<double>(rig->enemyCount());
  st.counters["living"] = living / static_cast<double>(us.size());
  st.counters["kills"] = rig->manager().getActiveRun()->enemiesDefeated - killsBefore;
  st.counters["p50_us"] = expeditionBenchQuantile(us, 0.5);
  st.counters["p95_us"] = expeditionBenchQuantile(us, 0.95);
  st.counters["p99_us"] = expeditionBenchQuantile(us, 0.99);
}
BENCHMARK(BM_ExpeditionCombatStep)->UseManualTime()->Iterations(kExpeditionSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
