// One frame of the renderer on the fake canvas, per scene of the render fixture (the
// companions' sheets and the dove's frame tags included): the time to
// record it (manual time) and the canvas commands it issues (the counter "commands"). The map data is the
// web build's file (QWIB_MAP_DATA, default build/web/dist/assets/initial-map-data.json); the
// art's sizes come from the PNGs beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "game/render/sprite_assets.h"
#include "game/render/sprite_atlas.h"
#include "game/render/sprite_sheet_frames.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace {

using namespace qwib;
namespace fs = std::filesystem;

// A set variable wins over the default path. The constructor also derives the web build's root
// from this path.
std::string mapDataPath() {
  if (const char* p = std::getenv("QWIB_MAP_DATA")) return p;
  return std::string(QWIB_SOURCE_DIR) + "/build/web/dist/assets/initial-map-data.json";
}

// Reads the size from the header without decoding the image: width and height are big-endian
// 32-bit numbers at bytes 16 and 20. Width bytes 0, 0, 5, 0 give 5 << 8 = 1280. A file shorter
// than 24 bytes or a size of zero answers false.
bool pngSize(const fs::path& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24];
  if (!in.read(reinterpret_cast<char*>(head), 24)) return false;
  w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
  h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
  return w > 0 && h > 0;
}

// An empty error means the rig is ready. Otherwise the constructor stopped early and rig may still
// be null, so check error before show(). The context keeps a pointer to doveFrames, so this object
// must stay at one address.
struct Bench {
  std::unique_ptr<test::RenderRig> rig;
  test::SceneLists lists;
  SheetFrameLists doveFrames;
  std::string error;

  Bench() {
    const std::string file = mapDataPath();
    std::ifstream in(file);
    if (!in) {
      error = "no map data at " + file + " (build the web tree, or set QWIB_MAP_DATA)";
      return;
    }
    std::stringstream text;
    text << in.rdbuf();
    rig = std::make_unique<test::RenderRig>(test::preloadedMapData(text.str()));
    if (!rig->mapData->isPreloaded()) {
      error = "unreadable map data at " + file;
      return;
    }
    // Two levels up from the file: dist/assets/initial-map-data.json gives dist.
    const fs::path dist = fs::path(file).parent_path().parent_path();
    for (const auto& entry : fs::recursive_directory_iterator(dist / "assets")) {
      int w = 0, h = 0;
      if (entry.path().extension() == ".png" && pngSize(entry.path(), w, h)) {
        // Keys are relative to dist with forward slashes, such as assets/x.png. Sizes are
        // registered before the loads below ask for them.
        rig->serve(fs::relative(entry.path(), dist).generic_string(), w, h);
      }
    }
    rig->context.spriteSheet = rig->images.load(kPigeonSheetUrl, nullptr);
    rig->context.monsterSprite = rig->images.load(kMonsterIdleSheetUrl, nullptr);
    rig->context.sparrowSprite = rig->images.load(kSparrowSheetUrl, nullptr);
    rig->context.collaredDoveSprite = rig->images.load(kCollaredDoveSheetUrl, nullptr);
    std::ifstream doveJson(dist / kCollaredDoveMetadataUrl);
    std::stringstream doveText;
    doveText << doveJson.rdbuf();
    const std::optional<SpriteAtlas> atlas = tryParseSpriteAtlas(doveText.str());
    // Metadata that does not parse passes null here instead of stopping the setup.
    doveFrames = collaredDoveFrames(atlas ? &*atlas : nullptr);
    rig->context.collaredDoveFrames = &doveFrames;
  }

  // Switches the shared rig to a scene. The fill comes first because it yields the map id and
  // world size that the background needs.
  void show(const std::string& scene) {
    MapSize world;
    const int map = test::fillRenderScene(scene, rig->context, lists, world);
    rig->renderer->generateBackground(map, 1280, 720, world.width, world.height);
    for (int i = 0; i < 3; ++i) {  // load and cache everything the scene uses
      // The frame comes before finishLoads because drawing is what requests images; further rounds
      // draw with what has arrived and pick up later requests.
      rig->frame();
      rig->finishLoads();
    }
  }
};

// Built on first use and shared by all scenes, so the map parse and directory scan happen once.
// The context carries over from one scene to the next.
Bench& bench() {
  static Bench b;
  return b;
}

// Prepares the scene outside the measured loop, then records one frame per iteration. Both
// counters describe the last frame, not a sum or an average.
void BM_RenderFrame(benchmark::State& st, const std::string& scene) {
  Bench& b = bench();
  if (!b.error.empty()) {
    st.SkipWithError(b.error.c_str());
    return;
  }
  b.show(scene);
  test::RenderRig& r = *b.rig;
  size_t commands = 0;
  for (auto _ : st) {
    // Time and frame number advance as at 60 Hz, so animations move on between iterations instead
    // of repeating one instant.
    r.context.time += 1.0 / 60;
    r.context.frame += 1;
    r.backend.clearCommands();
    // Only the recording is timed: the fake's replay clears and copies bitmaps no browser would.
    const auto t0 = std::chrono::steady_clock::now();
    r.renderer->render(r.context);
    const auto t1 = std::chrono::steady_clock::now();
    // Manual timing takes seconds, and this value is all that counts for the iteration; the flush
    // below stays out of it.
    st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    r.canvas.flush();
    // Read after the flush; since the list was cleared at the top of the iteration, it covers this
    // frame alone.
    commands = r.backend.commands().size();
  }
  st.counters["commands"] = static_cast<double>(commands);
  st.counters["objects"] = r.renderer->lastFrameStats().objectsDrawn;
}

// The second argument names the benchmark and must be an identifier, hence underscores; the string
// is the scene name handed to show(). UseManualTime makes the reported time the one set in the
// loop.
BENCHMARK_CAPTURE(BM_RenderFrame, meadow, std::string("meadow"))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, nest, std::string("nest"))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, sunflower_field, std::string("sunflower-field"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, field_stations, std::string("field-stations"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, castle, std::string("castle"))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, bridge, std::string("bridge"))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, desert_sandstorm, std::string("desert-sandstorm"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, fight_floor_1, std::string("fight-floor-1"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, fight_night, std::string("fight-night"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderFrame, aquarium_full, std::string("aquarium-full"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
