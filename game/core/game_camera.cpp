// The camera of each drawn frame, the zoom limits and controls, and the manual
// pan of the pannable maps.
#include <algorithm>
#include <cmath>

#include "game/browser/browser.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/core/game.h"
#include "game/base/js_text.h"
#include "game/world/camera.h"
#include "game/world/map_registry.h"

namespace qwib {

// Ties the wheel zoom controller, the camera placement and the drag pan to the game's own fields.
// Each frame updateCameraForFrame advances the zoom, places the camera from the player's drawn
// position and the manual pan, then ticks the zoom bar. Wheel input goes to the controller as a
// target, and the callbacks built here read and write the live fields. A drag runs begin, update,
// finish: update writes the manual pan that the next frame's placement reads.
WheelZoomAccess Game::wheelZoomAccess() {
  return WheelZoomAccess{[this] { return zoom; },
                         [this](double z) { zoom = z; },
                         [this] { return getZoomLimits(); },
                         [this] { return currentMap; },
                         [this] { return isTransitioning; }};
}

ZoomLimits Game::getZoomLimits() {
  return wheelZoomLimits(ZoomView{currentMap, screenWidth, screenHeight, worldWidth, worldHeight, usesMobileLayout()});
}

void Game::applyResizeZoom() {
  const ResizeZoom next = resizeZoomLimits(
      ZoomView{currentMap, screenWidth, screenHeight, worldWidth, worldHeight, usesMobileLayout()}, zoom, zoomArrival_);
  // The arrival flag serves one resize: cleared after the call above has read it, so the next
  // resize counts as an ordinary one.
  zoomArrival_ = false;
  minZoom = next.minZoom;
  zoom = next.zoom;
}

double Game::getWheelZoomReference() const { return wheelZoomController.reference(); }

void Game::setWheelZoomTarget(double target, bool immediate) {
  // Stamped with the same clock that updateCameraForFrame passes to updateWheelZoom; the two times
  // must stay comparable.
  wheelZoomController.setTarget(target, immediate, browser_.timers->now());
}

void Game::updateWheelZoom(double nowMs) { wheelZoomController.update(nowMs); }

bool Game::isWheelZoomAnimating() const { return wheelZoomController.animating(); }

bool Game::handleWheelZoom(double deltaY) {
  // False tells the caller that the wheel was not used for zooming; no target is set and the zoom
  // bar stays as it was.
  if (isTransitioning || wheelZoomDisabledOn(currentMap) || deltaY == 0) return false;
  const double next = nextWheelZoom(currentMap, getZoomLimits(), getWheelZoomReference(), deltaY);
  setWheelZoomTarget(next, browser_.media->prefersReducedMotion());
  showZoomBar();
  return true;
}

void Game::resetBridgeZoomForFastTravel() {
  // Cancelled before the zoom is set, so a running animation does not carry on over the 1.
  wheelZoomController.cancel();
  zoom = 1;
  minZoom = 1;
}

// --- the frame ---

Vec2 Game::updateCameraForFrame() {
  const double now = browser_.timers->now();
  // The first frame has no earlier time and counts as 1/60 s. Later ones use the real gap, so 1000
  // ms to 1016 ms gives 0.016, and a clock that steps back gives 0.
  double h = 1.0 / 60;
  if (lastVisualFrameTime) h = std::max(0.0, (now - *lastVisualFrameTime) / 1000);
  lastVisualFrameTime = now;

  updateWheelZoom(now);
  // Must come before the pan is copied into the input, or a pan left from a pannable map would
  // shift the camera on this one.
  if (!isManualCameraPanMap(currentMap)) resetSunflowerCameraPan();
  const Vec2 drawn = getPlayerRenderPosition(now);

  CameraInput in;
  in.mapId = currentMap;
  in.zoom = zoom;
  in.screenWidth = screenWidth;
  in.screenHeight = screenHeight;
  in.worldWidth = worldWidth;
  in.worldHeight = worldHeight;
  in.playerX = drawn.x;
  in.playerY = drawn.y;
  in.manualX = sunflowerCameraManualX;
  in.manualY = sunflowerCameraManualY;
  in.mobile = mobileLayout_;  // as of the last resize: no media query per frame
  in.evolutionCount = state_.evolutionCount;
  in.fieldArrivalActive = isFieldArrivalSequenceActive;
  in.fieldArrivalAnchorX = fieldArrivalCameraAnchorX;
  in.fieldArrivalAnchorY = fieldArrivalCameraAnchorY;
  const CameraPlacement placed = placeCamera(in);
  cameraX = placed.x;
  cameraY = placed.y;
  // Only an axis that already has a pan takes the returned value; otherwise following the player
  // would turn into a manual pan.
  if (sunflowerCameraManualX) sunflowerCameraManualX = placed.manualX;
  if (sunflowerCameraManualY) sunflowerCameraManualY = placed.manualY;

  ZoomBar bar{zoomBarTimer, zoomBarAlpha};
  bar.update(h);
  zoomBarTimer = bar.timer;
  zoomBarAlpha = bar.alpha;
  return drawn;
}

// --- manual pan ---

bool Game::isManualCameraPanMap(int map) const { return mapUsesManualPan(map); }

void Game::resetSunflowerCameraPan() {
  sunflowerCameraManualX.reset();
  sunflowerCameraManualY.reset();
  sunflowerCameraDragCandidate.reset();
  sunflowerCameraDragging = false;
}

void Game::beginSunflowerCameraDragCandidate(double screenX, double screenY, double worldX, double worldY) {
  sunflowerCameraDragCandidate = SunflowerDragCandidate{screenX, screenY, cameraX, cameraY, worldX, worldY};
  sunflowerCameraDragging = false;
}

bool Game::updateSunflowerCameraDrag(double screenX, double screenY) {
  if (!sunflowerCameraDragCandidate) return false;
  const SunflowerDragCandidate& c = *sunflowerCameraDragCandidate;
  const double dx = screenX - c.startScreenX;
  const double dy = screenY - c.startScreenY;
  // The threshold only guards the start. Once dragging, moving back close to the press point still
  // pans.
  if (!sunflowerCameraDragging && std::hypot(dx, dy) < SUNFLOWER_CAMERA_DRAG_THRESHOLD) return false;
  sunflowerCameraDragging = true;
  const double z = zoom > 0 ? zoom : 1;
  // Measured from the camera at the press, not from the last move, so errors do not add up. Screen
  // pixels become world units through the zoom: 100 px to the right at zoom 2 moves the camera 50
  // to the left.
  sunflowerCameraManualX = c.startCameraX - dx / z;
  sunflowerCameraManualY = c.startCameraY - dy / z;
  return true;
}

SunflowerDragResult Game::finishSunflowerCameraDrag() {
  SunflowerDragResult result;
  if (sunflowerCameraDragCandidate) {
    result.dragged = sunflowerCameraDragging;
    // A press that never passed the threshold was a click, so its stored world point is handed
    // back; a real drag returns no click.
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
