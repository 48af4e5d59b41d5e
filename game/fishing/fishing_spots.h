#pragma once
// Expedition fishing spots on floors 1-9: "fishing_zone" map objects, a box 32 × scale wide
// and high (or the sprite's size × scale) centred on x and standing on y.
#include <functional>
#include <optional>

#include "game/base/rect.h"
#include "game/world/map_object.h"

namespace qwib {

struct FishingSpotCentre {
  double x = 0;
  double y = 0;
};

// The centre (x, y − height/2) of the first spot the point stands in; none outside them all.
std::optional<FishingSpotCentre> findFishingSpotAt(const MapObjectList& objects, double x, double y);

// The night floor's lake shore: off the water, within 96 px of a water rectangle among the
// 5 × 5 cells around the point (`waterRect` answers a cell's rectangle, none for dry land).
// The centre is the nearest point of that water 8 px in, pushed on in 8 px steps while it
// stays in water, 128 px at most.
using WaterCellRect = std::function<std::optional<Rect>(int column, int row)>;
std::optional<FishingSpotCentre> findLakeShoreSpotAt(double x, double y, double cellSize,
                                                     const WaterCellRect& waterRect);

}  // namespace qwib
