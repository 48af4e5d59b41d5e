/*
 * Picks a camera mode from the map id, then computes the view's top-left corner by that mode's
 * rule. The screen size is divided by the zoom first, so everything after that is in world units.
 * Nothing is kept between calls: a manual pan comes in with the input and goes back, clamped, in
 * the result for the caller to store.
 */
#include "game/world/camera.h"

#include <algorithm>
#include <cmath>

#include "game/world/castle_stage.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The range a view corner may take on one axis. `min` must not exceed `max`, as `std::clamp`
// requires.
struct AxisBounds {
  double min = 0;
  double max = 0;
};

// 0 .. world - view; a view larger than the world is centred on it.
AxisBounds panBounds(double world, double view) {
  // Equal ends lock the axis, so a pan cannot move it: a view of 1200 over a world of 1000 gives
  // -100 for both.
  if (view > world) {
    const double centred = -(view - world) / 2;
    return {centred, centred};
  }
  return {0, world - view};
}

double clampTo(double value, AxisBounds b) { return std::clamp(value, b.min, b.max); }

// 0 .. world - view, the top-left corner when the view is larger.
double clampToWorld(double value, double world, double view) {
  // The inner `max` keeps the upper end from falling below 0 when the view is larger than the
  // world.
  return std::clamp(value, 0.0, std::max(0.0, world - view));
}

double centredOn(double point, double view) { return point - view / 2; }

// A view wider than the room is centred on it, else held inside it.
double inRoom(double follow, double roomStart, double roomSize, double view) {
  // A room from 100 with size 200 under a view of 300 gives 100 - 50 = 50, leaving 50 on each
  // side.
  if (view > roomSize) return roomStart + (roomSize - view) / 2;
  return std::clamp(follow, roomStart, roomStart + roomSize - view);
}

// The view moved as little as it takes to hold [lo, hi] with the margin around it; a
// span longer than the view is centred.
double holdInView(double camera, double view, double lo, double hi) {
  lo -= castle_stage::kViewMargin;
  hi += castle_stage::kViewMargin;
  if (hi - lo > view) return (lo + hi - view) / 2;
  // The lower end is where `hi` touches the far edge, the upper where `lo` touches the near one;
  // the check above keeps them in order. With 100 to 300 after the margins and a view of 400, the
  // camera may lie from -100 to 100, so 150 becomes 100.
  return std::clamp(camera, hi - view, lo);
}

// Below the rescue the castle's interface stands right of the anchor, past the edge of
// a view centred there beside the shop: the whole of it is held in view where it fits,
// else the monster with its bar and feed button.
void keepCastleInterfaceInView(CameraPlacement& out, double viewW, double viewH) {
  using castle_stage::kInterface, castle_stage::kMonsterPanel;
  // Each axis chooses for itself, so a wide, low view can hold the whole interface across but only
  // the monster panel down.
  const double margins = 2 * castle_stage::kViewMargin;
  const Rect& across = kInterface.right - kInterface.left + margins <= viewW ? kInterface : kMonsterPanel;
  const Rect& down = kInterface.bottom - kInterface.top + margins <= viewH ? kInterface : kMonsterPanel;
  out.x = holdInView(out.x, viewW, across.left, across.right);
  out.y = holdInView(out.y, viewH, down.top, down.bottom);
}

}  // namespace

std::string_view cameraModeName(CameraMode mode) {
  switch (mode) {
    case CameraMode::ManualPan:
      return "manual-pan";
    case CameraMode::MineSecretEntry:
      return "mine-secret-entry";
    case CameraMode::MineCentered:
      return "mine-centered";
    case CameraMode::FixedStage:
      return "fixed-stage";
    case CameraMode::SecretRoomBounds:
      return "secret-room-bounds";
    case CameraMode::WorldClamp:
      return "world-clamp";
  }
  return "world-clamp";
}

// The first match wins, so the order is part of the rule. A map registered as a fixed stage stays
// one even if it is also a secret room, while `mapUsesFixedStage` is asked only after the secret
// rooms are ruled out.
CameraMode cameraModeFor(int mapId) {
  if (mapUsesManualPan(mapId)) return CameraMode::ManualPan;
  if (mapId == map_id::kSecretRoom1) return CameraMode::MineSecretEntry;
  if (mapId == map_id::kMineRoom) return CameraMode::MineCentered;
  if (getMapCameraMode(mapId) == MapCameraMode::FixedStage) return CameraMode::FixedStage;
  if (isSecretRoomMap(mapId)) return CameraMode::SecretRoomBounds;
  if (mapUsesFixedStage(mapId)) return CameraMode::FixedStage;
  return CameraMode::WorldClamp;
}

CameraPlacement placeCamera(const CameraInput& in) {
  // A zoom of zero or less counts as 1, which keeps the divisions valid. A screen of 800 at zoom 2
  // sees 400 world units, so a bird at 500 puts the corner at 300.
  const double zoom = in.zoom > 0 ? in.zoom : 1;
  const double viewW = in.screenWidth / zoom;
  const double viewH = in.screenHeight / zoom;
  const bool nest = in.mapId == map_id::kNest;
  // The nest is centred across whatever the bird's x; only its y is followed.
  const double followX = nest ? (in.worldWidth - viewW) / 2 : centredOn(in.playerX, viewW);
  const double followY = centredOn(in.playerY, viewH);

  CameraPlacement out;
  out.mode = cameraModeFor(in.mapId);
  switch (out.mode) {
    case CameraMode::ManualPan: {
      AxisBounds bx = panBounds(in.worldWidth, viewW);
      AxisBounds by = panBounds(in.worldHeight, viewH);
      // A view taller than the nest is held at the top edge instead of being centred.
      if (nest && viewH > in.worldHeight) by = {0, 0};
      // The rectangle limits the view's centre, so both ends shift by half the view: 200 to 600
      // with a view of 400 allows corners from 0 to 400. It replaces the world bounds, and the
      // `max` keeps the range valid if the sides are reversed.
      if (in.panRect) {
        bx = {in.panRect->left - viewW / 2, std::max(in.panRect->left, in.panRect->right) - viewW / 2};
        by = {in.panRect->top - viewH / 2, std::max(in.panRect->top, in.panRect->bottom) - viewH / 2};
      }
      // Each axis is separate: one without a manual value follows the bird within the same bounds.
      if (in.manualX) out.manualX = clampTo(*in.manualX, bx);
      if (in.manualY) out.manualY = clampTo(*in.manualY, by);
      out.x = out.manualX.value_or(clampTo(followX, bx));
      out.y = out.manualY.value_or(clampTo(followY, by));
      break;
    }
    case CameraMode::MineSecretEntry:
      out.x = centredOn(528, viewW);
      out.y = centredOn(424, viewH);
      break;
    case CameraMode::MineCentered:
      out.x = centredOn(528, viewW);
      out.y = centredOn(468, viewH);
      break;
    case CameraMode::SecretRoomBounds: {
      const Rect room = in.secretRoom.value_or(Rect{0, 0, DEFAULT_WORLD_SIZE.width, DEFAULT_WORLD_SIZE.height});
      out.x = inRoom(followX, room.left, room.right - room.left, viewW);
      out.y = inRoom(followY, room.top, room.bottom - room.top, viewH);
      break;
    }
    case CameraMode::FixedStage: {
      const bool fieldArrival =
          in.fieldArrivalActive && (in.mapId == map_id::kDesertMeadow || in.mapId == map_id::kEchoField);
      // The cases go by priority: the early castle on mobile, then a field arrival, then the map's
      // own anchor. The first two centre on their point without clamping to the world.
      if (in.mobile && in.mapId == map_id::kCastle && in.evolutionCount < 6) {
        out.x = centredOn(in.worldWidth / 2, viewW);
        out.y = centredOn(in.worldHeight / 2, viewH);
      } else if (fieldArrival) {
        out.x = centredOn(in.fieldArrivalAnchorX.value_or(in.worldWidth / 2), viewW);
        out.y = centredOn(in.fieldArrivalAnchorY.value_or(in.worldHeight / 2), viewH);
      } else {
        const auto anchor = getMapCameraAnchor(in.mapId, zoom);
        // An anchor is used as it stands, even if the view then passes the world's edge. Without
        // one, the axis is centred when the view is larger and otherwise follows the bird inside
        // the world.
        auto axis = [](std::optional<double> anchorAt, double follow, double world, double view) {
          if (anchorAt) return centredOn(*anchorAt, view);
          if (view > world) return (world - view) / 2;
          return std::clamp(follow, 0.0, world - view);
        };
        out.x = axis(anchor ? std::optional(anchor->x) : std::nullopt, followX, in.worldWidth, viewW);
        out.y = axis(anchor ? std::optional(anchor->y) : std::nullopt, followY, in.worldHeight, viewH);
      }
      // This runs after the placement, so it corrects both the mobile and the anchored castle
      // view.
      if (in.mapId == map_id::kCastle && in.evolutionCount < 6) keepCastleInterfaceInView(out, viewW, viewH);
      break;
    }
    case CameraMode::WorldClamp:
      out.x = clampToWorld(followX, in.worldWidth, viewW);
      out.y = clampToWorld(followY, in.worldHeight, viewH);
      break;
  }
  return out;
}

}  // namespace qwib
