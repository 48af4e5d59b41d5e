#pragma once
// Where an enemy may stand on one run map: outside every collision rectangle (on the night map: on
// the generated trail), away from the portals, inside the run bounds. Built once per map from its
// objects and kept until the caller's caches are cleared; the rectangles sit in a grid of 128-px
// cells, so a point test reads a few rectangles whatever the map's size.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/world/map_object.h"
#include "game/world/quadtree.h"

namespace qwib {

class Random;

// A disc enemies keep out of: a portal's trigger radius plus the padding.
struct PortalAvoidZone {
  double x = 0;
  double y = 0;
  double radius = 0;
};

// The combat tree's root before any combat map: centre (2000, 2000), half extents 2000.
inline constexpr QuadtreeRange kDefaultCombatQuadtreeBoundary{2000, 2000, 2000, 2000};
// The root for a combat map: centre (2000, H/2), half extents (2128, H/2 + 128), H the map's height
// (4000, or the night map's).
QuadtreeRange getCombatQuadtreeBoundary(int mapId);

// Each object with `collision`: sw·scale x sh·scale (defaults 32, 32, 1), anchored at its bottom
// centre.
std::vector<Rect> getCollisionRectsForMap(const MapObjectList& objects);
// A portal's trigger radius: portalRadius when positive (at least 12), else
// max(12, (sw or 140)·max(0.1, scale)·0.5).
double getPortalTriggerRadius(const MapObject& portal);
// A disc around every "expedition_portal" object.
std::vector<PortalAvoidZone> getPortalAvoidZonesForMap(const MapObjectList& objects, double padding = 56);
// The point moved inside the bounds shrunk by `margin` (a bounds narrower than twice the margin
// keeps its centre).
Vec2 clampToBounds(double x, double y, const Rect& bounds, double margin = 80);

class SpawnGeometry {
 public:
  // `objects` may be null (an open map) and must outlive this.
  SpawnGeometry(int mapId, const MapObjectList* objects, const Rect& bounds);

  int mapId() const { return mapId_; }
  const Rect& bounds() const { return bounds_; }
  const MapObjectList* objects() const { return objects_; }
  std::span<const Rect> collisionRects() const { return rects_; }
  std::span<const PortalAvoidZone> portalZones() const { return portals_; }

  // The 20 x 10 footprint (x ± 10, y − 10 .. y) overlaps a collision rectangle; on the night map:
  // the point is not on the trail.
  bool isBlocked(double x, double y) const;
  bool isInsidePortalZone(double x, double y) const;

  // The point clamped 96 px inside the bounds when free; else the first free one of 84 points on
  // seven rings around it (random angles with a `random`, fixed ones without); else, with
  // bounds, the first free one of 80 uniform points inside them (on the night map only x varies).
  // nullopt when none is free.
  std::optional<Vec2> resolveCollisionSafeSpawnPoint(double x, double y, const Rect* bounds, Random* random) const;

 private:
  int mapId_;
  const MapObjectList* objects_;
  Rect bounds_;
  bool trailOnly_;
  std::vector<Rect> rects_;
  std::vector<PortalAvoidZone> portals_;
  // The grid: cell c holds cellItems_[cellStart_[c] .. cellStart_[c + 1]).
  double gridLeft_ = 0, gridTop_ = 0;
  int columns_ = 0, rows_ = 0;
  std::vector<uint32_t> cellStart_;
  std::vector<uint32_t> cellItems_;
};

}  // namespace qwib
