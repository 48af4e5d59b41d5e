// The logic tick and the frame loop on a fake clock, driving a scripted host:
// step sizes by backlog, the step caps, the fixed-step carry of a run, the hidden
// cadence, the autosave crossings, frame pacing and how failures stop the loops.
#include "game/core/main_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/browser/fake/fake_media.h"
#include "game/browser/fake/fake_timers.h"
#include "game/diagnostics/profiler.h"
#include "game/platform/runtime_failure.h"

namespace qwib {
namespace {

// Stands in for the game behind the loop. Tests set the plain fields to script its answers and
// failures, and the overrides record what the loop asked for: step sizes, frames, saves,
// heartbeats and failure phases.
struct ScriptedHost : LoopHost {
  std::vector<double> steps;
  bool runActive = false;
  bool startScreen = false;
  double fps = 0;
  int saves = 0;
  int renders = 0;
  int failingRenders = 0;  // how many of the next frames throw
  bool failUpdate = false;
  int canvasResets = 0;
  bool suspended = false;
  double achievementSeconds = 0;
  std::vector<double> samples;
  int hudBeats = 0;
  int leaderboardBeats = 0;
  std::vector<std::string> failures;

  void update(double dt) override {
    // Throws before recording, so a failed update leaves no entry in steps.
    if (failUpdate) throw std::runtime_error("update failed");
    steps.push_back(dt);
  }
  void render() override {
    // Counted before the throw, so failed frames are included in renders.
    ++renders;
    if (failingRenders > 0) {
      --failingRenders;
      throw std::runtime_error("frame failed");
    }
  }
  void resetCanvas() override { ++canvasResets; }
  bool isExpeditionRunActive() override { return runActive; }
  bool isStartScreenOpen() override { return startScreen; }
  double fpsLimit() override { return fps; }
  void advanceAchievements(double s) override { achievementSeconds += s; }
  void sampleCurrencyRates(double span) override { samples.push_back(span); }
  void hudHeartbeat() override { ++hudBeats; }
  void leaderboardHeartbeat() override { ++leaderboardBeats; }
  void save() override { ++saves; }
  void suspendSavingAfterFailure() override { suspended = true; }
  void showRuntimeFailure(std::string_view phase, const FailureValue&) override { failures.emplace_back(phase); }
};

// The loop takes references to the members above it, so it is declared last: built after them and
// destroyed before them. The profiler's clock captures this, which ties it to this one rig object.
struct LoopRig {
  FakeTimers timers;
  FakeMedia media;
  ScriptedHost host;
  Profiler profiler{[this] { return timers.now(); }};
  MainLoop loop{timers, media, host, profiler};

  // Starting well above zero keeps backdated times positive: a 20 s gap puts the last tick at
  // 80000.
  LoopRig() { timers.setNow(100000); }
  // One tick `elapsedMs` after the last one; returns that tick's steps.
  std::vector<double> tickAfter(double elapsedMs) {
    // The gap is made by moving the last tick back, not the clock forward, so no timer fires on
    // the way. It also overwrites any leftover the loop kept in lastTime. Tests about that
    // leftover must advance the clock instead.
    loop.setLastTime(timers.now() - elapsedMs);
    host.steps.clear();
    loop.logicLoop();
    return host.steps;
  }
};

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

void expectSteps(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& name) {
  // The sizes must match before the loop indexes both vectors. A failed ASSERT returns from this
  // helper only, so the caller goes on with its next case.
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << name << " step " << i;
}

TEST(MainLoopTick, StepSizesFollowTheBacklog) {
  struct Case {
    const char* name;
    bool hidden;
    double speed;
    double elapsedMs;
    std::vector<double> steps;
  };
  // 15 × 0.016 is 0.24, and the last step of 0.01 completes the 0.25 s of a hidden tick.
  std::vector<double> hiddenTick(15, 0.016);
  hiddenTick.push_back(0.01);
  // The visible stall is cut to 0.1 s: 0.05 + 3 × 0.016 + 0.002. A rest of 8 ms still gets a short
  // step of its own, but the 0.67 ms left of a 60 Hz frame does not, as nothing under a
  // millisecond is stepped.
  const std::vector<Case> cases = {
      {"visible 40 ms", false, 1, 40, {0.016, 0.016, 0.008}},
      {"visible 1 s stall keeps 0.1 s", false, 1, 1000, {0.05, 0.016, 0.016, 0.016, 0.002}},
      {"hidden 250 ms tick", true, 1, 250, hiddenTick},
      {"one frame of 16.7 ms", false, 1, 1000.0 / 60, {0.016}},
      {"below a millisecond nothing runs", false, 1, 0.9, {}},
  };
  for (const Case& c : cases) {
    LoopRig rig;
    rig.media.setHidden(c.hidden);
    rig.loop.setDebugGameSpeedMultiplier(c.speed);
    expectSteps(rig.tickAfter(c.elapsedMs), c.steps, c.name);
  }
}

TEST(MainLoopTick, CoarseStepsAndCaps) {
  struct Case {
    const char* name;
    bool hidden;
    double speed;
    double elapsedMs;
    size_t steps;
    double simulated;
  };
  // At most this many steps: sums of 0.1 and 0.05 run a little over the exact
  // values, which can end a stretch of coarse steps one step early.
  const Case cases[] = {
      {"speed 10 simulates 1 s in at most 15 steps", false, 10, 100, 15, 1.0},
      {"hidden 20 s gap simulates 5 s in coarse steps", true, 1, 20000, 55, 5.0},
      {"96 steps at most", true, 10, 20000, 96, 9.6},
  };
  // For 1 s the bound is 8 steps of 0.1 down to 0.2, 3 of 0.05 down to 0.05, then 3 of 0.016 and
  // one of 0.002: 15 in all. For 5 s it is 48 + 3 + 4 = 55. In the last case the cap of 96 is
  // reached while steps are still 0.1, which gives 9.6 s.
  for (const Case& c : cases) {
    LoopRig rig;
    rig.media.setHidden(c.hidden);
    rig.loop.setDebugGameSpeedMultiplier(c.speed);
    auto steps = rig.tickAfter(c.elapsedMs);
    EXPECT_LE(steps.size(), c.steps) << c.name;
    EXPECT_NEAR(sum(steps), c.simulated, 1e-9) << c.name;
    // Coarse steps come first: 0.1 while the backlog is above 0.25 s.
    EXPECT_NEAR(steps.front(), 0.1, 1e-12) << c.name;
  }
}

TEST(MainLoopTick, ARunTakesFixedStepsUpToThreeHundredThirteen) {
  LoopRig rig;
  rig.host.runActive = true;
  rig.media.setHidden(true);
  rig.tickAfter(31);  // leaves a carry of 0.015
  // 31 ms hold one step of 16 ms, and the other 15 ms wait in the carry.
  EXPECT_NEAR(rig.loop.fixedStepCarry(), 0.015, 1e-9);
  auto steps = rig.tickAfter(8000);
  EXPECT_EQ(steps.size(), static_cast<size_t>(MainLoop::kMaxFixedSteps));
  // Exact equality: a run never takes a shortened last step, the rest goes to the carry.
  for (double dt : steps) EXPECT_EQ(dt, MainLoop::kFixedStep);
  // The 8 s gap counts as 5 s, and the earlier carry makes it 5.015. 313 steps use 5.008 of that,
  // so 0.007 remains.
  EXPECT_NEAR(rig.loop.fixedStepCarry(), 5.015 - 313 * 0.016, 1e-9);
  // The same stall outside a run: coarse steps, never more than 96.
  rig.host.runActive = false;
  EXPECT_LE(rig.tickAfter(8000).size(), static_cast<size_t>(MainLoop::kMaxSteps));
  // The first tick outside a run empties the carry, so the leftover cannot turn up in a later run.
  EXPECT_EQ(rig.loop.fixedStepCarry(), 0);
}

TEST(MainLoopTick, FixedStepCarryAddsAStepEveryTwentyThreeTicksOrSo) {
  LoopRig rig;
  rig.host.runActive = true;
  std::vector<int> doubles;
  size_t total = 0;
  for (int tick = 0; tick < 100; ++tick) {
    const size_t n = rig.tickAfter(16.7).size();
    total += n;
    ASSERT_TRUE(n == 1 || n == 2) << "tick " << tick;
    // Each tick leaves 0.7 ms over, and 16 / 0.7 is about 22.9. The carry therefore fills a whole
    // extra step roughly every 23 ticks.
    if (n == 2) doubles.push_back(tick);
    // Fixed mode drops nothing and carries nothing in lastTime: the carry holds the rest.
    EXPECT_EQ(rig.loop.lastTime(), rig.timers.now());
  }
  // 1.67 s hold 104.375 steps, so 104: one for each tick and four extra. The small term keeps
  // rounding from pushing an exact quotient below its whole number.
  EXPECT_EQ(total, static_cast<size_t>(std::floor(100 * 0.0167 / 0.016 + 1e-9)));
  ASSERT_GE(doubles.size(), 3u);
  for (size_t i = 1; i < doubles.size(); ++i) EXPECT_NEAR(doubles[i] - doubles[i - 1], 23, 1) << i;
}

TEST(MainLoopTick, ThrottledHiddenModeCountsHiddenSeconds) {
  LoopRig rig;
  rig.media.setHidden(true);
  for (int i = 0; i < 4; ++i) {
    auto steps = rig.tickAfter(250);
    EXPECT_EQ(steps.size(), 16u);
    // All 250 ms are simulated in the tick, so nothing is left to carry in lastTime.
    EXPECT_EQ(rig.loop.lastTime(), rig.timers.now());
  }
  EXPECT_NEAR(rig.loop.hiddenTabSimulatedSeconds(), 1.0, 1e-9);
  // A gap over 0.5 s is not throttled: coarse steps.
  EXPECT_NEAR(rig.tickAfter(600).front(), 0.1, 1e-12);
}

TEST(MainLoopTick, TheFirstTickAfterAnIntervalChangeIsThrottledUpToFiveSeconds) {
  LoopRig rig;
  rig.media.setHidden(true);
  // The interval is evaluated while the page is hidden, and the page is shown again before the
  // tick, which leaves one visible tick that still has a hidden period to cover.
  rig.loop.reevaluateInterval();
  rig.media.setHidden(false);
  auto steps = rig.tickAfter(300);  // visible, but the interval just changed
  EXPECT_EQ(steps.size(), 19u);     // 18 × 0.016 + 0.012, instead of the 0.1 s visible cap
  EXPECT_NEAR(sum(steps), 0.3, 1e-9);
  EXPECT_FALSE(rig.loop.backgroundLogicDeferred());
  // The same gap a second time gives only 0.1 s, because the exception is spent after one tick.
  EXPECT_NEAR(sum(rig.tickAfter(300)), 0.1, 1e-9);  // back to the visible cap
}

TEST(MainLoopTick, UnsimulatedTimeCarriesInLastTime) {
  LoopRig rig;
  rig.tickAfter(1000.0 / 60);  // 0.016 simulated, 0.67 ms left over
  EXPECT_NEAR(rig.timers.now() - rig.loop.lastTime(), 1000.0 / 60 - 16, 1e-9);
  // Over many ticks no real time is lost: the leftovers are simulated later.
  double simulated = 0;
  for (int i = 0; i < 600; ++i) {
    // The clock really advances here, because tickAfter would reset lastTime and throw the
    // leftover away. The loops were never started, so advancing triggers no tick of its own.
    rig.timers.advance(1000.0 / 60);
    rig.host.steps.clear();
    rig.loop.logicLoop();
    simulated += sum(rig.host.steps);
  }
  // 600 frames make 10 s. The 0.67 ms carried in from the first tick and a rest of under a
  // millisecond still waiting at the end both fit into the 2 ms.
  EXPECT_NEAR(simulated, 10.0, 0.002);
  // A stall past the cap drops the rest instead.
  rig.tickAfter(1000);
  EXPECT_EQ(rig.loop.lastTime(), rig.timers.now());
}

TEST(MainLoopTick, AchievementsAdvanceOnlyWithTheStartScreenClosed) {
  LoopRig rig;
  rig.loop.startLoops();
  rig.host.startScreen = true;
  rig.tickAfter(40);
  EXPECT_EQ(rig.host.achievementSeconds, 0);
  EXPECT_TRUE(rig.loop.startScreenOpenCached());
  rig.host.startScreen = false;
  rig.tickAfter(40);
  EXPECT_NEAR(rig.host.achievementSeconds, 0.04, 1e-9);
}

TEST(MainLoopTick, AutosavesOncePerTenSecondCrossing) {
  struct Case {
    const char* name;
    bool hidden;
    double tickMs;
    int ticks;
    int saves;
  };
  // 1563 × 16 ms is 25.008 s, past the marks at 10 and 20. Seven ticks of 5 s reach 35 s and cross
  // 10, 20 and 30. 39 × 250 ms stops at 9.75 s, just short of the first mark.
  const Case cases[] = {
      {"60 Hz ticks over 25 s", false, 16, 1563, 2},
      {"hidden 5 s ticks over 35 s", true, 5000, 7, 3},
      {"hidden 250 ms ticks up to 9.75 s", true, 250, 39, 0},
  };
  for (const Case& c : cases) {
    LoopRig rig;
    rig.media.setHidden(c.hidden);
    for (int i = 0; i < c.ticks; ++i) rig.tickAfter(c.tickMs);
    EXPECT_EQ(rig.host.saves, c.saves) << c.name << " at " << rig.loop.time() << " s";
  }
}

TEST(MainLoopTick, RatesAndHeartbeatsRunOnSimulatedTime) {
  LoopRig rig;
  rig.media.setHidden(true);
  for (int i = 0; i < 4; ++i) rig.tickAfter(250);  // 1 s simulated in four ticks
  EXPECT_EQ(rig.host.samples.size(), 4u);          // one per tick: each tick simulates 0.25 s
  for (double span : rig.host.samples) EXPECT_NEAR(span, 0.25, 1e-9);
  EXPECT_EQ(rig.host.hudBeats, 4);
  // In one simulated second the HUD beat comes with each quarter and the leaderboard beat once.
  EXPECT_EQ(rig.host.leaderboardBeats, 1);
}

TEST(MainLoopWorker, HiddenPagesTickEvery250Ms) {
  LoopRig rig;
  rig.loop.startLoops();
  ASSERT_TRUE(rig.loop.usingTickWorker());
  rig.timers.advance(1000);
  const size_t visibleSteps = rig.host.steps.size();
  // At 16 ms a second has room for 62 ticks, so 60 leaves a small margin.
  EXPECT_GE(visibleSteps, 60u);

  rig.media.setHidden(true);
  // Nothing calls reevaluateInterval() here: the change of visibility alone has to reach the loop
  // and make it send the worker its new interval.
  EXPECT_EQ(rig.loop.logicTimerIntervalMs(), 250);
  EXPECT_TRUE(rig.loop.backgroundLogicDeferred());
  EXPECT_EQ(rig.timers.workerLog().back(), "interval:250");
  rig.host.steps.clear();
  rig.timers.advance(1000);
  // Four ticks of 15 × 0.016 + 0.01; the first also covers the rest of the last visible tick.
  EXPECT_GE(rig.host.steps.size(), 4u * 16);
  EXPECT_LE(rig.host.steps.size(), 4u * 16 + 1);

  rig.media.setHidden(false);
  EXPECT_EQ(rig.loop.logicTimerIntervalMs(), 16);
  EXPECT_EQ(rig.timers.workerLog().back(), "interval:16");
}

TEST(MainLoopWorker, AWorkerThatFailsIsReplacedByAnInterval) {
  LoopRig rig;
  rig.loop.startLoops();
  rig.timers.failWorker();
  EXPECT_FALSE(rig.loop.usingTickWorker());
  rig.host.steps.clear();
  rig.timers.advance(160);
  // 160 ms are ten intervals of 16 ms. Nine steps are enough, which leaves room for where the
  // replacement interval starts.
  EXPECT_GE(rig.host.steps.size(), 9u);
}

TEST(MainLoopFailure, ALogicThrowStopsBothLoopsAndSuspendsSaving) {
  LoopRig rig;
  rig.loop.startLoops();
  rig.host.failUpdate = true;
  rig.timers.advance(40);
  EXPECT_FALSE(rig.loop.isRunning());
  EXPECT_FALSE(rig.loop.tickerRunning());
  EXPECT_TRUE(rig.host.suspended);
  // 40 ms would fit two ticks, and the update would throw in both. A single "logic" entry shows
  // that the first failure already stopped the ticking.
  EXPECT_EQ(rig.host.failures, std::vector<std::string>{"logic"});
  EXPECT_EQ(rig.timers.liveWorkers(), 0u);
  const int renders = rig.host.renders;
  rig.timers.runFrame();
  EXPECT_EQ(rig.host.renders, renders);
}

TEST(MainLoopFailure, ThreeFailedFramesInARowStopWithPhaseRender) {
  LoopRig rig;
  rig.loop.startLoops();
  rig.host.failingRenders = 2;
  rig.timers.runFrame();
  rig.timers.runFrame();
  EXPECT_EQ(rig.host.canvasResets, 2);
  rig.timers.runFrame();  // a good frame clears the count
  // If the good frame did not clear the count, the first failure of the next series would be the
  // third in all and stop the loop too early.
  EXPECT_EQ(rig.loop.renderFailures(), 0);
  rig.host.failingRenders = 3;
  rig.timers.runFrame();
  rig.timers.runFrame();
  EXPECT_TRUE(rig.loop.isRunning());
  rig.timers.runFrame();
  EXPECT_FALSE(rig.loop.isRunning());
  EXPECT_FALSE(rig.loop.tickerRunning());
  EXPECT_EQ(rig.host.failures, std::vector<std::string>{"render"});
  EXPECT_FALSE(rig.host.suspended);  // a drawing failure leaves saving alone
  // The loop leaves no frame requested after stopping, so nothing can start drawing again by
  // itself.
  EXPECT_EQ(rig.timers.pendingFrames(), 0u);
}

TEST(MainLoopFrames, TheFrameLimitPacesDrawing) {
  struct Case {
    const char* name;
    double fps;
    bool hidden;
    int drawn;  // of 60 frames at 60 Hz
  };
  const Case cases[] = {
      {"no limit", 0, false, 60},
      {"30 fps draws every other frame", 30, false, 30},
      {"hidden draws 5 a second", 0, true, 5},
      {"hidden with 60 fps still 5", 60, true, 5},
  };
  for (const Case& c : cases) {
    LoopRig rig;
    rig.host.fps = c.fps;
    rig.media.setHidden(c.hidden);
    rig.loop.startLoops();
    rig.timers.setFrameIntervalMs(1000.0 / 60);
    // Reset after startLoops(), so only frames drawn within the measured second count.
    rig.host.renders = 0;
    rig.timers.advance(1000);
    EXPECT_NEAR(rig.host.renders, c.drawn, 1) << c.name;
  }
}

TEST(MainLoopAdvanceTime, TicksOfEqualLengthThenOneFrame) {
  struct Case {
    double ms;
    size_t steps;
    double simulated;
  };
  // 1000 ms are split into 60 equal ticks of 16.67 ms, each simulating 16 ms: 60 × 0.016 = 0.96 s.
  // 5 ms make one short tick. Zero and negative times run no tick, yet one frame is still drawn.
  const Case cases[] = {{1000, 60, 0.96}, {5, 1, 0.005}, {0, 0, 0}, {-3, 0, 0}};
  for (const Case& c : cases) {
    LoopRig rig;
    rig.loop.startLoops();
    rig.host.renders = 0;
    rig.loop.advanceTime(c.ms);
    EXPECT_EQ(rig.host.steps.size(), c.steps) << c.ms;
    EXPECT_NEAR(rig.loop.time(), c.simulated, 1e-9) << c.ms;
    EXPECT_EQ(rig.host.renders, 1) << c.ms;
    EXPECT_EQ(rig.loop.lastTime(), rig.timers.now());
  }
}

// The fake clock, moved on by every reading as real time moves between two reads.
class DriftingClock final : public Timers {
 public:
  DriftingClock(FakeTimers& clock, double msPerRead) : clock_(clock), msPerRead_(msPerRead) {}
  // Each reading moves the shared clock before returning it, so the time between two reads is
  // never zero. The profiler reads through this clock too and adds to the drift.
  double now() override {
    clock_.setNow(clock_.now() + msPerRead_);
    return clock_.now();
  }
  double wallClockMs() override { return clock_.wallClockMs(); }
  TimerId setTimeout(double ms, std::function<void()> f) override { return clock_.setTimeout(ms, std::move(f)); }
  TimerId setInterval(double ms, std::function<void()> f) override { return clock_.setInterval(ms, std::move(f)); }
  void clearTimer(TimerId id) override { clock_.clearTimer(id); }
  TimerId requestAnimationFrame(std::function<void(double)> f) override {
    return clock_.requestAnimationFrame(std::move(f));
  }
  void cancelAnimationFrame(TimerId id) override { clock_.cancelAnimationFrame(id); }
  std::unique_ptr<TickWorkerPort> createTickWorker(TickWorkerEvents events) override {
    return clock_.createTickWorker(std::move(events));
  }

 private:
  FakeTimers& clock_;
  double msPerRead_;
};

TEST(MainLoopAdvanceTime, RealTimeBetweenTheTicksChangesNoStep) {
  struct Case {
    double msPerRead;
    bool run;
    // A run fits 62.5 steps into a second, so a call gives 62 or 63 depending on the carry, and
    // only the sum over ten calls can be fixed.
    size_t stepsPerCall;  // 0: only the total is fixed (a run carries the rest)
    size_t stepsInTen;
  };
  const Case cases[] = {
      {0.4, false, 60, 600},
      {3, false, 60, 600},
      {40, false, 60, 600},
      // A run steps 16 ms exactly: 10 s are 625 steps, however they fall per call.
      {0.4, true, 0, 625},
      {40, true, 0, 625},
  };
  for (const Case& c : cases) {
    FakeTimers fake;
    fake.setNow(100000);
    DriftingClock clock(fake, c.msPerRead);
    FakeMedia media;
    ScriptedHost host;
    host.runActive = c.run;
    Profiler profiler{[&clock] { return clock.now(); }};
    MainLoop loop{clock, media, host, profiler};
    loop.startLoops();
    const std::string name = std::to_string(c.msPerRead) + (c.run ? " ms a read, in a run" : " ms a read");
    for (int call = 0; call < 10; ++call) {
      const size_t before = host.steps.size();
      loop.advanceTime(1000);
      if (c.stepsPerCall) EXPECT_EQ(host.steps.size() - before, c.stepsPerCall) << name << ", call " << call;
    }
    // Outside a run ten calls give 600 steps, or 9.6 s. In a run the carry passes from call to
    // call, and 10 s / 0.016 gives all 625. The rates up to 40 ms a read must not alter either
    // total.
    EXPECT_EQ(host.steps.size(), c.stepsInTen) << name;
    EXPECT_NEAR(loop.time(), c.stepsInTen * MainLoop::kFixedStep, 1e-9) << name;
  }
}

}  // namespace
}  // namespace qwib
