/*
 * Decides whether a point is at a fishing spot and where that spot's centre lies, from map objects
 * or from the water rectangles of a cell grid. Both searches are stateless and return nothing when
 * no spot applies. The shore search finds the nearest water first, then walks on in the same
 * direction to move the centre away from the bank.
 */
#include "game/fishing/fishing_spots.h"

#include <algorithm>
#include <cmath>

namespace qwib {

namespace {

constexpr double kFishingSpotSide = 32;
constexpr double kLakeShoreReach = 96;
constexpr double kLakeShoreStep = 8;
constexpr double kLakeShoreMaxDepth = 128;

bool insideRect(const Rect& r, double x, double y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool inWater(double x, double y, double cell, const WaterCellRect& waterRect) {
  // Floor keeps negative coordinates in their own cell, where a plain cast would round toward
  // zero. The point is still tested against the rectangle, which need not fill the cell.
  const auto r = waterRect(static_cast<int>(std::floor(x / cell)), static_cast<int>(std::floor(y / cell)));
  return r && insideRect(*r, x, y);
}

}  // namespace

std::optional<FishingSpotCentre> findFishingSpotAt(const MapObjectList& objects, double x, double y) {
  for (const MapObject& o : objects) {
    if (o.type != map_object_type::kFishingZone) continue;
    const double scale = o.scale && std::isfinite(*o.scale) ? *o.scale : 1;
    // With scale 2 and no sprite size, an object at (100, 200) covers x 68..132 and y 136..200,
    // and its centre is (100, 168).
    const double w = (o.sw && *o.sw > 0 ? *o.sw : kFishingSpotSide) * scale;
    const double h = (o.sh && *o.sh > 0 ? *o.sh : kFishingSpotSide) * scale;
    if (x >= o.x - w / 2 && x <= o.x + w / 2 && y >= o.y - h && y <= o.y) return FishingSpotCentre{o.x, o.y - h / 2};
  }
  return std::nullopt;
}

std::optional<FishingSpotCentre> findLakeShoreSpotAt(double x, double y, double cellSize,
                                                     const WaterCellRect& waterRect) {
  if (!waterRect || !(cellSize > 0) || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  if (inWater(x, y, cellSize, waterRect)) return std::nullopt;
  const int column = static_cast<int>(std::floor(x / cellSize)), row = static_cast<int>(std::floor(y / cellSize));
  std::optional<FishingSpotCentre> nearest;
  double best = kLakeShoreReach;
  for (int dr = -2; dr <= 2; ++dr) {
    for (int dc = -2; dc <= 2; ++dc) {
      const auto r = waterRect(column + dc, row + dr);
      if (!r) continue;
      const double nx = std::clamp(x, r->left, r->right), ny = std::clamp(y, r->top, r->bottom);
      const double d = std::hypot(nx - x, ny - y);
      // Starting best at the reach makes the 96 px limit inclusive; of equally near rectangles the
      // one scanned last wins.
      if (d <= best) {
        best = d;
        nearest = FishingSpotCentre{nx, ny};
      }
    }
  }
  // At distance 0, as on an edge shared with the next cell, there is no direction to normalise, so
  // the edge point itself is the answer.
  if (!nearest || best <= 0) return nearest;
  const double ux = (nearest->x - x) / best, uy = (nearest->y - y) / best;
  // This centre stands when the loop's first test, at 16 px, finds no water. The walk ends at the
  // first dry step, so water beyond a gap is not reached.
  FishingSpotCentre centre{nearest->x + ux * kLakeShoreStep, nearest->y + uy * kLakeShoreStep};
  for (double depth = 2 * kLakeShoreStep; depth <= kLakeShoreMaxDepth; depth += kLakeShoreStep) {
    const double px = nearest->x + ux * depth, py = nearest->y + uy * depth;
    if (!inWater(px, py, cellSize, waterRect)) break;
    centre = {px, py};
  }
  return centre;
}

}  // namespace qwib
