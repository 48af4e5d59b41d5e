/*
 * Spreads front-role enemies around the parrot by giving the nearest ones a lane each, a fixed
 * direction to stand in. update must run first, since it alone hands out lanes, at intervals;
 * target then reads them to say where an enemy should walk. laneOwners_ is the shared state: the
 * enemy id per lane, with 0 for a free one. separationRadius works without lanes and narrows the
 * spacing near the parrot.
 */
#include "game/expedition/enemy_formation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/expedition/enemy_combat_ranges.h"

namespace qwib {
namespace enemy_formation_impl {

constexpr double kRefreshSeconds = 0.4;
constexpr double kFormationRadius = 240;
constexpr double kLaneStep = std::numbers::pi / 4;
constexpr double kLaneStop = 2;
// Steps of 1/60 s add up to 0.4 s only within rounding.
constexpr double kRefreshSlack = 1e-9;

bool takesLane(const DungeonEnemy& e) {
  return e.isAlive() && !e.isBoss && e.family != EnemyFamily::Projectile && e.role == EnemyRole::Front;
}

// The smaller angle between two directions, in [0, π].
double angleBetween(double a, double b) {
  // The remainder wraps the difference into half a turn either way, so -45 degrees from atan2 and
  // lane 7 at 315 degrees count as the same direction.
  const double d = std::remainder(a - b, 2 * std::numbers::pi);
  return std::abs(d);
}

}  // namespace enemy_formation_impl

void EnemyFormation::clear() {
  laneOwners_.fill(0);
  refreshIn_ = 0;
  seenRun_ = false;
  runKey_.clear();
}

int EnemyFormation::laneOf(EnemyId id) const {
  // Id 0 marks a free lane, so without this exit an enemy with id 0 would appear to own the first
  // free one.
  if (id == 0) return -1;
  for (int k = 0; k < kLaneCount; ++k) {
    if (laneOwners_[static_cast<size_t>(k)] == id) return k;
  }
  return -1;
}

void EnemyFormation::update(const std::string& runKey, std::span<const DungeonEnemy> enemies, const RunParrot* parrot,
                            double dt) {
  using namespace enemy_formation_impl;
  if (!seenRun_ || runKey != runKey_) {
    seenRun_ = true;
    runKey_ = runKey;
    laneOwners_.fill(0);
    refreshIn_ = 0;
  }
  if (parrot == nullptr || !parrot->isAlive()) {
    // The timer is left as it stands, so when the parrot lives again the lanes may stay empty for
    // the rest of the interval.
    laneOwners_.fill(0);
    return;
  }
  if (std::isfinite(dt) && dt > 0) refreshIn_ -= dt;
  if (refreshIn_ > kRefreshSlack) return;
  refreshIn_ = kRefreshSeconds;
  assign(enemies, *parrot);
}

void EnemyFormation::assign(std::span<const DungeonEnemy> enemies, const RunParrot& parrot) {
  using namespace enemy_formation_impl;
  // The old owners are copied before the array is cleared, because the loop below needs both: who
  // held a lane, and what is already taken in this pass.
  const std::array<EnemyId, kLaneCount> before = laneOwners_;
  laneOwners_.fill(0);
  candidates_.clear();
  for (size_t i = 0; i < enemies.size(); ++i) {
    const DungeonEnemy& e = enemies[i];
    if (!takesLane(e) || e.id == 0) continue;
    const Vec2 anchor = getEnemyCombatAnchor(e);
    const double dx = anchor.x - parrot.x, dy = anchor.y - parrot.y;
    const double d2 = dx * dx + dy * dy;
    if (d2 <= kFormationRadius * kFormationRadius) candidates_.push_back({d2, i});
  }
  const size_t taken = std::min(candidates_.size(), static_cast<size_t>(kLaneCount));
  // Just the front that can get a lane is sorted. The index breaks ties, so equal distances give
  // the same order each time.
  std::partial_sort(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(taken), candidates_.end(),
                    [](const Candidate& a, const Candidate& b) {
                      return a.distanceSquared != b.distanceSquared ? a.distanceSquared < b.distanceSquared
                                                                    : a.index < b.index;
                    });
  // Nearest first: each keeps its lane unless a nearer one took it, else takes the free lane nearest
  // its own direction from the parrot.
  for (size_t c = 0; c < taken; ++c) {
    const DungeonEnemy& e = enemies[candidates_[c].index];
    int lane = -1;
    for (int k = 0; k < kLaneCount; ++k) {
      if (before[static_cast<size_t>(k)] == e.id && laneOwners_[static_cast<size_t>(k)] == 0) lane = k;
    }
    if (lane < 0) {
      const Vec2 anchor = getEnemyCombatAnchor(e);
      const double angle = std::atan2(anchor.y - parrot.y, anchor.x - parrot.x);
      // 10 is larger than any angle here (at most pi), so the first free lane is accepted. The
      // small margin below lets the lower lane win a tie: at 22.5 degrees between lanes 0 and 1,
      // lane 0 is taken.
      double best = 10;
      for (int k = 0; k < kLaneCount; ++k) {
        if (laneOwners_[static_cast<size_t>(k)] != 0) continue;
        const double off = angleBetween(angle, k * kLaneStep);
        if (off < best - 1e-12) {
          best = off;
          lane = k;
        }
      }
    }
    if (lane >= 0) laneOwners_[static_cast<size_t>(lane)] = e.id;
  }
}

FormationTarget EnemyFormation::target(const DungeonEnemy& enemy, const RunParrot& parrot, double range,
                                       double anchorOffset) const {
  using namespace enemy_formation_impl;
  const int lane = laneOf(enemy.id);
  // A lane holder that has drifted beyond the formation radius since the last refresh heads
  // straight for the parrot instead. anchorOffset is subtracted to measure from the anchor and
  // added back because the returned point is for the enemy's own position.
  if (lane >= 0 && std::hypot(enemy.x - parrot.x, enemy.y - anchorOffset - parrot.y) <= kFormationRadius) {
    // Range 60 on lane 2 gives a spot 52 from the parrot at 90 degrees; without a lane the same
    // enemy aims at the parrot with a stop of 58.
    const double reach = std::max(10.0, range - 8);
    const double angle = lane * kLaneStep;
    return {parrot.x + std::cos(angle) * reach, parrot.y + std::sin(angle) * reach + anchorOffset, kLaneStop};
  }
  return {parrot.x, parrot.y + anchorOffset, std::max(0.0, range - 2)};
}

double EnemyFormation::separationRadius(const DungeonEnemy& enemy, const RunParrot& parrot, double range,
                                        double anchorOffset, double base) const {
  if (enemy.role != EnemyRole::Front) return base;
  if (std::hypot(enemy.x - parrot.x, enemy.y - anchorOffset - parrot.y) > range + base) return base;
  // With range 40 and base 50 the radius drops to 20, which lets front enemies stand closer
  // together around the parrot; it never exceeds base.
  return std::min(base, std::max(12.0, 0.5 * range));
}

}  // namespace qwib
