/*
 * Pushes a moving box out of the solid objects of a list. The first call for a list turns its
 * objects into colliders and puts them in a quadtree; later calls with the same list reuse that
 * index. Each pass queries the tree around the box and moves it out of the overlaps one by one,
 * until a pass moves nothing or the pass limit is reached. Indexes are keyed by list address, with
 * a weak pointer telling whether the list still lives.
 */
#include "game/world/map_object_collision_resolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qwib {

// Converts from the bottom-centre anchor to a centre with half sizes: a 32 x 32 source at scale 2
// standing on (100, 200) becomes centre (100, 168) with halves of 32.
std::optional<MapCollider> colliderOf(const MapObject& o, size_t order) {
  if (!o.collision || !o.scale || !std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(*o.scale)) {
    return std::nullopt;
  }
  const double sw = o.sw && *o.sw != 0 ? *o.sw : 32;
  const double sh = o.sh && *o.sh != 0 ? *o.sh : 32;
  const double halfWidth = sw * *o.scale / 2, halfHeight = sh * *o.scale / 2;
  // Rejects zero or negative scales and sizes that overflowed to infinity, which would otherwise
  // spoil the largest half sizes used by every query.
  if (!(std::isfinite(halfWidth) && halfWidth > 0 && std::isfinite(halfHeight) && halfHeight > 0)) return std::nullopt;
  return MapCollider{o.x, o.y - halfHeight, halfWidth, halfHeight, order};
}

namespace {

std::unique_ptr<MapColliderIndex> buildIndex(const MapObjectList& objects) {
  auto index = std::make_unique<MapColliderIndex>();
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (size_t i = 0; i < objects.size(); ++i) {
    const auto collider = colliderOf(objects[i], i);
    if (!collider) continue;
    index->colliders.push_back(*collider);
    index->maxHalfWidth = std::max(index->maxHalfWidth, collider->halfWidth);
    index->maxHalfHeight = std::max(index->maxHalfHeight, collider->halfHeight);
    minX = std::min(minX, collider->x), maxX = std::max(maxX, collider->x);
    minY = std::min(minY, collider->y), maxY = std::max(maxY, collider->y);
  }
  // The null result is stored too, so a list without colliders is not scanned again on each call.
  if (index->colliders.empty()) return nullptr;
  // The root spans the collider centres with a margin of 1, so the outermost ones do not lie on
  // its border: centres from 10 to 50 give middle 30 and half width 21.
  const QuadtreeRange root{(minX + maxX) / 2, (minY + maxY) / 2, std::max(1.0, (maxX - minX) / 2 + 1),
                           std::max(1.0, (maxY - minY) / 2 + 1)};
  index->tree = std::make_unique<Quadtree<MapCollider>>(root, 12);
  for (const MapCollider& c : index->colliders) index->tree->insert(c);
  return index;
}

}  // namespace

void MapObjectCollisionResolver::dropReleasedLists() {
  for (auto it = indexes_.begin(); it != indexes_.end();) {
    it = it->second.list.expired() ? indexes_.erase(it) : std::next(it);
  }
}

const MapColliderIndex* MapObjectCollisionResolver::getIndex(const MapObjectListPtr& objects) {
  if (!objects) return nullptr;
  auto it = indexes_.find(objects.get());
  // A released list's address may come back for a new list: its entry has expired.
  if (it != indexes_.end() && !it->second.list.expired()) return it->second.index.get();
  // Only lookups that must build count here, so every sixteenth build pays for a sweep and entries
  // of released lists do not pile up.
  if (++lookupsSinceSweep_ >= 16) {
    lookupsSinceSweep_ = 0;
    dropReleasedLists();
  }
  // Looked up afresh, because the sweep may have erased the expired entry found above.
  Entry& entry = indexes_[objects.get()];
  entry.list = objects;
  entry.index = buildIndex(*objects);
  return entry.index.get();
}

bool MapObjectCollisionResolver::resolve(CollisionEntity& e, double width, double height,
                                         const MapObjectListPtr& objects) {
  if (!objects || objects->empty()) return false;
  const MapColliderIndex* index = getIndex(objects);
  if (!index) return false;
  const double halfW = width / 2;
  bool pushed = false;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    candidates_.clear();
    // Widened by the largest half sizes, since a collider can reach the box while its centre lies
    // well outside it.
    const QuadtreeRange range{e.x, e.y - height / 2, halfW + index->maxHalfWidth, height / 2 + index->maxHalfHeight};
    index->tree->query(range, candidates_);
    // Each push changes what the next collider sees, so the list order, not the tree's, must
    // decide the outcome.
    std::sort(candidates_.begin(), candidates_.end(),
              [](const MapCollider& a, const MapCollider& b) { return a.order < b.order; });
    bool movedThisPass = false;
    for (const MapCollider& c : candidates_) {
      const double left = e.x - halfW, right = e.x + halfW, top = e.y - height, bottom = e.y;
      const double cLeft = c.x - c.halfWidth, cRight = c.x + c.halfWidth;
      const double cTop = c.y - c.halfHeight, cBottom = c.y + c.halfHeight;
      // Strict comparisons: a box that merely touches an edge does not overlap, so one pushed
      // flush against a collider comes to rest there.
      if (!(right > cLeft && left < cRight && bottom > cTop && top < cBottom)) continue;
      // Ties go to the first side in this order.
      const double fromLeft = right - cLeft;    // push left
      const double fromRight = cRight - left;   // push right
      const double fromTop = bottom - cTop;     // push up
      const double fromBottom = cBottom - top;  // push down
      // Takes the shortest way out: a box spanning x -10..10 against a collider spanning 6..40 has
      // fromLeft 4 and fromRight 50, so unless a vertical way is shorter it moves 4 to the left.
      double least = fromLeft;
      int side = 0;
      if (fromRight < least) least = fromRight, side = 1;
      if (fromTop < least) least = fromTop, side = 2;
      if (fromBottom < least) least = fromBottom, side = 3;
      switch (side) {
        case 0:
          e.x -= least;
          break;
        case 1:
          e.x += least;
          break;
        case 2:
          e.y -= least;
          break;
        default:
          e.y += least;
          break;
      }
      // Only the velocity along the push is stopped, which lets the entity slide along a wall. The
      // test is for presence, so an entity without a velocity does not gain one.
      if (side < 2) {
        if (e.vx) e.vx = 0.0;
      } else if (e.vy) {
        e.vy = 0.0;
      }
      movedThisPass = true;
      pushed = true;
    }
    // A push may lead into another collider, hence the repeated passes; the limit ends the back
    // and forth in a gap narrower than the box.
    if (!movedThisPass) break;
  }
  return pushed;
}

}  // namespace qwib
