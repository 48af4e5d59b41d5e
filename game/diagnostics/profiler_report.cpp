// The profiler's report: its snapshot (every quarter second at most), that snapshot as JSON, and
// the overlay that shows it. Only read while the overlay is open or a tool asks, so it is built
// for size in the page, apart from the timing that runs every frame (profiler.cpp).
#include "game/diagnostics/profiler.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/browser/canvas2d.h"
#include "game/i18n/localization.h"

namespace qwib {
namespace {

// Building a snapshot copies and sorts the sample windows, so calls in between get the last one
// back.
constexpr double kSnapshotIntervalMs = 250;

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

// Null until a load has settled time away. The first tick comes later than the other two timings,
// so it and the total stay null until then: 3 and 5 ms alone give no total, and a first tick of 12
// ms makes it 20.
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

Json ProfilerSnapshot::toJson() const {
  Json rows = Json::array();
  for (const ProfilerSectionRow& r : sections) {
    // The summary's keys and the two labels share one flat object per section.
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
// Returns the stored summary, which a later call rewrites in place, so a caller that wants to keep
// it must copy it. The JSON text and the overlay both read through here and share the same
// interval.
const ProfilerSnapshot& Profiler::getSnapshot() {
  double t = now();
  if (t - summaryUpdatedAt_ < kSnapshotIntervalMs) return summary_;
  summaryUpdatedAt_ = t;
  // Has to come before the target is chosen, which reads the estimate.
  updateRefreshEstimate(t);

  ProfilerSnapshot& s = summary_;
  s.fps = fps_;
  // A configured limit wins over the estimate, and 60 stands in until there is one, so the divisor
  // below is never zero. A limit of 30 gives a budget of 33.33 ms, an estimate of 144 gives 6.94
  // ms.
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
      // Leaves out sections whose longest sample in the window is under 0.05 ms, among them those
      // that did not run at all.
      if (summary.max >= 0.05) s.sections.push_back({phase->name, name, summary});
    }
  }
  // Costliest first matters to the overlay, which draws only the leading rows.
  stableSortBy(s.sections, [](const ProfilerSectionRow& a, const ProfilerSectionRow& b) {
    if (a.summary.p95 != b.summary.p95) return a.summary.p95 > b.summary.p95;
    return a.summary.avg > b.summary.avg;
  });

  // recordSpike() limits spikes by number alone; their age is checked here, on the kept list
  // itself and not only on the copy.
  std::erase_if(logicSpikes_, [t](const ProfilerSpike& spike) { return t - spike.at > kWindowMs; });
  s.logicSpikes = logicSpikes_;
  s.save = save_;
  s.catchUp = catchUp_;
  return s;
}

std::string Profiler::snapshotText() { return js::stringify(getSnapshot().toJson()); }

// Lays the panel out from the bottom right corner, with each text line at an offset from its top.
// Every section row pushes the last two lines down by 16 pixels, so adding a line means changing
// the panel height, the row limit and the offsets together.
void Profiler::render(CanvasContext ctx, double width, double height) {
  if (!showOverlay_) return;
  double started = now();
  const ProfilerSnapshot& s = getSnapshot();

  // The 246 covers the panel's 210 fixed pixels and its margins. A height of 400 gives floor(154 /
  // 16) = 9 rows, a panel of 354 and a top at 20; at 600 the limit of 12 applies.
  int maxRows = static_cast<int>(std::max(1.0, std::min(12.0, std::floor((height - 246) / 16))));
  int rows = std::min(maxRows, static_cast<int>(s.sections.size()));
  double w = std::min(450.0, width - 32);
  double h = 210 + 16.0 * rows;
  double x = std::max(8.0, width - w - 16);
  double y = std::max(8.0, height - h - 26);

  ctx.save();
  // Drops whatever transform the caller had set, so x and y are screen pixels; restore() at the
  // end brings it back.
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
  // At a target of 60, 57 FPS is still green and 45 still yellow.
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
  // Each phase is held against the whole frame budget on its own, not the sum of the two.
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
    // Judged by p95: with a 16.67 ms budget a row turns yellow above 4.17 ms and red above 10 ms.
    double share = row.summary.p95 / s.budgetMs;
    double rowY = 152 + 16.0 * i;
    line(rowY,
         share > 0.6    ? "#ff7777"
         : share > 0.25 ? "#ffff66"
                        : "#66ff66",
         (row.phase == "render" ? "R " : "L ") + row.name + ":");
    // A fixed column keeps the numbers aligned whatever the length of the name.
    ctx.setFillStyle("#ffffff");
    ctx.fillText(fixed2(row.summary.avg) + " / " + fixed2(row.summary.p95) + " / " + fixed2(row.summary.max), x + 230,
                 y + rowY);
  }

  const ProfilerSpike* peak = nullptr;
  for (const ProfilerSpike& spike : s.logicSpikes) {
    // On equal durations the earlier spike stays.
    if (!peak || spike.durationMs > peak->durationMs) peak = &spike;
  }
  // The "2ms" is plain text, so a change of kSpikeMs has to be repeated here.
  line(156 + 16.0 * rows, "#ffff88",
       peak ? "Logic peak " + fixed2(peak->durationMs) +
                  "ms: " + (peak->sections.empty() ? std::string("-") : peak->sections.front().name) + " (" +
                  std::to_string(peak->subSteps) + " steps)"
            : std::string("Logic peaks >=2ms: -"));
  line(174 + 16.0 * rows, "#aaaaaa", "Ctrl+Shift+B: snapshot JSON (console)");
  ctx.restore();
  // Taken at the end, so the panel shows the cost of the previous drawing, snapshot included.
  overlayMs_ = now() - started;
}

}  // namespace qwib
