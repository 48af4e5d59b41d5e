#pragma once
// The update step's table: the steps features registered, run in the step's
// order whatever the order they came in, each behind its throttle and inside its
// profiler section.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/steps/update_step.h"

namespace qwib {

class Profiler;
class UpdateThrottles;

class UpdateStepTable final : public UpdateStepRegistry {
 public:
  // What the bridge throttle reads each step.
  struct Where {
    int mapId = 0;
    long frame = 0;
    std::string quality;  // the settings' bridgeQuality
  };

  UpdateStepTable(Profiler& profiler, UpdateThrottles& throttles, std::function<Where()> where);

  void add(UpdateStepId id, UpdateStep& step, StepThrottle throttle = StepThrottle::every()) override;
  bool has(UpdateStepId id) const;
  // One step of the game: false when a step ended it early.
  bool run(double dt);

 private:
  struct Row {
    UpdateStep* step = nullptr;
    StepThrottle throttle;
  };
  double throttledDt(const Row& row, double dt);
  bool runRow(const Row& row, const char* section, double dt);

  Profiler& profiler_;
  UpdateThrottles& throttles_;
  std::function<Where()> where_;
  // A place may hold several features' steps, each with its own throttle, run in the order added.
  std::array<std::vector<Row>, kUpdateStepCount> rows_;
};

}  // namespace qwib
