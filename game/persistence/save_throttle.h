#pragma once
// The throttled save of the update step: a requested save waits until
// SAVE_INTERVAL seconds of steps have passed since the last save. The timer is
// only reset by a save, so after a quiet spell a request saves at the next step.
#include <functional>

#include "game/steps/update_step.h"

namespace qwib {

class SaveThrottle final : public UpdateStep {
 public:
  static constexpr double SAVE_INTERVAL = 2;  // s

  explicit SaveThrottle(std::function<void()> save) : save_(std::move(save)) {}

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::ThrottledSave, *this); }
  void request() { savePending = true; }
  // Whatever saved: the pending request is met and the interval starts again.
  void saved() {
    savePending = false;
    saveThrottleTimer = 0;
  }

  bool run(double dt) override {
    saveThrottleTimer += dt;
    if (savePending && saveThrottleTimer > SAVE_INTERVAL) save_();
    return true;
  }

  bool savePending = false;
  double saveThrottleTimer = 0;

 private:
  std::function<void()> save_;
};

}  // namespace qwib
