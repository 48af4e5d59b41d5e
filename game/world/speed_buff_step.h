#pragma once
// The speed buff's countdown in the update step, over the bird's motion record.
#include "game/steps/update_step.h"
#include "game/world/player_motion.h"

namespace qwib {

class SpeedBuffStep final : public UpdateStep {
 public:
  explicit SpeedBuffStep(PlayerMotionState& motion) : motion_(motion) {}

  bool run(double dt) override {
    if (motion_.speedBuff <= 0) return true;
    motion_.speedBuffTimer -= dt;
    if (motion_.speedBuffTimer <= 0) {
      motion_.speedBuff = 0;
      motion_.speedBuffTimer = 0;
    }
    return true;
  }

 private:
  PlayerMotionState& motion_;
};

}  // namespace qwib
