#pragma once
// Expedition fishing spots on floors 1-9: "fishing_zone" map objects, a box 32 × scale wide
// and high (or the sprite's size × scale) centred on x and standing on y.
#include <optional>

#include "game/world/map_object.h"

namespace qwib {

struct FishingSpotCentre {
  double x = 0;
  double y = 0;
};

// The centre (x, y − height/2) of the first spot the point stands in; none outside them all.
std::optional<FishingSpotCentre> findFishingSpotAt(const MapObjectList& objects, double x, double y);

}  // namespace qwib
