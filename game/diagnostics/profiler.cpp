/*
 * Times the logic and render phases and the sections inside them, and keeps the results in sliding
 * windows that the snapshot reads. A begin call makes its phase the active one and zeroes the
 * section totals; sections then add to them, and endPhase() turns each total into one sample.
 * There is a single active phase, so phases must not nest, and a time of -1 means "not running" or
 * "none yet". Animation timestamps feed a window of their own, from which the display's refresh
 * rate is estimated.
 */
#include "game/diagnostics/profiler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>

#include "game/base/js_text.h"
#include "game/base/stable_order.h"

namespace qwib {
namespace {

constexpr std::array<double, 19> kStandardRefreshRates{24,  30,  48,  50,  60,  72,  75,  90,  100, 120,
                                                       144, 165, 180, 200, 240, 300, 360, 480, 540};
double monotonicMs() {
  using namespace std::chrono;
  // Fixed on the first call, so readings start near 0 and are never negative, which keeps them
  // apart from the -1 marks.
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double, std::milli>(steady_clock::now() - start).count();
}

}  // namespace

SampleWindow::SampleWindow(size_t capacity, double windowMs)
    : times_(std::max<size_t>(1, capacity)), values_(std::max<size_t>(1, capacity)), windowMs_(windowMs) {}

void SampleWindow::dropOlderThan(double cutoff) {
  // Stops at the first entry that is recent enough, which relies on pushes coming in time order.
  while (count_ > 0 && times_[start_] < cutoff) {
    start_ = (start_ + 1) % times_.size();
    --count_;
  }
}

void SampleWindow::push(double at, double value) {
  if (!std::isfinite(at) || !std::isfinite(value) || value < 0) return;
  dropOlderThan(at - windowMs_);
  // A full ring gives up its oldest entry: with capacity 4, start 1 and count 4, start moves to 2
  // and the new slot is (2 + 3) % 4 = 1, the one just freed.
  if (count_ == times_.size()) {
    start_ = (start_ + 1) % times_.size();
    --count_;
  }
  size_t slot = (start_ + count_) % times_.size();
  times_[slot] = at;
  values_[slot] = value;
  ++count_;
}

SampleSummary SampleWindow::summary(double now, double budget) const {
  std::vector<double> values;
  values.reserve(count_);
  double cutoff = now - windowMs_;
  for (size_t i = 0; i < count_; ++i) {
    size_t slot = (start_ + i) % times_.size();
    // Age is checked again here because only push() drops old entries, and none may have come for
    // a while.
    if (times_[slot] >= cutoff) values.push_back(values_[slot]);
  }
  SampleSummary s;
  if (values.empty()) return s;
  stableSortBy(values, std::less<>());
  double sum = 0;
  for (double v : values) {
    sum += v;
    if (v > budget) ++s.longFrames;
  }
  const double n = static_cast<double>(values.size());
  auto at = [&](double q) {
    // Nearest rank on the sorted values: of 10 values, q = 0.95 gives ceil(9.5) - 1 = 9, the
    // largest, and q = 0.2 gives index 1.
    double pos = std::ceil(n * q) - 1;
    return values[static_cast<size_t>(std::clamp(pos, 0.0, n - 1))];
  };
  s.avg = sum / n;
  s.p20 = at(0.2);
  s.p50 = at(0.5);
  s.p95 = at(0.95);
  s.p99 = at(0.99);
  s.max = at(1);
  s.count = static_cast<int>(values.size());
  return s;
}

Profiler& Profiler::getInstance() {
  static Profiler instance;
  return instance;
}

Profiler::Profiler(Clock clock) { setClock(std::move(clock)); }

void Profiler::setClock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(monotonicMs); }

ProfilerKeyAction Profiler::keyAction(std::string_view code, bool ctrl, bool shift, bool alt, bool meta,
                                      bool repeat) const {
  if (code != "KeyB" || !ctrl || alt || meta || repeat) return ProfilerKeyAction::None;
  return shift && enabled_ ? ProfilerKeyAction::Snapshot : ProfilerKeyAction::Toggle;
}

void Profiler::toggle() {
  showOverlay_ = !showOverlay_;
  enabled_ = showOverlay_;
  resetSamples();
}

// Also cancels a phase in progress: its end call finds startTime at -1 and records nothing.
// Section entries, the last phase times, the shown FPS and the refresh estimate stay.
void Profiler::resetSamples() {
  for (Phase* phase : {&logic_, &render_}) {
    phase->startTime = -1;
    phase->samples.clear();
    phase->activeSections.clear();
    for (auto& [name, section] : phase->sections) {
      section.samples.clear();
      section.startTime = -1;
      section.totalTime = section.childTime = 0;
      section.callCount = 0;
    }
  }
  activePhase_ = nullptr;
  frameIntervals_.clear();
  animationIntervals_.clear();
  logicSpikes_.clear();
  lastRenderedAt_ = -1;
  lastAnimationAt_ = -1;
  frameCount_ = 0;
  fpsWallStart_ = now();
  // Makes the next getSnapshot() rebuild, however recent the last one is.
  summaryUpdatedAt_ = -std::numeric_limits<double>::infinity();
}

void Profiler::beginLogic() {
  logicSteps_ = 0;
  logicSimulatedMs_ = 0;
  beginPhase(logic_);
}

void Profiler::beginRender() {
  double t = now();
  if (lastRenderedAt_ >= 0 && !hidden()) frameIntervals_.push(t, t - lastRenderedAt_);
  lastRenderedAt_ = t;
  beginPhase(render_);
}

void Profiler::beginPhase(Phase& phase) {
  activePhase_ = &phase;
  phase.startTime = now();
  phase.activeSections.clear();
  for (auto& [name, section] : phase.sections) {
    section.startTime = -1;
    section.totalTime = section.childTime = 0;
    section.callCount = 0;
  }
}

void Profiler::endPhase(Phase& phase) {
  if (phase.startTime < 0) return;
  double t = now();
  double duration = t - phase.startTime;
  phase.lastTime = duration;
  phase.samples.push(t, duration);
  // Each known section gets a sample, 0 when it did not run, so section averages are per phase run
  // and not per call.
  for (auto& [name, section] : phase.sections) section.samples.push(t, section.totalTime);
  if (&phase == &logic_) {
    if (duration >= kSpikeMs) recordSpike(t, duration);
  } else {
    ++frameCount_;
    if (fpsWallStart_ < 0) fpsWallStart_ = t;
    double elapsed = t - fpsWallStart_;
    if (elapsed >= 500) {
      // 30 frames over 500 ms give 30 / 500 * 1000 = 60.
      fps_ = static_cast<int>(js::mathRound(frameCount_ / elapsed * 1000));
      frameCount_ = 0;
      fpsWallStart_ = t;
    }
  }
  phase.startTime = -1;
  phase.activeSections.clear();
  if (activePhase_ == &phase) activePhase_ = nullptr;
}

void Profiler::recordSpike(double at, double durationMs) {
  ProfilerSpike spike;
  spike.at = at;
  spike.durationMs = durationMs;
  spike.subSteps = logicSteps_;
  spike.simulatedMs = logicSimulatedMs_;
  double selfSum = 0;
  for (const auto& [name, section] : logic_.sections) {
    if (section.callCount == 0) continue;
    // Self time leaves out nested sections, so nothing is counted twice: in a 5 ms tick, A at 4 ms
    // holding B at 1.5 ms gives 2.5, 1.5 and 1 uninstrumented.
    double self = section.totalTime - section.childTime;
    selfSum += self;
    spike.sections.push_back({name, self});
  }
  spike.sections.push_back({"Uninstrumented", std::max(0.0, durationMs - selfSum)});
  stableSortBy(spike.sections, [](const ProfilerSpike::Section& a, const ProfilerSpike::Section& b) { return a.selfMs > b.selfMs; });
  if (spike.sections.size() > kSpikeSections) spike.sections.resize(kSpikeSections);
  logicSpikes_.push_back(std::move(spike));
  if (logicSpikes_.size() > kMaxSpikes) logicSpikes_.erase(logicSpikes_.begin());
}

void Profiler::openSection(std::string_view name) {
  if (!activePhase_) return;
  Phase& phase = *activePhase_;
  auto it = phase.sections.find(name);
  if (it == phase.sections.end()) it = phase.sections.emplace(std::string(name), Section(std::string(name))).first;
  Section& section = it->second;
  section.startTime = now();
  ++section.callCount;
  // Pointers into a std::map stay valid while further sections are added.
  phase.activeSections.push_back(&section);
}

void Profiler::closeSection(std::string_view name) {
  if (!activePhase_) return;
  Phase& phase = *activePhase_;
  auto it = phase.sections.find(name);
  if (it == phase.sections.end() || it->second.startTime < 0) return;
  Section& section = it->second;
  auto& stack = phase.activeSections;
  auto pos = std::find(stack.rbegin(), stack.rend(), &section);
  if (pos == stack.rend()) return;
  double elapsed = now() - section.startTime;
  section.totalTime += elapsed;
  section.startTime = -1;
  // Turns the reverse position into a forward index; the entry below it is the enclosing section,
  // which takes this time as child time. Closing C in A, B, C gives index 2 and charges B.
  auto index = static_cast<size_t>(stack.rend() - pos - 1);
  stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(index));
  if (index > 0) stack[index - 1]->childTime += elapsed;
}

void Profiler::observeFrame(double timestamp, double fpsLimit) {
  double limit = fpsLimit > 0 ? fpsLimit : 0;
  if (limit != configuredFps_) {
    // Samples gathered under the old limit are dropped, and this timestamp starts the next gap.
    configuredFps_ = limit;
    resetSamples();
  } else if (lastAnimationAt_ >= 0 && !hidden()) {
    animationIntervals_.push(timestamp, timestamp - lastAnimationAt_);
  }
  lastAnimationAt_ = timestamp;
}

void Profiler::updateRefreshEstimate(double at) {
  SampleSummary gaps = animationIntervals_.summary(at);
  if (gaps.count < 30 || gaps.p50 <= 0) return;
  double measured = 1000 / gaps.p50;
  double nearest = kStandardRefreshRates[0];
  for (double rate : kStandardRefreshRates) {
    if (std::abs(rate - measured) < std::abs(nearest - measured)) nearest = rate;
  }
  // A median gap of 16.7 ms measures 59.88, within 3% of 60, so 60 is taken; 11.9 ms measures
  // 84.03, too far from 90, so it becomes 84.
  double candidate = std::abs(nearest - measured) <= 0.03 * measured ? nearest : std::max(1.0, js::mathRound(measured));
  // Only ever raised, so a spell of slow frames does not lower the target.
  estimatedRefreshFps_ = std::max(estimatedRefreshFps_, candidate);
}

}  // namespace qwib
