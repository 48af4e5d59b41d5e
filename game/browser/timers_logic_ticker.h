#pragma once
// The logic loop's clock: ticks from a tick worker, or from a window interval
// where no worker can be built or the worker fails. The page acknowledges every
// worker tick with "ready", so at most one tick waits at a time and a slow tick
// delays the next one instead of queueing them.
#include <functional>
#include <memory>

#include "game/browser/timers.h"

namespace qwib {

class LogicTicker {
 public:
  explicit LogicTicker(Timers& timers) : timers_(timers) {}
  ~LogicTicker() { stop(); }
  LogicTicker(const LogicTicker&) = delete;
  LogicTicker& operator=(const LogicTicker&) = delete;

  // Starts ticking every intervalMs; does nothing while already running.
  void start(double intervalMs, std::function<void()> onTick);
  // A new cadence, for the worker or for the fallback interval.
  void setIntervalMs(double intervalMs);
  // Ends the worker and the fallback interval. Final until the next start.
  void stop();

  bool running() const { return running_; }
  bool usingWorker() const { return worker_ != nullptr; }
  double intervalMs() const { return intervalMs_; }

 private:
  void tickFromWorker(unsigned generation);
  void workerFailed(unsigned generation);
  void startFallback();

  Timers& timers_;
  std::function<void()> onTick_;
  std::unique_ptr<TickWorkerPort> worker_;
  Timers::TimerId fallback_ = 0;
  unsigned generation_ = 0;  // tells the current worker's events from a replaced one's
  double intervalMs_ = 16;
  bool running_ = false;
};

}  // namespace qwib
