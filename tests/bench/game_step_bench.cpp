// The cost of one update step and of one logic tick (a 60 Hz tick is one step
// of 0.016 s plus the rate sampling, the heartbeats and, every 625th tick, the
// autosave), on a new state and on a late-game one. The page half of the same
// measurement is tests/bench/game_step_page_bench.mjs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/core/game.h"
#include "game/core/game_fake_page.h"
#include "game/core/js_text.h"
#include "game/core/profiler.h"
#include "game/data/fish_ids.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_text.h"

namespace {

constexpr double kNowMs = 1767225600000;

// Late in the game: every fish caught with records, every upgrade, big amounts,
// a long expedition history and the companions far along. The page bench builds
// the same state.
qwib::Json lateGameState() {
  qwib::StateEnvironment env;
  env.nowMs = kNowMs;
  qwib::Json state = qwib::stateToJson(qwib::createDefaultState(env));
  qwib::Json inventory = qwib::Json::array();
  qwib::Json discovered = qwib::Json::object();
  qwib::Json records = qwib::Json::object();
  for (std::size_t i = 0; i < qwib::FISH_SPECIES_COUNT; ++i) {
    const std::string id = qwib::FISH_IDS[i];
    inventory.push_back({{"fishId", id}, {"count", 1000 + i * 37}});
    inventory.push_back({{"fishId", id + "__shiny"}, {"count", 1 + i % 5}});
    discovered[id] = true;
    records[id] = {{"maxWeightKg", 1.25 + i * 0.37}, {"caughtAt", kNowMs - i * 6e4}};
  }
  state["fishInventory"] = inventory;
  state["discoveredFish"] = discovered;
  state["fishWeightRecords"] = records;
  for (int i = 0; i < 120; ++i) state["upgrades"]["upgrade_" + std::to_string(i)] = 25 + i;
  for (int i = 0; i < 80; ++i) state["sunflowerUpgrades"]["d_node_" + std::to_string(i)] = 1;
  state["sunflowerUpgrades"]["d_swift_wings"] = 1;
  state["sunflowerUpgrades"]["d_desert_collared_dove"] = 1;
  state["resources"]["popcorn"] = "4.21e87";
  state["resources"]["goldenFeathers"] = "7.7e40";
  state["resources"]["sunflowerSeeds"] = "3.3e52";
  state["totalPopcornCollected"] = "9.9e88";
  state["evolutionCount"] = 6;
  state["rebirthCount"] = 40;
  state["sparrow"]["unlocked"] = true;
  state["sparrow"]["level"] = 500;
  state["collaredDove"]["level"] = 250;
  state["playTime"] = 3.6e6;
  qwib::Json runs = qwib::Json::array();
  for (int i = 0; i < 400; ++i) {
    runs.push_back({{"floor", 1 + i % 9},
                    {"enemiesDefeated", 300 + i},
                    {"collectedResources", {{"twigs", 1e6 + i}, {"seeds", 5e5 + i}, {"shinies", i}}},
                    {"endedAt", kNowMs - i * 3.6e6}});
  }
  state["expedition"] = {{"saveVersion", 3}, {"highestFloorReached", 9}, {"runHistory", runs}};
  return state;
}

struct RunningGame {
  qwib::FakePage page;
  qwib::Profiler profiler;
  std::unique_ptr<qwib::Game> game;

  explicit RunningGame(bool lateGame) {
    page.timers.setWallClock(kNowMs);
    page.serveSheets();
    if (lateGame) {
      page.storage.area(qwib::StorageArea::Local).items[std::string(qwib::kSaveStorageKey)] =
          qwib::encodeSaveText(qwib::js::stringify(lateGameState()));
    }
    qwib::GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 1;
    game = std::make_unique<qwib::Game>(page.browser, std::move(options));
    game->start();
    page.finishLoading(*game);
  }
};

void BM_GameUpdateStep(benchmark::State& run) {
  RunningGame rig(run.range(0) != 0);
  for (auto _ : run) rig.game->update(0.016);
  run.SetLabel(run.range(0) ? "late game" : "new state");
}
BENCHMARK(BM_GameUpdateStep)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

void BM_GameTick(benchmark::State& run) {
  RunningGame rig(run.range(0) != 0);
  qwib::MainLoop& loop = rig.game->loop();
  const long before = rig.game->logicFrame;
  for (auto _ : run) {
    loop.setLastTime(rig.page.timers.now() - 1000.0 / 60);
    loop.guardedTick();
  }
  run.counters["steps_per_tick"] =
      static_cast<double>(rig.game->logicFrame - before) / static_cast<double>(run.iterations());
  run.SetLabel(run.range(0) ? "late game" : "new state");
}
BENCHMARK(BM_GameTick)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
