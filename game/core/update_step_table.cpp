#include "game/core/update_step_table.h"

#include <cassert>

#include "game/core/update_steps.h"
#include "game/core/update_steps_throttles.h"
#include "game/diagnostics/profiler.h"

namespace qwib {

namespace {

size_t indexOf(UpdateStepId id) { return static_cast<size_t>(id) - 1; }

}  // namespace

UpdateStepTable::UpdateStepTable(Profiler& profiler, UpdateThrottles& throttles, std::function<Where()> where)
    : profiler_(profiler), throttles_(throttles), where_(std::move(where)) {}

void UpdateStepTable::add(UpdateStepId id, UpdateStep& step, StepThrottle throttle) {
  Row& row = rows_[indexOf(id)];
  assert(!row.step && "two steps registered at one place");
  row.step = &step;
  row.throttle = std::move(throttle);
}

bool UpdateStepTable::has(UpdateStepId id) const { return rows_[indexOf(id)].step != nullptr; }

double UpdateStepTable::throttledDt(const Row& row, double dt) {
  const StepThrottle& t = row.throttle;
  switch (t.kind) {
    case StepThrottle::Kind::Every:
      return dt;
    case StepThrottle::Kind::Bridge: {
      const Where where = where_ ? where_() : Where{};
      return throttles_.consumeScheduledDt(t.key, dt, where.mapId, where.frame, bridgePerfProfile(where.quality));
    }
    case StepThrottle::Kind::Offscreen:
      return throttles_.offscreenDt(t.key, dt, t.onScreen && t.onScreen());
  }
  return dt;
}

bool UpdateStepTable::run(double dt) {
  for (const UpdateStepRow& place : updateSteps()) {
    const Row& row = rows_[indexOf(place.id)];
    if (!row.step) continue;
    double stepDt = dt;
    if (row.throttle.kind != StepThrottle::Kind::Every) {
      stepDt = throttledDt(row, dt);
      if (!(stepDt > 0)) continue;  // its time is held for a later step
    }
    bool next = true;
    if (place.section) {
      profiler_.beginSection(place.section);
      try {
        next = row.step->run(stepDt);
      } catch (...) {
        profiler_.endSection(place.section);
        throw;
      }
      profiler_.endSection(place.section);
    } else {
      next = row.step->run(stepDt);
    }
    if (!next) return false;
  }
  return true;
}

}  // namespace qwib
