/*
 * Moves the bird by one time step and keeps it inside its map. step turns input into velocity,
 * animation, fly height and position without looking at limits; applyBounds then corrects the
 * position and the velocity that the next step starts from. BridgeCrossingTracker only watches x
 * over successive calls and times a walk from one end of the bridge to the other.
 */
#include "game/world/player_motion.h"

#include <algorithm>

#include "game/base/js_text.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr double kMoveThreshold = 5;            // px/s: below it the bird stands
constexpr double kFlightDistanceSq = 36100;     // 190 px
constexpr double kStayAloftDistanceSq = 14400;  // 120 px while already above 10 px
// A hit on the edge turns the speed round and keeps 30 percent: 200 px/s becomes -60.
constexpr double kBounce = -0.3;

// A floor without bounds of its own falls back to the common run bounds.
const Rect& floorBounds(int mapId) {
  for (const ExpeditionFloor& floor : EXPEDITION_FLOORS()) {
    if (floor.mapId == mapId && floor.bounds) return *floor.bounds;
  }
  return EXPEDITION_RUN_BOUNDS;
}

// Clamps one axis; true when the value was outside.
bool clampAxis(double& value, double lo, double hi) {
  if (value < lo) {
    value = lo;
    return true;
  }
  if (value > hi) {
    value = hi;
    return true;
  }
  return false;
}

}  // namespace

void PlayerMotion::step(PlayerMotionState& m, Vec2& position, const PlayerStepInput& input, double dt) {
  // Physics.
  double dx = input.direction.x;
  double dy = input.direction.y;
  // Normalised so that a diagonal is no faster than a straight line; zero input skips the
  // division.
  if (const double length = std::hypot(dx, dy); length > 0) {
    dx /= length;
    dy /= length;
  }
  double factor = input.speed.upgradeSpeed;
  // currentAnim is still the previous step's here, so the flight bonus starts one step after
  // takeoff.
  if (m.currentAnim == PlayerAnim::Flight) factor *= 1.2;
  if (input.speed.swiftWings) factor *= 1.3;
  if (input.speed.platinumWings) factor *= 1.15;
  factor *= input.speed.fishSpeed;
  double acceleration = BASE_ACCELERATION * factor;
  double maxSpeed = BASE_MAX_SPEED * factor;
  // The buff is added to the top speed after the other factors, while acceleration grows by its
  // share of the base: a buff of half BASE_MAX_SPEED gives 1.5 times.
  if (input.speed.hyperMetabolism) {
    maxSpeed += m.speedBuff;
    acceleration *= 1 + m.speedBuff / BASE_MAX_SPEED;
  }
  m.velocityX += dx * acceleration * dt;
  m.velocityY += dy * acceleration * dt;
  double speed = std::hypot(m.velocityX, m.velocityY);
  if (speed > 0) {
    // Friction takes at most the whole speed, so a long dt stops the bird instead of reversing it.
    // Scaling both components keeps the direction.
    const double slowed = speed - std::min(speed, speed * FRICTION * dt);
    const double limited = std::min(slowed, maxSpeed);
    m.velocityX *= limited / speed;
    m.velocityY *= limited / speed;
    speed = limited;
  }

  // Facing.
  if (std::abs(m.velocityX) > kMoveThreshold) m.facingRight = m.velocityX > 0;

  // Animation and fly height.
  const bool moving = speed > kMoveThreshold;
  // Two distances prevent flicker: at 150 px from the nearest target a bird on the ground stays
  // down, while one above 10 px stays up.
  const double flightDistanceSq = m.flyHeight > 10 ? kStayAloftDistanceSq : kFlightDistanceSq;
  const bool flying = moving && input.mapId != map_id::kBridge && input.nearestTargetDistanceSq > flightDistanceSq;
  if (m.peckTimer > 0) m.peckTimer = std::max(0.0, m.peckTimer - dt);
  PlayerAnim anim = PlayerAnim::Idle;
  if (flying) {
    anim = PlayerAnim::Flight;
  } else if (m.peckTimer > 0) {
    anim = PlayerAnim::Peck;
  } else if (moving) {
    anim = PlayerAnim::Movement;
  }
  const double target = flying ? MAX_FLY_HEIGHT : 0;
  // Closes 5 * dt of the gap per step; the clamp catches the overshoot of a long dt.
  m.flyHeight = std::clamp(m.flyHeight + 5 * (target - m.flyHeight) * dt, 0.0, MAX_FLY_HEIGHT);
  // A bird still coming down keeps the flight animation, even over a peck.
  if (m.flyHeight > 1) anim = PlayerAnim::Flight;
  m.currentAnim = anim;
  const double frameSeconds = speed > WALK_THRESHOLD ? 0.06 : 0.1;
  m.animTimer += dt;
  if (m.animTimer >= frameSeconds) {
    // Subtracting rather than zeroing carries the remainder over, which keeps the frame rate even.
    m.animTimer -= frameSeconds;
    m.animFrame = (m.animFrame + 1) % 4;
  }

  position.x += m.velocityX * dt;
  position.y += m.velocityY * dt;
}

void PlayerMotion::applyBounds(PlayerMotionState& m, Vec2& p, int mapId, double worldWidth, double worldHeight) {
  Rect bounds;
  if (auto own = getPlayerBounds(mapId)) {
    bounds = *own;
  } else {
    const double margin = mapId == map_id::kNest ? 4 : 32;
    bounds = {margin, margin, worldWidth - margin, worldHeight - margin};
  }
  // These general limits come first; the map's own narrower band is applied to the result.
  if (clampAxis(p.x, bounds.left, bounds.right)) m.velocityX *= kBounce;
  if (clampAxis(p.y, bounds.top, bounds.bottom)) m.velocityY *= kBounce;

  if (mapId == map_id::kBridge) {
    if (clampAxis(p.y, 590, 610)) m.velocityY = 0;
  } else if (mapId == map_id::kAquarium) {
    // At height 900 the floor is 720 and y is held to 708 to 732. The vertical speed is left as it
    // is.
    const double floor = std::max(64.0, worldHeight - 180);
    clampAxis(p.y, floor - 12, floor + 12);
  } else if (mapId == map_id::kCastle) {
    if (clampAxis(p.y, 140, 660)) m.velocityY *= kBounce;
  } else if (isExpeditionFloorMap(mapId)) {
    const Rect& run = floorBounds(mapId);
    // On expedition floors the bird stops at the edge rather than bouncing.
    if (clampAxis(p.x, run.left, run.right)) m.velocityX = 0;
    if (clampAxis(p.y, run.top, run.bottom)) m.velocityY = 0;
  }
}

// Returns the crossing time in ms on the one call that reaches the far side, otherwise nothing.
// Leaving the bridge map discards a running crossing.
std::optional<double> BridgeCrossingTracker::update(int mapId, double x, double worldWidth, double nowMs) {
  if (mapId != map_id::kBridge) {
    reset();
    return std::nullopt;
  }
  // 8 percent of the width within 96 to 160: 1500 gives 120, 1000 gives 96. The right zone starts
  // at least 1 px past the left one, even in a narrow world.
  const double edge = std::clamp(js::mathRound(0.08 * worldWidth), 96.0, 160.0);
  Zone zone = Zone::Middle;
  if (x <= edge) {
    zone = Zone::Left;
  } else if (x >= std::max(edge + 1, worldWidth - edge)) {
    zone = Zone::Right;
  }
  std::optional<double> recorded;
  if (zone != last_) {
    if (zone == Zone::Middle) {
      // The clock starts only when the bird leaves an end; appearing in the middle starts nothing.
      if (last_ == Zone::Left || last_ == Zone::Right) {
        running_ = true;
        startedAt_ = nowMs;
        startSide_ = last_;
      }
    } else {
      // Coming back to the starting side ends the run without a time.
      if (running_ && zone != startSide_) recorded = js::mathRound(nowMs - startedAt_);
      running_ = false;
      startSide_ = zone;
    }
    last_ = zone;
  }
  return recorded;
}

void BridgeCrossingTracker::reset() {
  last_ = Zone::None;
  startSide_ = Zone::None;
  running_ = false;
  startedAt_ = 0;
}

}  // namespace qwib
