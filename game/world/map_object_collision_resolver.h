#pragma once
// Keeps a moving box out of the solid objects of a map: push-out by least
// penetration against an index of the colliders, built once per object list.
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "game/world/map_object.h"
#include "game/world/quadtree.h"

namespace qwib {

// A box's feet (bottom centre) and its velocity where it has one.
struct CollisionEntity {
  double x = 0;
  double y = 0;
  std::optional<double> vx;
  std::optional<double> vy;
};

struct MapCollider {
  double x = 0;  // centre
  double y = 0;
  double halfWidth = 0;
  double halfHeight = 0;
  size_t order = 0;  // the object's place in its list
};

// The collider of an object with collision set, finite x, y and scale and a
// positive size (sw and sh of 0 count as 32).
std::optional<MapCollider> colliderOf(const MapObject& object, size_t order);

struct MapColliderIndex {
  std::vector<MapCollider> colliders;
  double maxHalfWidth = 0;
  double maxHalfHeight = 0;
  std::unique_ptr<Quadtree<MapCollider>> tree;
};

class MapObjectCollisionResolver {
 public:
  static constexpr int kMaxPasses = 4;

  // Moves the entity (a box of width x height standing on its feet) out of every
  // collider it overlaps. True when it was pushed at least once.
  bool resolve(CollisionEntity& entity, double width, double height, const MapObjectListPtr& objects);
  // The list's index, built on first use; null for a list without colliders.
  const MapColliderIndex* getIndex(const MapObjectListPtr& objects);

 private:
  struct Entry {
    std::weak_ptr<const MapObjectList> list;
    std::unique_ptr<MapColliderIndex> index;  // null: no colliders
  };
  void dropReleasedLists();

  std::unordered_map<const MapObjectList*, Entry> indexes_;
  std::vector<MapCollider> candidates_;
  size_t lookupsSinceSweep_ = 0;
};

}  // namespace qwib
