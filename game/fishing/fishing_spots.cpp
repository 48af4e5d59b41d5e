#include "game/fishing/fishing_spots.h"

#include <cmath>

namespace qwib {

namespace {

constexpr double kFishingSpotSide = 32;

}  // namespace

std::optional<FishingSpotCentre> findFishingSpotAt(const MapObjectList& objects, double x, double y) {
  for (const MapObject& o : objects) {
    if (o.type != map_object_type::kFishingZone) continue;
    const double scale = o.scale && std::isfinite(*o.scale) ? *o.scale : 1;
    const double w = (o.sw && *o.sw > 0 ? *o.sw : kFishingSpotSide) * scale;
    const double h = (o.sh && *o.sh > 0 ? *o.sh : kFishingSpotSide) * scale;
    if (x >= o.x - w / 2 && x <= o.x + w / 2 && y >= o.y - h && y <= o.y) return FishingSpotCentre{o.x, o.y - h / 2};
  }
  return std::nullopt;
}

}  // namespace qwib
