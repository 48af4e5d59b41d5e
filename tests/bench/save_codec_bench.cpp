// A late-game save through the save path: the stored text read and normalised as
// a load does, and the state serialized (audit, JSON, save text) as a write does.
#include <benchmark/benchmark.h>

#include <string>

#include "game/base/json.h"
#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "game/state/state_load.h"
#include "tests/bench/late_game_state.h"

namespace {

qwib::LoadOptions loadOptions() {
  qwib::LoadOptions options;
  options.env.nowMs = qwib::bench::kBenchNowMs;
  return options;
}

const std::string& storedText() {
  static const std::string text = qwib::serializeSaveSnapshot(qwib::bench::lateGameState()).encoded;
  return text;
}

// Load: decode and parse the stored text, then the load normalisation.
void BM_SaveLoadNormalise(benchmark::State& run) {
  const std::string& text = storedText();
  for (auto _ : run) {
    qwib::GameState state = qwib::loadSavedState(qwib::parseSaveJson(text), loadOptions());
    benchmark::DoNotOptimize(state);
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * text.size()));
  run.counters["save_text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SaveLoadNormalise)->Unit(benchmark::kMillisecond);

// Write: the typed state to JSON, then audit, JSON text and save text.
void BM_SaveEncode(benchmark::State& run) {
  const qwib::GameState state = qwib::loadSavedState(qwib::parseSaveJson(storedText()), loadOptions());
  std::size_t bytes = 0;
  for (auto _ : run) {
    qwib::SerializedSave save = qwib::serializeSaveSnapshot(qwib::stateToJson(state));
    bytes = save.json.size();
    benchmark::DoNotOptimize(save);
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * bytes));
  run.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveEncode)->Unit(benchmark::kMillisecond);

// The whole round a save takes through a page's life: normalise on load, encode on write.
void BM_SaveNormaliseAndEncode(benchmark::State& run) {
  const std::string& text = storedText();
  for (auto _ : run) {
    qwib::GameState state = qwib::loadSavedState(qwib::parseSaveJson(text), loadOptions());
    qwib::SerializedSave save = qwib::serializeSaveSnapshot(qwib::stateToJson(state));
    benchmark::DoNotOptimize(save);
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * text.size()));
}
BENCHMARK(BM_SaveNormaliseAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace
