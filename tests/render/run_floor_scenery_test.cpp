// The run floors narrow their long y-sorted lists to the view before drawing: what stands there
// is drawn as on any other map, behind or in front of the bird by depth, and a reloaded list is
// drawn from the new objects.
#include <gtest/gtest.h>

#include "game/render/sprite_assets.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

using test::findCall;
using test::sprite;

MapObject floorScenery(std::string id, double x, double y, double size) {
  MapObject o = sprite(std::move(id), "assets/tree.png", x, y, size, size, "ysort");
  o.preserveSpriteColors = true;  // the night floor draws it as it is
  return o;
}

struct RunFloorSceneryRig : test::RenderRig {
  explicit RunFloorSceneryRig(int mapId) {
    serve("assets/tree.png", 32, 32);
    serve(kPigeonSheetUrl, 128, 128);
    context.spriteSheet = images.load(kPigeonSheetUrl, nullptr);
    context.spriteLoaded = true;
    context.playerX = 600;
    context.playerY = 400;
    mapObjects.setMapObjects(mapId, {floorScenery("behind", 700, 350, 32), floorScenery("front", 760, 500, 16)});
    show(mapId, 2000, 4000);
    frame();  // starts the loads
    finishLoads();
  }
};

// The meadow is the reference: its y-sorted scenery draws the same frame.
TEST(RunFloorScenery, DrawsItsYSortedObjectsAroundTheBirdAsTheMeadowDoes) {
  for (const int mapId : {map_id::kMeadow, 6, 7, 10, 11, 12, 13, 23, 27, map_id::kEdenNight}) {
    SCOPED_TRACE(testing::Message() << "map " << mapId);
    RunFloorSceneryRig rig(mapId);
    const auto calls = rig.frame();
    const int behind = findCall(calls, ", 0, 0, 32, 32, 668, 286, 64, 64)");
    const int pigeon = findCall(calls, "-52.8, -52.8, 105.6, 105.6)");
    const int front = findCall(calls, ", 0, 0, 16, 16, 744, 468, 32, 32)");
    ASSERT_GE(behind, 0) << "the object above the bird is not drawn";
    ASSERT_GE(front, 0) << "the object below the bird is not drawn";
    ASSERT_GE(pigeon, 0);
    EXPECT_LT(behind, pigeon);
    EXPECT_LT(pigeon, front);
  }
}

TEST(RunFloorScenery, AReloadedFloorDrawsItsNewObjectsOnly) {
  RunFloorSceneryRig rig(6);
  rig.frame();
  rig.mapObjects.setMapObjects(6, {floorScenery("moved", 300, 600, 32)});
  const auto calls = rig.frame();
  EXPECT_GE(findCall(calls, ", 0, 0, 32, 32, 268, 536, 64, 64)"), 0) << "the new object is not drawn";
  EXPECT_LT(findCall(calls, ", 0, 0, 32, 32, 668, 286, 64, 64)"), 0) << "a replaced object is still drawn";
  EXPECT_LT(findCall(calls, ", 0, 0, 16, 16, 744, 468, 32, 32)"), 0) << "a replaced object is still drawn";
}

}  // namespace
}  // namespace qwib
