/*
 * Drives the camera through the host's view: it eases the zoom, finds the bird's drawn position,
 * has `placeCamera` choose the corner and writes that back to the game. Pan drags, the cinematic
 * focus and the field arrival fields only leave state behind, which the next frame's update reads.
 * Resizes set the zoom limits separately, with a one-time flag marking the first resize on a map.
 */
#include "game/world/camera_controller.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/mine/mine_treasure_view.h"
#include "game/world/camera.h"
#include "game/world/map_registry.h"

namespace qwib {

// `wheelZoomController` is declared before `host_` and so is built first. Its callbacks reach
// `host_` through `this` and must not be called until construction is over.
CameraController::CameraController(Browser& browser, Host host)
    : wheelZoomController(
          WheelZoomAccess{[this] { return host_.view().zoom; }, [this](double z) { host_.view().zoom = z; },
                          [this] { return getZoomLimits(); }, [this] { return host_.view().currentMap; },
                          [this] { return host_.view().isTransitioning; }}),
      browser_(browser),
      host_(std::move(host)) {}

ZoomView CameraController::zoomView() {
  const View v = host_.view();
  return ZoomView{v.currentMap, v.screenWidth, v.screenHeight, v.worldWidth, v.worldHeight, host_.usesMobileLayout()};
}

ZoomLimits CameraController::getZoomLimits() { return wheelZoomLimits(zoomView()); }

void CameraController::applyResizeZoom() {
  // The view is const, but its zoom and camera fields are references, so assigning to them changes
  // the game's own values.
  const View v = host_.view();
  ZoomView zv = zoomView();
  // The room's default zoom from the last resize is passed on before the new one replaces it
  // below. Other maps clear it, so a fresh entry has no earlier default.
  if (zv.mapId == map_id::kMineTreasureRoom) zv.treasureDefaultBefore = treasureDefaultZoom_;
  const ResizeZoom next = resizeZoomLimits(zv, v.zoom, zoomArrival_);
  zoomArrival_ = false;
  v.minZoom = next.minZoom;
  v.zoom = next.zoom;
  if (zv.mapId == map_id::kMineTreasureRoom) {
    treasureDefaultZoom_ = getMineTreasureRoomView(zv.screenWidth, zv.screenHeight).zoom;
    if (next.dropsPan) resetSunflowerCameraPan();
  } else {
    treasureDefaultZoom_.reset();
  }
}

void CameraController::setWheelZoomTarget(double target, bool immediate) {
  wheelZoomController.setTarget(target, immediate, browser_.timers->now());
}

// A refused turn returns before the target or the zoom bar is touched. With reduced motion
// preferred, the target is set as immediate.
bool CameraController::handleWheelZoom(double deltaY) {
  const View v = host_.view();
  if (v.isTransitioning || wheelZoomDisabledOn(v.currentMap) || deltaY == 0) return false;
  const double next = nextWheelZoom(v.currentMap, getZoomLimits(), getWheelZoomReference(), deltaY);
  setWheelZoomTarget(next, browser_.media->prefersReducedMotion());
  showZoomBar();
  return true;
}

void CameraController::resetBridgeZoomForFastTravel() {
  // Easing is cancelled before the zoom is set, since a running one could move it off 1 again.
  wheelZoomController.cancel();
  const View v = host_.view();
  v.zoom = 1;
  v.minZoom = 1;
}

// --- the frame ---

Vec2 CameraController::updateCameraForFrame() {
  const double now = browser_.timers->now();
  // Seconds since the last frame, used for the zoom bar; a clock that steps back counts as 0.
  double h = 1.0 / 60;
  if (lastVisualFrameTime) h = std::max(0.0, (now - *lastVisualFrameTime) / 1000);
  lastVisualFrameTime = now;

  // The zoom moves before the input is filled, so the camera is placed for the zoom this frame is
  // drawn with.
  updateWheelZoom(now);
  if (!isManualCameraPanMap(host_.view().currentMap)) resetSunflowerCameraPan();
  const Vec2 drawn = host_.playerDrawPosition(now);

  const View v = host_.view();
  CameraInput in;
  in.mapId = v.currentMap;
  in.zoom = v.zoom;
  in.screenWidth = v.screenWidth;
  in.screenHeight = v.screenHeight;
  in.worldWidth = v.worldWidth;
  in.worldHeight = v.worldHeight;
  in.playerX = drawn.x;
  in.playerY = drawn.y;
  // The focus shifts the followed point, not the bird: from 100 towards 500 at weight 0.25 gives
  // 200. The returned position stays the bird's own.
  if (cinematicFocus_) {
    in.playerX += (cinematicFocus_->target.x - drawn.x) * cinematicFocus_->weight;
    in.playerY += (cinematicFocus_->target.y - drawn.y) * cinematicFocus_->weight;
  }
  in.manualX = sunflowerCameraManualX;
  in.manualY = sunflowerCameraManualY;
  in.mobile = host_.mobileLayoutAtResize();
  in.evolutionCount = host_.evolutionCount();
  in.fieldArrivalActive = isFieldArrivalSequenceActive;
  in.fieldArrivalAnchorX = fieldArrivalCameraAnchorX;
  in.fieldArrivalAnchorY = fieldArrivalCameraAnchorY;
  if (in.mapId == map_id::kMineTreasureRoom) {
    const MineViewBox pan = getMineTreasureRoomView(in.screenWidth, in.screenHeight).pan;
    in.panRect = Rect{pan.left, pan.top, pan.right, pan.bottom};
  }
  const CameraPlacement placed = placeCamera(in);
  v.cameraX = placed.x;
  v.cameraY = placed.y;
  // The clamped pan replaces the raw one, so the stored pan matches where the view stands. A pan
  // still set here means a manual-pan map, for which `placeCamera` fills in the same axes.
  if (sunflowerCameraManualX) sunflowerCameraManualX = placed.manualX;
  if (sunflowerCameraManualY) sunflowerCameraManualY = placed.manualY;

  ZoomBar bar{zoomBarTimer, zoomBarAlpha};
  bar.update(h);
  zoomBarTimer = bar.timer;
  zoomBarAlpha = bar.alpha;
  return drawn;
}

// A target that is not finite leaves the earlier focus in place. A weight that is not finite
// becomes 0, which keeps the view on the bird.
void CameraController::setCinematicFocus(Vec2 target, double weight) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y)) return;
  cinematicFocus_ = CinematicFocus{target, std::isfinite(weight) ? std::clamp(weight, 0.0, 1.0) : 0.0};
}

void CameraController::releaseCinematicFocus() {
  cinematicFocus_.reset();
  // A manual pan outranks the followed point on pannable maps, so one left over would keep the
  // view from returning to the bird.
  resetSunflowerCameraPan();
}

// --- manual pan ---

bool CameraController::isManualCameraPanMap(int map) const { return mapUsesManualPan(map); }

void CameraController::resetSunflowerCameraPan() {
  sunflowerCameraManualX.reset();
  sunflowerCameraManualY.reset();
  sunflowerCameraDragCandidate.reset();
  sunflowerCameraDragging = false;
}

// Keeps the camera and pointer as they were at the press; the press counts as a click until the
// pointer has moved far enough.
void CameraController::beginSunflowerCameraDragCandidate(double screenX, double screenY, double worldX, double worldY) {
  const View v = host_.view();
  sunflowerCameraDragCandidate = SunflowerDragCandidate{screenX, screenY, v.cameraX, v.cameraY, worldX, worldY};
  sunflowerCameraDragging = false;
}

// The pan is measured from the press, not from the last move, so no error builds up. Moving 40
// pixels right at zoom 2 puts the camera 20 world units left of its start. Once past the threshold
// it stays a drag, even if the pointer comes back.
bool CameraController::updateSunflowerCameraDrag(double screenX, double screenY) {
  if (!sunflowerCameraDragCandidate) return false;
  const SunflowerDragCandidate& c = *sunflowerCameraDragCandidate;
  const double dx = screenX - c.startScreenX;
  const double dy = screenY - c.startScreenY;
  if (!sunflowerCameraDragging && std::hypot(dx, dy) < SUNFLOWER_CAMERA_DRAG_THRESHOLD) return false;
  sunflowerCameraDragging = true;
  const double zoom = host_.view().zoom;
  const double z = zoom > 0 ? zoom : 1;
  sunflowerCameraManualX = c.startCameraX - dx / z;
  sunflowerCameraManualY = c.startCameraY - dy / z;
  return true;
}

// The pressed point is returned only when no drag took place. The candidate is cleared either way,
// and without one the result is empty.
SunflowerDragResult CameraController::finishSunflowerCameraDrag() {
  SunflowerDragResult result;
  if (sunflowerCameraDragCandidate) {
    result.dragged = sunflowerCameraDragging;
    if (!result.dragged) {
      result.pendingClickX = sunflowerCameraDragCandidate->pendingClickX;
      result.pendingClickY = sunflowerCameraDragCandidate->pendingClickY;
    }
  }
  sunflowerCameraDragCandidate.reset();
  sunflowerCameraDragging = false;
  return result;
}

}  // namespace qwib
