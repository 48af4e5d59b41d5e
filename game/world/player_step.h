#pragma once
// The bird's part of the update step: the input turned into motion, the map's
// collisions and bounds, and the bridge crossing timed for the hat progress. It
// owns the motion record; the game hands it a narrow host.
#include <functional>
#include <string_view>

#include "game/base/json.h"
#include "game/steps/update_step.h"
#include "game/world/player_motion.h"
#include "game/world/speed_buff_step.h"

namespace qwib {

class PlayerStep final : public UpdateStep {
 public:
  struct Host {
    // The input's direction for the bird at that point (the joystick's while it is held).
    std::function<Vec2(double x, double y)> movementInput;
    std::function<bool()> isTransitioning;
    std::function<int()> currentMap;
    std::function<bool(std::string_view id)> hasSunflowerUpgrade;
    // WING TRAINING's speed factor and the fish "speed_mult" (1 without them).
    std::function<double()> upgradeSpeed;
    std::function<double()> fishSpeed;
    std::function<Vec2()> position;
    std::function<void(const Vec2&)> setPosition;
    // The map's collision pass over the bird (and whatever else it moves).
    std::function<void()> resolveCollisions;
    std::function<double()> worldWidth;
    std::function<double()> worldHeight;
    std::function<double()> nowMs;  // the performance clock
    std::function<Json&()> hatUnlockProgress;
    std::function<void()> requestSave;
  };

  explicit PlayerStep(Host host) : host_(std::move(host)) {}

  // The bird's step and its speed buff's countdown.
  void registerSteps(UpdateStepRegistry& steps) {
    steps.add(UpdateStepId::SpeedBuff, speedBuff_);
    steps.add(UpdateStepId::Player, *this);
  }
  bool run(double dt) override;

  PlayerMotionState motion;
  BridgeCrossingTracker bridgeCrossing;

 private:
  Host host_;
  SpeedBuffStep speedBuff_{motion};
};

}  // namespace qwib
