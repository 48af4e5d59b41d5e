// The WebAssembly half of the expedition benchmark: the native bench's rig (tests/bench/expedition_rig.h)
// on the map data the page fetched, timed inside the module. The page calls in short pieces (a fill, a
// few hundred steps), so that the module runs optimised code as the game's frames do.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/bench/expedition_rig.h"

namespace {

std::unique_ptr<qwib::bench::ExpeditionRig> expeditionBenchRig;
std::vector<double> expeditionStepMs;

// Builds the rig (runs on every floor, the fullest one kept); answers "" or what failed.
std::string setUpExpedition(std::string mapDataText) {
  expeditionBenchRig = std::make_unique<qwib::bench::ExpeditionRig>(std::move(mapDataText));
  expeditionStepMs.clear();
  return expeditionBenchRig->error;
}

emscripten::val expeditionFloors() {
  emscripten::val out = emscripten::val::object();
  out.set("floor", expeditionBenchRig->floor);
  emscripten::val counts = emscripten::val::array();
  for (int n : expeditionBenchRig->enemiesByFloor) counts.call<void>("push", n);
  out.set("enemiesByFloor", counts);
  return out;
}

// ms of one fill of the floor with the next re-roll nonce; -1 when it was refused.
double benchFloorFill() {
  const double t0 = emscripten_get_now();
  const bool filled = expeditionBenchRig->refill();
  const double ms = emscripten_get_now() - t0;
  return filled ? ms : -1;
}

int floorEnemyCount() { return static_cast<int>(expeditionBenchRig->enemyCount()); }
int livingEnemyCount() { return static_cast<int>(expeditionBenchRig->livingCount()); }
bool isFighting() { return expeditionBenchRig->fighting(); }
void startFight() { expeditionBenchRig->startFight(); }

// Runs `steps` combat steps, each timed; `keep`: their times join the samples.
void benchCombatSteps(int steps, bool keep) {
  for (int i = 0; i < steps; ++i) {
    const double t0 = emscripten_get_now();
    expeditionBenchRig->step();
    const double ms = emscripten_get_now() - t0;
    if (keep) expeditionStepMs.push_back(ms);
  }
}

emscripten::val combatStepSamples() {
  emscripten::val out = emscripten::val::array();
  for (double ms : expeditionStepMs) out.call<void>("push", ms);
  return out;
}

double enemiesDefeated() {
  const qwib::ExpeditionRun* run = expeditionBenchRig->manager().getActiveRun();
  return run ? run->enemiesDefeated : -1;
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_expedition_bench) {
  emscripten::function("setUpExpedition", &setUpExpedition);
  emscripten::function("expeditionFloors", &expeditionFloors);
  emscripten::function("benchFloorFill", &benchFloorFill);
  emscripten::function("floorEnemyCount", &floorEnemyCount);
  emscripten::function("livingEnemyCount", &livingEnemyCount);
  emscripten::function("isFighting", &isFighting);
  emscripten::function("startFight", &startFight);
  emscripten::function("benchCombatSteps", &benchCombatSteps);
  emscripten::function("combatStepSamples", &combatStepSamples);
  emscripten::function("enemiesDefeated", &enemiesDefeated);
}

int main() { return 0; }
