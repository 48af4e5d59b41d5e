// A late-game save through the save path: the stored text read and normalised as
// a load does, and the state serialized (audit, JSON, save text) as a write does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "game/base/json.h"
#include "game/base/json_text_writer.h"
#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "game/state/state_load.h"
#include "tests/bench/late_game_state.h"

namespace {
// Allocations made by this binary: one encode's count is a goal, like its time.
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

// Allocations per iteration of the loop just run.
void countAllocations(benchmark::State& run, long before) {
  run.counters["allocs"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(std::max<int64_t>(1, run.iterations()));
}

// Load: decode and parse the stored text, then the load normalisation.
void BM_SaveLoadNormalise(benchmark::State& run) {
  const std::string& text = storedText();
  const long before = gAllocations.load();
  for (auto _ : run) {
    qwib::GameState state = qwib::loadSavedState(qwib::parseSaveJson(text), loadOptions());
    benchmark::DoNotOptimize(state);
  }
  countAllocations(run, before);
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * text.size()));
  run.counters["save_text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SaveLoadNormalise)->Unit(benchmark::kMillisecond);

// Write: the typed state straight to JSON text, audited on the way, then the save text.
void BM_SaveEncode(benchmark::State& run) {
  const qwib::GameState state = qwib::loadSavedState(qwib::parseSaveJson(storedText()), loadOptions());
  std::size_t bytes = 0;
  const long before = gAllocations.load();
  for (auto _ : run) {
    qwib::SerializedSave save =
        qwib::serializeSaveSnapshotFrom([&state](qwib::JsonTextWriter& w) { qwib::writeStateText(w, state); });
    bytes = save.json.size();
    benchmark::DoNotOptimize(save);
  }
  countAllocations(run, before);
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * bytes));
  run.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveEncode)->Unit(benchmark::kMillisecond);

// Write through a Json tree (what a caller holding only the tree pays): the state to
// a tree, then the tree written and audited in one pass.
void BM_SaveEncodeFromTree(benchmark::State& run) {
  const qwib::GameState state = qwib::loadSavedState(qwib::parseSaveJson(storedText()), loadOptions());
  const long before = gAllocations.load();
  for (auto _ : run) {
    qwib::SerializedSave save = qwib::serializeSaveSnapshot(qwib::stateToJson(state));
    benchmark::DoNotOptimize(save);
  }
  countAllocations(run, before);
}
BENCHMARK(BM_SaveEncodeFromTree)->Unit(benchmark::kMillisecond);

// The whole round a save takes through a page's life: normalise on load, encode on write.
void BM_SaveNormaliseAndEncode(benchmark::State& run) {
  const std::string& text = storedText();
  for (auto _ : run) {
    qwib::GameState state = qwib::loadSavedState(qwib::parseSaveJson(text), loadOptions());
    qwib::SerializedSave save =
        qwib::serializeSaveSnapshotFrom([&state](qwib::JsonTextWriter& w) { qwib::writeStateText(w, state); });
    benchmark::DoNotOptimize(save);
  }
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations() * text.size()));
}
BENCHMARK(BM_SaveNormaliseAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace
