// The WebAssembly half of the fishing benchmark: the native bench's rig (tests/bench/fishing_rig.h),
// the catch pool with the Basic Lure and one catch timed inside the module, one sample per pair.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <memory>
#include <vector>

#include "tests/bench/fishing_rig.h"

namespace {

std::unique_ptr<qwib::bench::FishingRig> fishingBenchRig;
std::vector<double> fishingPairMs;

emscripten::val setUpFishing() {
  fishingBenchRig = std::make_unique<qwib::bench::FishingRig>();
  fishingPairMs.clear();
  const qwib::FishingRollPool pool = fishingBenchRig->manager().getFishingRollPool();
  emscripten::val out = emscripten::val::object();
  out.set("candidates", static_cast<int>(pool.entries.size()));
  out.set("progression", static_cast<int>(pool.progressionFishIds.size()));
  return out;
}

// Runs `count` pool-and-catch pairs, each timed; `keep`: their times join the samples. Answers the
// fish landed, so that a pool that stopped biting shows.
int benchPoolAndCatch(int count, bool keep) {
  int landed = 0;
  for (int i = 0; i < count; ++i) {
    const double t0 = emscripten_get_now();
    landed += fishingBenchRig->poolAndCatch() > 0;
    const double ms = emscripten_get_now() - t0;
    if (keep) fishingPairMs.push_back(ms);
  }
  return landed;
}

emscripten::val poolAndCatchSamples() {
  emscripten::val out = emscripten::val::array();
  for (double ms : fishingPairMs) out.call<void>("push", ms);
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_fishing_bench) {
  emscripten::function("setUpFishing", &setUpFishing);
  emscripten::function("benchPoolAndCatch", &benchPoolAndCatch);
  emscripten::function("poolAndCatchSamples", &poolAndCatchSamples);
}

int main() { return 0; }
