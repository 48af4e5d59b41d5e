/*
 * Drives the parrot through breaking the mine entrance, one update per tick between start and the
 * last hit. The parrot flies to a point beside the entrance (Attack), then alternates a four-frame
 * strike (Attacking) with a pause (AttackWait). landHit counts the strikes and, at kHitsToBreak,
 * sends the parrot to Return and reports completion. The sequence keeps its own count and
 * callbacks, but its stage lives in the parrot's state, so other code that changes that state
 * steers it too.
 */
#include "game/expedition/mine_entrance_break.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qwib {
namespace {

constexpr double kMineApproachSpeed = 1.35;
constexpr double kMineWaitSpeed = 1.1;
constexpr double kMineStrikeReach = 6;  // the attack loop starts this close to the point
constexpr double kMineWaitSlack = 4;    // waiting, the parrot moves back when farther than this

void flyTowardMineEntrance(RunParrot& parrot, Vec2 target, double speed, double dt) {
  const double dx = target.x - parrot.x, dy = target.y - parrot.y;
  const double distance = std::hypot(dx, dy);
  const double step = std::min(speed * dt, distance);
  // Also catches a parrot already on the target, where the division by distance below would be 0 /
  // 0.
  if (!(step > 0)) return;
  parrot.x += dx / distance * step;
  parrot.y += dy / distance * step;
}

double mineSpeedFactor(double factor, double least) { return std::isfinite(factor) ? std::max(least, factor) : 1.0; }

void restartMineAttackLoop(RunParrot& parrot, ParrotCombatState state) {
  parrot.state = state;
  parrot.animFrame = 0;
  parrot.animTimer = 0;
}

}  // namespace

FloorOneMineEntranceBreak::FloorOneMineEntranceBreak(std::function<void(double x, double y)> onParrotHit)
    : onParrotHit_(std::move(onParrotHit)) {}

bool FloorOneMineEntranceBreak::start(RunParrot& parrot, std::function<void()> onHit,
                                      std::function<void()> onComplete) {
  if (active_ || !parrot.isAlive()) return false;
  active_ = true;
  hits_ = 0;
  onHit_ = std::move(onHit);
  onComplete_ = std::move(onComplete);
  // The side the parrot is already on, as for a strike without a player to compare.
  const double dx = parrot.x - kEntrance.x;
  // Within 8 px of the entrance the side is unclear, so the earlier preference decides: at dx = 3
  // with a preference of −1 the parrot strikes from the left.
  side_ = dx <= -8 ? -1 : dx >= 8 ? 1 : (parrot.preferredStrikeSide < 0 ? -1 : 1);
  parrot.preferredStrikeSide = side_;
  parrot.targetEnemyId = 0;
  parrot.manualTargetEnemyId = 0;
  parrot.stunTimer = 0;
  restartMineAttackLoop(parrot, ParrotCombatState::Attack);
  return true;
}

// The callbacks stay until the next start: reset may be called from inside one of them.
void FloorOneMineEntranceBreak::reset() {
  active_ = false;
  hits_ = 0;
}

void FloorOneMineEntranceBreak::update(RunParrot& parrot, double dt, double attackSpeedMult, double moveSpeedMult,
                                       bool parrotInRoom) {
  if (!active_) return;
  if (!parrot.isAlive() || !parrotInRoom) {
    // Breaking off loses the hits made so far and calls neither callback; a dead parrot's state is
    // left as it is.
    reset();
    if (parrot.isAlive()) restartMineAttackLoop(parrot, ParrotCombatState::Return);
    return;
  }
  if (!(dt > 0)) dt = 0;
  // Damage between ticks cannot wear the parrot down during the sequence: its health is lifted
  // back to 1, or to maxHealth if that is lower.
  parrot.health = std::max(parrot.health, std::min(1.0, parrot.maxHealth));
  const double attackSpeed = mineSpeedFactor(attackSpeedMult, 0.2);
  const double speed = parrot.speed * mineSpeedFactor(moveSpeedMult, 0.25);
  const Vec2 point{kEntrance.x + kStrikeOffset * side_, kEntrance.y};
  if (kEntrance.x != parrot.x) parrot.facingRight = kEntrance.x > parrot.x;

  switch (parrot.state) {
    case ParrotCombatState::Attacking: {
      const double frameSeconds = 0.1 / attackSpeed;
      parrot.animTimer += dt;
      // A long tick steps through each frame in turn, so frame 2 is not jumped over. At attack
      // speed 1 the hit comes after 0.2 s, the strike ends at 0.4 s and the wait adds 0.25 s.
      // Leftover time is dropped at frame 4, so one tick lands at most one hit.
      while (parrot.animTimer >= frameSeconds) {
        parrot.animTimer -= frameSeconds;
        ++parrot.animFrame;
        if (parrot.animFrame == 2 && parrot.hitCooldown <= 0) {
          landHit(parrot, attackSpeed);
          if (!active_) return;  // complete, or a callback stopped it
        }
        if (parrot.animFrame >= 4) {
          restartMineAttackLoop(parrot, ParrotCombatState::AttackWait);
          parrot.attackWaitTimer = 0.25 / attackSpeed;
          break;
        }
      }
      break;
    }
    case ParrotCombatState::AttackWait:
      // The slack is tighter than the 6 px strike reach, so a parrot that began striking 5 px away
      // closes in during its first wait.
      if (std::hypot(point.x - parrot.x, point.y - parrot.y) > kMineWaitSlack) {
        flyTowardMineEntrance(parrot, point, kMineWaitSpeed * speed, dt);
      }
      parrot.attackWaitTimer -= dt;
      if (parrot.attackWaitTimer <= 0) restartMineAttackLoop(parrot, ParrotCombatState::Attacking);
      break;
    default:  // approaching; a stagger goes straight back to it
      if (parrot.state != ParrotCombatState::Attack) {
        parrot.stunTimer = 0;
        restartMineAttackLoop(parrot, ParrotCombatState::Attack);
      }
      flyTowardMineEntrance(parrot, point, kMineApproachSpeed * speed, dt);
      if (std::hypot(point.x - parrot.x, point.y - parrot.y) <= kMineStrikeReach) {
        restartMineAttackLoop(parrot, ParrotCombatState::Attacking);
      }
      break;
  }
}

void FloorOneMineEntranceBreak::landHit(RunParrot& parrot, double attackSpeed) {
  parrot.hitCooldown = 0.2 / attackSpeed;
  ++hits_;
  if (hits_ < kHitsToBreak) {
    if (onParrotHit_) onParrotHit_(kEntrance.x, kEntrance.y);
    if (onHit_) onHit_();
    return;
  }
  // Done before the callbacks run: they may start the next sequence.
  active_ = false;
  restartMineAttackLoop(parrot, ParrotCombatState::Return);
  // Moved into locals so that a callback calling start can store new ones without destroying the
  // function now running. The parrot's state is set before this, or it would overwrite the Attack
  // set by that start.
  std::function<void()> onHit = std::exchange(onHit_, nullptr);
  std::function<void()> onComplete = std::exchange(onComplete_, nullptr);
  if (onParrotHit_) onParrotHit_(kEntrance.x, kEntrance.y);
  if (onHit) onHit();
  if (onComplete) onComplete();
}

}  // namespace qwib
