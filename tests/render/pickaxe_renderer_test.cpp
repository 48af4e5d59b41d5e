// The mine room's hand-mining drawing: the spark's frames and fade, the pointer's swing and
// reduced-motion blink, and what a frame draws of the puffs, the bats and the pickaxe.
#include "game/render/pickaxe_renderer.h"

#include <gtest/gtest.h>

#include "game/render/mine_hand_sheet.h"
#include "game/world/map_registry.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

namespace mhs = mine_hand_sheet;

// Four frames share the progress in equal quarters: 0.6 × 4 = 2.4 gives frame 2, and progress 1 or
// beyond stays on frame 3. Reduced motion holds frame 1 throughout, while the fade is 1 −
// progress, stopped at 0.
TEST(PickaxeRenderer, SparkFramesAndFades) {
  struct Case {
    double progress;
    int frame, stillFrame;
    double alpha;
  };
  const Case cases[] = {{0, 0, 1, 1}, {0.3, 1, 1, 0.7}, {0.6, 2, 1, 0.4}, {0.99, 3, 1, 0.01}, {1, 3, 1, 0}, {5, 3, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PickaxeRenderer::sparkFrame(c.progress, false), c.frame) << c.progress;
    EXPECT_EQ(PickaxeRenderer::sparkFrame(c.progress, true), c.stillFrame) << c.progress;
    EXPECT_NEAR(PickaxeRenderer::sparkAlpha(c.progress), c.alpha, 1e-9) << c.progress;
  }
}

// Ages are seconds since the click, and −1 means no click is running. The end times are exclusive:
// at exactly 0.18 s the swing is already over, and at exactly 0.09 s the blinked pointer is back.
TEST(PickaxeRenderer, APointerClickSwingsFor180MsOrBlinksFor90Ms) {
  EXPECT_EQ(PickaxeRenderer::cursorSwingAngle(-1, false), 0);
  EXPECT_GT(PickaxeRenderer::cursorSwingAngle(0.09, false), 0.5);
  EXPECT_EQ(PickaxeRenderer::cursorSwingAngle(0.18, false), 0);
  EXPECT_EQ(PickaxeRenderer::cursorSwingAngle(0.09, true), 0);  // no swing with reduced motion
  EXPECT_TRUE(PickaxeRenderer::cursorShown(0.05, false));
  EXPECT_FALSE(PickaxeRenderer::cursorShown(0.05, true));
  EXPECT_TRUE(PickaxeRenderer::cursorShown(0.09, true));
  EXPECT_TRUE(PickaxeRenderer::cursorShown(-1, true));
  // The held pickaxe winds up, strikes past its rest and comes back.
  const double rest = PickaxeRenderer::heldSwingAngle(-1, false);
  EXPECT_LT(PickaxeRenderer::heldSwingAngle(0.06, false), rest);
  EXPECT_GT(PickaxeRenderer::heldSwingAngle(0.12, false), rest);
  EXPECT_EQ(PickaxeRenderer::heldSwingAngle(0.3, false), rest);
  EXPECT_EQ(PickaxeRenderer::heldSwingAngle(0.12, true), rest);
}

// Matches the source rectangle inside a drawImage call. The leading comma keeps column 0 from
// matching the tail of a larger number such as 160, and the image and destination stay open, so
// draws are counted wherever they land.
std::string cell(double x, double y) {
  return ", " + std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y)) + ", 16, 16, ";
}

TEST(PickaxeRenderer, AFrameDrawsThePuffsTheBatsThePickaxeAndThePointer) {
  test::RenderRig rig;
  rig.serve(mhs::kUrl, 80, 80);
  const ImageId sheet = rig.images.load(mhs::kUrl, {});
  rig.finishLoads();
  rig.show(map_id::kMineRoom);
  rig.context.playerX = 500;
  rig.context.playerY = 600;
  MineHandView view;
  view.sheet = sheet;
  view.pickaxe = true;
  view.effects = {{false, 520, 560, 0.6, 2}, {true, 600, 560, 0.2, 3}, {true, 700, 560, 0.8, 3}};
  view.bats = {{100, 200, 3, false, 1}, {300, 220, 0, true, 0.5}};
  // The context keeps a pointer, so the view has to outlive the frames drawn from it, and the
  // changes made to it further down show in the next frame without being set again.
  rig.context.mineHand = &view;
  std::vector<std::string> calls = rig.frame();
  EXPECT_EQ(test::countCalls(calls, cell(0, mhs::kPickaxeY)), 1);  // held; no pointer off the ores
  EXPECT_EQ(test::countCalls(calls, cell(32, mhs::kSparkY)), 1);   // the hit at 0.6
  // Breaks: three chunks each; the spark only in the first 65 %.
  for (int i = 0; i < mhs::kDebrisFrames; ++i) EXPECT_EQ(test::countCalls(calls, cell(16 * i, mhs::kDebrisY)), 2);
  // A break's spark plays over that 65 % rather than the whole break: 0.2 / 0.65 is about 0.31,
  // which is frame 1 and so x 16 on the sheet.
  EXPECT_EQ(test::countCalls(calls, cell(16, mhs::kSparkY)), 1);  // the early break's spark
  // Counts the 16 × 16 cells of the whole frame, so an extra draw would show: held pickaxe, hit
  // spark, six chunks, break spark and two bats make 11.
  EXPECT_EQ(test::countCalls(calls, "16, 16, "), 1 + 1 + 6 + 1 + 2);
  EXPECT_EQ(test::countCalls(calls, cell(48, mhs::kBatCaveY)), 1);
  EXPECT_EQ(test::countCalls(calls, cell(0, mhs::kBatCaveY)), 1);

  view.cursor = true;
  view.cursorX = 640;
  view.cursorY = 360;
  view.caveBats = false;
  calls = rig.frame();
  EXPECT_EQ(test::countCalls(calls, cell(0, mhs::kPickaxeY)), 2);
  EXPECT_EQ(test::countCalls(calls, cell(48, mhs::kBatNightY)), 1);
  // Age 0.03 is inside the 0.09 s blink, so the pointer's pickaxe goes and the held one remains.
  view.reducedMotion = true;
  view.cursorSwingAge = 0.03;  // blinked out
  calls = rig.frame();
  EXPECT_EQ(test::countCalls(calls, cell(0, mhs::kPickaxeY)), 1);
}

TEST(PickaxeRenderer, TheFixtureSceneShowsPickaxePointerPuffsAndBatsOverTheOre) {
  test::RenderRig rig;
  rig.serve(mhs::kUrl, 80, 80);
  MineHandView loading;
  loading.sheet = rig.images.load(mhs::kUrl, {});
  rig.finishLoads();
  rig.context.mineHand = &loading;
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("mine-hand", rig.context, lists, world);
  ASSERT_EQ(map, map_id::kMineRoom);
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  const std::vector<std::string> calls = rig.frame();
  EXPECT_EQ(test::countCalls(calls, cell(0, mhs::kPickaxeY)), 2);  // held and the pointer
  EXPECT_EQ(test::countCalls(calls, cell(16, mhs::kBatCaveY)) + test::countCalls(calls, cell(48, mhs::kBatCaveY)) +
                test::countCalls(calls, cell(0, mhs::kBatCaveY)),
            3);
  EXPECT_GE(test::countCalls(calls, cell(16, mhs::kDebrisY)), 1);
  // The pointer comes after the world's puffs: it is the last pickaxe drawn.
  const int lastPickaxe = [&] {
    int at = -1;
    // Each search starts one past the previous match and ends at −1, leaving the index of the last
    // match.
    for (int i = test::findCall(calls, cell(0, mhs::kPickaxeY)); i >= 0; i = test::findCall(calls, cell(0, mhs::kPickaxeY), i + 1))
      at = i;
    return at;
  }();
  EXPECT_GT(lastPickaxe, test::findCall(calls, cell(16, mhs::kDebrisY)));
}

}  // namespace
}  // namespace qwib
