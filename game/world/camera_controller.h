#pragma once
// The camera of each drawn frame, the zoom limits and controls (wheel, pinch, the
// zoom bar), and the manual pan of the pannable maps. The view fields it moves
// (zoom, camera position) stay the game's; it reads and writes them through the
// narrow host the game hands it.
#include <functional>
#include <optional>

#include "game/base/vec2.h"
#include "game/world/zoom.h"
#include "game/world/zoom_wheel_controller.h"

namespace qwib {

struct Browser;

// How a press on a pannable map ended: a drag, or a click at the pressed point.
struct SunflowerDragResult {
  bool dragged = false;
  std::optional<double> pendingClickX;
  std::optional<double> pendingClickY;
};

class CameraController {
 public:
  static constexpr double SUNFLOWER_CAMERA_DRAG_THRESHOLD = 10;

  struct View {
    int currentMap;
    bool isTransitioning;
    double& zoom;
    double& minZoom;
    double& cameraX;
    double& cameraY;
    double screenWidth, screenHeight, worldWidth, worldHeight;
  };
  struct Host {
    std::function<View()> view;
    // `isMobile`, or the small-touch-screen media query.
    std::function<bool()> usesMobileLayout;
    // The layout as of the last resize: no media query per frame.
    std::function<bool()> mobileLayoutAtResize;
    std::function<double()> evolutionCount;
    std::function<Vec2(double nowMs)> playerDrawPosition;
  };

  CameraController(Browser& browser, Host host);

  // The camera part of a drawn frame: the wheel zoom's easing, the view placed
  // for the map's camera mode, the zoom bar (timed from the last frame, 1/60 s on
  // the first). Answers the bird's drawn position the view was placed for.
  Vec2 updateCameraForFrame();
  // The next resize is the first on its map: its zoom is the arrival's.
  void markArrival() { zoomArrival_ = true; }
  // The last part of `resize`: the minimum zoom and the zoom kept within it.
  void applyResizeZoom();
  ZoomLimits getZoomLimits();
  double getWheelZoomReference() const { return wheelZoomController.reference(); }
  void setWheelZoomTarget(double zoom, bool immediate = false);
  void updateWheelZoom(double nowMs) { wheelZoomController.update(nowMs); }
  bool isWheelZoomAnimating() const { return wheelZoomController.animating(); }
  // A wheel turn over the game area (after the listener's own target checks):
  // false where the wheel never zooms or during a transition.
  bool handleWheelZoom(double deltaY);
  void showZoomBar() { zoomBarTimer = ZoomBar::kShowSeconds; }
  void resetBridgeZoomForFastTravel();
  bool isManualCameraPanMap(int map) const;
  void resetSunflowerCameraPan();
  void beginSunflowerCameraDragCandidate(double screenX, double screenY, double worldX, double worldY);
  // True while dragging.
  bool updateSunflowerCameraDrag(double screenX, double screenY);
  SunflowerDragResult finishSunflowerCameraDrag();
  bool hasSunflowerCameraDragCandidate() const { return sunflowerCameraDragCandidate.has_value(); }
  // A scripted look at a world point: the view is placed as for a bird drawn `weight` (0 .. 1) of
  // the way from the bird to `target`, within the map's own bounds. It holds until released.
  void setCinematicFocus(Vec2 target, double weight);
  // Back to the bird; a manual pan from before is dropped as well.
  void releaseCinematicFocus();
  struct CinematicFocus {
    Vec2 target;
    double weight = 0;
  };
  const std::optional<CinematicFocus>& cinematicFocus() const { return cinematicFocus_; }

  double zoomBarTimer = 0;  // s
  double zoomBarAlpha = 0;  // 0..1
  WheelZoomController wheelZoomController;
  std::optional<double> sunflowerCameraManualX;
  std::optional<double> sunflowerCameraManualY;
  struct SunflowerDragCandidate {
    double startScreenX = 0, startScreenY = 0;
    double startCameraX = 0, startCameraY = 0;
    double pendingClickX = 0, pendingClickY = 0;
  };
  std::optional<SunflowerDragCandidate> sunflowerCameraDragCandidate;
  bool sunflowerCameraDragging = false;
  bool isFieldArrivalSequenceActive = false;
  std::optional<double> fieldArrivalCameraAnchorX;
  std::optional<double> fieldArrivalCameraAnchorY;
  std::optional<double> lastVisualFrameTime;

 private:
  ZoomView zoomView();

  Browser& browser_;
  Host host_;
  bool zoomArrival_ = true;
  std::optional<double> treasureDefaultZoom_;  // the treasure room's default at the last resize
  std::optional<CinematicFocus> cinematicFocus_;
};

}  // namespace qwib
