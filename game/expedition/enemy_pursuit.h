#pragma once
// How an enemy chases around the floor's walls: straight while the line is clear, else along a short
// grid route found by a bounded best-first search. Routes and the walls near each enemy's path are
// cached per enemy, so a crowd re-plans at most every 0.4 s each and a step costs a few rectangle
// tests per enemy. Owned by the enemy runtime; forgets everything on a floor change.
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "game/base/rect.h"
#include "game/base/vec2.h"
#include "game/expedition/dungeon_enemy.h"

namespace qwib {

class EnemyPursuit {
 public:
  // Moves `enemy` (x, y; facingRight follows the step's direction) toward `target`, `stop` px short, at most
  // speed*dt this call, around the obstacles (the map's collision rectangles, grown inside by 10 px left,
  // right and downward). `obstaclesRevision` changes whenever the obstacle list does (a new floor). `clock`
  // is the runtime's combat clock in seconds (monotonic), for the 0.4 s re-plan delay. `allowed` (optional)
  // rejects points (e.g. outside a leash). Answers whether the enemy moved. Clamped to `bounds`.
  bool move(DungeonEnemy& enemy, Vec2 target, double stop, double speed, double dt, const Rect& bounds,
            std::span<const Rect> obstacles, uint32_t obstaclesRevision, double clock,
            const std::function<bool(double x, double y)>* allowed = nullptr);
  void forget(EnemyId id);  // an enemy left the floor
  void clear();             // floor change: every cached route and region goes

 private:
  struct Entry {
    // The route: waypoints still ahead from `next` on. A search that found nothing leaves
    // `hasRoute` with no points, and the enemy waits for `retryAfter`.
    bool hasRoute = false;
    uint32_t routeRevision = 0;
    Vec2 routeTarget;
    double retryAfter = 0;
    std::vector<Vec2> points;
    size_t next = 0;
    // The walls near its path (indices into the grown list), when there are many.
    bool hasRegion = false;
    uint32_t regionRevision = 0;
    Rect region;
    std::vector<uint32_t> nearby;
  };
  // The walls a test reads: every grown wall, or the enemy's nearby ones.
  struct WallView {
    const std::vector<Rect>* all = nullptr;
    const std::vector<uint32_t>* subset = nullptr;
  };

  void growObstacles(std::span<const Rect> obstacles, uint32_t revision);
  WallView wallsFor(Entry& entry, uint32_t revision, const Rect& needed);
  // Answers true when the enemy stood inside a wall (it stepped out, or stays when walled in).
  bool stepOutOfWall(DungeonEnemy& enemy, double step, const Rect& bounds, WallView walls);
  // Fills entry.points (start excluded); false when there is no route.
  bool search(Entry& entry, Vec2 start, Vec2 target, double stop, const Rect& bounds,
              const std::function<bool(double, double)>* allowed);
  void bucketSearchWalls(const Rect& box);
  bool searchPointFree(double x, double y) const;
  bool searchSegmentClear(Vec2 a, Vec2 b) const;

  std::unordered_map<EnemyId, Entry> entries_;
  // The walls grown once per obstacle list.
  bool grownValid_ = false;
  uint32_t grownRevision_ = 0;
  size_t grownSourceCount_ = 0;
  std::vector<Rect> grown_;

  // Search scratch, reused. Nodes live in an open-addressed table keyed by grid cell (the search touches
  // a bounded number of cells whatever the box's size), valid while their stamp is the search's.
  struct Node {
    uint32_t stamp = 0;
    int32_t column = 0, row = 0;  // grid cell from the start
    bool closed = false;
    int8_t freeState = 0;  // 0 unknown, 1 free, -1 blocked
    double cost = 0;
    int32_t parent = -1;  // slot
  };
  struct Open {
    double priority;
    double cost;
    int32_t slot;
    uint32_t serial;
  };
  int32_t nodeSlot(int32_t column, int32_t row);
  Rect searchBox_;
  const std::function<bool(double, double)>* searchAllowed_ = nullptr;
  double bucketLeft_ = 0, bucketTop_ = 0;
  int bucketColumns_ = 0, bucketRows_ = 0;
  std::vector<uint32_t> bucketStart_;
  std::vector<uint32_t> bucketFill_;
  std::vector<uint32_t> bucketItems_;
  std::vector<Node> nodes_;
  uint32_t stamp_ = 0;
  std::vector<Open> open_;
  std::vector<int32_t> pathSlots_;
};

}  // namespace qwib
