#pragma once
// A step of the game's own (the logic frame count, the start screen's hold, the
// play time): a function in the step table, so that the Game needs no member per step.
#include <functional>

#include "game/steps/update_step.h"

namespace qwib {

class FunctionStep final : public UpdateStep {
 public:
  explicit FunctionStep(std::function<bool(double dt)> run) : run_(std::move(run)) {}
  bool run(double dt) override { return run_(dt); }

 private:
  std::function<bool(double dt)> run_;
};

}  // namespace qwib
