/*
 * Declares the browser-backed Timers and the three entry points the JS glue calls back into.
 * Callbacks wait in maps keyed by id until they fire for the last time, are cleared or their
 * worker is terminated.
 */
#pragma once
#include <functional>
#include <map>

#include "game/browser/timers.h"

namespace qwib {

// Clocks, timers and frames through web/lib/timers.js.
class WebTimersImpl final : public Timers {
 public:
  WebTimersImpl();
  ~WebTimersImpl() override;

  double now() override;
  double wallClockMs() override;
  TimerId setTimeout(double delayMs, std::function<void()> callback) override;
  TimerId setInterval(double intervalMs, std::function<void()> callback) override;
  void clearTimer(TimerId id) override;
  TimerId requestAnimationFrame(std::function<void(double timestamp)> callback) override;
  void cancelAnimationFrame(TimerId id) override;
  std::unique_ptr<TickWorkerPort> createTickWorker(TickWorkerEvents events) override;

  // Called by the JS glue.
  void fire(TimerId id);
  void fireFrame(TimerId id, double timestamp);
  void workerEvent(int worker, int kind);
  // Called by the worker port when it terminates, so later events for that id are dropped.
  void forgetWorker(int worker) { workers_.erase(worker); }

 private:
  struct Timer {
    std::function<void()> callback;
    bool repeat;
  };
  TimerId add(double ms, std::function<void()> callback, bool repeat);

  // Holds one-shot timers until they fire and repeating ones until cleared.
  std::map<TimerId, Timer> timers_;
  std::map<TimerId, std::function<void(double)>> frames_;
  std::map<int, TickWorkerEvents> workers_;
  TimerId nextId_ = 1;
  int nextWorker_ = 1;
};

}  // namespace qwib
