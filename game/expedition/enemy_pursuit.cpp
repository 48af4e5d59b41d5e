/*
 * Moves one chasing enemy a step per call, trying cheap answers before costly ones. The feet are
 * clamped into the bounds, then led out of any wall they stand in, then sent straight at the
 * target if the line is clear, and only otherwise along a cached route that a grid search makes.
 * All enemies share one list of grown walls, which must be up to date before any per-enemy index
 * list is read. The search scratch is shared as well, so one search has to finish, with its
 * waypoints copied into the enemy's entry, before the next begins.
 */
#include "game/expedition/enemy_pursuit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qwib {
namespace enemy_pursuit_impl {

// An enemy's footprint reaches this far either side of its feet and above them: grown by it sideways and
// downward, a wall can be tested against the feet point alone.
constexpr double kWallGrowth = 10;
// Up to this many walls every test reads them all; beyond, only those near the enemy's path.
constexpr size_t kAllWallsLimit = 32;
// Slack around the box an enemy needs when its wall list is built, so small moves of enemy or
// target stay within the region and reuse the list.
constexpr double kNearbyMargin = 120;
// Counts from the start of a search whether it succeeded or not, so an unreachable target costs
// one search per delay instead of one per frame.
constexpr double kReplanDelay = 0.4;
// A route is kept until the target is farther than this from where it stood at planning time.
constexpr double kTargetDrift = 24;
// Grid spacing. The grid is laid out from the enemy's position at the search, not from the map's
// origin.
constexpr double kCell = 24;
constexpr double kSearchMargin = 120;
// Room kept around a wall that cuts the direct line, so the route can go round its far corners.
constexpr double kAroundWall = 2 * kCell;
// Caps the cost of one search; when it runs out, the search reports no route.
constexpr int kMaxExpanded = 768;
// A route may end this much beyond the stop distance when the last stretch is clear.
constexpr double kFinalReach = 36;
constexpr double kBucket = 96;
// Where a wall is left: this far outside its edge, so the point is plainly free.
constexpr double kStepOutGap = 0.5;
// Node table slots: a search touches at most 1 + 8 per expanded node.
constexpr size_t kNodeSlots = 16384;
// With 768 expansions the need is 1 + 8 * 769 = 6153 slots, doubled 12306, which fits in 16384.
// Free slots therefore always remain, and the probing loop in nodeSlot relies on them to end. The
// size must also stay a power of two, because slots are picked with a bit mask.
static_assert(kNodeSlots >= 2 * (1 + 8 * (kMaxExpanded + 1)));

// sqrt, not hypot: the search calls this for every node it touches, and world distances never overflow.
double pursuitDistance(Vec2 a, Vec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Strict comparisons make the edge itself free, so an enemy may slide along a grown wall without
// counting as inside it.
bool pointInside(const Rect& r, double x, double y) { return x > r.left && x < r.right && y > r.top && y < r.bottom; }

// Whether the segment passes through the wall's inside; running along an edge or touching a corner is clear.
bool segmentCrosses(const Rect& r, Vec2 a, Vec2 b) {
  // The part of the segment inside the wall, as fractions of its length, narrowed by one axis
  // after the other. From (0,5) to (40,5) against a wall spanning x 10..20 and y 0..10, the x axis
  // leaves 0.25..0.5 and the y axis does not narrow it, so the wall is crossed.
  double enter = 0, exit = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  auto slab = [&](double p, double d, double lo, double hi) {
    // Parallel to this axis pair: dividing would fail, and the segment is either between the edges
    // all along or never.
    if (d == 0) return p > lo && p < hi;
    double t0 = (lo - p) / d, t1 = (hi - p) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    // Must stay strict: touching a corner gives enter equal to exit, which has to count as clear.
    return enter < exit;
  };
  return slab(a.x, dx, r.left, r.right) && slab(a.y, dy, r.top, r.bottom);
}

Rect boxOf(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}; }

Rect grownBy(const Rect& r, double m) { return {r.left - m, r.top - m, r.right + m, r.bottom + m}; }

Rect unite(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// An axis whose bounds are reversed is left as it is, since std::clamp needs its low end no
// greater than its high end.
Vec2 clampInto(Vec2 p, const Rect& bounds) {
  if (bounds.left <= bounds.right) p.x = std::clamp(p.x, bounds.left, bounds.right);
  if (bounds.top <= bounds.bottom) p.y = std::clamp(p.y, bounds.top, bounds.bottom);
  return p;
}

// A null pointer and an empty function both mean no restriction; calling an empty std::function
// would throw.
bool pointAllowed(const std::function<bool(double, double)>* allowed, Vec2 p) {
  return allowed == nullptr || !*allowed || (*allowed)(p.x, p.y);
}

// Puts the enemy on `to` (clamped); facing follows the step. Answers whether it moved.
bool placeEnemy(DungeonEnemy& enemy, Vec2 to, const Rect& bounds) {
  to = clampInto(to, bounds);
  const double dx = to.x - enemy.x, dy = to.y - enemy.y;
  // The small threshold keeps rounding noise from flipping the sprite, and a purely vertical step
  // keeps the old facing.
  if (dx > 1e-9) enemy.facingRight = true;
  if (dx < -1e-9) enemy.facingRight = false;
  enemy.x = to.x;
  enemy.y = to.y;
  return std::abs(dx) > 1e-9 || std::abs(dy) > 1e-9;
}

Vec2 stepToward(Vec2 from, Vec2 to, double step) {
  const double d = pursuitDistance(from, to);
  // Returns the goal itself on arrival, so no rounding error is left over and no division by a
  // zero distance happens.
  if (d <= step || d <= 0) return to;
  return {from.x + (to.x - from.x) / d * step, from.y + (to.y - from.y) / d * step};
}

}  // namespace enemy_pursuit_impl

void EnemyPursuit::forget(EnemyId id) { entries_.erase(id); }

void EnemyPursuit::clear() {
  entries_.clear();
  // Forces the walls to be grown again even if the next floor happens to bring the same revision
  // and count.
  grownValid_ = false;
}

void EnemyPursuit::growObstacles(std::span<const Rect> obstacles, uint32_t revision) {
  using namespace enemy_pursuit_impl;
  // Revision and count stand in for the contents, which are not compared. The count is that of the
  // source list, because skipped rectangles make the grown list shorter.
  if (grownValid_ && grownRevision_ == revision && grownSourceCount_ == obstacles.size()) return;
  grown_.clear();
  for (const Rect& r : obstacles) {
    if (!std::isfinite(r.left) || !std::isfinite(r.top) || !std::isfinite(r.right) || !std::isfinite(r.bottom)) {
      continue;
    }
    if (r.right < r.left || r.bottom < r.top) continue;
    // The top edge stays put because the footprint reaches up from the feet, not down. A wall at x
    // 100..150, y 40..80 becomes x 90..160, y 40..90: feet at y 85 would still overlap it.
    grown_.push_back({r.left - kWallGrowth, r.top, r.right + kWallGrowth, r.bottom + kWallGrowth});
  }
  grownValid_ = true;
  grownRevision_ = revision;
  grownSourceCount_ = obstacles.size();
}

EnemyPursuit::WallView EnemyPursuit::wallsFor(Entry& entry, uint32_t revision, const Rect& needed) {
  using namespace enemy_pursuit_impl;
  // A null subset tells anyWall to read the whole list.
  if (grown_.size() <= kAllWallsLimit) return {&grown_, nullptr};
  // The list holds every wall touching the region, so it is complete for any test that stays
  // inside. Leaving the region or a new revision rebuilds it, which also changes what earlier
  // views of this entry point to.
  if (!entry.hasRegion || entry.regionRevision != revision || !entry.region.contains(needed)) {
    entry.hasRegion = true;
    entry.regionRevision = revision;
    entry.region = grownBy(needed, kNearbyMargin);
    entry.nearby.clear();
    for (size_t i = 0; i < grown_.size(); ++i) {
      if (grown_[i].touches(entry.region)) entry.nearby.push_back(static_cast<uint32_t>(i));
    }
  }
  return {&grown_, &entry.nearby};
}

namespace enemy_pursuit_impl {

template <typename Test>
bool anyWall(const std::vector<Rect>& all, const std::vector<uint32_t>* subset, Test test) {
  if (subset == nullptr) {
    for (const Rect& r : all) {
      if (test(r)) return true;
    }
    return false;
  }
  for (uint32_t i : *subset) {
    if (test(all[i])) return true;
  }
  return false;
}

}  // namespace enemy_pursuit_impl

bool EnemyPursuit::stepOutOfWall(DungeonEnemy& enemy, double step, const Rect& bounds, WallView walls) {
  using namespace enemy_pursuit_impl;
  const Vec2 at{enemy.x, enemy.y};
  // The usual case ends here with the short list. The walk below reads all grown walls instead,
  // because an exit can lie beyond the enemy's region.
  if (!anyWall(*walls.all, walls.subset, [&](const Rect& r) { return pointInside(r, at.x, at.y); })) return false;
  // Along each axis, walk out through every wall in the way (walls may overlap); the nearest exit inside
  // the bounds wins.
  constexpr int kDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  // Eight walls can be left in one direction; the ninth pass only confirms that the point reached
  // is free.
  constexpr int kMaxWallsCrossed = 8;
  bool found = false;
  Vec2 best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& dir : kDirections) {
    Vec2 p = at;
    bool out = false;
    for (int crossed = 0; crossed <= kMaxWallsCrossed && !out; ++crossed) {
      const Rect* hit = nullptr;
      for (const Rect& r : grown_) {
        if (pointInside(r, p.x, p.y)) {
          hit = &r;
          break;
        }
      }
      if (hit == nullptr) {
        out = true;
      } else if (dir[0] != 0) {
        p.x = dir[0] < 0 ? hit->left - kStepOutGap : hit->right + kStepOutGap;
      } else {
        p.y = dir[1] < 0 ? hit->top - kStepOutGap : hit->bottom + kStepOutGap;
      }
    }
    // An exit beyond the bounds is useless, since clamping would push the enemy back into the
    // wall.
    if (!out || p.x < bounds.left || p.x > bounds.right || p.y < bounds.top || p.y > bounds.bottom) continue;
    const double d = pursuitDistance(at, p);
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
      found = true;
    }
  }
  // Only one step is taken toward the exit, so leaving a thick wall takes several calls, each
  // choosing the nearest exit anew.
  if (found) placeEnemy(enemy, stepToward(at, best, step), bounds);  // else walled in: it stays
  return true;
}

bool EnemyPursuit::move(DungeonEnemy& enemy, Vec2 target, double stop, double speed, double dt, const Rect& bounds,
                        std::span<const Rect> obstacles, uint32_t obstaclesRevision, double clock,
                        const std::function<bool(double x, double y)>* allowed) {
  using namespace enemy_pursuit_impl;
  // Checked before anything is written, so a bad coordinate leaves the enemy and its cached route
  // untouched.
  if (!std::isfinite(enemy.x) || !std::isfinite(enemy.y) || !std::isfinite(target.x) || !std::isfinite(target.y)) {
    return false;
  }
  const double step = speed * dt;
  // Written as a negation so that a NaN step is refused too.
  if (!(step > 0) || !std::isfinite(step)) return false;
  stop = std::isfinite(stop) ? std::max(0.0, stop) : 0;
  // Has to come before every wallsFor call, whose index lists refer to the grown walls.
  growObstacles(obstacles, obstaclesRevision);
  Entry& entry = entries_[enemy.id];

  // Everything below measures from the clamped position; a clamp alone counts as a move.
  const Vec2 start = clampInto({enemy.x, enemy.y}, bounds);
  const bool clamped = start.x != enemy.x || start.y != enemy.y;
  enemy.x = start.x;
  enemy.y = start.y;
  const Rect pathBox = boxOf(start, target);
  if (stepOutOfWall(enemy, step, bounds, wallsFor(entry, obstaclesRevision, pathBox))) {
    return clamped || enemy.x != start.x || enemy.y != start.y;
  }

  const double toTarget = pursuitDistance(start, target);
  // Past this point the distance is greater than zero, which makes the divisions below valid.
  if (toTarget <= stop) return clamped;
  // The point on the direct line where the enemy should halt: from (0,0) to (100,0) with stop 20
  // it is (80,0).
  const Vec2 approach{target.x - (target.x - start.x) / toTarget * stop,
                      target.y - (target.y - start.y) / toTarget * stop};
  const auto clearLine = [&](Vec2 a, Vec2 b) {
    // Includes the whole path box, so that testing a short stretch does not shrink the region and
    // force a rebuild on the next test.
    const WallView walls = wallsFor(entry, obstaclesRevision, unite(pathBox, boxOf(a, b)));
    return !anyWall(*walls.all, walls.subset, [&](const Rect& r) { return segmentCrosses(r, a, b); });
  };

  const Vec2 straight = stepToward(start, approach, step);
  // Walls are tested along the whole line, but `allowed` only where this step lands. Dropping the
  // route here means that a line blocked later is planned at once, without waiting for the retry
  // time.
  if (clearLine(start, approach) && pointAllowed(allowed, straight)) {
    entry.hasRoute = false;
    entry.points.clear();
    entry.next = 0;
    return placeEnemy(enemy, straight, bounds) || clamped;
  }

  // A missing route or a changed wall list is planned immediately; the other reasons wait for the
  // delay.
  bool replan = !entry.hasRoute || entry.routeRevision != obstaclesRevision;
  if (!replan && clock >= entry.retryAfter) {
    // A failed search left no points: it is retried here too.
    replan = entry.next >= entry.points.size() || pursuitDistance(entry.routeTarget, target) > kTargetDrift ||
             !clearLine(start, entry.points[entry.next]) || !pointAllowed(allowed, entry.points[entry.next]);
  }
  if (replan) {
    // Recorded before searching, so that a failure also counts as a route, one without points, and
    // the enemy stands still until the retry time.
    entry.hasRoute = true;
    entry.routeRevision = obstaclesRevision;
    entry.routeTarget = target;
    entry.retryAfter = clock + kReplanDelay;
    entry.next = 0;
    if (!search(entry, start, target, stop, bounds, allowed)) {
      entry.points.clear();
      return clamped;
    }
  }

  // Distance left over at a waypoint carries on to the next: with a step of 10 and a waypoint 4
  // away, 6 remain for the following stretch.
  Vec2 at = start;
  double left = step;
  while (left > 0 && entry.next < entry.points.size()) {
    const Vec2 waypoint = entry.points[entry.next];
    // The route is not dropped here; the enemy holds its place until the check above plans again.
    if (!clearLine(at, waypoint)) break;
    const double d = pursuitDistance(at, waypoint);
    const Vec2 to = d <= left ? waypoint : stepToward(at, waypoint, left);
    if (!pointAllowed(allowed, to)) break;
    at = to;
    if (d <= left) {
      left -= d;
      ++entry.next;
    } else {
      left = 0;
    }
  }
  return placeEnemy(enemy, at, bounds) || clamped;
}

// Finds the slot of a grid cell or claims one, by linear probing. Slots are never freed during a
// search, so the first one with an old stamp proves the cell is new.
int32_t EnemyPursuit::nodeSlot(int32_t column, int32_t row) {
  using namespace enemy_pursuit_impl;
  // The casts through uint32_t keep a negative row from spreading its sign bits over the column.
  uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32) | static_cast<uint32_t>(row);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  size_t slot = static_cast<size_t>(h) & (kNodeSlots - 1);
  for (;;) {
    Node& n = nodes_[slot];
    if (n.stamp != stamp_) {
      // Infinite cost lets the first path to reach the cell win the comparison in search.
      n = Node{stamp_, column, row, false, 0, std::numeric_limits<double>::infinity(), -1};
      return static_cast<int32_t>(slot);
    }
    if (n.column == column && n.row == row) return static_cast<int32_t>(slot);
    slot = (slot + 1) & (kNodeSlots - 1);
  }
}

// Sorts the walls touching the box into square buckets stored back to back, in two passes: count,
// then fill. Bucket b owns the items from bucketStart_[b] up to bucketStart_[b + 1], and a wall is
// listed in every bucket it reaches.
void EnemyPursuit::bucketSearchWalls(const Rect& box) {
  using namespace enemy_pursuit_impl;
  bucketLeft_ = box.left;
  bucketTop_ = box.top;
  // The extra bucket takes points on the far edge: a box 192 wide gets 3 columns, the last for x
  // exactly at its right side.
  bucketColumns_ = static_cast<int>(std::floor((box.right - box.left) / kBucket)) + 1;
  bucketRows_ = static_cast<int>(std::floor((box.bottom - box.top) / kBucket)) + 1;
  const size_t buckets = static_cast<size_t>(bucketColumns_) * static_cast<size_t>(bucketRows_);
  const auto forEachBucket = [&](const Rect& r, auto&& visit) {
    // Walls sticking out of the box are counted in its border buckets.
    const int c0 = std::clamp(static_cast<int>(std::floor((r.left - bucketLeft_) / kBucket)), 0, bucketColumns_ - 1);
    const int c1 = std::clamp(static_cast<int>(std::floor((r.right - bucketLeft_) / kBucket)), 0, bucketColumns_ - 1);
    const int r0 = std::clamp(static_cast<int>(std::floor((r.top - bucketTop_) / kBucket)), 0, bucketRows_ - 1);
    const int r1 = std::clamp(static_cast<int>(std::floor((r.bottom - bucketTop_) / kBucket)), 0, bucketRows_ - 1);
    for (int row = r0; row <= r1; ++row) {
      for (int c = c0; c <= c1; ++c) visit(static_cast<size_t>(row) * static_cast<size_t>(bucketColumns_) + c);
    }
  };
  bucketStart_.assign(buckets + 1, 0);
  for (const Rect& r : grown_) {
    if (r.touches(box)) forEachBucket(r, [&](size_t b) { ++bucketStart_[b + 1]; });
  }
  // Turns counts into start offsets: counts 2, 0, 3 become 0, 2, 2, 5.
  for (size_t b = 0; b < buckets; ++b) bucketStart_[b + 1] += bucketStart_[b];
  bucketItems_.resize(bucketStart_[buckets]);
  bucketFill_.assign(bucketStart_.begin(), bucketStart_.end() - 1);
  for (size_t i = 0; i < grown_.size(); ++i) {
    // The condition must match the counting pass exactly, or the fill would run into the next
    // bucket's items.
    if (grown_[i].touches(box))
      forEachBucket(grown_[i], [&](size_t b) { bucketItems_[bucketFill_[b]++] = static_cast<uint32_t>(i); });
  }
}

bool EnemyPursuit::searchPointFree(double x, double y) const {
  using namespace enemy_pursuit_impl;
  // Treating everything outside the box as blocked is what keeps the search within it.
  if (x < searchBox_.left || x > searchBox_.right || y < searchBox_.top || y > searchBox_.bottom) return false;
  const int c = std::clamp(static_cast<int>(std::floor((x - bucketLeft_) / kBucket)), 0, bucketColumns_ - 1);
  const int r = std::clamp(static_cast<int>(std::floor((y - bucketTop_) / kBucket)), 0, bucketRows_ - 1);
  const size_t b = static_cast<size_t>(r) * static_cast<size_t>(bucketColumns_) + static_cast<size_t>(c);
  // One bucket is enough, because a wall covering the point is listed in the point's own bucket.
  for (uint32_t k = bucketStart_[b]; k < bucketStart_[b + 1]; ++k) {
    if (pointInside(grown_[bucketItems_[k]], x, y)) return false;
  }
  return pointAllowed(searchAllowed_, {x, y});
}

bool EnemyPursuit::searchSegmentClear(Vec2 a, Vec2 b) const {
  using namespace enemy_pursuit_impl;
  const auto columnOf = [&](double x) {
    return std::clamp(static_cast<int>(std::floor((x - bucketLeft_) / kBucket)), 0, bucketColumns_ - 1);
  };
  const auto rowOf = [&](double y) {
    return std::clamp(static_cast<int>(std::floor((y - bucketTop_) / kBucket)), 0, bucketRows_ - 1);
  };
  // Reads the buckets under the segment's bounding box: at most four for a step between
  // neighbouring cells, more for the long lines tried when straightening.
  const int c0 = columnOf(std::min(a.x, b.x)), c1 = columnOf(std::max(a.x, b.x));
  const int r0 = rowOf(std::min(a.y, b.y)), r1 = rowOf(std::max(a.y, b.y));
  // A wall spanning several buckets is tested once per bucket: cheaper than remembering it.
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(bucketColumns_) + static_cast<size_t>(c);
      for (uint32_t k = bucketStart_[cell]; k < bucketStart_[cell + 1]; ++k) {
        if (segmentCrosses(grown_[bucketItems_[k]], a, b)) return false;
      }
    }
  }
  return true;
}

// An A* search over eight neighbours per cell, starting at the enemy's feet. Its result is the
// grid path cut down to the few points where the direction has to change.
bool EnemyPursuit::search(Entry& entry, Vec2 start, Vec2 target, double stop, const Rect& bounds,
                          const std::function<bool(double, double)>* allowed) {
  using namespace enemy_pursuit_impl;
  entry.points.clear();
  // The box: the path with room around it, widened round every wall across the direct line, within the
  // bounds and within the reach of the node limit (so a huge map costs no more than a small one).
  Rect box = grownBy(boxOf(start, target), kSearchMargin);
  for (const Rect& r : grown_) {
    if (segmentCrosses(r, start, target)) box = unite(box, grownBy(r, kAroundWall));
  }
  // 770 cells of 24 px, or 18480 px, to each side of the start.
  const double reach = (kMaxExpanded + 2) * kCell;
  box = {std::max({box.left, bounds.left, start.x - reach}), std::max({box.top, bounds.top, start.y - reach}),
         std::min({box.right, bounds.right, start.x + reach}), std::min({box.bottom, bounds.bottom, start.y + reach})};
  // Also refuses a box turned inside out by the bounds, before its size is used to count buckets.
  if (!(box.left <= start.x && start.x <= box.right && box.top <= start.y && start.y <= box.bottom)) return false;
  searchBox_ = box;
  searchAllowed_ = allowed;
  bucketSearchWalls(box);

  if (nodes_.size() != kNodeSlots) nodes_.assign(kNodeSlots, Node{});
  // Raising the stamp empties the table without touching it. When the counter wraps to 0 it would
  // match slots never used, so all are reset and counting resumes at 1.
  if (++stamp_ == 0) {
    for (Node& n : nodes_) n.stamp = 0;
    stamp_ = 1;
  }
  const auto positionOf = [&](const Node& n) { return Vec2{start.x + n.column * kCell, start.y + n.row * kCell}; };
  // Straight distance never exceeds the walk still needed to come within the stop distance, so it
  // does not steer the search away from a shorter route.
  const auto estimate = [&](Vec2 p) { return std::max(0.0, pursuitDistance(p, target) - stop); };
  // std::*_heap keeps the largest first: the later entry is the "larger".
  const auto later = [](const Open& a, const Open& b) {
    // Equal priorities go to the entry pushed first, which makes the same situation give the same
    // route.
    return a.priority != b.priority ? a.priority > b.priority : a.serial > b.serial;
  };

  open_.clear();
  uint32_t serial = 0;
  const int32_t startSlot = nodeSlot(0, 0);
  nodes_[static_cast<size_t>(startSlot)].cost = 0;
  // Taken as free without asking, so an enemy standing where `allowed` says no can still walk
  // away.
  nodes_[static_cast<size_t>(startSlot)].freeState = 1;
  open_.push_back({estimate(start), 0, startSlot, serial++});
  int32_t goal = -1;
  bool goalNeedsFinal = false;
  Vec2 finalPoint;
  int expanded = 0;
  constexpr int kNeighbours[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  const double diagonal = kCell * std::numbers::sqrt2;
  while (!open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), later);
    const Open top = open_.back();
    open_.pop_back();
    Node& node = nodes_[static_cast<size_t>(top.slot)];
    // A cell reached more cheaply is pushed again rather than updated in the heap; its older,
    // dearer entries are dropped here.
    if (node.closed || top.cost > node.cost) continue;
    node.closed = true;
    const int32_t column = node.column, row = node.row;
    const Vec2 p = positionOf(node);
    const double d = pursuitDistance(p, target);
    if (d <= stop) {
      goal = top.slot;
      break;
    }
    // Grid cells rarely fall exactly on the stop distance. With stop 20, a cell 50 px away is
    // within 56, so a last stretch of 30 px is tried; if it is blocked the cell is expanded like
    // others.
    if (d <= stop + kFinalReach) {
      const Vec2 end{target.x - (target.x - p.x) / d * stop, target.y - (target.y - p.y) / d * stop};
      if (searchSegmentClear(p, end) && pointAllowed(allowed, end)) {
        goal = top.slot;
        goalNeedsFinal = true;
        finalPoint = end;
        break;
      }
    }
    if (++expanded > kMaxExpanded) break;
    for (int k = 0; k < 8; ++k) {
      const int32_t slot = nodeSlot(column + kNeighbours[k][0], row + kNeighbours[k][1]);
      Node& next = nodes_[static_cast<size_t>(slot)];
      // The first four neighbours are straight steps, the rest diagonal; this depends on the order
      // of kNeighbours.
      const double cost = top.cost + (k < 4 ? kCell : diagonal);
      if (next.closed || cost >= next.cost) continue;
      const Vec2 q = positionOf(next);
      // The answer is kept in the node, because up to eight neighbours may ask about the same
      // cell.
      if (next.freeState == 0) next.freeState = searchPointFree(q.x, q.y) ? 1 : -1;
      // Two free cells are not enough: the step between them can still cut a wall's corner.
      if (next.freeState < 0 || !searchSegmentClear(p, q)) continue;
      next.cost = cost;
      next.parent = top.slot;
      open_.push_back({cost + estimate(q), cost, slot, serial++});
      std::push_heap(open_.begin(), open_.end(), later);
    }
  }
  if (goal < 0) return false;

  pathSlots_.clear();
  // Parents lead from the goal back to the start, whose parent is -1, hence the reversal.
  for (int32_t slot = goal; slot >= 0; slot = nodes_[static_cast<size_t>(slot)].parent) pathSlots_.push_back(slot);
  std::reverse(pathSlots_.begin(), pathSlots_.end());
  // The waypoints after the start, straightened: from each kept point on to the farthest in plain sight.
  const size_t count = pathSlots_.size() + (goalNeedsFinal ? 1 : 0);
  const auto pointAt = [&](size_t k) {
    return k < pathSlots_.size() ? positionOf(nodes_[static_cast<size_t>(pathSlots_[k])]) : finalPoint;
  };
  Vec2 anchor = start;
  // Neighbouring points were already found clear of each other, so taking point i is always valid
  // and the loop advances. If the second point is in sight and the third is not, the second is
  // kept and the scan goes on from there. Only walls are tested here; move asks `allowed` about
  // each step.
  for (size_t i = 1; i < count;) {
    size_t far = i;
    while (far + 1 < count && searchSegmentClear(anchor, pointAt(far + 1))) ++far;
    anchor = pointAt(far);
    entry.points.push_back(anchor);
    i = far + 1;
  }
  return !entry.points.empty();
}

}  // namespace qwib
