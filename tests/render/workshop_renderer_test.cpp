// The nest workshop drawn from its render scene: the room and the bench of its stage from the
// sheet, the plank in flight, the counts and the pointer's saw.
#include "game/render/workshop_renderer.h"

#include <gtest/gtest.h>

#include "game/render/workshop_sheet.h"
#include "tests/e2e/render_fixture/render_scenes.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// Draw order is what this test pins down. The sheet is loaded and assigned to the view before the
// frame, since the sprites checked here come from it.
TEST(WorkshopRenderer, TheSceneDrawsTheRoomTheBenchStageAndTheCounts) {
  test::RenderRig rig;
  rig.serve(workshop_sheet::kUrl, workshop_sheet::kWidth, workshop_sheet::kHeight);
  const ImageId sheet = rig.images.load(workshop_sheet::kUrl, {});
  rig.finishLoads();
  rig.context.workshopView.emplace().sheet = sheet;
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("workshop", rig.context, lists, world);
  ASSERT_EQ(map, map_id::kNestWorkshop);
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  const std::vector<std::string> calls = rig.frame();
  // Builds the source rectangle as it appears in the text of a draw call. Animation frames lie
  // side by side, so frame 7 of a rect 10 wide at x 0 starts at x 70. The commas at both ends keep
  // a shorter number from matching inside a longer one.
  const auto source = [](const workshop_sheet::Rect& r, int frame = 0) {
    return ", " + std::to_string(r.x + frame * r.w) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + ", ";
  };
  const int room = test::findCall(calls, source(workshop_sheet::kRoom));
  const int bench = test::findCall(calls, source(workshop_sheet::kBench[1]));
  const int saw = test::findCall(calls, source(workshop_sheet::kSaw, 7));
  // findCall gives a position in the call list, or -1 when nothing matches, so rising positions
  // mean the bench covers the room and the saw covers the bench.
  EXPECT_GE(room, 0);
  EXPECT_GT(bench, room);
  EXPECT_GT(saw, bench);
  // Exactly one bench stage may be drawn; the other one must be missing from the whole frame.
  EXPECT_EQ(test::findCall(calls, source(workshop_sheet::kBench[0])), -1);
  EXPECT_GE(test::findCall(calls, source(workshop_sheet::kPlank)), 0);
  EXPECT_GE(test::findCall(calls, source(workshop_sheet::kCursorSaw)), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"Lv. 12\""), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"Planks 1,250\""), 0);
}

// No sheet is served or loaded here, yet the frame must still fill the backdrop and write the
// counts.
TEST(WorkshopRenderer, WithoutItsSheetOnlyTheBackdropAndTexts) {
  test::RenderRig rig;
  test::SceneLists lists;
  MapSize world;
  const int map = test::fillRenderScene("workshop", rig.context, lists, world);
  rig.renderer->generateBackground(map, 1280, 720, world.width, world.height);
  const std::vector<std::string> calls = rig.frame();
  EXPECT_GE(test::findCall(calls, std::string("fillStyle = \"") + WORKSHOP_BACKDROP + "\""), 0);
  EXPECT_GE(test::findCall(calls, "fillText(\"Wood 48\""), 0);
}

}  // namespace
}  // namespace qwib
