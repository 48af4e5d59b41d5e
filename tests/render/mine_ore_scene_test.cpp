// The render fixture's ore sheet through the whole renderer on the fake canvas: every ore of
// the sheet is baked and drawn, the giant's bar shows its HP.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

size_t countOreCalls(const std::vector<std::string>& calls, const std::string& needle) {
  return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(needle) != std::string::npos; });
}

TEST(MineOreScene, TheSheetDrawsEveryOreAndTheGiantsBar) {
  test::RenderRig rig{test::preloadedMapData(test::compiledAssetMapData())};
  rig.finishLoads();
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("mine-ores", rig.context, lists, world);
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  rig.frame();
  rig.finishLoads();
  const std::vector<std::string> calls = rig.frame();
  const size_t ores = test::mineOreSheetScene().ores.size();
  EXPECT_GE(countOreCalls(calls, "drawImage(canvas "), ores);
  EXPECT_EQ(countOreCalls(calls, "fillText(\"40 / 100\""), 1u);
  EXPECT_EQ(countOreCalls(calls, "fillText(\"golden rare\""), 1u);
}

}  // namespace
}  // namespace qwib
