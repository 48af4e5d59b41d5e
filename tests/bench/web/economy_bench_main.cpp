// The WebAssembly half of the economy benchmark: the native economy bench's rig (the
// late-game state on the fake page) timed inside the module, so that the per-award
// and per-step figures compare with the native ones; and the late-game save text as
// last active at a given time, for the page half to load into the real page. It also
// times the companions' share of a step on the native companions bench's rig.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/popcorn/popcorn_rules.h"
#include "game/persistence/save_snapshot.h"
#include "tests/bench/companions_rig.h"
#include "tests/bench/late_game_rig.h"
#include "tests/bench/late_game_state.h"

namespace {

qwib::bench::LateGameRig& rig() {
  static qwib::bench::LateGameRig instance;
  return instance;
}

// ns per popcorn award of one caramel kernel.
double benchPopcornAward(int count) {
  qwib::PopcornCollector& popcorn = rig().game->popcorn();
  const qwib::Popcorn kernel{1, "caramel", 300, 300};
  const double t0 = emscripten_get_now();
  for (int i = 0; i < count; ++i) popcorn.awardCollectedPopcorn(kernel, "player", 0, true);
  return (emscripten_get_now() - t0) * 1e6 / count;
}

// ns per evaluation of the multiplier chain, from the step's cache or afresh.
double benchMultiplier(bool cached, int count) {
  qwib::PopcornRules& rules = rig().game->popcorn().rules();
  const bool was = rules.cacheEnabled;
  rules.cacheEnabled = cached;
  volatile double sink = 0;
  const double t0 = emscripten_get_now();
  for (int i = 0; i < count; ++i) sink = sink + rules.getPopcornCollectionMultiplier(0);
  const double ns = (emscripten_get_now() - t0) * 1e6 / count;
  rules.cacheEnabled = was;
  return ns;
}

// ms of a load eight hours after the last activity on the fake page, with its first step.
double benchEightHourCatchUp() {
  const double t0 = emscripten_get_now();
  qwib::bench::LateGameRig away(8 * 3600e3);
  away.game->update(0.016);
  return emscripten_get_now() - t0;
}

// ns per update step of the companions (0 the sparrows, 1 Dave's family, 2 both) on full fields.
double benchCompanionsStep(int share, int steps) {
  static qwib::bench::CompanionsRig companions;
  const auto which = static_cast<qwib::bench::CompanionsShare>(share);
  const double t0 = emscripten_get_now();
  for (int i = 0; i < steps; ++i) companions.step(which);
  return (emscripten_get_now() - t0) * 1e6 / steps;
}

std::string lateGameSaveTextAt(double lastActiveAt) {
  qwib::Json state = qwib::bench::lateGameState();
  state["lastActiveAt"] = lastActiveAt;
  return qwib::serializeSaveSnapshot(state).encoded;
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_economy_bench) {
  emscripten::function("benchPopcornAward", &benchPopcornAward);
  emscripten::function("benchMultiplier", &benchMultiplier);
  emscripten::function("benchEightHourCatchUp", &benchEightHourCatchUp);
  emscripten::function("benchCompanionsStep", &benchCompanionsStep);
  emscripten::function("lateGameSaveTextAt", &lateGameSaveTextAt);
}

int main() { return 0; }
