// A late-game save through the save path: the stored text read and normalised as
// a load does, and the state serialized (audit, JSON, save text) as a write does.
#include <benchmark/benchmark.h>

#include <string>

#include "game/core/json.h"
#include "game/core/saved_state.h"
#include "game/core/state_load.h"
#include "game/data/fish_ids.h"
#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_text.h"

namespace {

constexpr double kNowMs = 1767225600000;  // a fixed "now": the same draws every run

qwib::LoadOptions loadOptions() {
  qwib::LoadOptions options;
  options.env.nowMs = kNowMs;
  return options;
}

// Every fish caught (shiny ones too) with records, housed and researched in the
// aquarium, every upgrade bought, a long expedition history and full recovery lists.
qwib::Json lateGameState() {
  qwib::Json state = qwib::stateToJson(qwib::createDefaultState(loadOptions().env));
  qwib::Json inventory = qwib::Json::array();
  qwib::Json discovered = qwib::Json::object();
  qwib::Json records = qwib::Json::object();
  qwib::Json housed = qwib::Json::object();
  qwib::Json researched = qwib::Json::object();
  for (std::size_t i = 0; i < qwib::FISH_SPECIES_COUNT; ++i) {
    const std::string id = qwib::FISH_IDS[i];
    inventory.push_back({{"fishId", id}, {"count", 1000 + i * 37}});
    inventory.push_back({{"fishId", qwib::toShinyFishId(id)}, {"count", 1 + i % 5}});
    discovered[id] = true;
    records[id] = {{"maxWeightKg", 1.25 + i * 0.37}, {"minWeightKg", 0.11 + i * 0.01}, {"caughtAt", kNowMs - i * 6e4}};
    housed[id] = i % 3 != 0;
    researched[id] = i % 11;
  }
  state["fishInventory"] = inventory;
  state["discoveredFish"] = discovered;
  state["fishWeightRecords"] = records;
  state["aquarium"]["housedFish"] = housed;
  state["aquarium"]["researchedFishCounts"] = researched;
  for (int i = 0; i < 120; ++i) state["upgrades"]["upgrade_" + std::to_string(i)] = 25 + i;
  state["resources"]["popcorn"] = "4.21e87";
  state["totalPopcornCollected"] = "9.9e88";
  qwib::Json runs = qwib::Json::array();
  for (int i = 0; i < 400; ++i) {
    runs.push_back({{"floor", 1 + i % 9},
                    {"enemiesDefeated", 300 + i},
                    {"collectedResources", {{"twigs", 1e6 + i}, {"seeds", 5e5 + i}, {"shinies", i}}},
                    {"endedAt", kNowMs - i * 3.6e6}});
  }
  state["expedition"] = {{"highestFloorReached", 9}, {"totalEnemiesDefeated", 125000}, {"runHistory", runs}};
  qwib::Json snapshots = qwib::Json::array();
  for (int i = 0; i < 12; ++i) {
    snapshots.push_back({{"capturedAt", kNowMs - i * 1e5}, {"payload", inventory}, {"reason", "bench_" + std::to_string(i)}});
  }
  state["legacyRecoverySnapshots"] = snapshots;
  return state;
}

const std::string& storedText() {
  static const std::string text = qwib::serializeSaveSnapshot(lateGameState()).encoded;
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
