#pragma once
// Zoom rules of the maps: the limits a resize applies, the limits of wheel and
// pinch zoom, the wheel's zoom levels and steps, and the on-screen zoom bar.
#include <optional>
#include <vector>

namespace qwib {

inline constexpr double MAX_ZOOM = 2;

// What the zoom rules read of the view. Sizes are logical screen and world pixels.
struct ZoomView {
  int mapId = 0;
  double screenWidth = 0;
  double screenHeight = 0;
  double worldWidth = 0;
  double worldHeight = 0;
  bool mobile = false;  // the mobile layout
  // The treasure room's default zoom for the screen size before this resize (none: not known).
  std::optional<double> treasureDefaultBefore;
};

struct ZoomLimits {
  double min = 1;
  double max = MAX_ZOOM;
};

struct ResizeZoom {
  double minZoom = 1;
  double zoom = 1;
  bool dropsPan = false;  // the treasure room took its default view
};

// The last part of `resize`: the minimum zoom and the zoom kept within it.
// `arrival`: the first resize on a map just entered.
ResizeZoom resizeZoomLimits(const ZoomView& view, double currentZoom, bool arrival);

// The limits of wheel and pinch zoom; the maximum is never below the minimum (on the
// castle it keeps the monster and its feed button whole on the screen).
ZoomLimits wheelZoomLimits(const ZoomView& view);

// Maps where the wheel never zooms (the bridge, the aquarium, the hub, the sacrifice room).
bool wheelZoomDisabledOn(int mapId);
// 1..3 levels: one per 120 of |delta| above the first.
int wheelZoomSteps(double deltaY);
// The levels the wheel moves between outside the sunflower field, sorted.
std::vector<double> wheelZoomLevels(int mapId, const ZoomLimits& limits);
// The zoom `steps` levels away from `reference` (out for a positive delta).
double nextWheelZoom(int mapId, const ZoomLimits& limits, double reference, double deltaY);

// The zoom a map is entered with: the mobile zoom on mobile, the current zoom on the
// mobile castle, else the registry's entry zoom; nullopt keeps the current zoom.
std::optional<double> arrivalZoom(int mapId, double minZoom, double currentZoom, bool mobile);

// The zoom bar shown after a wheel or pinch zoom: its timer counts down, its alpha
// eases toward 1 while it runs and toward 0 after.
struct ZoomBar {
  static constexpr double kShowSeconds = 2;
  double timer = 0;
  double alpha = 0;
  void show() { timer = kShowSeconds; }
  void update(double frameSeconds);
};

}  // namespace qwib
