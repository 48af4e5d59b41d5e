#pragma once
// The bird's movement in one update step: acceleration toward the input,
// friction, the speed limit, facing, the walk / peck / flight animation and its
// fly height, and the bounds of the map. Positions are the saved state's
// (`state.player.x`, `state.player.y`, the bird's feet); the motion fields live on
// the game for the page's life.
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "game/base/player_anim.h"
#include "game/base/vec2.h"
#include "game/input/input_system.h"

namespace qwib {

struct PlayerMotionState {
  double velocityX = 0;
  double velocityY = 0;
  double flyHeight = 0;
  bool facingRight = true;
  PlayerAnim currentAnim = PlayerAnim::Idle;
  int animFrame = 0;
  double animTimer = 0;
  double peckTimer = 0;
  double speedBuff = 0;
  double speedBuffTimer = 0;
};

// What scales the bird's acceleration and top speed this step.
struct PlayerSpeedFactors {
  double upgradeSpeed = 1;       // the product of the speed upgrade effects
  bool swiftWings = false;       // d_swift_wings: × 1.3
  bool platinumWings = false;    // d_platinum_wings: × 1.15
  bool hyperMetabolism = false;  // d_hyper_metabolism: the speed buff adds to the top speed
  double fishSpeed = 1;          // the fish "speed_mult"
};

struct PlayerStepInput {
  Vec2 direction;
  int mapId = 0;
  // The nearest popcorn or ore target, squared, from the bird's raised position.
  double nearestTargetDistanceSq = std::numeric_limits<double>::infinity();
  PlayerSpeedFactors speed;
};

class PlayerMotion {
 public:
  static constexpr double BASE_ACCELERATION = 500;
  static constexpr double FRICTION = 6;
  static constexpr double BASE_MAX_SPEED = 168;
  static constexpr double WALK_THRESHOLD = 40;
  static constexpr double MAX_FLY_HEIGHT = 24;
  static constexpr double PECK_SECONDS = 0.3;

  // Physics, facing and animation, then the position moves by the velocity.
  static void step(PlayerMotionState& motion, Vec2& position, const PlayerStepInput& input, double dt);

  // The bounds after movement: the map's player bounds, else a margin of 4 px on the
  // nest and 32 px elsewhere, bouncing back at 0.3 of the speed; then the bridge's
  // deck, the aquarium floor, the castle hall and the run floors.
  static void applyBounds(PlayerMotionState& motion, Vec2& position, int mapId, double worldWidth, double worldHeight);
};

// The bridge crossing timer behind the hat requirement `bestBridgeCrossingMs`: leaving
// a side of the bridge starts it, reaching the other side records the time.
class BridgeCrossingTracker {
 public:
  // The recorded crossing in ms when this step finished one.
  std::optional<double> update(int mapId, double x, double worldWidth, double nowMs);
  void reset();

 private:
  enum class Zone { None, Left, Middle, Right };
  Zone last_ = Zone::None;
  Zone startSide_ = Zone::None;
  bool running_ = false;
  double startedAt_ = 0;
};

}  // namespace qwib
