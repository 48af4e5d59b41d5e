#pragma once
// Several systems' work at one place of the step order (the table holds one step a
// place): run in the order they were added; one answering false ends the step.
#include <vector>

#include "game/steps/update_step.h"

namespace qwib {

class UpdateStepGroup final : public UpdateStep {
 public:
  void add(UpdateStep& step) { steps_.push_back(&step); }
  bool run(double dt) override {
    for (UpdateStep* step : steps_)
      if (!step->run(dt)) return false;
    return true;
  }

 private:
  std::vector<UpdateStep*> steps_;
};

}  // namespace qwib
