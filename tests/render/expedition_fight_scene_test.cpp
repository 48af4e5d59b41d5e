// The render fixture's fight scenes on the fake canvas, with blank sheets of the real sizes' grids:
// the boss gets its plate, the pointer on it its label, the run its heads-up display.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/render/game_assets.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

bool anyDrawnCall(const std::vector<std::string>& calls, std::string_view needle) {
  for (const std::string& c : calls) {
    if (c.find(needle) != std::string::npos) return true;
  }
  return false;
}

TEST(ExpeditionFightScenes, DrawTheBossPlateTheLabelAndTheHud) {
  for (const std::string scene : {"fight-floor-1", "fight-night"}) {
    test::RenderRig rig;
    std::map<std::string, SheetFrameLists> lists;
    // Every creature sheet of the asset table as a blank 768 x 768 image, sliced as the game does.
    for (const SheetAsset& a : sheetAssets()) {
      const std::string url = a.url;
      if (url.find("/enemies/") == std::string::npos && std::string_view(a.field) != "parrotSprite") continue;
      rig.serve(url, 768, 768);
      const ImageId image = rig.images.load(url, nullptr);
      if (std::string_view(a.field) == "parrotSprite") {
        rig.context.parrotSprite = image;
        continue;
      }
      rig.context.enemySprites[a.field] = image;
      if (const SheetFramesSpec* spec = a.frames ? findSheetFrameSpec(a.frames) : nullptr) {
        if (spec->slicing != FrameSlicing::Atlas) lists[a.frames] = buildSlicedFrameLists(*spec, 768, 768);
      }
    }
    rig.finishLoads();
    for (auto& [field, l] : lists) rig.context.enemyFrames[field] = &l;
    test::SceneLists sceneLists;
    MapSize world;
    const int map = test::fillRenderScene(scene, rig.context, sceneLists, world);
    rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
    rig.frame();
    const auto calls = rig.frame();
    EXPECT_TRUE(anyDrawnCall(calls, "misc.enemyBadgeBoss")) << scene;  // the boss's plate (and its label's badge)
    EXPECT_TRUE(anyDrawnCall(calls, "misc.enemyHp")) << scene;         // the pointer rests on the boss
    EXPECT_TRUE(anyDrawnCall(calls, "340/900")) << scene;              // the experience bar
    EXPECT_TRUE(anyDrawnCall(calls, "1:35")) << scene;                 // the run timer
    EXPECT_GE(rig.renderer->expedition().preparedEnemies().size(), 2u) << scene;  // atlas sheets have no lists here
  }
}

}  // namespace
}  // namespace qwib
