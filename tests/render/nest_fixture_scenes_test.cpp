// The render fixture's nest, twig room and evolution-6 castle through the whole renderer on the
// fake canvas: what each scene is there to show reaches the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/render/nest_scene_layout.h"
#include "game/render/sprite_assets.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

struct SceneFrame {
  std::vector<std::string> calls;
  std::vector<std::string> boxLayer;  // the calls that drew the nest's box layer this frame
  ImageId sheet, idle;
};

SceneFrame drawScene(const std::string& scene) {
  test::RenderRig rig{test::preloadedMapData(test::compiledAssetMapData())};
  rig.serve(kNestSceneSheetUrl, 800, 480);
  rig.serve(kIntroMonsterIdleUrl, 384, 96);
  rig.serve("/src/assets/sprites/nest/nest-scene.png", 800, 480);  // as the maps name it
  const ImageId sheet = rig.images.load(kNestSceneSheetUrl, nullptr);
  const ImageId idle = rig.images.load(kIntroMonsterIdleUrl, nullptr);
  rig.finishLoads();
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene(scene, rig.context, lists, world);
  lists.nest.sheet = sheet;
  rig.context.expeditionIntroMonsterIdleSprite = idle;
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  rig.frame();  // asks for the maps' sheets
  rig.finishLoads();
  rig.renderer->nestScene().invalidateBoxLayer();  // drawn again in the frame read
  std::vector<std::string> calls = rig.frame();
  const CanvasId layer = rig.renderer->nestScene().boxLayer();
  return {std::move(calls), layer ? rig.backend.calls(layer) : std::vector<std::string>{}, sheet, idle};
}

size_t count(const std::vector<std::string>& calls, const std::string& needle) {
  return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(needle) != std::string::npos; });
}

TEST(NestFixtureScenes, TheNestShowsItsForestBoxesBuildingsBarAndFlights) {
  const SceneFrame f = drawScene("nest");
  const std::string cut = "drawImage(image " + std::to_string(f.sheet.value) + ", ";
  auto cuts = [&](const NestSheetCell& cell) {
    const std::string needle = cut + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ", ";
    return count(f.calls, needle) + count(f.boxLayer, needle);
  };
  EXPECT_GE(cuts(nest_sheet::kTreeMature), 5u);
  EXPECT_EQ(cuts(nest_sheet::kTreeFresh), 1u);
  EXPECT_GE(cuts(nest_sheet::kTreeGrowing), 2u);
  EXPECT_EQ(cuts(nest_sheet::kTreeStump), 2u);  // the falling tree's and the felled one's
  for (const NestSheetCell* c : {&nest_sheet::kBoxPlain, &nest_sheet::kBoxDouble, &nest_sheet::kBoxQuad,
                                 &nest_sheet::kGrainSilo, &nest_sheet::kCornfield, &nest_sheet::kSunflowerField,
                                 &nest_sheet::kWoodIcon})
    EXPECT_EQ(cuts(*c), 1u) << c->name;
  EXPECT_EQ(cuts(nest_sheet::kTwigIcon), 3u);
  EXPECT_EQ(count(f.calls, "fillText(\"5400/12000\""), 1u);
  EXPECT_EQ(count(f.calls, ": x1.35\""), 1u);  // the twig multiplier line
}

TEST(NestFixtureScenes, TheTwigRoomIsDrawnFromItsMap) {
  const SceneFrame f = drawScene("twig-room");
  // The room's woven floor, cut from the scene sheet by the map.
  EXPECT_GE(count(f.calls, ", 0, 416, 48, 48, "), 88u);
}

TEST(NestFixtureScenes, TheCastleAtEvolutionSixShowsTheRescuedMonster) {
  const SceneFrame f = drawScene("castle-evolution-6");
  EXPECT_EQ(count(f.calls, "drawImage(image " + std::to_string(f.idle.value) + ", "), 1u);
  EXPECT_GE(count(f.calls, ", 168, 168)"), 1u);
}

}  // namespace
}  // namespace qwib
