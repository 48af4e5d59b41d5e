#include "game/diagnostics/profiler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/canvas2d.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

constexpr std::array<double, 19> kStandardRefreshRates{24,  30,  48,  50,  60,  72,  75,  90,  100, 120,
                                                       144, 165, 180, 200, 240, 300, 360, 480, 540};
constexpr double kSnapshotIntervalMs = 250;

double monotonicMs() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double, std::milli>(steady_clock::now() - start).count();
}

Json summaryJson(const SampleSummary& s) {
  return Json{{"avg", s.avg},
              {"p20", s.p20},
              {"p50", s.p50},
              {"p95", s.p95},
              {"p99", s.p99},
              {"max", s.max},
              {"longFrames", s.longFrames},
              {"count", s.count}};
}

Json catchUpJson(const ProfilerCatchUpTimings& t) {
  if (!t.measured) return nullptr;
  const bool ticked = t.firstTickMs >= 0;
  const double total = t.timedBuffShiftMs + t.offlineEarningsMs + (ticked ? t.firstTickMs : 0);
  return Json{{"awaySeconds", t.awaySeconds},
              {"timedBuffShiftMs", t.timedBuffShiftMs},
              {"offlineEarningsMs", t.offlineEarningsMs},
              {"firstTickMs", ticked ? Json(t.firstTickMs) : Json(nullptr)},
              {"totalMs", ticked ? Json(total) : Json(nullptr)}};
}

std::string fixed2(double v) { return js::toFixed(v, 2); }

}  // namespace

SampleWindow::SampleWindow(size_t capacity, double windowMs)
    : times_(std::max<size_t>(1, capacity)), values_(std::max<size_t>(1, capacity)), windowMs_(windowMs) {}

void SampleWindow::dropOlderThan(double cutoff) {
  while (count_ > 0 && times_[start_] < cutoff) {
    start_ = (start_ + 1) % times_.size();
    --count_;
  }
}

void SampleWindow::push(double at, double value) {
  if (!std::isfinite(at) || !std::isfinite(value) || value < 0) return;
  dropOlderThan(at - windowMs_);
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
    if (times_[slot] >= cutoff) values.push_back(values_[slot]);
  }
  SampleSummary s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) {
    sum += v;
    if (v > budget) ++s.longFrames;
  }
  const double n = static_cast<double>(values.size());
  auto at = [&](double q) {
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

Json ProfilerSnapshot::toJson() const {
  Json rows = Json::array();
  for (const ProfilerSectionRow& r : sections) {
    Json row = summaryJson(r.summary);
    row["phase"] = r.phase;
    row["name"] = r.name;
    rows.push_back(std::move(row));
  }
  Json spikes = Json::array();
  for (const ProfilerSpike& spike : logicSpikes) {
    Json parts = Json::array();
    for (const ProfilerSpike::Section& s : spike.sections)
      parts.push_back(Json{{"name", s.name}, {"selfMs", s.selfMs}});
    spikes.push_back(Json{{"at", spike.at},
                          {"durationMs", spike.durationMs},
                          {"subSteps", spike.subSteps},
                          {"simulatedMs", spike.simulatedMs},
                          {"sections", std::move(parts)}});
  }
  return Json{{"fps", fps},
              {"targetFps", targetFps},
              {"targetSource", targetSource},
              {"budgetMs", budgetMs},
              {"windowMs", windowMs},
              {"logic", summaryJson(logic)},
              {"render", summaryJson(render)},
              {"intervals", summaryJson(intervals)},
              {"sections", std::move(rows)},
              {"logicSpikes", std::move(spikes)},
              {"save", Json{{"mainThreadMs", save.mainThreadMs},
                            {"storageMs", save.storageMs},
                            {"workerMs", save.workerMs},
                            {"roundTripMs", save.roundTripMs},
                            {"workerEnabled", save.workerEnabled}}},
              {"catchUp", catchUpJson(catchUp)}};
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
  for (auto& [name, section] : phase.sections) section.samples.push(t, section.totalTime);
  if (&phase == &logic_) {
    if (duration >= kSpikeMs) recordSpike(t, duration);
  } else {
    ++frameCount_;
    if (fpsWallStart_ < 0) fpsWallStart_ = t;
    double elapsed = t - fpsWallStart_;
    if (elapsed >= 500) {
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
    double self = section.totalTime - section.childTime;
    selfSum += self;
    spike.sections.push_back({name, self});
  }
  spike.sections.push_back({"Uninstrumented", std::max(0.0, durationMs - selfSum)});
  std::stable_sort(
      spike.sections.begin(), spike.sections.end(),
      [](const ProfilerSpike::Section& a, const ProfilerSpike::Section& b) { return a.selfMs > b.selfMs; });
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
  auto index = static_cast<size_t>(stack.rend() - pos - 1);
  stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(index));
  if (index > 0) stack[index - 1]->childTime += elapsed;
}

void Profiler::observeFrame(double timestamp, double fpsLimit) {
  double limit = fpsLimit > 0 ? fpsLimit : 0;
  if (limit != configuredFps_) {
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
  double candidate = std::abs(nearest - measured) <= 0.03 * measured ? nearest : std::max(1.0, js::mathRound(measured));
  estimatedRefreshFps_ = std::max(estimatedRefreshFps_, candidate);
}

const ProfilerSnapshot& Profiler::getSnapshot() {
  double t = now();
  if (t - summaryUpdatedAt_ < kSnapshotIntervalMs) return summary_;
  summaryUpdatedAt_ = t;
  updateRefreshEstimate(t);

  ProfilerSnapshot& s = summary_;
  s.fps = fps_;
  s.targetFps = configuredFps_ > 0 ? configuredFps_ : estimatedRefreshFps_ > 0 ? estimatedRefreshFps_ : 60;
  s.targetSource = configuredFps_ > 0 ? "configured" : "vsync-estimate";
  s.budgetMs = 1000 / s.targetFps;
  s.windowMs = kWindowMs;
  s.logic = logic_.samples.summary(t, s.budgetMs);
  s.render = render_.samples.summary(t, s.budgetMs);
  s.intervals = frameIntervals_.summary(t, s.budgetMs);

  s.sections.clear();
  for (const Phase* phase : {&logic_, &render_}) {
    for (const auto& [name, section] : phase->sections) {
      SampleSummary summary = section.samples.summary(t, s.budgetMs);
      if (summary.max >= 0.05) s.sections.push_back({phase->name, name, summary});
    }
  }
  std::stable_sort(s.sections.begin(), s.sections.end(), [](const ProfilerSectionRow& a, const ProfilerSectionRow& b) {
    if (a.summary.p95 != b.summary.p95) return a.summary.p95 > b.summary.p95;
    return a.summary.avg > b.summary.avg;
  });

  std::erase_if(logicSpikes_, [t](const ProfilerSpike& spike) { return t - spike.at > kWindowMs; });
  s.logicSpikes = logicSpikes_;
  s.save = save_;
  s.catchUp = catchUp_;
  return s;
}

std::string Profiler::snapshotText() { return js::stringify(getSnapshot().toJson()); }

void Profiler::render(CanvasContext ctx, double width, double height) {
  if (!showOverlay_) return;
  double started = now();
  const ProfilerSnapshot& s = getSnapshot();

  int maxRows = static_cast<int>(std::max(1.0, std::min(12.0, std::floor((height - 246) / 16))));
  int rows = std::min(maxRows, static_cast<int>(s.sections.size()));
  double w = std::min(450.0, width - 32);
  double h = 210 + 16.0 * rows;
  double x = std::max(8.0, width - w - 16);
  double y = std::max(8.0, height - h - 26);

  ctx.save();
  ctx.resetTransform();
  ctx.setGlobalAlpha(1);
  ctx.setFillStyle("rgba(0, 0, 0, 0.78)");
  ctx.fillRect(x - 8, y - 8, w + 16, h + 16);
  ctx.setStrokeStyle("rgba(255, 255, 255, 0.3)");
  ctx.setLineWidth(1);
  ctx.strokeRect(x - 8, y - 8, w + 16, h + 16);
  ctx.setTextAlign(TextAlign::Left);
  ctx.setTextBaseline(TextBaseline::Alphabetic);

  auto line = [&](double offset, std::string_view color, const std::string& text) {
    ctx.setFillStyle(color);
    ctx.fillText(text, x, y + offset);
  };
  ctx.setFont("bold 14px \"Tiny5\", monospace");
  line(12, "#00ff00", translateText("profiler.title"));
  ctx.setFont("12px \"Tiny5\", monospace");

  bool estimated = s.targetSource != "configured";
  double ratio = s.fps / s.targetFps;
  line(30,
       ratio >= 0.95   ? "#00ff00"
       : ratio >= 0.75 ? "#ffff00"
                       : "#ff6666",
       "FPS " + js::numberToString(s.fps) + "/" + js::numberToString(s.targetFps) + (estimated ? " ~VSync" : "") +
           " | " + fixed2(s.budgetMs) + "ms | Profiler " + fixed2(overlayMs_) + "ms");
  auto phaseLine = [&](const char* label, double last, const SampleSummary& sum) {
    return std::string(label) + fixed2(last) + "ms | avg " + fixed2(sum.avg) + " | p95 " + fixed2(sum.p95) + " | p99 " +
           fixed2(sum.p99);
  };
  line(46, "#ffffff", phaseLine("Render ", render_.lastTime, s.render));
  line(62, "#ffffff", phaseLine("Logic  ", logic_.lastTime, s.logic));
  bool anyLong = s.render.longFrames > 0 || s.logic.longFrames > 0;
  line(78, anyLong ? "#ffff66" : "#88dd88",
       "CPU >" + fixed2(s.budgetMs) + "ms: R " + std::to_string(s.render.longFrames) + "/" +
           std::to_string(s.render.count) + " | L " + std::to_string(s.logic.longFrames) + "/" +
           std::to_string(s.logic.count) + " (10s)");
  line(94, "#ffffff",
       "Frame gap: avg " + fixed2(s.intervals.avg) + "ms | p95 " + fixed2(s.intervals.p95) + " | p99 " +
           fixed2(s.intervals.p99));
  line(110, "#ffffff",
       "Save: main " + fixed2(s.save.mainThreadMs) + "ms | write " + fixed2(s.save.storageMs) + " | worker " +
           (s.save.workerEnabled ? fixed2(s.save.workerMs) : std::string("off")));

  ctx.setStrokeStyle("rgba(255, 255, 255, 0.2)");
  ctx.beginPath();
  ctx.moveTo(x, y + 120);
  ctx.lineTo(x + w - 8, y + 120);
  ctx.stroke();
  line(136, "#aaaaaa", translateText("profiler.sectionTimings") + "  avg / p95 / max (ms, 10s)");
  for (int i = 0; i < rows; ++i) {
    const ProfilerSectionRow& row = s.sections[static_cast<size_t>(i)];
    double share = row.summary.p95 / s.budgetMs;
    double rowY = 152 + 16.0 * i;
    line(rowY,
         share > 0.6    ? "#ff7777"
         : share > 0.25 ? "#ffff66"
                        : "#66ff66",
         (row.phase == "render" ? "R " : "L ") + row.name + ":");
    ctx.setFillStyle("#ffffff");
    ctx.fillText(fixed2(row.summary.avg) + " / " + fixed2(row.summary.p95) + " / " + fixed2(row.summary.max), x + 230,
                 y + rowY);
  }

  const ProfilerSpike* peak = nullptr;
  for (const ProfilerSpike& spike : s.logicSpikes) {
    if (!peak || spike.durationMs > peak->durationMs) peak = &spike;
  }
  line(156 + 16.0 * rows, "#ffff88",
       peak ? "Logic peak " + fixed2(peak->durationMs) +
                  "ms: " + (peak->sections.empty() ? std::string("-") : peak->sections.front().name) + " (" +
                  std::to_string(peak->subSteps) + " steps)"
            : std::string("Logic peaks >=2ms: -"));
  line(174 + 16.0 * rows, "#aaaaaa", "Ctrl+Shift+B: snapshot JSON (console)");
  ctx.restore();
  overlayMs_ = now() - started;
}

}  // namespace qwib
