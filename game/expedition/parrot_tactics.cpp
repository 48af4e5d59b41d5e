/*
 * Filters enemies by kind and by the leash, scores the ones left, picks a strike point beside the
 * chosen one and flies the parrot there. A choice passes through noteTarget, which starts a short
 * commitment, and later choices weigh that before switching. When move makes no headway for long
 * enough it blocks the target, and choosing skips it until tick has counted the block down. So
 * tick has to run with combat time, or blocks and commitments never expire. Several helpers that
 * look like queries also write to the parrot or to the strike memory.
 */
#include "game/expedition/parrot_tactics.h"

#include <algorithm>
#include <cmath>

#include "game/base/numbers.h"
#include "game/expedition/enemy_combat_ranges.h"

namespace qwib {
namespace {

// One over the square root of two, so a diagonal has length 1 like the straight directions and
// every strike point lies at the same distance from the anchor.
constexpr double kTacticsDiagonal = 0.70710678118654752;
// The strike directions after the remembered one: left, right, the diagonals, up, down.
constexpr Vec2 kTacticsStrikeDirections[] = {
    {-1, 0},
    {1, 0},
    {-kTacticsDiagonal, -kTacticsDiagonal},
    {kTacticsDiagonal, -kTacticsDiagonal},
    {-kTacticsDiagonal, kTacticsDiagonal},
    {kTacticsDiagonal, kTacticsDiagonal},
    {0, -1},
    {0, 1},
};
// Sums of combat-time steps land a hair short of the thresholds they add up to.
constexpr double kTacticsTimeEpsilon = 1e-9;

double tacticsDistance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

Vec2 tacticsStrikePoint(Vec2 anchor, Vec2 direction, double distance) {
  return {anchor.x + direction.x * distance, anchor.y + direction.y * distance};
}

// The side kept while the parrot is too close to either side to tell; unset, opposite its facing.
int tacticsPreviousSide(int side, bool facingRight) {
  // Anything but -1 or 1 counts as unset, so the result is always a usable sign.
  if (side == -1 || side == 1) return side;
  return facingRight ? -1 : 1;
}

// A dead band that stops the side from flickering: with threshold 10, dx 10 gives 1, dx -10 gives
// -1, and dx 6 keeps the previous side.
int tacticsSideOf(double dx, double threshold, int previous) {
  if (dx <= -threshold) return -1;
  if (dx >= threshold) return 1;
  return previous;
}

}  // namespace

double getEffectiveParrotRangeMultiplier(double skillRangeMult, double jackpotRangeBonus, double radiusMultiplier) {
  // The two bonuses add up before the radius multiplier applies: 0.2 and 0.3 with a multiplier of
  // 1.5 give 1.5 * 1.5 = 2.25.
  const double m = (1 + finiteOr(skillRangeMult, 0) + finiteOr(jackpotRangeBonus, 0)) * finiteOr(radiusMultiplier, 1);
  // The range never shrinks below the base leash: no bonuses with a multiplier of 0.8 still give
  // 1.
  return std::max(1.0, finiteOr(m, 1));
}

double getParrotSafetySnapDistance(double rangeMultiplier) {
  // At multiplier 1 this is 450 + 650 = 1100; the floor of 1000 matters only for multipliers below
  // about 0.78.
  return std::max(1000.0, kParrotLeashRadius * finiteOr(rangeMultiplier, 1) + 650);
}

bool ParrotReach::insideLeash(Vec2 point, double extra) const {
  return tacticsDistance(point, player) <= leashRadius() + extra;
}

bool ParrotReach::insideBounds(Vec2 point) const {
  // Edges count as inside, so a point clamped onto a bound still passes.
  return point.x >= bounds.left && point.x <= bounds.right && point.y >= bounds.top && point.y <= bounds.bottom;
}

bool isValidParrotTarget(const DungeonEnemy& enemy) {
  if (!enemy.isAlive() || enemy.isLeashing) return false;
  if (enemy.family == EnemyFamily::MiniFly || enemy.family == EnemyFamily::Cultist ||
      enemy.family == EnemyFamily::Projectile)
    return false;
  if (enemy.state == EnemyState::Respawn) return false;
  // The archivist can be fought in its active phase alone; an empty or any other phase rules it
  // out.
  if (enemy.type == "the-archivist" && enemy.archivistPhase != "active") return false;
  if (enemy.assassinPhase == "vanish" || enemy.assassinPhase == "fall") return false;
  if (enemy.doppelgangerForm == "human" || enemy.doppelgangerForm == "transforming") return false;
  return true;
}

bool isParrotTargetReachable(const DungeonEnemy& enemy, const ParrotReach& reach) {
  const Vec2 anchor = getEnemyCombatAnchor(enemy);
  const double distance = getParrotStrikeDistance(enemy);
  // These eight directions are also the ones getParrotStrikeAnchor tries, so an enemy that passes
  // here has an allowed point there for the same reach.
  for (const Vec2& direction : kTacticsStrikeDirections) {
    if (reach.allowsStrikePoint(tacticsStrikePoint(anchor, direction, distance))) return true;
  }
  return false;
}

bool isInsideParrotTargetCircle(const DungeonEnemy& enemy, const ParrotReach& reach, double inset) {
  // The inset is negated because insideLeash takes a growth: an inset of 12 at multiplier 1 leaves
  // a radius of 438.
  return reach.insideLeash(getEnemyCombatAnchor(enemy), -inset);
}

int updateParrotFollowSide(RunParrot& parrot, Vec2 player) {
  const int previous = tacticsPreviousSide(parrot.preferredFollowSide, parrot.facingRight);
  parrot.preferredFollowSide = tacticsSideOf(parrot.x - player.x, 10, previous);
  return parrot.preferredFollowSide;
}

Vec2 getParrotFollowTarget(RunParrot& parrot, Vec2 player, const Rect& bounds) {
  const int side = updateParrotFollowSide(parrot, player);
  // Clamped after the offset, so near a wall the target moves closer to the player instead of
  // leaving the bounds.
  return {clampNumber(player.x + 40.0 * side, bounds.left, bounds.right),
          clampNumber(player.y - 30, bounds.top, bounds.bottom)};
}

int updateParrotStrikeSide(RunParrot& parrot, Vec2 anchor, std::optional<Vec2> player) {
  const int previous = tacticsPreviousSide(parrot.preferredStrikeSide, parrot.facingRight);
  parrot.preferredStrikeSide =
      player ? tacticsSideOf(player->x - anchor.x, 12, previous) : tacticsSideOf(parrot.x - anchor.x, 8, previous);
  return parrot.preferredStrikeSide;
}

ParrotTactics::ParrotTactics() {
  // One floor's worth of targets, so the step does not allocate.
  blocked_.reserve(16);
  strikeMemory_.reserve(64);
}

void ParrotTactics::reset() {
  // Clears this object only; the target ids and preferred sides stored on the parrot stay as they
  // are.
  target_ = 0;
  commit_ = 0;
  stuck_ = 0;
  blocked_.clear();
  strikeMemory_.clear();
}

void ParrotTactics::tick(double dt) {
  commit_ = std::max(0.0, commit_ - dt);
  for (BlockedEnemy& entry : blocked_) entry.seconds -= dt;
  // A remainder within the epsilon counts as expired, or rounding could hold a block one step
  // longer.
  std::erase_if(blocked_, [](const BlockedEnemy& entry) { return entry.seconds <= kTacticsTimeEpsilon; });
}

bool ParrotTactics::isBlocked(EnemyId id) const {
  return std::any_of(blocked_.begin(), blocked_.end(), [id](const BlockedEnemy& entry) { return entry.id == id; });
}

void ParrotTactics::block(EnemyId id, double seconds) {
  if (id == 0) return;
  for (BlockedEnemy& entry : blocked_) {
    if (entry.id == id) {
      // A repeated block replaces the time left rather than adding to it, and keeps one entry per
      // enemy.
      entry.seconds = seconds;
      return;
    }
  }
  blocked_.push_back({id, seconds});
}

void ParrotTactics::noteTarget(EnemyId id) {
  // choose calls this with its result each time; restarting the commitment for an unchanged target
  // would keep it from ever running out.
  if (id == target_) return;
  target_ = id;
  commit_ = id != 0 ? kCommitSeconds : 0;
}

double ParrotTactics::targetScore(const DungeonEnemy& enemy, double distance, bool isCurrent, double parrotDamage) {
  // Scores are distances with discounts and may go negative: an attacking enemy at 100 that one
  // hit kills scores 100 - 100 - 45 = -45. The 35 for the current target adds to the margin of 30
  // in choose, so with no other discounts a rival must be more than 65 nearer to take over.
  double score = distance;
  if (enemy.health <= parrotDamage && distance < 180) score -= 100;
  if (distance < 210 && enemy.state == EnemyState::Attack) score -= 45;
  if (distance < 160 && enemy.role == EnemyRole::Support) score -= 25;
  if (isCurrent) score -= 35;
  return score;
}

EnemyId ParrotTactics::scanForTarget(const RunParrot& parrot, std::span<const DungeonEnemy> enemies,
                                     const ParrotReach& reach, bool autoAttack) {
  const Vec2 from{parrot.x, parrot.y};
  // Returning here bypasses choose, so the remembered target and its commitment stay untouched.
  if (!autoAttack || !reach.insideLeash(from, -24)) return 0;
  return choose(
      enemies, parrot.targetEnemyId, parrot.damage,
      [&reach](const DungeonEnemy& enemy, bool) {
        return isValidParrotTarget(enemy) && isInsideParrotTargetCircle(enemy, reach, 12) &&
               isParrotTargetReachable(enemy, reach);
      },
      [from](const DungeonEnemy& enemy) { return tacticsDistance(from, getEnemyCombatAnchor(enemy)); });
}

EnemyId ParrotTactics::selectSmarterParrotTarget(RunParrot& parrot, std::span<const DungeonEnemy> enemies,
                                                 const ParrotReach& reach) {
  const Vec2 from{parrot.x, parrot.y};
  return choose(
      enemies, parrot.targetEnemyId, parrot.damage,
      [this, &parrot, &reach](const DungeonEnemy& enemy, bool isCurrent) {
        if (!isValidParrotTarget(enemy)) return false;
        // The current target is spared the inset of 12. At radius 450 an enemy 445 from the player
        // can be kept but not newly picked, which stops targets at the rim from being dropped and
        // retaken.
        if (isCurrent) return canParrotMaintainTarget(parrot, enemy, reach);
        return isInsideParrotTargetCircle(enemy, reach, 12) && isParrotTargetReachable(enemy, reach);
      },
      [from](const DungeonEnemy& enemy) { return tacticsDistance(from, getEnemyCombatAnchor(enemy)); });
}

bool ParrotTactics::canParrotMaintainTarget(RunParrot& parrot, const DungeonEnemy& enemy, const ParrotReach& reach) {
  // The strike anchor comes last because computing it updates the strike side and memory; an enemy
  // failing the earlier checks leaves both alone.
  return isInsideParrotTargetCircle(enemy, reach, 0) && isParrotTargetReachable(enemy, reach) &&
         reach.insideLeash(getParrotStrikeAnchor(parrot, enemy, reach));
}

Vec2 ParrotTactics::getParrotStrikeAnchor(RunParrot& parrot, const DungeonEnemy& enemy, const ParrotReach& reach) {
  const Vec2 anchor = getEnemyCombatAnchor(enemy);
  const double distance = getParrotStrikeDistance(enemy);
  const int side = updateParrotStrikeSide(parrot, anchor, reach.player);
  auto memory = std::find_if(strikeMemory_.begin(), strikeMemory_.end(),
                             [&enemy](const StrikeMemory& entry) { return entry.id == enemy.id; });
  // The remembered direction wins over the side just computed, so the parrot does not hop across
  // the enemy whenever the player changes sides.
  const Vec2 start = memory != strikeMemory_.end() ? memory->direction : Vec2{static_cast<double>(side), 0};
  auto remember = [&](Vec2 direction) {
    if (memory != strikeMemory_.end()) {
      memory->direction = direction;
    } else {
      strikeMemory_.push_back({enemy.id, direction});
    }
    return tacticsStrikePoint(anchor, direction, distance);
  };
  if (reach.allowsStrikePoint(tacticsStrikePoint(anchor, start, distance))) return remember(start);
  for (const Vec2& direction : kTacticsStrikeDirections) {
    // Already tried above. The exact comparison works because a start is either a horizontal unit
    // vector or a copy of a table entry.
    if (direction.x == start.x && direction.y == start.y) continue;
    if (reach.allowsStrikePoint(tacticsStrikePoint(anchor, direction, distance))) return remember(direction);
  }
  // No point is allowed. This one is not remembered and may lie outside the leash or bounds, so
  // callers must not take it as permitted.
  return {anchor.x + side * distance, anchor.y};
}

bool ParrotTactics::fly(RunParrot& parrot, Vec2 target, double stop, double speed, double dt, const Rect& bounds) {
  const double dx = target.x - parrot.x;
  const double dy = target.y - parrot.y;
  const double distance = std::hypot(dx, dy);
  // Negative once the parrot is within the stop distance. From 10 away with stop 3 and 4 per step
  // it moves 4, then 3, and rests at 3.
  const double step = std::min(speed * dt, distance - stop);
  // Written as a negation so NaN is refused too; it also returns before the division when the
  // distance is zero.
  if (!(step > 0) || !std::isfinite(step)) return false;
  parrot.x = clampNumber(parrot.x + dx / distance * step, bounds.left, bounds.right);
  parrot.y = clampNumber(parrot.y + dy / distance * step, bounds.top, bounds.bottom);
  return true;
}

bool ParrotTactics::move(RunParrot& parrot, Vec2 target, double speed, double dt, const ParrotReach& reach) {
  const Vec2 before{parrot.x, parrot.y};
  // The stop of 3 is well under the 12 tested below, so a parrot resting at its strike point does
  // not count as stuck.
  fly(parrot, target, 3, speed, dt, reach.bounds);
  // A step ending outside the leash is undone whole, not shortened, and then counts as no headway.
  if (!reach.insideLeash({parrot.x, parrot.y})) {
    parrot.x = before.x;
    parrot.y = before.y;
  }
  const double moved = tacticsDistance(before, {parrot.x, parrot.y});
  const double possible = std::max(0.0, speed * dt);
  // Less than a twentieth of the possible way counts as stuck: at speed 200 and dt 0.02 that is
  // under 0.2 of 4. One step with real headway resets the timer.
  if (moved < 0.05 * possible && tacticsDistance({parrot.x, parrot.y}, target) > 12) {
    stuck_ += dt;
  } else {
    stuck_ = 0;
  }
  if (stuck_ + kTacticsTimeEpsilon < kStuckSeconds || parrot.targetEnemyId == 0) return false;
  // The block needs the id, so it comes before the target is cleared.
  block(parrot.targetEnemyId, kBlockSeconds);
  parrot.targetEnemyId = 0;
  parrot.manualTargetEnemyId = 0;
  parrot.state = ParrotCombatState::Idle;
  stuck_ = 0;
  noteTarget(0);
  return true;
}

}  // namespace qwib
