#pragma once
// The order of the update step: every place of the step with its name and the
// profiler section around it. A place that no feature fills keeps its place and
// runs nothing.
#include <span>

#include "game/steps/update_step.h"

namespace qwib {

struct UpdateStepRow {
  UpdateStepId id;
  const char* name;
  const char* section;  // profiler section around it, or nullptr
};

// Every place, in order.
std::span<const UpdateStepRow> updateSteps();

}  // namespace qwib
