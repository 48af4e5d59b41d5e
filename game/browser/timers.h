#pragma once
// Clocks, timeouts, intervals, animation frames and the tick worker. Callbacks
// always run later from the event loop, never inside the call that set them up.
#include <functional>
#include <memory>

namespace qwib {

// The page's end of one tick worker: a worker that posts "tick" on its own timer,
// at most one at a time until the page answers "ready".
class TickWorkerPort {
 public:
  virtual ~TickWorkerPort() = default;
  virtual void postStart() = 0;                      // "start": restart the timer at the current interval
  virtual void postInterval(double intervalMs) = 0;  // {type: "interval", intervalMs}
  virtual void postReady() = 0;                      // "ready": the page finished a tick
  virtual void postStop() = 0;                       // "stop": clear the timer
  // Ends the worker; no event arrives after this.
  virtual void terminate() = 0;
};

struct TickWorkerEvents {
  std::function<void()> onTick;
  // The worker's "error" or "messageerror" event.
  std::function<void()> onError;
};

class Timers {
 public:
  using TimerId = int;  // never 0

  virtual ~Timers() = default;

  // performance.now(): monotonic milliseconds since the page started.
  virtual double now() = 0;
  // Date.now(): epoch milliseconds.
  virtual double wallClockMs() = 0;

  virtual TimerId setTimeout(double delayMs, std::function<void()> callback) = 0;
  virtual TimerId setInterval(double intervalMs, std::function<void()> callback) = 0;
  // Clears a timeout or an interval; an unknown or finished id is ignored.
  virtual void clearTimer(TimerId id) = 0;

  // The callback gets the frame's timestamp (performance-clock milliseconds).
  virtual TimerId requestAnimationFrame(std::function<void(double timestamp)> callback) = 0;
  virtual void cancelAnimationFrame(TimerId id) = 0;

  // nullptr when the page cannot build a worker (none in this browser, or its constructor threw).
  virtual std::unique_ptr<TickWorkerPort> createTickWorker(TickWorkerEvents events) = 0;
};

}  // namespace qwib
