/*
 * Checks the profiler's measurements against a clock that moves only when a test moves it, so
 * durations come out exact. Begin and end calls around frames and sections fill windows of samples
 * covering the last ten seconds. The snapshot sums these up as averages, percentiles, spikes and a
 * target frame rate, and both the overlay and the JSON text present those results. Measuring
 * happens only after a toggle has switched the profiler on.
 */
#include "game/diagnostics/profiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/base/js_text.h"
#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"

namespace qwib {
namespace {

// A profiler on a hand-driven clock. Its callbacks hold the rig's address, so a rig must not be
// copied or moved.
struct Rig {
  double t = 0;
  // Counts clock readings, to show that a profiler switched off does not take even one.
  int clockReads = 0;
  bool hidden = false;
  Profiler profiler{[this] {
    ++clockReads;
    return t;
  }};
  Rig() {
    profiler.setHiddenQuery([this] { return hidden; });
  }

  // A logic tick of `ms` with no sections.
  void tick(double ms) {
    profiler.beginLogicFrame();
    t += ms;
    profiler.endLogicFrame();
  }
  const ProfilerSnapshot& snapshot() {
    t += 1000;  // past the snapshot's refresh interval
    return profiler.getSnapshot();
  }
};

TEST(SampleWindow, SummarisesTheLastTenSeconds) {
  SampleWindow w;
  // Values 1 to 100 at times 1001 to 1100. They add up to 5050, hence the average of 50.5, and
  // each percentile is the value of the same number.
  for (int i = 1; i <= 100; ++i) w.push(1000 + i, i);
  // This and the next two samples are refused, for a negative value, a NaN and an endless time, so
  // the count stays at 100.
  w.push(1200, -1);
  w.push(1200, std::numeric_limits<double>::quiet_NaN());
  w.push(std::numeric_limits<double>::infinity(), 5);
  SampleSummary s = w.summary(1200, 90);
  EXPECT_EQ(s.count, 100);
  EXPECT_DOUBLE_EQ(s.avg, 50.5);
  EXPECT_EQ(s.p20, 20);
  EXPECT_EQ(s.p50, 50);
  EXPECT_EQ(s.p95, 95);
  EXPECT_EQ(s.p99, 99);
  EXPECT_EQ(s.max, 100);
  // Samples above the limit of 90 passed to summary: 91 to 100.
  EXPECT_EQ(s.longFrames, 10);

  // At t = 11050 the first 49 samples are older than the window.
  EXPECT_EQ(w.summary(11050).count, 51);
  EXPECT_EQ(w.summary(30000).count, 0);
  EXPECT_EQ(w.summary(30000).max, 0);

  // Room for four samples: 10 and 20 are pushed out, leaving 30, 40, 50 and 60.
  SampleWindow small(4, 10000);
  for (int i = 1; i <= 6; ++i) small.push(i, i * 10);
  SampleSummary kept = small.summary(6);
  EXPECT_EQ(kept.count, 4) << "a full ring drops its oldest";
  EXPECT_EQ(kept.p20, 30);
  EXPECT_EQ(kept.max, 60);
}

TEST(Profiler, WhileOffNothingIsMeasured) {
  Rig r;
  r.profiler.beginLogicFrame();
  r.profiler.beginSection("Player");
  r.profiler.recordLogicSteps(3, 0.048);
  r.profiler.endSection("Player");
  r.profiler.endLogicFrame();
  r.profiler.beginFrame();
  r.profiler.endFrame();
  r.profiler.observeAnimationFrame(16, 0);
  EXPECT_EQ(r.clockReads, 0) << "one flag test per call, not even a clock read";
  EXPECT_EQ(r.profiler.getSnapshot().logic.count, 0);

  r.profiler.toggle();
  EXPECT_TRUE(r.profiler.isEnabled());
  EXPECT_TRUE(r.profiler.isOverlayVisible());
  r.tick(1);
  EXPECT_EQ(r.snapshot().logic.count, 1);
  // Off and on again, which clears the one tick recorded above.
  r.profiler.toggle();
  EXPECT_FALSE(r.profiler.isEnabled());
  r.profiler.toggle();
  EXPECT_EQ(r.snapshot().logic.count, 0) << "a toggle starts fresh samples";
}

TEST(Profiler, NestedSectionsGiveSelfTimesToTheSpike) {
  Rig r;
  r.profiler.toggle();
  r.profiler.beginLogicFrame();
  // Two steps that simulated 0.032 s; the spike reports this in milliseconds, as 32.
  r.profiler.recordLogicSteps(2, 0.032);
  r.profiler.beginSection("Player");
  r.t = 1;
  // Opened inside Player, so its 1 ms is taken from Player's 3 ms, leaving Player 2 ms of its own.
  r.profiler.beginSection("Player.Collision");
  r.t = 2;
  r.profiler.endSection("Player.Collision");
  r.t = 3;
  r.profiler.endSection("Player");
  r.profiler.beginSection("Popcorn");
  r.t = 3.5;
  r.profiler.endSection("Popcorn");
  // Still open when the frame ends. It gets no time, and the last 0.5 ms goes to Uninstrumented,
  // so the parts add up to the spike's 4 ms: 2 + 1 + 0.5 + 0.5.
  r.profiler.beginSection("NeverClosed");
  r.t = 4;
  r.profiler.endLogicFrame();
  r.profiler.beginSection("Outside");  // no phase is active: ignored

  const ProfilerSnapshot& s = r.snapshot();
  ASSERT_EQ(s.logicSpikes.size(), 1u);
  const ProfilerSpike& spike = s.logicSpikes[0];
  EXPECT_EQ(spike.durationMs, 4);
  EXPECT_EQ(spike.subSteps, 2);
  EXPECT_DOUBLE_EQ(spike.simulatedMs, 32);
  std::vector<std::pair<std::string, double>> parts;
  for (const auto& p : spike.sections) parts.emplace_back(p.name, p.selfMs);
  EXPECT_EQ(
      parts,
      (std::vector<std::pair<std::string, double>>{
          {"Player", 2}, {"Player.Collision", 1}, {"Popcorn", 0.5}, {"Uninstrumented", 0.5}, {"NeverClosed", 0}}));

  std::vector<std::pair<std::string, double>> rows;
  // Unlike the spike's parts, these rows hold the full time with nested sections included, so
  // Player shows 3.
  for (const auto& row : s.sections) rows.emplace_back(row.phase + " " + row.name, row.summary.max);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, double>>{
                      {"logic Player", 3}, {"logic Player.Collision", 1}, {"logic Popcorn", 0.5}}))
      << "sorted by p95; sections that never reached 0.05 ms are left out";
}

TEST(Profiler, KeepsTheLastTwelveSpikesOfSixSectionsEach) {
  Rig r;
  r.profiler.toggle();
  // Just under the 2 ms at which a tick becomes a spike.
  r.tick(1.9);
  EXPECT_TRUE(r.snapshot().logicSpikes.empty()) << "a 1.9 ms tick is no spike";
  r.tick(2);
  EXPECT_EQ(r.snapshot().logicSpikes.size(), 1u);

  // Each tick takes 32 ms plus a pause of 100, so all 14 fall well within ten seconds and only the
  // limit of twelve drops any.
  for (int tick = 0; tick < 14; ++tick) {
    r.profiler.beginLogicFrame();
    for (int i = 0; i < 8; ++i) {
      std::string name = "S" + std::to_string(i);
      r.profiler.beginSection(name);
      // Section i lasts i + 0.5 ms. The six longest, S7 down to S2, are kept, longest first.
      r.t += 0.5 + i;
      r.profiler.endSection(name);
    }
    r.profiler.endLogicFrame();
    r.t += 100;
  }
  const ProfilerSnapshot& s = r.snapshot();
  ASSERT_EQ(s.logicSpikes.size(), 12u);
  for (const ProfilerSpike& spike : s.logicSpikes) {
    ASSERT_EQ(spike.sections.size(), 6u);
    EXPECT_EQ(spike.sections.front().name, "S7");
    EXPECT_EQ(spike.sections.back().name, "S2");
  }
  r.t += 20000;
  EXPECT_TRUE(r.snapshot().logicSpikes.empty()) << "spikes older than 10 s are dropped";
}

TEST(Profiler, EstimatesTheRefreshRateFromAnimationFrames) {
  struct Case {
    double gapMs;
    double fps;
  };
  for (Case c : {Case{16.7, 60}, Case{6.95, 144}, Case{9, 111}}) {
    Rig r;
    r.profiler.toggle();
    // 41 calls make 40 gaps. The rate is 1000 divided by the gap, rounded: 16.7 gives 60, 6.95
    // gives 144 and 9 gives 111.
    for (int i = 0; i <= 40; ++i) r.profiler.observeAnimationFrame(1000 + i * c.gapMs, 0);
    r.t = 1000 + 40 * c.gapMs;
    const ProfilerSnapshot& s = r.profiler.getSnapshot();
    EXPECT_EQ(s.targetFps, c.fps) << c.gapMs;
    EXPECT_EQ(s.targetSource, "vsync-estimate");
  }

  Rig r;
  r.profiler.toggle();
  // 20 calls make only 19 gaps.
  for (int i = 0; i < 20; ++i) r.profiler.observeAnimationFrame(i * 16.7, 0);
  r.t = 400;
  EXPECT_EQ(r.profiler.getSnapshot().targetFps, 60) << "too few gaps: the default";
  for (int i = 0; i <= 40; ++i) r.profiler.observeAnimationFrame(1000 + i * 6.95, 0);
  r.t = 1300;
  EXPECT_EQ(r.profiler.getSnapshot().targetFps, 144);
  // The fast frames ended at 1278 and the clock goes to 11680, so they are older than ten seconds;
  // 144 holds because it is remembered.
  for (int i = 0; i <= 400; ++i) r.profiler.observeAnimationFrame(5000 + i * 16.7, 0);
  r.t = 5000 + 400 * 16.7;
  EXPECT_EQ(r.profiler.getSnapshot().targetFps, 144) << "the estimate never decreases";
}

TEST(Profiler, AConfiguredLimitSetsTheTargetAndResetsTheSamples) {
  Rig r;
  r.profiler.toggle();
  r.tick(1);
  // The second argument is the configured limit; 0 in the other tests leaves the rate to be
  // estimated. A limit of 30 gives a budget of 1000 / 30, or 33.33 ms.
  r.profiler.observeAnimationFrame(100, 30);
  const ProfilerSnapshot& s = r.snapshot();
  EXPECT_EQ(s.targetFps, 30);
  EXPECT_EQ(s.targetSource, "configured");
  EXPECT_EQ(js::toFixed(s.budgetMs, 2), "33.33");
  // The tick before the new limit is gone, as it was measured against another budget.
  EXPECT_EQ(s.logic.count, 0);
}

TEST(Profiler, CountsFramesAndGapsExceptWhileHidden) {
  Rig r;
  r.profiler.toggle();
  // 110 frames, one every 10 ms: the second half-second count gives 100.
  for (int i = 0; i < 110; ++i) {
    r.profiler.beginRenderFrame();
    r.t += 2;
    r.profiler.endRenderFrame();
    r.t += 8;
  }
  EXPECT_EQ(r.profiler.getFPS(), 100);
  EXPECT_EQ(r.profiler.getLastFrameTime(), 2);
  r.hidden = true;
  for (int i = 0; i < 5; ++i) {
    r.profiler.beginFrame();
    r.t += 30;
    r.profiler.endFrame();
  }
  const ProfilerSnapshot& s = r.snapshot();
  // 110 visible frames have 109 gaps between them; the five hidden ones add none.
  EXPECT_EQ(s.intervals.count, 109);
  EXPECT_EQ(s.intervals.max, 10);
  // Durations do count while hidden: 110 + 5.
  EXPECT_EQ(s.render.count, 115);
  EXPECT_EQ(s.render.longFrames, 5) << "30 ms frames against a 16.67 ms budget";
}

TEST(Profiler, DrawsTheOverlayInTheCorner) {
  FakeCanvasBackend backend;
  backend.addElement("game-canvas", 800, 600);
  Canvas2D canvas(backend);
  CanvasId id = canvas.bindElement("game-canvas");
  Rig r;
  r.profiler.render(canvas.context(id), 800, 600);
  canvas.flush();
  EXPECT_TRUE(backend.calls(id).empty()) << "hidden: nothing drawn";

  r.profiler.toggle();
  // The worker is off, so the expected line below shows only the first two timings.
  r.profiler.setSaveTimings({1.5, 0.25, 3, 4, false});
  r.profiler.beginLogicFrame();
  r.profiler.recordLogicSteps(3, 0.048);
  r.profiler.beginSection("Popcorn");
  r.t += 2.5;
  r.profiler.endSection("Popcorn");
  r.profiler.endLogicFrame();
  // Lets the snapshot refresh, so that the overlay shows the tick just made.
  r.t += 1000;
  r.profiler.render(canvas.context(id), 800, 600);
  canvas.flush();
  // One section row: w 450, h 226, so the box's top is at (334, 348).
  std::vector<std::string> calls = backend.calls(id);
  auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
  // The background reaches 8 past the text box on each side: 334 - 8 = 326 and 450 + 16 = 466.
  EXPECT_TRUE(has("fillRect(326, 340, 466, 242)"));
  EXPECT_TRUE(has("fillText(\"PROFILER (Ctrl+B to toggle)\", 334, 360)"));
  EXPECT_TRUE(has("fillText(\"FPS 0/60 ~VSync | 16.67ms | Profiler 0.00ms\", 334, 378)"));
  EXPECT_TRUE(has("fillText(\"Logic  2.50ms | avg 2.50 | p95 2.50 | p99 2.50\", 334, 410)"));
  EXPECT_TRUE(has("fillText(\"Save: main 1.50ms | write 0.25 | worker off\", 334, 458)"));
  EXPECT_TRUE(has("fillText(\"Section Timings:  avg / p95 / max (ms, 10s)\", 334, 484)"));
  EXPECT_TRUE(has("fillText(\"L Popcorn:\", 334, 500)"));
  EXPECT_TRUE(has("fillText(\"2.50 / 2.50 / 2.50\", 564, 500)"));
  EXPECT_TRUE(has("fillText(\"Logic peak 2.50ms: Popcorn (3 steps)\", 334, 520)"));
  EXPECT_TRUE(has("fillText(\"Ctrl+Shift+B: snapshot JSON (console)\", 334, 538)"));
  EXPECT_TRUE(has("fillStyle = \"#66ff66\"")) << "2.5 ms is under a quarter of the budget";
  // Drawing ends by restoring the context, so the overlay's styles do not carry over into what is
  // drawn next.
  EXPECT_EQ(calls.back(), "restore()");

  Json snapshot = Json::parse(r.profiler.snapshotText());
  EXPECT_EQ(snapshot["sections"][0]["name"], "Popcorn");
  EXPECT_EQ(snapshot["save"]["workerEnabled"], false);
  EXPECT_EQ(snapshot["windowMs"], 10000);
}

}  // namespace
}  // namespace qwib
