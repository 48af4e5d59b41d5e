// The mine rooms' floors: the treasure room's tiles with their share of variants, and the
// mine room's floor drawn again in its area's colours when the area changes.
#include <gtest/gtest.h>

#include <string>

#include "game/base/random.h"
#include "game/render/map_background_renderer.h"
#include "game/render/mine_ore_art.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

struct MineFloorRig {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  Random random{7};
  MapBackgroundRenderer bg{canvas, images, random};
  CanvasId target = canvas.createCanvas(1280, 720);

  // One frame of the map; the calls that painted its world picture.
  std::vector<std::string> show(int mapId, double area) {
    RenderContext c;
    c.currentMap = mapId;
    c.width = 1280;
    c.height = 720;
    c.state = RenderStateView{};
    c.state->mineArea = area;
    bg.resize(1056, 1400, 1280, 720);
    backend.clearCommands();
    bg.render(canvas.context(target), c);
    canvas.flush();
    return backend.calls(bg.getCanvas());
  }
};

int countStarting(const std::vector<std::string>& calls, const std::string& prefix) {
  int n = 0;
  for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0;
  return n;
}

std::string floorFill(double area) {
  const auto c = mine_ore_art::areaLook(area).palette.floor;
  return "fillStyle = \"rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ", 1)\"";
}

TEST(MineFloor, TheTreasureRoomIsTiledOnceItsSheetHasLoaded) {
  MineFloorRig r;
  r.images.serveImage("assets/tileset/tileset12.png", 256, 544);
  auto calls = r.show(map_id::kMineTreasureRoom, 0);
  EXPECT_GE(test::findCall(calls, "fillStyle = \"#51576c\""), 0) << "its colour until the sheet loads";
  EXPECT_EQ(countStarting(calls, "drawImage("), 0);
  r.images.completeAll();
  calls = r.show(map_id::kMineTreasureRoom, 0);
  // 64-pixel cells over the picture (the world, widened to the 1280-pixel view).
  const CanvasSize size = r.bg.getSize();
  const int cells = ((size.width + 63) / 64) * ((size.height + 63) / 64);
  EXPECT_EQ(size.height, 1400);
  EXPECT_EQ(countStarting(calls, "drawImage("), cells);
  const int variants = cells - test::countCalls(calls, ", 0, 160, 32, 32, ");
  EXPECT_GT(variants, cells / 20);
  EXPECT_LT(variants, cells / 5);
}

TEST(MineFloor, TheMineRoomTakesItsAreasFloorColourAndIsRedrawnWhenTheAreaChanges) {
  MineFloorRig r;
  auto calls = r.show(map_id::kMineRoom, 0);
  EXPECT_GE(test::findCall(calls, floorFill(0)), 0);
  calls = r.show(map_id::kMineRoom, 0);
  EXPECT_TRUE(calls.empty()) << "the same area keeps its picture";
  calls = r.show(map_id::kMineRoom, 12);
  EXPECT_GE(test::findCall(calls, floorFill(12)), 0);
  EXPECT_NE(floorFill(0), floorFill(12));
}

}  // namespace
}  // namespace qwib
