/*
 * Moves the parrot around the hub and keeps what its hits leave on the dummy: statistics, a hit
 * animation and floating damage numbers. Each update first ages the cooldown, statistics,
 * animation and numbers, then takes one step of the following or the training state machine,
 * chosen by training_. A click flips training_ and puts the parrot in Attack, or from an attack
 * state in Return, and the next step carries on from there. The swing reaches the dummy through
 * landHit; the render getters copy the state out.
 */
#include "game/expedition/training_dummy.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/base/js_text.h"
#include "game/expedition/combat_numbers.h"

namespace qwib {
namespace {

constexpr double kTrainingIdleDistance = 70;    // idle parrot starts following beyond this
constexpr double kTrainingArriveDistance = 12;  // following or returning parrot stops within this
// The three speeds are factors on the parrot's own speed: at 90 px/s it returns at 99 and
// approaches at 121.5.
constexpr double kTrainingReturnSpeed = 1.1;
constexpr double kTrainingApproachSpeed = 1.35;
constexpr double kTrainingWaitSpeed = 1.1;
constexpr double kTrainingStrikeReach = 4;

// Moves (x, y) toward the target by at most speed * dt, kept inside the hub.
void flyInsideHub(double& x, double& y, Vec2 target, double speed, double dt) {
  const double dx = target.x - x, dy = target.y - y;
  const double distance = std::hypot(dx, dy);
  const double step = std::min(speed * dt, distance);
  // Also leaves when the parrot is already on the target, where the division by distance below
  // would be 0 / 0.
  if (!(step > 0)) return;
  x = std::clamp(x + dx / distance * step, 0.0, TrainingDummy::kHubWidth);
  y = std::clamp(y + dy / distance * step, 0.0, TrainingDummy::kHubHeight);
}

// Turns a bonus into a multiplier of at least 0.1: 0.5 gives 1.5, -0.95 gives 0.1, and NaN or
// infinity gives 1. The attack timings divide by the result, so it must stay positive.
double trainingFactor(double mult) {
  const double factor = 1 + mult;
  return std::isfinite(factor) ? std::max(0.1, factor) : 1.0;
}

// The side beside `anchor` that `x` is on, past a dead zone; else the previous side.
int trainingSideOf(double x, double anchorX, double deadZone, int previous) {
  const double dx = x - anchorX;
  if (dx <= -deadZone) return -1;
  if (dx >= deadZone) return 1;
  return previous;
}

}  // namespace

std::string_view trainingDummyAnimationName(TrainingDummyAnimation animation) {
  switch (animation) {
    case TrainingDummyAnimation::HitSoft:
      return "hitSoft";
    case TrainingDummyAnimation::HitLeft:
      return "hitLeft";
    case TrainingDummyAnimation::HitRight:
      return "hitRight";
    case TrainingDummyAnimation::Still:
      break;
  }
  return "";
}

// advanceDummy returns to Still once the frame index reaches this count, so at 0.08 s a frame
// HitLeft lasts 0.4 s and HitRight 0.64 s.
int trainingDummyAnimationFrames(TrainingDummyAnimation animation) {
  switch (animation) {
    case TrainingDummyAnimation::HitSoft:
      return 4;
    case TrainingDummyAnimation::HitLeft:
      return 5;
    case TrainingDummyAnimation::HitRight:
      return 8;
    case TrainingDummyAnimation::Still:
      break;
  }
  return 0;
}

Vec2 TrainingDummy::positionFor(const std::optional<TrainingDummyPortal>& portal) {
  if (!portal) return {js::mathRound(0.12 * kHubWidth), js::mathRound(0.23 * kHubHeight)};
  // The minimums hold for small portals, while larger ones push the dummy further out. A radius of
  // 40 gives e = 180 and n = 135, so the dummy stands 423 px left of the portal and 148.5 px above
  // it before rounding.
  const double e = std::max(180.0, portal->radius + 135);
  const double n = std::max(135.0, portal->radius + 75);
  return {js::mathRound(portal->x - 2.35 * e), js::mathRound(portal->y - 1.1 * n)};
}

TrainingDummy::TrainingDummy(std::function<void(double x, double y)> onParrotHit)
    : onParrotHit_(std::move(onParrotHit)), position_(positionFor(std::nullopt)) {
  mergeKey_ = "training:";
  mergeKey_ += kTrainingDummyId;
  // One slot more than the cap, because a hit is pushed after updateCombatNumbers has run in the
  // same update.
  numbers_.reserve(kTrainingCombatNumberCap + 1);
}

void TrainingDummy::setPortal(const std::optional<TrainingDummyPortal>& portal) { position_ = positionFor(portal); }

bool TrainingDummy::isCommandTargetAt(double x, double y) const {
  return std::hypot(x - position_.x, y - position_.y) <= kClickRadius;
}

bool TrainingDummy::toggleTraining(double x, double y) {
  if (!isCommandTargetAt(x, y)) return false;
  if (training_) {
    clearTarget();
  } else {
    training_ = true;
    // Starts with the approach from whatever state the parrot was in. hitCooldown is left running,
    // so stopping and restarting does not bring the next hit forward.
    parrot_.state = ParrotCombatState::Attack;
    parrot_.animFrame = 0;
    parrot_.animTimer = 0;
  }
  return true;
}

void TrainingDummy::clearTarget() {
  training_ = false;
  // Only the attack states turn into Return; a parrot that is idle, following or already returning
  // carries on undisturbed. The statistics and numbers stay and run out in update.
  switch (parrot_.state) {
    case ParrotCombatState::Attack:
    case ParrotCombatState::Attacking:
    case ParrotCombatState::AttackWait:
      parrot_.state = ParrotCombatState::Return;
      parrot_.animFrame = 0;
      parrot_.animTimer = 0;
      break;
    default:
      break;
  }
}

void TrainingDummy::update(double dt, Vec2 player, const ParrotTrainingStats& stats) {
  // The negated test also turns a NaN dt into 0.
  if (!(dt > 0)) dt = 0;
  if (!parrot_.placed) {
    parrot_.x = std::clamp(player.x - 40, 0.0, kHubWidth);
    parrot_.y = std::clamp(player.y - 40, 0.0, kHubHeight);
    parrot_.placed = true;
  }
  const double attackSpeed = trainingFactor(stats.attackSpeedMult);
  const double speed =
      (std::isfinite(stats.speed) ? std::max(0.0, stats.speed) : 0) * trainingFactor(stats.moveSpeedMult);
  const double damage = std::isfinite(stats.damage) ? std::max(0.0, stats.damage) : 0;

  parrot_.hitCooldown = std::max(0.0, parrot_.hitCooldown - dt);
  // Ageing comes before the step, so a hit landed in this update keeps its full reset time and
  // starts its animation at frame 0.
  advanceDummy(dt);
  updateCombatNumbers(numbers_, dt, kTrainingCombatNumberCap);

  if (training_) {
    stepTraining(dt, player, speed, attackSpeed, damage);
  } else {
    stepFollowing(dt, player, speed);
  }
}

void TrainingDummy::advanceDummy(double dt) {
  if (stats_.resetTimer > 0) {
    stats_.duration += dt;
    stats_.resetTimer -= dt;
    // Clearing the whole struct sets hits back to 0, which makes the next hit the firstHit of a
    // new run.
    if (stats_.resetTimer <= 0) stats_ = {};
  }
  if (animation_ != TrainingDummyAnimation::Still) {
    animTimer_ += dt;
    // A long step may pass several frames: 0.2 s advances two and keeps 0.04 s for the next
    // update.
    while (animTimer_ >= kAnimationFrameSeconds && animation_ != TrainingDummyAnimation::Still) {
      animTimer_ -= kAnimationFrameSeconds;
      if (++animFrame_ >= trainingDummyAnimationFrames(animation_)) {
        animation_ = TrainingDummyAnimation::Still;
        animFrame_ = 0;
        animTimer_ = 0;
      }
    }
  }
}

void TrainingDummy::stepFollowing(double dt, Vec2 player, double speed) {
  Parrot& p = parrot_;
  // The fallback matters when the parrot starts within 10 px of the player. With the player at x =
  // 5 it is placed at x = 0, inside the dead zone, and takes the left side because it faces right.
  if (p.followSide == 0) p.followSide = p.facingRight ? -1 : 1;
  p.followSide = trainingSideOf(p.x, player.x, 10, p.followSide);
  const Vec2 target{std::clamp(player.x + 40.0 * p.followSide, 0.0, kHubWidth),
                    std::clamp(player.y - 30, 0.0, kHubHeight)};
  const double distance = std::hypot(target.x - p.x, target.y - p.y);
  auto facePlayer = [&] {
    if (player.x != p.x) p.facingRight = player.x > p.x;
  };

  switch (p.state) {
    case ParrotCombatState::Idle:
      // Starting beyond 70 px but stopping within 12 keeps the parrot from flickering between Idle
      // and Follow when the player takes small steps.
      if (distance > kTrainingIdleDistance) {
        p.state = ParrotCombatState::Follow;
      } else {
        facePlayer();
      }
      break;
    case ParrotCombatState::Follow:
      if (distance <= kTrainingArriveDistance) {
        p.state = ParrotCombatState::Idle;
      } else {
        flyInsideHub(p.x, p.y, target, speed, dt);
        facePlayer();
      }
      break;
    default:  // returning from the dummy
      p.state = ParrotCombatState::Return;
      if (distance <= kTrainingArriveDistance) {
        p.state = ParrotCombatState::Idle;
      } else {
        flyInsideHub(p.x, p.y, target, kTrainingReturnSpeed * speed, dt);
        facePlayer();
      }
      break;
  }
}

void TrainingDummy::stepTraining(double dt, Vec2 player, double speed, double attackSpeed, double damage) {
  Parrot& p = parrot_;
  // The parrot strikes from the side of the dummy the player stands on. The 12 px dead zone keeps
  // it from swapping sides while the player is almost level with the dummy.
  p.strikeSide = trainingSideOf(player.x, position_.x, 12, p.strikeSide);
  const Vec2 strike{std::clamp(position_.x + kStrikeOffset * p.strikeSide, 0.0, kHubWidth), position_.y};
  if (position_.x != p.x) p.facingRight = position_.x > p.x;

  switch (p.state) {
    case ParrotCombatState::Attacking: {
      // At attack speed 1 a swing is four frames of 0.1 s followed by a 0.6 s wait, so about one
      // hit a second; at 2 all of these halve.
      const double frameSeconds = 0.1 / attackSpeed;
      p.animTimer += dt;
      while (p.animTimer >= frameSeconds) {
        p.animTimer -= frameSeconds;
        ++p.animFrame;
        // The cooldown of 0.35 / attackSpeed is shorter than the full cycle. It takes effect when
        // training is stopped and restarted just after a hit and the new swing reaches frame 2 too
        // early.
        if (p.animFrame == 2 && p.hitCooldown <= 0) landHit(damage, attackSpeed);
        if (p.animFrame >= 4) {
          p.state = ParrotCombatState::AttackWait;
          p.waitTimer = 0.6 / attackSpeed;
          p.animFrame = 0;
          p.animTimer = 0;
          // Leaves the while loop and drops the leftover time, so one update lands at most one
          // hit.
          break;
        }
      }
      break;
    }
    case ParrotCombatState::AttackWait:
      // Moves the parrot over if the player changed sides during the swing. The next swing starts
      // when the wait ends, whether or not the parrot has arrived.
      flyInsideHub(p.x, p.y, strike, kTrainingWaitSpeed * speed, dt);
      p.waitTimer -= dt;
      if (p.waitTimer <= 0) {
        p.state = ParrotCombatState::Attacking;
        p.animFrame = 0;
        p.animTimer = 0;
      }
      break;
    default:  // approaching the dummy
      p.state = ParrotCombatState::Attack;
      flyInsideHub(p.x, p.y, strike, kTrainingApproachSpeed * speed, dt);
      if (std::hypot(strike.x - p.x, strike.y - p.y) <= kTrainingStrikeReach) {
        p.state = ParrotCombatState::Attacking;
        p.animFrame = 0;
        p.animTimer = 0;
      }
      break;
  }
}

void TrainingDummy::landHit(double damage, double attackSpeed) {
  parrot_.hitCooldown = 0.35 / attackSpeed;
  if (stats_.hits == 0) stats_.firstHit = damage;
  stats_.lastHit = damage;
  stats_.totalDamage += damage;
  ++stats_.hits;
  stats_.resetTimer = kStatsResetSeconds;

  animation_ = nextHitRight_ ? TrainingDummyAnimation::HitRight : TrainingDummyAnimation::HitLeft;
  // Alternates left and right, beginning with left; a statistics reset does not restart the order.
  nextHitRight_ = !nextHitRight_;
  animFrame_ = 0;
  animTimer_ = 0;

  CombatNumber number;
  number.x = position_.x;
  number.y = position_.y - 38;
  number.amount = damage;
  number.format = CombatNumberFormat::Damage;
  number.kind = CombatNumberKind::Damage;
  number.color = "#ff4444";
  number.timer = number.duration = 0.8;
  number.velY = -30;
  number.mergeKey = mergeKey_;
  number.mergeTimer = 0.14;
  pushCombatNumber(numbers_, std::move(number));

  // Called last, when the statistics, animation and number already include this hit. An empty
  // callback is allowed.
  if (onParrotHit_) onParrotHit_(position_.x, position_.y - 28);
}

TrainingDummyRenderState TrainingDummy::getTrainingDummyRenderState() const {
  TrainingDummyRenderState state;
  state.x = position_.x;
  state.y = position_.y;
  state.animation = animation_;
  state.frame = animFrame_;
  // Stays false while damage is 0: such hits are counted and restart the timer, but the total
  // remains 0.
  state.showStats = statsVisible();
  state.firstHit = stats_.firstHit;
  state.lastHit = stats_.lastHit;
  state.totalDamage = stats_.totalDamage;
  state.hits = stats_.hits;
  state.duration = stats_.duration;
  return state;
}

TrainingParrotRenderState TrainingDummy::getTrainingParrotRenderState() const {
  TrainingParrotRenderState state;
  state.x = parrot_.x;
  state.y = parrot_.y;
  state.facingRight = parrot_.facingRight;
  state.state = parrot_.state;
  state.animFrame = parrot_.animFrame;
  state.training = training_;
  return state;
}

}  // namespace qwib
