/*
 * Drives the game with two loops: a ticker that advances the simulation and animation frames that
 * draw it. Each tick turns the real time since lastTime_ into a budget of game seconds, spends it
 * in small update steps, then feeds the simulated time to the periodic jobs. Rendering changes no
 * simulated time, and its frame limit is separate from the tick interval. An exception in a tick
 * stops both loops at once, while drawing is allowed a few failures in a row.
 */
#include "game/core/main_loop.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "game/browser/media.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/currency_rates.h"
#include "game/platform/runtime_failure.h"

namespace qwib {

namespace {

// Rethrows the stored exception, since catching it again is how its type and message are
// recovered.
FailureValue failureOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return FailureValue::fromException(e);
  } catch (...) {
    return FailureValue::fromText("unknown C++ exception");
  }
}

// Brackets a profiler section; closes it on the way out of a throw as well.
class Section {
 public:
  Section(Profiler& profiler, const char* name) : profiler_(profiler), name_(name) { profiler_.beginSection(name_); }
  ~Section() { profiler_.endSection(name_); }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

 private:
  Profiler& profiler_;
  const char* name_;
};

}  // namespace

MainLoop::MainLoop(Timers& timers, Media& media, LoopHost& host, Profiler& profiler)
    : timers_(timers), media_(media), host_(host), profiler_(profiler), ticker_(timers) {}

// The pending callbacks capture this, so they are cancelled here; an id of 0 means none is
// registered.
MainLoop::~MainLoop() {
  if (visibilityWatch_ != 0) media_.removeVisibilityHandler(visibilityWatch_);
  if (frameRequest_ != 0) timers_.cancelAnimationFrame(frameRequest_);
}

void MainLoop::startLoops() {
  if (running_) return;
  running_ = true;
  lastTime_ = timers_.now();
  carry_ = 0;
  ticker_.start(intervalMs_, [this] { guardedTick(); });
  visibilityWatch_ = media_.onVisibilityChange([this] { reevaluateInterval(); });
  // Run once by hand as well, because the page may already be hidden and no change event would
  // tell.
  reevaluateInterval();
  frameRequest_ = timers_.requestAnimationFrame([this](double ts) { renderLoop(ts); });
}

void MainLoop::reevaluateInterval() {
  // The parrot-watch window, when it exists, keeps the page at full cadence while it shows.
  const double interval = media_.documentHidden() ? kHiddenIntervalMs : kVisibleIntervalMs;
  if (interval == intervalMs_) return;
  // The gap before the next tick may have built up at the old cadence, so that tick is granted the
  // hidden cap even if the page is now visible.
  deferred_ = true;
  intervalMs_ = interval;
  if (running_) ticker_.setIntervalMs(interval);
}

double MainLoop::clampedSpeed() const {
  // std::clamp would let a NaN through, so it is replaced by normal speed first.
  if (std::isnan(speed_)) return 1;
  return std::clamp(speed_, 0.25, 10.0);
}

void MainLoop::guardedTick() { guardedTick(timers_.now()); }

void MainLoop::guardedTick(double now) {
  if (!running_) return;
  profiler_.beginLogicFrame();
  std::exception_ptr failure;
  try {
    logicLoop(now);
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs on success and failure alike, so the profiler's frame is closed before the loops are
  // stopped.
  profiler_.endLogicFrame();
  if (failure) stopLoopsAfterFailure("logic", failureOf(failure));
}

void MainLoop::logicLoop() { logicLoop(timers_.now()); }

void MainLoop::logicLoop(double now) {
  const bool hidden = media_.documentHidden();
  const double elapsed = std::max(0.0, (now - lastTime_) / 1000);
  const bool deferred = deferred_;
  deferred_ = false;

  const double cap = hidden || deferred ? kHiddenCap : kVisibleCap;
  const double speed = clampedSpeed();
  double budget = std::min(elapsed, cap) * speed;
  // An expedition run at normal speed advances in whole fixed steps only; the remainder waits in
  // carry_ for the next tick.
  const bool fixed = speed == 1 && host_.isExpeditionRunActive();
  const bool throttled = speed == 1 && (hidden || deferred) && elapsed <= kThrottledGapLimit;

  startScreenOpen_ = host_.isStartScreenOpen();

  if (fixed) budget += carry_;
  const int maxSteps = fixed ? kMaxFixedSteps : kMaxSteps;
  int steps = 0;
  double simulated = 0;
  // The 1e-9 lets a budget that rounding left a hair short of a full step still run it.
  while (steps < maxSteps && (fixed ? budget + 1e-9 >= kFixedStep : budget > 0.001)) {
    double size = kFixedStep;
    // Larger backlogs take coarser steps: 0.3 s runs one step of 0.1, then steps of 0.05 while
    // more than 0.05 is left, then fixed-size ones.
    if (!fixed && !throttled) size = budget > 0.25 ? 0.1 : budget > 0.05 ? 0.05 : kFixedStep;
    const double dt = fixed ? size : std::min(budget, size);
    host_.update(dt);
    time_ += dt;
    simulated += dt;
    budget -= dt;
    ++steps;
  }
  carry_ = fixed ? std::max(0.0, budget) : 0;

  if (running_ && !startScreenOpen_) host_.advanceAchievements(simulated);

  // Time beyond the cap is dropped, and a fixed run already keeps its rest in carry_, so lastTime_
  // moves fully to now. Otherwise unspent time stays owed: at speed 1, a visible, undeferred tick
  // of 0.1004 s within the cap runs two steps of 0.05 and sets lastTime_ to 0.4 ms before now.
  if (fixed || hidden || elapsed > cap) {
    lastTime_ = now;
    if (hidden) hiddenSimulated_ += simulated;
  } else {
    lastTime_ = now - 1000 * std::max(0.0, elapsed - simulated / speed);
  }

  profiler_.recordLogicSteps(steps, simulated);
  afterSteps(simulated);
}

void MainLoop::afterSteps(double simulated) {
  currencyRateTimer_ += simulated;
  if (currencyRateTimer_ >= CurrencyRates::kSampleInterval) {
    Section section(profiler_, "Currency.Rates");
    // Copied before the reset, since the rates need the whole span sampled, which can exceed the
    // interval.
    const double span = currencyRateTimer_;
    currencyRateTimer_ = 0;
    host_.sampleCurrencyRates(span);
  }

  hudUpdateTimer_ += simulated;
  if (hudUpdateTimer_ >= kHudInterval) {
    hudUpdateTimer_ = 0;
    Section section(profiler_, "HUD.Heartbeat");
    host_.hudHeartbeat();
  }

  worldLeaderboardUpdateTimer_ += simulated;
  if (worldLeaderboardUpdateTimer_ >= kLeaderboardInterval) {
    worldLeaderboardUpdateTimer_ = 0;
    Section section(profiler_, "Leaderboard");
    host_.leaderboardHeartbeat();
  }

  // Once per crossing of a multiple of 10 simulated seconds, however long the tick.
  if (std::floor(time_ / kAutosaveInterval) > std::floor(std::max(0.0, time_ - simulated) / kAutosaveInterval)) {
    Section section(profiler_, "Save.Prepare");
    host_.save();
  }
}

void MainLoop::renderLoop(double timestamp) {
  frameRequest_ = 0;
  if (!running_) return;
  double limit = host_.fpsLimit();
  // Written this way so that NaN as well as negative limits become 0, meaning no limit.
  if (!(limit > 0)) limit = 0;
  profiler_.observeAnimationFrame(timestamp, limit);
  if (media_.documentHidden()) limit = limit > 0 ? std::min(limit, kHiddenFpsLimit) : kHiddenFpsLimit;

  bool draw = true;
  if (limit > 0) {
    const double interval = 1000 / limit;
    const double elapsed = timestamp - lastRenderTime_;
    if (elapsed < interval) {
      draw = false;
    } else {
      // Keeps the overshoot so the average rate holds. At a limit of 50 the interval is 20 ms;
      // after 33 ms, 13 ms are credited and the next draw is due in 7.
      lastRenderTime_ = timestamp - std::fmod(elapsed, interval);
    }
  }
  if (draw) drawFrame();
  if (running_) frameRequest_ = timers_.requestAnimationFrame([this](double ts) { renderLoop(ts); });
}

void MainLoop::drawFrame() {
  profiler_.beginRenderFrame();
  try {
    ++frame_;
    host_.render();
    profiler_.endRenderFrame();
    renderFailures_ = 0;
    return;
  } catch (...) {
    profiler_.endRenderFrame();
    const FailureValue error = failureOf(std::current_exception());
    // Counts consecutive failures, as a good frame resets it. Below the limit the canvas is reset
    // for another try, and if that throws too the loops stop.
    if (++renderFailures_ >= kRenderFailureLimit) {
      stopLoopsAfterFailure("render", error);
      return;
    }
  }
  try {
    host_.resetCanvas();
  } catch (...) {
    stopLoopsAfterFailure("render", failureOf(std::current_exception()));
  }
}

void MainLoop::stopLoopsAfterFailure(std::string_view phase, const FailureValue& error) {
  running_ = false;
  ticker_.stop();
  // A failed tick may have left the state half updated, so saving is suspended; a drawing failure
  // leaves it on.
  if (phase == "logic") host_.suspendSavingAfterFailure();
  host_.showRuntimeFailure(phase, error);
}

void MainLoop::advanceTime(double ms) {
  if (ms > 0) {
    const double tickMs = 1000.0 / 60;
    // Rounds up so no tick exceeds a sixtieth of a second: 40 ms gives 2.4, hence three ticks of
    // 13.33 ms.
    const int n = std::max(1, static_cast<int>(std::ceil(ms / tickMs)));
    const double each = ms / n;
    // Every tick sees exactly `each`: real time spent inside the steps must not
    // become simulated time (it would add a step now and then).
    const double now = timers_.now();
    for (int i = 0; i < n && running_; ++i) {
      lastTime_ = now - each;
      guardedTick(now);
    }
    // Back to the real clock, so the next regular tick does not simulate the time spent here.
    lastTime_ = timers_.now();
    lastRenderTime_ = lastTime_;
  }
  drawFrame();
}

}  // namespace qwib
