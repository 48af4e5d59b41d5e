#pragma once
// The treasure room's stations (the mine tree's cards), the view the room opens with
// on a screen, the rectangle its manual pan keeps to, and where the bird arrives.
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace qwib {

// A mine-tree station's card in the treasure room (world pixels, top-left corner).
struct MineStationRect {
  std::string_view id;
  double x, y;
  double width = 240, height = 110;
};

// Every "d_mine_" node's card: the tree hangs down from the root at the top; the
// area-1 nodes (the root and its two first children) sit on top, the deep branch
// at the bottom.
std::span<const MineStationRect> mineTreasureStations();
const MineStationRect* findMineTreasureStation(std::string_view id);

struct MineViewBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

struct MineTreasureRoomView {
  double zoom = 1;     // the room's zoom on this screen
  double minZoom = 1;  // also the floor of wheel and pinch zoom there
  MineViewBox frame;   // around the area-1 nodes
  MineViewBox pan;     // around every node: the manual pan stays inside
  // The frame's centre, and the screen height it is placed at.
  double centerX = 0, centerY = 0;
  double screenY = 0;
};

// `getMineTreasureRoomView` for a logical screen w x h (non-positive sizes count as 1).
MineTreasureRoomView getMineTreasureRoomView(std::span<const MineStationRect> stations, double w, double h);
MineTreasureRoomView getMineTreasureRoomView(double w, double h);

// The camera's top-left corner for the room's view, and a manual pan's corner kept
// inside the pan rectangle (offset by half a view, centred where the view is larger).
struct MineTreasureCamera {
  double x = 0, y = 0;
};
MineTreasureCamera mineTreasureDefaultCamera(const MineTreasureRoomView& view, double screenW, double screenH,
                                             double zoom);
MineTreasureCamera clampMineTreasurePan(const MineTreasureRoomView& view, double screenW, double screenH, double zoom,
                                        double x, double y);

// Where the bird arrives from the secret room: between the two abyssal nodes once
// every other node is owned; nullopt: the default spot.
std::optional<std::pair<double, double>> mineTreasureArrival(const std::function<bool(std::string_view)>& owned);

}  // namespace qwib
