// The seagull fleet on the fake canvas: the sheet's row by state, the bridge-gulls scene's three
// gulls each with its own rod, and an expedition gull beside its spot only when on its floor.
#include "game/render/seagull_renderer.h"

#include <gtest/gtest.h>

#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

TEST(SeagullRenderer, RowsByState) {
  struct Case {
    const char* state;
    double t;
    int row, column;
  };
  const Case cases[] = {
      {"walk", 0.25, 0, 2}, {"flap", 0.35, 2, 3}, {"glide", 0.45, 3, 2},
      {"idle", 3, 0, 0},    {"idle", 7.5, 1, 1},  {"idle", 19.9, 1, 3},  // the last 3 s of every 10 look about
  };
  for (const Case& c : cases) {
    const SeagullRenderer::GullFrame f = SeagullRenderer::gullFrame(c.state, c.t);
    EXPECT_EQ(f.row, c.row) << c.state << " " << c.t;
    EXPECT_EQ(f.column, c.column) << c.state << " " << c.t;
  }
}

TEST(SeagullRenderer, TheBridgeGullsSceneDrawsThreeGullsWithTheirRods) {
  test::RenderRig rig;
  rig.serve(kSeagullSheetUrl, 128, 128);
  rig.context.seagullSprite = rig.images.load(kSeagullSheetUrl, nullptr);
  rig.finishLoads();
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("bridge-gulls", rig.context, lists, world);
  ASSERT_EQ(map, map_id::kBridge);
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  const std::vector<std::string> calls = rig.frame();
  const std::string sheet = "drawImage(image " + std::to_string(rig.context.seagullSprite.value) + ",";
  EXPECT_EQ(test::countCalls(calls, sheet), 3);
  // Each rod in its own colour: the simple, the pro and the green rod.
  for (const char* rod : {"strokeStyle = \"#926449\"", "strokeStyle = \"#4a78d0\"", "strokeStyle = \"#4f9c8a\""})
    EXPECT_GE(test::findCall(calls, rod), 0) << rod;

  // Off the bridge nothing of the bridge fleet is drawn.
  rig.context.currentMap = map_id::kMeadow;
  rig.renderer->generateBackground(map_id::kMeadow, 1280, 720, world.width, world.height);
  EXPECT_EQ(test::countCalls(rig.frame(), sheet), 0);
}

TEST(SeagullRenderer, AnExpeditionGullStandsOnlyOnItsFloor) {
  test::RenderRig rig;
  rig.serve(kSeagullSheetUrl, 128, 128);
  rig.context.seagullSprite = rig.images.load(kSeagullSheetUrl, nullptr);
  rig.finishLoads();
  SeagullRenderer renderer(rig.images);
  RenderSeagull gull;
  gull.floor = 2;
  gull.x = 300;
  gull.y = 400;
  gull.targetX = 360;
  gull.targetY = 380;
  rig.context.assignedExpeditionSeagulls = {gull};
  const auto draw = [&] {
    CanvasContext ctx = rig.canvas.context(rig.main);
    rig.backend.clearCommands();
    renderer.drawAssignedExpeditionSeagulls(ctx, rig.context);
    rig.canvas.flush();
    return rig.backend.calls(rig.main);
  };
  const std::string sheet = "drawImage(image " + std::to_string(rig.context.seagullSprite.value) + ",";
  EXPECT_EQ(test::countCalls(draw(), sheet), 0);
  rig.context.assignedExpeditionSeagulls[0].onScreen = true;
  const std::vector<std::string> calls = draw();
  EXPECT_EQ(test::countCalls(calls, sheet), 1);
  EXPECT_GE(test::findCall(calls, "fillRect(357"), 0) << "the bobber floats on the spot";
}

}  // namespace
}  // namespace qwib
