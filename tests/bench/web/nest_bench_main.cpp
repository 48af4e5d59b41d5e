// The WebAssembly half of the nest benchmark: the native bench's rigs (tests/bench/nest_rig.h), one
// nest step with the panda helping and one seagull fleet update at its catch cap, each timed inside
// the module.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <memory>
#include <vector>

#include "tests/bench/nest_rig.h"

namespace {

std::unique_ptr<qwib::bench::NestRig> nestBenchRig;
std::unique_ptr<qwib::bench::SeagullRig> seagullBenchRig;
std::vector<double> nestStepMs;
std::vector<double> fleetUpdateMs;

emscripten::val setUpNest() {
  nestBenchRig = std::make_unique<qwib::bench::NestRig>();
  seagullBenchRig = std::make_unique<qwib::bench::SeagullRig>();
  nestStepMs.clear();
  fleetUpdateMs.clear();
  emscripten::val out = emscripten::val::object();
  out.set("wildTrees", nestBenchRig->wildTrees());
  out.set("quadrupleBoxes", nestBenchRig->quadrupleBoxes());
  out.set("gulls", seagullBenchRig->fleet().gullCount());
  return out;
}

// Runs `count` nest steps, each timed; `keep`: their times join the samples. Answers the wild trees.
int benchNestSteps(int count, bool keep) {
  for (int i = 0; i < count; ++i) {
    const double t0 = emscripten_get_now();
    nestBenchRig->step();
    const double ms = emscripten_get_now() - t0;
    if (keep) nestStepMs.push_back(ms);
  }
  return nestBenchRig->wildTrees();
}

// Runs `count` fleet updates at the cap; answers the gulls the last one left at the cap.
int benchFleetUpdates(int count, bool keep) {
  for (int i = 0; i < count; ++i) {
    const double t0 = emscripten_get_now();
    seagullBenchRig->update();
    const double ms = emscripten_get_now() - t0;
    if (keep) fleetUpdateMs.push_back(ms);
  }
  return seagullBenchRig->cappedGulls();
}

emscripten::val samplesOf(const std::vector<double>& ms) {
  emscripten::val out = emscripten::val::array();
  for (double v : ms) out.call<void>("push", v);
  return out;
}
emscripten::val nestStepSamples() { return samplesOf(nestStepMs); }
emscripten::val fleetUpdateSamples() { return samplesOf(fleetUpdateMs); }

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_nest_bench) {
  emscripten::function("setUpNest", &setUpNest);
  emscripten::function("benchNestSteps", &benchNestSteps);
  emscripten::function("benchFleetUpdates", &benchFleetUpdates);
  emscripten::function("nestStepSamples", &nestStepSamples);
  emscripten::function("fleetUpdateSamples", &fleetUpdateSamples);
}

int main() { return 0; }
