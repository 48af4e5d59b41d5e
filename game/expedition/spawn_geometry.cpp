/*
 * Finds spawn points on a map that are clear of its collision objects. The SpawnGeometry
 * constructor turns the object list into rectangles and portal circles and files the rectangles in
 * a grid, so that isBlocked tests one cell instead of the whole list.
 * resolveCollisionSafeSpawnPoint probes points through isBlocked, first near the wish and then
 * across the area. Portal circles stay out of both and are answered by isInsidePortalZone alone.
 * On the Eden night map the trail decides what is blocked, and no rectangles are gathered.
 */
#include "game/expedition/spawn_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/random.h"
#include "game/world/eden_night_map.h"
#include "game/expedition/floor_plans.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace spawn_geometry_impl {

constexpr double kSpawnGridCell = 128;
constexpr double kSafeMargin = 96;

int cellOf(double v, double origin, int count) {
  const double c = std::floor((v - origin) / kSpawnGridCell);
  // The negated test sends NaN to cell 0 along with negative values. The upper limit is applied as
  // a double, before the cast, so a huge coordinate can't overflow the int.
  if (!(c >= 0)) return 0;
  return static_cast<int>(std::min(c, static_cast<double>(count - 1)));
}

// The footprint is 20 px wide and reaches from y - 10 down to y. The comparisons are strict, so
// touching an edge is no overlap.
bool footprintOverlaps(const Rect& r, double x, double y) {
  return x - 10 < r.right && x + 10 > r.left && y - 10 < r.bottom && y > r.top;
}

}  // namespace spawn_geometry_impl

QuadtreeRange getCombatQuadtreeBoundary(int mapId) {
  const double h = getRunMapHeight(mapId);
  return {2000, h / 2, 2128, h / 2 + 128};
}

std::vector<Rect> getCollisionRectsForMap(const MapObjectList& objects) {
  std::vector<Rect> rects;
  for (const MapObject& o : objects) {
    if (!o.collision) continue;
    // An object's x is its middle and its y its bottom edge. At (100, 200) with scale 2 and no
    // size, the sides are 64 and the rectangle spans 68 to 132 across and 136 to 200 down.
    const double scale = o.scale && std::isfinite(*o.scale) ? *o.scale : 1;
    const double w = (o.sw && std::isfinite(*o.sw) ? *o.sw : 32) * scale;
    const double h = (o.sh && std::isfinite(*o.sh) ? *o.sh : 32) * scale;
    if (!std::isfinite(o.x) || !std::isfinite(o.y) || !(w > 0) || !(h > 0)) continue;
    rects.push_back({o.x - w / 2, o.y - h, o.x + w / 2, o.y});
  }
  return rects;
}

// A positive portalRadius wins over the size. Without one, the defaults give 140 * 1 * 0.5 = 70; a
// scale of 0.1 would give 7, which is raised to 12.
double getPortalTriggerRadius(const MapObject& portal) {
  if (portal.portalRadius && std::isfinite(*portal.portalRadius) && *portal.portalRadius > 0) {
    return std::max(12.0, *portal.portalRadius);
  }
  const double sw = portal.sw && std::isfinite(*portal.sw) ? *portal.sw : 140;
  const double scale = portal.scale && std::isfinite(*portal.scale) ? *portal.scale : 1;
  return std::max(12.0, sw * std::max(0.1, scale) * 0.5);
}

std::vector<PortalAvoidZone> getPortalAvoidZonesForMap(const MapObjectList& objects, double padding) {
  std::vector<PortalAvoidZone> zones;
  for (const MapObject& o : objects) {
    if (o.type != map_object_type::kPortal || !std::isfinite(o.x) || !std::isfinite(o.y)) continue;
    zones.push_back({o.x, o.y, getPortalTriggerRadius(o) + padding});
  }
  return zones;
}

Vec2 clampToBounds(double x, double y, const Rect& bounds, double margin) {
  auto clampAxis = [](double v, double lo, double hi) {
    // An area narrower than both margins has no valid range, so its middle is used: 0 to 100 with
    // margin 96 gives 50. A non-finite coordinate also lands in the middle.
    if (lo > hi) return (lo + hi) / 2;
    return std::isfinite(v) ? std::clamp(v, lo, hi) : (lo + hi) / 2;
  };
  return {clampAxis(x, bounds.left + margin, bounds.right - margin),
          clampAxis(y, bounds.top + margin, bounds.bottom - margin)};
}

SpawnGeometry::SpawnGeometry(int mapId, const MapObjectList* objects, const Rect& bounds)
    : mapId_(mapId), objects_(objects), bounds_(bounds), trailOnly_(mapId == map_id::kEdenNight) {
  using spawn_geometry_impl::cellOf;
  using spawn_geometry_impl::kSpawnGridCell;
  // Rectangles and zones are copied out here, so later changes to the list don't reach them. A
  // null list leaves both empty.
  if (objects) {
    portals_ = getPortalAvoidZonesForMap(*objects);
    if (!trailOnly_) rects_ = getCollisionRectsForMap(*objects);
  }
  // The grid covers the map's world (rectangles outside it land in the edge cells).
  const double width = mapId == map_id::kEdenNight ? 2000 * std::numbers::sqrt2 : std::max(2000.0, bounds.right);
  const double height = getRunMapHeight(mapId);
  gridLeft_ = 0;
  gridTop_ = 0;
  // At least one column and row, so that cellOf's `count - 1` is a valid index.
  columns_ = std::max(1, static_cast<int>(std::ceil(width / kSpawnGridCell)));
  rows_ = std::max(1, static_cast<int>(std::ceil(std::max(height, bounds.bottom) / kSpawnGridCell)));
  const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  // Counts are stored one place up so that the running sum turns them into start offsets: cells
  // holding 2, 0 and 3 rectangles give 0, 2, 2, 5.
  std::vector<uint32_t> counts(cells + 1, 0);
  auto forCells = [&](const Rect& r, auto&& visit) {
    // The box grows by the footprint's reach: 10 px to each side and below, none above the top. It
    // must match footprintOverlaps, or isBlocked would miss rectangles filed in a neighbouring
    // cell.
    const int c0 = cellOf(r.left - 10, gridLeft_, columns_), c1 = cellOf(r.right + 10, gridLeft_, columns_);
    const int r0 = cellOf(r.top, gridTop_, rows_), r1 = cellOf(r.bottom + 10, gridTop_, rows_);
    for (int row = r0; row <= r1; ++row) {
      for (int col = c0; col <= c1; ++col) visit(static_cast<size_t>(row) * static_cast<size_t>(columns_) + col);
    }
  };
  for (const Rect& r : rects_) forCells(r, [&](size_t c) { ++counts[c + 1]; });
  for (size_t c = 0; c < cells; ++c) counts[c + 1] += counts[c];
  cellStart_ = counts;
  cellItems_.resize(cellStart_.back());
  // A copy serves as write cursors, since isBlocked needs the offsets in cellStart_ unchanged.
  // This pass must visit the same cells as the counting pass, or entries would spill into the next
  // cell's range.
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (uint32_t i = 0; i < rects_.size(); ++i) forCells(rects_[i], [&](size_t c) { cellItems_[fill[c]++] = i; });
}

bool SpawnGeometry::isBlocked(double x, double y) const {
  // A non-finite point counts as blocked, so it is never offered as a spawn.
  if (!std::isfinite(x) || !std::isfinite(y)) return true;
  if (trailOnly_) return !isOnEdenNightTrail(x, y);
  if (rects_.empty()) return false;
  // Each rectangle sits in every cell its footprint-grown box touches, so the point's cell is enough.
  const int col = spawn_geometry_impl::cellOf(x, gridLeft_, columns_);
  // A point outside the grid is moved to an edge cell just as the rectangles are, so the two still
  // meet.
  const int row = spawn_geometry_impl::cellOf(y, gridTop_, rows_);
  const size_t c = static_cast<size_t>(row) * static_cast<size_t>(columns_) + col;
  for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
    if (spawn_geometry_impl::footprintOverlaps(rects_[cellItems_[k]], x, y)) return true;
  }
  return false;
}

bool SpawnGeometry::isInsidePortalZone(double x, double y) const {
  for (const PortalAvoidZone& z : portals_) {
    const double dx = x - z.x, dy = y - z.y;
    // Compares squares to spare the root; a point exactly on the rim is outside.
    if (dx * dx + dy * dy < z.radius * z.radius) return true;
  }
  return false;
}

std::optional<Vec2> SpawnGeometry::resolveCollisionSafeSpawnPoint(double x, double y, const Rect* bounds,
                                                                  Random* random) const {
  using spawn_geometry_impl::kSafeMargin;
  const Rect& area = bounds ? *bounds : bounds_;
  const Vec2 start = clampToBounds(x, y, area, kSafeMargin);
  if (!isBlocked(start.x, start.y)) return start;
  for (int i = 0; i < 84; ++i) {
    // Seven rings of twelve probes, with radii from 38 to 146 px. Without a random source the
    // probes are 30 degrees apart and each ring is turned a further 0.35 rad, so the rings don't
    // line up.
    const int ring = 1 + i / 12;
    const double radius = 20 + 18.0 * ring;
    const double angle = random ? random->next() * 2 * std::numbers::pi
                                : (i % 12) / 12.0 * 2 * std::numbers::pi + 0.35 * ring;
    // A probe beyond the area is pulled to its margin instead of being dropped.
    const Vec2 p = clampToBounds(start.x + std::cos(angle) * radius, start.y + std::sin(angle) * radius, area,
                                 kSafeMargin);
    if (!isBlocked(p.x, p.y)) return p;
  }
  // Only a caller that passes bounds gets the wider search; otherwise the answer stays near the
  // wish or is none.
  if (!bounds) return std::nullopt;
  const double left = area.left + kSafeMargin, right = area.right - kSafeMargin;
  const double top = area.top + kSafeMargin, bottom = area.bottom - kSafeMargin;
  if (left > right || top > bottom) return std::nullopt;
  // Without a random source the uniform points step evenly along a fixed walk.
  for (int i = 0; i < 80; ++i) {
    // The fixed walk starts at (0.5, 0.5) and goes on to about (0.118, 0.255), so the same input
    // gives the same point.
    const double u = random ? random->next() : std::fmod(0.5 + i * 0.618033988749895, 1.0);
    const double v = random ? random->next() : std::fmod(0.5 + i * 0.754877666246693, 1.0);
    const double px = left + (right - left) * u;
    // On the trail map only x varies and y stays at the start, yet `v` is still drawn, so each
    // probe uses two random numbers on either kind of map.
    const double py = trailOnly_ ? start.y : top + (bottom - top) * v;
    if (!isBlocked(px, py)) return Vec2{px, py};
  }
  return std::nullopt;
}

}  // namespace qwib
