// The WebAssembly half of the save benchmark: the late-game state's stored text
// read and normalised as a load does, and encoded as a write does, timed inside
// the module. It also hands the page benchmarks that text to load into a game.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <string>

#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "game/state/state_load.h"
#include "tests/bench/late_game_state.h"

namespace {

const std::string& storedText() {
  static const std::string text = qwib::serializeSaveSnapshot(qwib::bench::lateGameState()).encoded;
  return text;
}

qwib::LoadOptions loadOptions() {
  qwib::LoadOptions options;
  options.env.nowMs = qwib::bench::kBenchNowMs;
  return options;
}

// One normalise + encode round: {loadMs, encodeMs, textBytes}.
emscripten::val benchNormaliseEncode() {
  const std::string& text = storedText();
  const double t0 = emscripten_get_now();
  qwib::GameState state = qwib::loadSavedState(qwib::parseSaveJson(text), loadOptions());
  const double t1 = emscripten_get_now();
  qwib::SerializedSave save = qwib::serializeSaveSnapshot(qwib::stateToJson(state));
  const double t2 = emscripten_get_now();
  emscripten::val out = emscripten::val::object();
  out.set("loadMs", t1 - t0);
  out.set("encodeMs", t2 - t1);
  out.set("textBytes", static_cast<double>(save.encoded.size()));
  return out;
}

std::string lateGameSaveText() { return storedText(); }

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_state_bench) {
  emscripten::function("benchNormaliseEncode", &benchNormaliseEncode);
  emscripten::function("lateGameSaveText", &lateGameSaveText);
}

int main() { return 0; }
