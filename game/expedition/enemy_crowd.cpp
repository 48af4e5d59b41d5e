/*
 * Keeps enemies from piling up and walks them home. EnemySeparation works in two stages: rebuild
 * indexes the living enemies in a quadtree, then separate nudges one enemy away from its
 * neighbours by a speed scaled with dt. resolveRuntimeEnemyOverlaps needs no tree; it compares
 * every pair, corrects the remaining overlaps directly and clamps the living to the bounds. Both
 * share the rule for who takes part and the fixed direction used when two enemies coincide. The
 * walk home is independent of them and moves a single enemy per call.
 */
#include "game/expedition/enemy_crowd.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "game/base/vec2.h"

namespace qwib {
namespace enemy_crowd_impl {

// In px per second at full weight; separate scales it by closeness and dt.
constexpr double kSeparationStrength = 175;
constexpr double kMiniFlyRadius = 14;
constexpr double kGroupRadius = 52 * 1.1;
constexpr double kSoloRadius = 50;
constexpr double kBossMinimumDistance = 34;  // max(30, 28 + 6)
constexpr double kMinimumDistance = 28;
constexpr double kHomeSnap = 3;
// Closer than this two enemies stand on the same spot: the line between them means nothing.
constexpr double kSameSpot = 1e-6;

// A fixed direction for two enemies on the same spot, the same whichever asks: the lower index is
// pushed along it and the higher one against it, so the pair always parts.
Vec2 sameSpotDirection(size_t a, size_t b, int phase) {
  // Ordering the indices gives both enemies the same hash, and so the same angle; the sign alone
  // then tells them apart. A different phase generally gives the pair a different angle.
  const uint64_t lo = std::min(a, b), hi = std::max(a, b);
  uint64_t h = lo * 0x9e3779b97f4a7c15ULL ^ (hi + 0x632be59bd9b4e019ULL) * 0xbf58476d1ce4e5b9ULL ^
               static_cast<uint64_t>(static_cast<uint32_t>(phase)) * 0x94d049bb133111ebULL;
  h ^= h >> 31;
  h *= 0xd6e8feb86659fd93ULL;
  h ^= h >> 32;
  // The shift leaves 53 bits, which a double holds exactly, and dividing by 2^53 maps them to an
  // angle from 0 up to a full turn.
  const double angle = static_cast<double>(h >> 11) * (2 * std::numbers::pi / 9007199254740992.0);
  const double sign = a < b ? 1 : -1;
  return {sign * std::cos(angle), sign * std::sin(angle)};
}

// Whether an enemy counts as an obstacle. separate asks this of the neighbours but not of the
// enemy being moved, while the overlap pass asks it of both.
bool pushesOthers(const DungeonEnemy& e) {
  return e.isAlive() && e.state != EnemyState::Death && e.family != EnemyFamily::MiniFly && !isEnemyInSpecialPhase(e);
}

double minimumDistance(const DungeonEnemy& e) { return e.isBoss ? kBossMinimumDistance : kMinimumDistance; }

// An inverted bounds (no room) clamps nothing.
void clampIntoBounds(double& x, double& y, const Rect& bounds) {
  // Each axis is checked separately because std::clamp is undefined when the lower limit exceeds
  // the upper.
  if (bounds.left <= bounds.right) x = std::clamp(x, bounds.left, bounds.right);
  if (bounds.top <= bounds.bottom) y = std::clamp(y, bounds.top, bounds.bottom);
}

}  // namespace enemy_crowd_impl

// An enemy in one of these phases pushes nobody and is skipped by the overlap pass, so a ritual or
// transformation is not shoved out of place there.
bool isEnemyInSpecialPhase(const DungeonEnemy& enemy) {
  return !enemy.assassinPhase.empty() || enemy.state == EnemyState::Ritual || enemy.state == EnemyState::Sacrifice ||
         enemy.state == EnemyState::Transform;
}

// Must run before separate, with the same enemies in the same order, because the tree stores
// indices. The tree is kept while the boundary is unchanged and replaced when any of its four
// numbers differs.
void EnemySeparation::rebuild(std::span<const DungeonEnemy> enemies, const QuadtreeRange& boundary) {
  const QuadtreeRange* current = tree_ ? &tree_->boundary() : nullptr;
  if (current == nullptr || current->x != boundary.x || current->y != boundary.y || current->w != boundary.w ||
      current->h != boundary.h) {
    tree_ = std::make_unique<Quadtree<Point>>(boundary, 4);
  } else {
    tree_->clear(true);
  }
  for (size_t i = 0; i < enemies.size(); ++i) {
    const DungeonEnemy& e = enemies[i];
    if (e.isAlive() && e.family != EnemyFamily::MiniFly) tree_->insert({e.x, e.y, i});
  }
}

// Adds up a unit vector away from each neighbour within the radius, weighted by closeness, and
// moves the enemy along the average. The result is not clamped to the bounds here.
void EnemySeparation::separate(std::span<DungeonEnemy> enemies, size_t index, double radius, double dt, int phase) {
  using namespace enemy_crowd_impl;
  // The negated comparisons also reject NaN, which a plain "<= 0" test would let through.
  if (!tree_ || index >= enemies.size() || !(radius > 0) || !(dt > 0)) return;
  DungeonEnemy& self = enemies[index];
  found_.clear();
  tree_->query({self.x, self.y, radius, radius}, found_);
  double pushX = 0, pushY = 0;
  int pushes = 0;
  for (const Point& p : found_) {
    // The size test covers a span that has become shorter since rebuild.
    if (p.index == index || p.index >= enemies.size()) continue;
    const DungeonEnemy& other = enemies[p.index];
    if (!pushesOthers(other)) continue;
    // Measured from current positions, since earlier calls may have moved enemies after the tree
    // was filled.
    const double dx = self.x - other.x, dy = self.y - other.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!(d < radius)) continue;
    // Falls from 1 at the same spot to 0 at the radius: 10 px apart with a radius of 50 gives 0.8.
    const double weight = (radius - d) / radius;
    if (d < kSameSpot) {
      const Vec2 dir = sameSpotDirection(index, p.index, phase);
      pushX += dir.x * weight;
      pushY += dir.y * weight;
    } else {
      pushX += dx / d * weight;
      pushY += dy / d * weight;
    }
    ++pushes;
  }
  if (pushes == 0) return;
  // Dividing by the count keeps a dense crowd from multiplying the push, so a step is at most 175
  // * dt. One neighbour of weight 0.8 at dt 0.016 moves the enemy 2.24 px.
  self.x += pushX / pushes * kSeparationStrength * dt;
  self.y += pushY / pushes * kSeparationStrength * dt;
}

// A group id starting with "solo_" marks an enemy without companions, which gets 50 like one with
// an empty id; real group members get 57.2.
double enemySeparationBaseRadius(const DungeonEnemy& enemy) {
  using namespace enemy_crowd_impl;
  if (enemy.family == EnemyFamily::MiniFly) return kMiniFlyRadius;
  const bool member = !enemy.groupId.empty() && !std::string_view(enemy.groupId).starts_with("solo_");
  return member ? kGroupRadius : kSoloRadius;
}

// Makes a single pass in index order, with each pair seeing the moves of those before it. A later
// pair can push an earlier one together again, so a crowd loosens over several calls.
void resolveRuntimeEnemyOverlaps(std::span<DungeonEnemy> enemies, const Rect& bounds, int phase) {
  using namespace enemy_crowd_impl;
  for (size_t i = 0; i < enemies.size(); ++i) {
    DungeonEnemy& a = enemies[i];
    if (!pushesOthers(a)) continue;
    for (size_t j = i + 1; j < enemies.size(); ++j) {
      DungeonEnemy& b = enemies[j];
      if (!pushesOthers(b)) continue;
      const double apart = std::max(minimumDistance(a), minimumDistance(b));
      const double dx = a.x - b.x, dy = a.y - b.y;
      const double d2 = dx * dx + dy * dy;  // most pairs are far apart: no root for them
      if (!(d2 < apart * apart)) continue;
      const double d = std::sqrt(d2);
      // Each side takes half of 55% of the overlap, and the pair parts by at least 0.5 px in
      // total. At 8 px with 28 required, both move 5.5 px and end 19 px apart; the minimum lets
      // small overlaps close fully instead of shrinking forever.
      const double shift = 0.5 * std::max(0.5, 0.55 * (apart - d));
      const Vec2 dir = d < kSameSpot ? sameSpotDirection(i, j, phase) : Vec2{dx / d, dy / d};
      a.x += dir.x * shift;
      a.y += dir.y * shift;
      b.x -= dir.x * shift;
      b.y -= dir.y * shift;
    }
  }
  // Runs after all the pushes, and also covers living enemies the pair loop skipped, such as mini
  // flies.
  for (DungeonEnemy& e : enemies) {
    if (e.isAlive()) clampIntoBounds(e.x, e.y, bounds);
  }
}

// moveEnemyBackToOriginalSpawn does not consult this list, so the choice rests with the caller.
bool returnsToOriginalSpawn(const DungeonEnemy& enemy) {
  const std::string_view type = enemy.type;
  return type == "hell-critter" || type == "imp" || type == "cacodaemon" || type == "cultist-brute" ||
         type == "the-archivist";
}

// Answers true only on arrival. False covers a step still under way as well as no usable home, no
// time passed or a non-finite distance, so it does not prove that the enemy moved.
bool moveEnemyBackToOriginalSpawn(DungeonEnemy& enemy, double dt, const Rect& bounds, double defaultSpeed) {
  using namespace enemy_crowd_impl;
  Vec2 home;
  if (std::isfinite(enemy.originalX) && std::isfinite(enemy.originalY)) {
    home.x = enemy.originalX;
    home.y = enemy.originalY;
  } else if (std::isfinite(enemy.groupCenterX) && std::isfinite(enemy.groupCenterY)) {
    home.x = enemy.groupCenterX;
    home.y = enemy.groupCenterY;
  } else {
    return false;
  }
  clampIntoBounds(home.x, home.y, bounds);  // a home outside the bounds is walked to as near as they allow
  const auto arrive = [&] {
    enemy.x = home.x;
    enemy.y = home.y;
    enemy.state = EnemyState::Idle;
    return true;
  };
  const double d = std::hypot(home.x - enemy.x, home.y - enemy.y);
  // Tested before dt, so an enemy already within 3 px settles even in a step of zero length.
  if (d <= kHomeSnap) return arrive();
  if (!(dt > 0) || !std::isfinite(d)) return false;
  const double base = std::isfinite(enemy.speed) && enemy.speed > 0 ? enemy.speed : defaultSpeed;
  // Speed 60 at dt 0.1 gives a step of 6.6 px; the minimum of 1 keeps a very slow enemy moving.
  const double step = 1.1 * std::max(1.0, std::isfinite(base) ? base : 1.0) * dt;
  if (!std::isfinite(step)) return false;
  const double dx = home.x - enemy.x;
  // The small dead band leaves the facing alone when home lies straight above or below.
  if (dx > 1e-9) enemy.facingRight = true;
  if (dx < -1e-9) enemy.facingRight = false;
  // Capped at 1 so that a long step lands on home instead of passing it.
  const double t = std::min(1.0, step / d);
  enemy.x += (home.x - enemy.x) * t;
  enemy.y += (home.y - enemy.y) * t;
  clampIntoBounds(enemy.x, enemy.y, bounds);
  if (std::hypot(home.x - enemy.x, home.y - enemy.y) <= kHomeSnap) return arrive();
  return false;
}

}  // namespace qwib
