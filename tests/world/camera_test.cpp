// Where the view goes on each kind of map.
#include "game/world/camera.h"

#include <gtest/gtest.h>

#include "game/world/castle_stage.h"
#include "game/world/map_registry.h"
#include "game/world/zoom.h"

namespace qwib {
namespace {

CameraInput view(int map, double worldW, double worldH, double px, double py, double zoom = 1) {
  CameraInput in;
  in.mapId = map;
  in.zoom = zoom;
  in.screenWidth = 1280;
  in.screenHeight = 720;
  in.worldWidth = worldW;
  in.worldHeight = worldH;
  in.playerX = px;
  in.playerY = py;
  return in;
}

TEST(CameraModes, EachKindOfMapGetsItsMode) {
  const struct {
    int map;
    CameraMode mode;
  } cases[] = {
      {map_id::kMeadow, CameraMode::FixedStage},
      {map_id::kCastle, CameraMode::FixedStage},
      {map_id::kSunflowerField, CameraMode::ManualPan},
      {map_id::kNest, CameraMode::ManualPan},
      {map_id::kFloor1, CameraMode::ManualPan},
      {map_id::kSecretRoom1, CameraMode::MineSecretEntry},
      {map_id::kMineRoom, CameraMode::MineCentered},
      {map_id::kSecretRoom3, CameraMode::FixedStage},
      {map_id::kSecretRoom2, CameraMode::SecretRoomBounds},
      {map_id::kMineTreasureRoom, CameraMode::ManualPan},
      {map_id::kBridge, CameraMode::WorldClamp},
      {map_id::kNoMap, CameraMode::WorldClamp},
  };
  for (const auto& c : cases) EXPECT_EQ(cameraModeFor(c.map), c.mode) << c.map;
  EXPECT_EQ(cameraModeName(CameraMode::SecretRoomBounds), "secret-room-bounds");
}

TEST(CameraPlacement, FollowsTheBirdWithinEachMapsRule) {
  const struct {
    const char* name;
    CameraInput in;
    double x, y;
  } cases[] = {
      // A fixed stage wider than the view is centred across, followed and clamped down.
      {"meadow", view(map_id::kMeadow, 1056, 792, 528, 396), -112, 36},
      {"meadow, bird at the bottom", view(map_id::kMeadow, 1056, 792, 528, 780), -112, 72},
      // The castle centres on its anchor whatever the bird does.
      {"castle", view(map_id::kCastle, 1600, 1152, 100, 100), 0, 216},
      // The echo field's anchor holds only up to its zoom.
      {"echo field at its anchor zoom", view(map_id::kEchoField, 1600, 1200, 100, 100, 0.9), 800 - 1280 / 0.9 / 2,
       600 - 720 / 0.9 / 2},
      {"echo field zoomed in past it", view(map_id::kEchoField, 1600, 1200, 100, 100, 0.95), 0, 0},
      // World clamp: followed and held inside the world.
      {"bridge", view(map_id::kBridge, 3000, 1400, 420, 600), 0, 240},
      {"bridge far right", view(map_id::kBridge, 3000, 1400, 2990, 600), 1720, 240},
      {"no map, view larger", view(map_id::kNoMap, 1056, 600, 500, 300), 0, 0},
      // The nest is centred across on the world and never centred down.
      {"nest", view(map_id::kNest, 1600, 2112, 100, 1000), 160, 640},
      {"nest zoomed out", view(map_id::kNest, 1600, 2112, 100, 1000, 0.3), (1600 - 1280 / 0.3) / 2, 0},
      // Manual-pan maps clamp the follow to 0 .. world - view.
      {"sunflower field", view(map_id::kSunflowerField, 4000, 2000, 60, 650), 0, 290},
      {"mine secret entry", view(map_id::kSecretRoom1, 1056, 792, 0, 0), 528 - 640, 424 - 360},
      {"mine room", view(map_id::kMineRoom, 1056, 792, 0, 0, 2), 528 - 320, 468 - 180},
      // A secret room held in its room: wider views centred, narrower clamped.
      {"secret room", view(map_id::kSecretRoom2, 1056, 792, 1000, 700), -112, 72},
      {"secret room zoomed", view(map_id::kSecretRoom2, 1056, 792, 1000, 700, 2), 1056 - 640, 792 - 360},
  };
  for (const auto& c : cases) {
    const CameraPlacement p = placeCamera(c.in);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.name;
  }
}

TEST(CameraPlacement, MobileCastleAndFieldArrivalCentreOnTheirPoints) {
  CameraInput castle = view(map_id::kCastle, 1600, 1152, 100, 100);
  castle.mobile = true;
  castle.evolutionCount = 3;
  EXPECT_DOUBLE_EQ(placeCamera(castle).x, 160);  // the world's centre, not the anchor
  castle.evolutionCount = 6;
  EXPECT_DOUBLE_EQ(placeCamera(castle).x, 0);

  CameraInput desert = view(map_id::kDesertMeadow, 1267, 855, 100, 100);
  desert.fieldArrivalActive = true;
  EXPECT_DOUBLE_EQ(placeCamera(desert).x, 1267 / 2.0 - 640);
  desert.fieldArrivalAnchorX = 900;
  desert.fieldArrivalAnchorY = 300;
  EXPECT_DOUBLE_EQ(placeCamera(desert).x, 900 - 640);
  EXPECT_DOUBLE_EQ(placeCamera(desert).y, 300 - 360);
}

// The box on screen, in logical screen pixels.
Rect onScreen(const Rect& world, const CameraPlacement& camera, double zoom) {
  return {(world.left - camera.x) * zoom, (world.top - camera.y) * zoom, (world.right - camera.x) * zoom,
          (world.bottom - camera.y) * zoom};
}

TEST(CastleStage, TheMonsterPanelStaysInsideTheGameAreaAtEveryZoom) {
  // Game areas of common windows: the window less the shop panel (260 wide; 190 on a short or
  // narrow screen; 72 minimised; under the map, 40 % high, on a portrait phone).
  const struct {
    const char* name;
    double width, height;
    bool mobile;
  } areas[] = {
      {"1280 x 720", 1020, 720, false},         {"1280 x 720, shop minimised", 1208, 720, false},
      {"960 x 540 (the host's least)", 700, 540, false}, {"1920 x 1080", 1660, 1080, false},
      {"1024 x 768", 764, 768, false},          {"phone 844 x 390", 654, 390, true},
      {"phone 390 x 844", 390, 506, true},      {"tablet 1024 x 768", 764, 768, true},
  };
  for (const auto& a : areas) {
    const ZoomView zv{map_id::kCastle, a.width, a.height, 1600, 1152, a.mobile};
    const ZoomLimits limits = wheelZoomLimits(zv);
    const double arrival = resizeZoomLimits(zv, 1, true).zoom;
    for (double zoom : {arrival, limits.min, limits.max, resizeZoomLimits(zv, 9, false).zoom}) {
      for (double evolution : {0.0, 4.0}) {
        CameraInput in = view(map_id::kCastle, 1600, 1152, 300, 700, zoom);
        in.screenWidth = a.width;
        in.screenHeight = a.height;
        in.mobile = a.mobile;
        in.evolutionCount = evolution;
        const Rect box = onScreen(castle_stage::kMonsterPanel, placeCamera(in), zoom);
        EXPECT_TRUE((Rect{0, 0, a.width, a.height}.contains(box)))
            << a.name << " at zoom " << zoom << ": " << box.left << ".." << box.right << " x " << box.top << ".."
            << box.bottom;
      }
    }
  }
}

TEST(CastleStage, TheStagePanelStaysInViewWhereThereIsRoom) {
  CameraInput in = view(map_id::kCastle, 1600, 1152, 300, 700);
  in.screenWidth = 1020;  // 1280 x 720 beside the shop
  const CameraPlacement p = placeCamera(in);
  EXPECT_TRUE((Rect{0, 0, 1020, 720}.contains(onScreen(castle_stage::kInterface, p, 1))));
  // From the rescue on the monster stands at the anchor, and the camera centres on it.
  in.evolutionCount = 6;
  EXPECT_DOUBLE_EQ(placeCamera(in).x, 640 - 510);
}

TEST(CameraPlacement, AManualPanIsClampedAndWrittenBack) {
  CameraInput in = view(map_id::kSunflowerField, 4000, 2000, 60, 650);
  in.manualX = 5000;
  in.manualY = -50;
  const CameraPlacement p = placeCamera(in);
  EXPECT_DOUBLE_EQ(p.x, 4000 - 1280);
  EXPECT_DOUBLE_EQ(p.y, 0);
  ASSERT_TRUE(p.manualX && p.manualY);
  EXPECT_DOUBLE_EQ(*p.manualX, 4000 - 1280);
  EXPECT_DOUBLE_EQ(*p.manualY, 0);
  // Only manual-pan maps take a manual position.
  CameraInput meadow = view(map_id::kMeadow, 1056, 792, 528, 396);
  meadow.manualX = 300;
  EXPECT_FALSE(placeCamera(meadow).manualX);
  EXPECT_DOUBLE_EQ(placeCamera(meadow).x, -112);
}

}  // namespace
}  // namespace qwib
