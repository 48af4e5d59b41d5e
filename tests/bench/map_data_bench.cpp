// The page's map data at start-up: the decode and corrections the page waits for
// before its first image request, against the same with every generated map built
// at once, and each generated map on its own (what its first visit costs). The file
// is the web build's (QWIB_MAP_DATA, default build/web/dist/assets/initial-map-data.json).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/world/initial_map_data.h"
#include "game/world/map_registry.h"

namespace {

using namespace qwib;

const std::string& mapDataText() {
  static const std::string text = [] {
    const char* env = std::getenv("QWIB_MAP_DATA");
    std::ifstream in(env ? std::string(env)
                         : std::string(QWIB_SOURCE_DIR) + "/build/web/dist/assets/initial-map-data.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

void BM_MapDataAtStartUp(benchmark::State& st) {
  if (mapDataText().empty()) {
    st.SkipWithError("no map data (build the web tree, or set QWIB_MAP_DATA)");
    return;
  }
  for (auto _ : st) {
    DeferredMapBuilds deferred;
    benchmark::DoNotOptimize(parseInitialMapData(mapDataText(), deferred));
  }
}

void BM_MapDataEveryMapAtOnce(benchmark::State& st) {
  if (mapDataText().empty()) {
    st.SkipWithError("no map data (build the web tree, or set QWIB_MAP_DATA)");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(parseInitialMapData(mapDataText()));
}

void BM_GeneratedMapFirstVisit(benchmark::State& st, int mapId) {
  if (mapDataText().empty()) {
    st.SkipWithError("no map data (build the web tree, or set QWIB_MAP_DATA)");
    return;
  }
  for (auto _ : st) {
    st.PauseTiming();
    DeferredMapBuilds deferred;
    MapObjectTable table = parseInitialMapData(mapDataText(), deferred);
    st.ResumeTiming();
    buildDeferredMap(table, deferred, mapId);
    benchmark::DoNotOptimize(table);
  }
}

BENCHMARK(BM_MapDataAtStartUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapDataEveryMapAtOnce)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneratedMapFirstVisit, eden_night, map_id::kEdenNight)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneratedMapFirstVisit, lava_cave, map_id::kFloor9)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneratedMapFirstVisit, mine_room, map_id::kMineRoom)->Unit(benchmark::kMillisecond);

}  // namespace
