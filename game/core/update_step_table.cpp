/*
 * Keeps the registered steps in one bucket per place and runs them in the order of updateSteps().
 * run walks the places, and runRow asks throttledDt for each row's share of the time, skips a row
 * that gets none, and otherwise runs it, inside the place's profiler section if it has one.
 */
#include "game/core/update_step_table.h"

#include "game/core/update_steps.h"
#include "game/core/update_steps_throttles.h"
#include "game/diagnostics/profiler.h"

namespace qwib {

namespace {

// Ids must start at 1: the first lands in slot 0, while an id of 0 would wrap round to a huge
// index.
size_t indexOf(UpdateStepId id) { return static_cast<size_t>(id) - 1; }

}  // namespace

UpdateStepTable::UpdateStepTable(Profiler& profiler, UpdateThrottles& throttles, std::function<Where()> where)
    : profiler_(profiler), throttles_(throttles), where_(std::move(where)) {}

void UpdateStepTable::add(UpdateStepId id, UpdateStep& step, StepThrottle throttle) {
  rows_[indexOf(id)].push_back(Row{&step, std::move(throttle)});
}

bool UpdateStepTable::has(UpdateStepId id) const { return !rows_[indexOf(id)].empty(); }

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

bool UpdateStepTable::runRow(const Row& row, const char* section, double dt) {
  double stepDt = dt;
  if (row.throttle.kind != StepThrottle::Kind::Every) {
    stepDt = throttledDt(row, dt);
    // Written as a negation so that NaN is skipped too. Returning true lets the later rows go on.
    if (!(stepDt > 0)) return true;  // its time is held for a later step
  }
  if (!section) return row.step->run(stepDt);
  profiler_.beginSection(section);
  try {
    const bool next = row.step->run(stepDt);
    profiler_.endSection(section);
    return next;
  } catch (...) {
    profiler_.endSection(section);
    throw;
  }
}

bool UpdateStepTable::run(double dt) {
  // A false from one row also drops the remaining rows of the same place, not just the later
  // places.
  for (const UpdateStepRow& place : updateSteps())
    for (const Row& row : rows_[indexOf(place.id)])
      if (!runRow(row, place.section, dt)) return false;
  return true;
}

}  // namespace qwib
