/*
 * Runs timeouts, intervals, animation frames and a simulated tick worker against two stored
 * clocks, with no real waiting. advance() keeps picking the earliest due timer or frame, steps the
 * clocks to it and runs its callbacks, which may add or clear timers for the same pass. A tick
 * worker is an interval in the same timer map, so its ticks are ordered with the other timers.
 * Worker and FakeTimers point at each other, and whichever is destroyed first cuts the link.
 */
#include "game/browser/fake/fake_timers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/base/check.h"
#include "game/base/js_text.h"

namespace qwib {

// The worker script's protocol: a timer that posts "tick" only while none is pending.
struct FakeTimers::Worker final : TickWorkerPort {
  Worker(FakeTimers* owner, TickWorkerEvents events) : owner(owner), events(std::move(events)) {}
  ~Worker() override { terminate(); }

  void postStart() override {
    if (!log("start")) return;
    restart();
  }
  void postInterval(double ms) override {
    if (!log("interval:" + js::numberToString(ms))) return;
    // The log keeps the value as posted; the timer uses at least 16, so 5 becomes 16, 40 stays 40,
    // and NaN or infinity becomes 16.
    intervalMs = std::max(16.0, std::isfinite(ms) ? ms : 16.0);
    restart();
  }
  void postReady() override {
    // Until this acknowledgement the interval keeps firing but posts no further tick.
    if (log("ready")) pending = false;
  }
  void postStop() override {
    if (!log("stop")) return;
    clear();
    pending = false;
  }
  // Runs once: a destructor after an explicit terminate() finds no owner and logs nothing. The
  // timer is cleared before owner is dropped, because clear() needs it and the timer's callback
  // holds this worker's address.
  void terminate() override {
    if (!owner) return;
    log("terminate");
    clear();
    auto& list = owner->workers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    owner = nullptr;
  }

  bool log(std::string entry) {
    // False tells the caller that the worker is detached, so it must not go on to restart(), which
    // uses owner.
    if (!owner) return false;
    owner->workerLog_.push_back(std::move(entry));
    return true;
  }
  void clear() {
    if (owner && timer) owner->clearTimer(timer);
    timer = 0;
  }
  void restart() {
    clear();
    timer = owner->setInterval(intervalMs, [this] {
      if (pending) return;
      // Set before the handler runs, so that a postReady() made inside onTick still counts for the
      // next tick.
      pending = true;
      if (events.onTick) events.onTick();
    });
  }

  FakeTimers* owner;
  TickWorkerEvents events;
  double intervalMs = 16;
  TimerId timer = 0;
  bool pending = false;
};

FakeTimers::~FakeTimers() {
  // Workers belong to the callers of createTickWorker and may outlive this object; without an
  // owner their later calls and destructors do nothing.
  for (Worker* w : std::vector<Worker*>(workers_)) {
    w->timer = 0;
    w->owner = nullptr;
  }
}

Timers::TimerId FakeTimers::addTimer(double delay, double interval, std::function<void()> callback) {
  QWIB_ASSERT(callback, "a timer without a callback");
  TimerId id = nextId_++;
  // A negative delay counts as 0. The rising order number settles ties between timers due at the
  // same time.
  timers_.emplace(id, Timer{now_ + std::max(0.0, delay), interval, order_++, std::move(callback)});
  return id;
}

Timers::TimerId FakeTimers::setTimeout(double delayMs, std::function<void()> callback) {
  return addTimer(delayMs, 0, std::move(callback));
}

Timers::TimerId FakeTimers::setInterval(double intervalMs, std::function<void()> callback) {
  // A zero interval would never let the clock move on.
  double interval = std::max(1.0, intervalMs);
  return addTimer(interval, interval, std::move(callback));
}

void FakeTimers::clearTimer(TimerId id) { timers_.erase(id); }

Timers::TimerId FakeTimers::requestAnimationFrame(std::function<void(double)> callback) {
  QWIB_ASSERT(callback, "an animation frame without a callback");
  TimerId id = nextId_++;
  frames_.emplace_back(id, std::move(callback));
  return id;
}

void FakeTimers::cancelAnimationFrame(TimerId id) {
  frames_.erase(std::remove_if(frames_.begin(), frames_.end(), [&](const auto& f) { return f.first == id; }),
                frames_.end());
}

std::unique_ptr<TickWorkerPort> FakeTimers::createTickWorker(TickWorkerEvents events) {
  if (!workersAvailable_) return nullptr;
  auto worker = std::make_unique<Worker>(this, std::move(events));
  workers_.push_back(worker.get());
  return worker;
}

void FakeTimers::failWorker() {
  if (workers_.empty()) return;
  // The newest live worker; it stays listed until it is terminated.
  Worker* w = workers_.back();
  if (w->events.onError) w->events.onError();
}

size_t FakeTimers::liveWorkers() const { return workers_.size(); }

void FakeTimers::fireTimer(TimerId id) {
  auto it = timers_.find(id);
  // Copied out, since the map entry may be erased before or during the call. An interval is
  // rescheduled first, so its callback can clear it. The next due time counts from the last one:
  // an interval of 100 due at 100 is next due at 200.
  std::function<void()> callback = it->second.callback;
  if (it->second.interval > 0) {
    it->second.due += it->second.interval;
    it->second.order = order_++;
  } else {
    timers_.erase(it);
  }
  callback();
}

void FakeTimers::setFrameIntervalMs(double ms) {
  frameInterval_ = ms;
  // The first frame comes one interval from now: 20 set at time 50 gives frames at 70, 90 and so
  // on.
  nextFrame_ = now_ + ms;
}

void FakeTimers::runFrame() {
  // Taking the list first sends requests made by these callbacks to the next frame.
  auto frames = std::move(frames_);
  frames_.clear();
  for (auto& [id, callback] : frames) callback(now_);
}

void FakeTimers::advance(double ms) {
  const double target = now_ + std::max(0.0, ms);
  for (;;) {
    // Searched afresh on every turn, because the last callback may have added, moved or erased
    // timers.
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > target) continue;
      if (next == timers_.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.order < next->second.order))
        next = it;
    }
    bool frameDue = frameInterval_ > 0 && nextFrame_ <= target;
    // The strict comparison lets a timer due at the same moment run before the frame.
    if (frameDue && (next == timers_.end() || nextFrame_ < next->second.due)) {
      wall_ += nextFrame_ - now_;
      now_ = nextFrame_;
      nextFrame_ += frameInterval_;
      runFrame();
      continue;
    }
    if (next == timers_.end()) break;
    wall_ += std::max(0.0, next->second.due - now_);
    // A timer already overdue, as after setNow() jumps ahead, fires at the current time instead of
    // turning the clock back.
    now_ = std::max(now_, next->second.due);
    fireTimer(next->first);
  }
  wall_ += target - now_;
  now_ = target;
}

}  // namespace qwib
