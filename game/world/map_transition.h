#pragma once
// The sliding change of map: which way the two views slide, and where the bird
// stands when it arrives.
#include <optional>
#include <string_view>

namespace qwib {

// The page classes of one slide: the old view's snapshot leaves with `out`, the
// canvas enters with `in`, the wind overlay runs `wind`.
struct MapSlide {
  bool vertical = false;
  std::string_view out;
  std::string_view in;
  std::string_view wind;
};

// Maps stacked on top of each other slide vertically, whatever the direction
// they were reached with; the others slide by the direction (+1: to the right).
MapSlide mapSlideFor(int fromMap, int toMap, int direction);
// The slide of the sunflower field's tree views (up: toward the desert view).
MapSlide verticalSlide(bool up);

struct ArrivalInput {
  int fromMap = 0;
  int toMap = 0;
  int direction = 1;
  double relativeX = 0.5;  // the bird's place on the old map, 0..1
  double relativeY = 0.5;
  double worldWidth = 0;  // of the new map
  double worldHeight = 0;
  double screenWidth = 0;  // the game area, logical pixels
  double screenHeight = 0;
  double zoom = 1;
  std::string_view sunflowerTreeView = "base";
  bool echoFieldFirstVisit = false;
  bool desertFirstVisit = false;
  std::optional<double> fieldArrivalSpotX;  // the sunflower field's spot for arrivals from the bridge
  std::optional<double> fieldArrivalSpotY;
  std::optional<double> treasureSpawnX;  // the treasure room's spawn point
  std::optional<double> treasureSpawnY;
};

struct ArrivalPoint {
  double x = 0;
  double y = 0;
  bool resetManualPan = false;  // the archivist view
  bool stopPlayer = false;      // the nest workshop and back
};

ArrivalPoint arrivalPosition(const ArrivalInput& input);

// The bird's height on the sunflower field in a tree view.
double sunflowerTreeViewY(std::string_view view, double worldHeight);

}  // namespace qwib
