/*
 * Keeps ticks coming between start and stop, from a worker when one can be built and otherwise
 * from an interval timer. Worker events carry the generation that was current when the worker was
 * made; stop and a worker failure raise it, so late events of a replaced worker are ignored.
 */
#include "game/browser/timers_logic_ticker.h"

#include <utility>

namespace qwib {

namespace {
// The worker script's interval until it is told otherwise.
constexpr double kWorkerStartIntervalMs = 16;
}  // namespace

void LogicTicker::start(double intervalMs, std::function<void()> onTick) {
  if (running_) return;
  running_ = true;
  intervalMs_ = intervalMs;
  onTick_ = std::move(onTick);
  unsigned generation = ++generation_;
  worker_ = timers_.createTickWorker(
      {[this, generation] { tickFromWorker(generation); }, [this, generation] { workerFailed(generation); }});
  if (!worker_) {
    startFallback();
    return;
  }
  worker_->postStart();
  // The script already runs at 16 ms, so only another cadence, such as 50, needs a message.
  if (intervalMs_ != kWorkerStartIntervalMs) worker_->postInterval(intervalMs_);
}

void LogicTicker::setIntervalMs(double intervalMs) {
  intervalMs_ = intervalMs;
  if (!running_) return;
  if (worker_) {
    worker_->postInterval(intervalMs);
  } else {
    timers_.clearTimer(fallback_);
    startFallback();
  }
}

void LogicTicker::stop() {
  running_ = false;
  ++generation_;
  if (worker_) {
    worker_->terminate();
    worker_.reset();
  }
  if (fallback_ != 0) {
    timers_.clearTimer(fallback_);
    fallback_ = 0;
  }
}

void LogicTicker::tickFromWorker(unsigned generation) {
  if (generation != generation_ || !running_) return;
  // "ready" goes back after every tick, also one that throws; not after a tick
  // that stopped or replaced the worker.
  struct ReadyOnExit {
    LogicTicker& ticker;
    unsigned generation;
    ~ReadyOnExit() {
      if (generation == ticker.generation_ && ticker.worker_) ticker.worker_->postReady();
    }
  } ready{*this, generation};
  // Runs a copy, because the callback may call stop and start, which overwrites onTick_ while it
  // is still executing.
  auto tick = onTick_;
  tick();
}

void LogicTicker::workerFailed(unsigned generation) {
  if (generation != generation_ || !running_ || !worker_) return;
  // Raised before terminate, so further events of this worker no longer match.
  ++generation_;
  worker_->terminate();
  worker_.reset();
  startFallback();
}

void LogicTicker::startFallback() {
  fallback_ = timers_.setInterval(intervalMs_, [this] {
    if (!running_) return;
    auto tick = onTick_;
    tick();
  });
}

}  // namespace qwib
