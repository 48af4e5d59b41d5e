// The treasure room in the camera's rules: its own zoom on arrival and across resizes,
// its wheel floor, the pan rectangle its view keeps to; and the mine as a fast-travel
// destination.
#include <gtest/gtest.h>

#include "game/mine/mine_treasure_view.h"
#include "game/world/camera.h"
#include "game/world/map_registry.h"
#include "game/world/travel.h"
#include "game/world/zoom.h"

namespace qwib {
namespace {

ZoomView treasureView(double w, double h, std::optional<double> defaultBefore = std::nullopt) {
  ZoomView v{map_id::kMineTreasureRoom, w, h, 1056, 1400, false};
  v.treasureDefaultBefore = defaultBefore;
  return v;
}

TEST(MineTreasureZoom, ArrivalAndResizesFollowTheRoomsDefaultUntilThePlayerZooms) {
  const MineTreasureRoomView desk = getMineTreasureRoomView(1280, 720);
  const MineTreasureRoomView phone = getMineTreasureRoomView(390, 844);
  // Arrival: the default, the pan dropped.
  ResizeZoom r = resizeZoomLimits(treasureView(1280, 720), 0.4, true);
  EXPECT_DOUBLE_EQ(r.zoom, desk.zoom);
  EXPECT_DOUBLE_EQ(r.minZoom, desk.minZoom);
  EXPECT_TRUE(r.dropsPan);
  // Still at the old default: the new size's default.
  r = resizeZoomLimits(treasureView(390, 844, desk.zoom), desk.zoom + 0.0005, false);
  EXPECT_DOUBLE_EQ(r.zoom, phone.zoom);
  EXPECT_TRUE(r.dropsPan);
  // A zoom of the player's own is kept, within the room's limits.
  r = resizeZoomLimits(treasureView(390, 844, desk.zoom), 1.1, false);
  EXPECT_DOUBLE_EQ(r.zoom, 1.1);
  EXPECT_FALSE(r.dropsPan);
  r = resizeZoomLimits(treasureView(390, 844, desk.zoom), 0.0001, false);
  EXPECT_DOUBLE_EQ(r.zoom, phone.minZoom);
  // The wheel reaches the same floor.
  EXPECT_DOUBLE_EQ(wheelZoomLimits(treasureView(1280, 720)).min, desk.minZoom);
}

TEST(MineTreasureCameraPan, TheViewsCentreStaysInsideThePanRectangle) {
  const MineViewBox pan = getMineTreasureRoomView(1280, 720).pan;
  CameraInput in;
  in.mapId = map_id::kMineTreasureRoom;
  in.zoom = 1;
  in.screenWidth = 1280;
  in.screenHeight = 720;
  in.worldWidth = 1056;
  in.worldHeight = 1400;
  in.playerX = 528;
  in.playerY = 320;
  in.panRect = Rect{pan.left, pan.top, pan.right, pan.bottom};
  in.manualX = -5000;
  in.manualY = 5000;
  const CameraPlacement far = placeCamera(in);
  EXPECT_DOUBLE_EQ(far.x, pan.left - 640);
  EXPECT_DOUBLE_EQ(far.y, pan.bottom - 360);
  ASSERT_TRUE(far.manualX);
  EXPECT_DOUBLE_EQ(*far.manualX, pan.left - 640);
  // Following, the bird is kept in view down to the deepest card.
  in.manualX.reset();
  in.manualY.reset();
  in.playerY = 1330;
  EXPECT_DOUBLE_EQ(placeCamera(in).y, 1330 - 360);
}

TEST(MineDungeonFastTravel, ListedLastOnceTheEntranceIsOpen) {
  TravelFacts f;
  f.currentMap = map_id::kMeadow;
  f.expeditionUnlocked = true;
  EXPECT_TRUE(fastTravelDestinations(f).back().key != "mineDungeon");
  f.floorOneMineEntranceOpened = true;
  const auto open = fastTravelDestinations(f);
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.back().key, "mineDungeon");
  EXPECT_EQ(open.back().mapId, map_id::kSecretRoom1);
  EXPECT_EQ(open.back().labelKey, "maps.mineDungeon");
  EXPECT_EQ(open.back().accent, "#8aa1b1");
  f.currentMap = map_id::kSecretRoom1;
  EXPECT_TRUE(fastTravelDestinations(f).back().key != "mineDungeon") << "not offered where it leads";
}

}  // namespace
}  // namespace qwib
