#pragma once
// Deterministic clocks and timers for native tests and headless runs. Time moves
// only through advance(); due timers, tick-worker ticks and (when a frame interval
// is set) animation frames fire in time order, ties in the order they were set.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/browser/timers.h"

namespace qwib {

class FakeTimers final : public Timers {
 public:
  FakeTimers() = default;
  ~FakeTimers() override;

  double now() override { return now_; }
  double wallClockMs() override { return wall_; }
  TimerId setTimeout(double delayMs, std::function<void()> callback) override;
  TimerId setInterval(double intervalMs, std::function<void()> callback) override;
  void clearTimer(TimerId id) override;
  TimerId requestAnimationFrame(std::function<void(double timestamp)> callback) override;
  void cancelAnimationFrame(TimerId id) override;
  std::unique_ptr<TickWorkerPort> createTickWorker(TickWorkerEvents events) override;

  // Moves both clocks forward, firing everything that falls due on the way.
  void advance(double ms);
  // Runs what is due now without moving the clocks.
  void runDue() { advance(0); }
  void setNow(double ms) { now_ = ms; }
  void setWallClock(double epochMs) { wall_ = epochMs; }

  // Animation frames: with an interval, advance() runs one every intervalMs;
  // without (the default), only runFrame() does. Callbacks requested during a
  // frame wait for the next one.
  void setFrameIntervalMs(double ms);
  void runFrame();
  size_t pendingFrames() const { return frames_.size(); }
  size_t pendingTimers() const { return timers_.size(); }

  // Tick workers. With workers unavailable, createTickWorker answers nullptr.
  void setWorkersAvailable(bool on) { workersAvailable_ = on; }
  // Every message the page posted to a tick worker, oldest first:
  // "start", "interval:<ms>", "ready", "stop", "terminate".
  const std::vector<std::string>& workerLog() const { return workerLog_; }
  // Fires the current worker's error event.
  void failWorker();
  size_t liveWorkers() const;

  // The fake worker (the same protocol as the page's worker script).
  struct Worker;

 private:
  struct Timer {
    double due;
    double interval;  // 0 for a timeout
    long order;
    std::function<void()> callback;
  };
  TimerId addTimer(double delay, double interval, std::function<void()> callback);
  void fireTimer(TimerId id);

  double now_ = 0;
  double wall_ = 1700000000000.0;  // 2023-11-14T22:13:20Z
  std::map<TimerId, Timer> timers_;
  std::vector<std::pair<TimerId, std::function<void(double)>>> frames_;
  double frameInterval_ = 0;
  double nextFrame_ = 0;
  TimerId nextId_ = 1;
  long order_ = 0;
  bool workersAvailable_ = true;
  std::vector<std::string> workerLog_;
  std::vector<Worker*> workers_;

  friend struct Worker;
};

}  // namespace qwib
