#pragma once
// The game's two loops. Logic ticks come from the tick worker (or a window
// interval where none can run): each turns the real time since the last tick into
// update steps, with a step size chosen by the backlog, a cap on the time one tick
// may simulate, fixed 16 ms steps during an expedition run and a reduced cadence
// while the page is hidden. Drawing runs on animation frames, paced by the frame
// limit. A failure in either stops both for the page's life.
#include <string>
#include <string_view>

#include "game/browser/timers.h"
#include "game/browser/timers_logic_ticker.h"

namespace qwib {

class Media;
class Profiler;
struct FailureValue;

// What the loops drive. The game implements it; tests script it.
class LoopHost {
 public:
  virtual ~LoopHost() = default;
  virtual void update(double dt) = 0;
  // Draws one frame; may throw.
  virtual void render() = 0;
  // After a failed frame: re-assign the canvas size, smoothing off. May throw.
  virtual void resetCanvas() = 0;
  virtual bool isExpeditionRunActive() = 0;
  virtual bool isStartScreenOpen() = 0;
  // Frames per second; 0 for no limit.
  virtual double fpsLimit() = 0;
  virtual void advanceAchievements(double simulatedSeconds) = 0;
  virtual void sampleCurrencyRates(double spanSeconds) = 0;
  virtual void hudHeartbeat() = 0;
  virtual void leaderboardHeartbeat() = 0;
  virtual void save() = 0;
  virtual void suspendSavingAfterFailure() = 0;
  virtual void showRuntimeFailure(std::string_view phase, const FailureValue& error) = 0;
};

class MainLoop {
 public:
  static constexpr double kFixedStep = 0.016;
  static constexpr int kMaxSteps = 96;
  static constexpr int kMaxFixedSteps = 313;  // ceil(5 / 0.016)
  static constexpr double kVisibleIntervalMs = 16;
  static constexpr double kHiddenIntervalMs = 250;
  static constexpr double kVisibleCap = 0.1;
  static constexpr double kHiddenCap = 5;
  static constexpr double kThrottledGapLimit = 0.5;
  static constexpr double kHudInterval = 0.25;
  static constexpr double kLeaderboardInterval = 1;
  static constexpr double kAutosaveInterval = 10;
  static constexpr int kRenderFailureLimit = 3;
  static constexpr double kHiddenFpsLimit = 5;

  MainLoop(Timers& timers, Media& media, LoopHost& host, Profiler& profiler);
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Once; does nothing while running.
  void startLoops();
  // One tick, unguarded (a throw propagates).
  void logicLoop();
  // The same tick with `now` as its clock reading.
  void logicLoop(double now);
  // One tick as the worker runs it: only while running; a throw stops the loops ("logic").
  void guardedTick();
  // The animation-frame callback.
  void renderLoop(double timestamp);
  // Draws one frame now: the render failure rules apply.
  void drawFrame();
  void stopLoopsAfterFailure(std::string_view phase, const FailureValue& error);
  // 250 ms while the document is hidden, else 16; a change defers the next tick's cap.
  void reevaluateInterval();
  // Automation: n = ceil(ms / (1000/60)) ticks of ms/n each, then one frame. A value
  // that is not a positive number only draws. The clock is read once before the ticks
  // and once after them, so the same ms always gives the same steps.
  void advanceTime(double ms);

  bool isRunning() const { return running_; }
  double time() const { return time_; }
  void addTime(double seconds) { time_ += seconds; }
  long frame() const { return frame_; }
  double lastTime() const { return lastTime_; }
  void setLastTime(double ms) { lastTime_ = ms; }
  double lastRenderTime() const { return lastRenderTime_; }
  double debugGameSpeedMultiplier() const { return speed_; }
  void setDebugGameSpeedMultiplier(double speed) { speed_ = speed; }
  double logicTimerIntervalMs() const { return intervalMs_; }
  bool backgroundLogicDeferred() const { return deferred_; }
  double hiddenTabSimulatedSeconds() const { return hiddenSimulated_; }
  void setHiddenTabSimulatedSeconds(double seconds) { hiddenSimulated_ = seconds; }
  bool startScreenOpenCached() const { return startScreenOpen_; }
  double fixedStepCarry() const { return carry_; }
  int renderFailures() const { return renderFailures_; }
  bool usingTickWorker() const { return ticker_.usingWorker(); }
  bool tickerRunning() const { return ticker_.running(); }

 private:
  double clampedSpeed() const;
  void guardedTick(double now);
  void afterSteps(double simulated);

  Timers& timers_;
  Media& media_;
  LoopHost& host_;
  Profiler& profiler_;
  LogicTicker ticker_;
  int visibilityWatch_ = 0;
  Timers::TimerId frameRequest_ = 0;

  bool running_ = false;
  double lastTime_ = 0;
  double time_ = 0;
  long frame_ = 0;
  double speed_ = 1;
  double intervalMs_ = kVisibleIntervalMs;
  bool deferred_ = false;
  double hiddenSimulated_ = 0;
  bool startScreenOpen_ = false;
  double carry_ = 0;
  double lastRenderTime_ = 0;
  int renderFailures_ = 0;
  double currencyRateTimer_ = 0;
  double hudUpdateTimer_ = 0;
  double worldLeaderboardUpdateTimer_ = 0;
};

}  // namespace qwib
