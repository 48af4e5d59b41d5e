/*
 * Runs the page's clocks, timers, animation frames and tick workers on top of the JS glue. Each
 * request stores its callback in a map under a fresh id and hands only that id to JavaScript. The
 * exported functions at the end bring the id back through g_timers, and the instance looks up the
 * callback and runs it. An id no longer in its map is ignored, so a late event after a clear does
 * nothing.
 */
#include "game/browser/web/web_timers_impl.h"

#include <emscripten/emscripten.h>

#include <utility>

#include "game/base/check.h"

extern "C" {
double qwib_timers_now();
double qwib_timers_wall_now();
void qwib_timers_set(int id, double delayMs, int repeat);
void qwib_timers_clear(int id);
void qwib_timers_frame(int id);
void qwib_timers_cancel_frame(int id);
int qwib_tick_worker_create(int id);
void qwib_tick_worker_post(int id, int kind, double intervalMs);
void qwib_tick_worker_terminate(int id);
}

namespace qwib {

namespace {

WebTimersImpl* g_timers = nullptr;  // the one instance the JS glue reports to

// Keeps a reference to its WebTimersImpl, so it must be terminated or destroyed before that object
// goes away.
class WebTickWorker final : public TickWorkerPort {
 public:
  WebTickWorker(WebTimersImpl& owner, int id) : owner_(owner), id_(id) {}
  ~WebTickWorker() override { terminate(); }
  void postStart() override { post(0, 0); }
  void postInterval(double intervalMs) override { post(1, intervalMs); }
  void postReady() override { post(2, 0); }
  void postStop() override { post(3, 0); }
  void terminate() override {
    if (id_ == 0) return;
    qwib_tick_worker_terminate(id_);
    owner_.forgetWorker(id_);
    // Zeroing the id turns a second terminate, such as the destructor's after an explicit one, and
    // any later post into a no-op.
    id_ = 0;
  }

 private:
  void post(int kind, double ms) {
    if (id_ != 0) qwib_tick_worker_post(id_, kind, ms);
  }
  WebTimersImpl& owner_;
  int id_;
};

}  // namespace

WebTimersImpl::WebTimersImpl() { g_timers = this; }
WebTimersImpl::~WebTimersImpl() {
  // A newer instance may have taken the pointer over, and then it must stay.
  if (g_timers == this) g_timers = nullptr;
}

double WebTimersImpl::now() { return qwib_timers_now(); }
double WebTimersImpl::wallClockMs() { return qwib_timers_wall_now(); }

Timers::TimerId WebTimersImpl::add(double ms, std::function<void()> callback, bool repeat) {
  TimerId id = nextId_++;
  timers_.emplace(id, Timer{std::move(callback), repeat});
  qwib_timers_set(id, ms, repeat ? 1 : 0);
  return id;
}

Timers::TimerId WebTimersImpl::setTimeout(double delayMs, std::function<void()> callback) {
  QWIB_ASSERT(callback, "a timer without a callback");
  return add(delayMs, std::move(callback), false);
}

Timers::TimerId WebTimersImpl::setInterval(double intervalMs, std::function<void()> callback) {
  QWIB_ASSERT(callback, "a timer without a callback");
  return add(intervalMs, std::move(callback), true);
}

void WebTimersImpl::clearTimer(TimerId id) {
  // Clearing an unknown id or a one-shot that already fired erases nothing, so the glue is not
  // called.
  if (timers_.erase(id)) qwib_timers_clear(id);
}

Timers::TimerId WebTimersImpl::requestAnimationFrame(std::function<void(double)> callback) {
  QWIB_ASSERT(callback, "an animation frame without a callback");
  TimerId id = nextId_++;
  frames_.emplace(id, std::move(callback));
  qwib_timers_frame(id);
  return id;
}

void WebTimersImpl::cancelAnimationFrame(TimerId id) {
  if (frames_.erase(id)) qwib_timers_cancel_frame(id);
}

std::unique_ptr<TickWorkerPort> WebTimersImpl::createTickWorker(TickWorkerEvents events) {
  int id = nextWorker_++;
  if (!qwib_tick_worker_create(id)) return nullptr;
  workers_.emplace(id, std::move(events));
  return std::make_unique<WebTickWorker>(*this, id);
}

void WebTimersImpl::fire(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // The callback may clear its own timer: run a copy.
  std::function<void()> callback = it->second.callback;
  // A one-shot leaves the map before its callback runs, so clearing its own id from inside does
  // nothing; a repeating timer stays until clearTimer.
  if (!it->second.repeat) timers_.erase(it);
  callback();
}

void WebTimersImpl::fireFrame(TimerId id, double timestamp) {
  auto it = frames_.find(id);
  if (it == frames_.end()) return;
  std::function<void(double)> callback = std::move(it->second);
  frames_.erase(it);
  callback(timestamp);
}

void WebTimersImpl::workerEvent(int worker, int kind) {
  auto it = workers_.find(worker);
  if (it == workers_.end()) return;
  // Any kind other than 0 counts as an error. The handler is copied because it may terminate its
  // worker, which erases this entry.
  std::function<void()> handler = kind == 0 ? it->second.onTick : it->second.onError;
  if (handler) handler();
}

}  // namespace qwib

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_timers_fire(int id) {
  if (qwib::g_timers) qwib::g_timers->fire(id);
}

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_timers_frame_fire(int id, double timestamp) {
  if (qwib::g_timers) qwib::g_timers->fireFrame(id, timestamp);
}

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_tick_worker_event(int worker, int kind) {
  if (qwib::g_timers) qwib::g_timers->workerEvent(worker, kind);
}
