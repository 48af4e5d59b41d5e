/*
 * Holds back the closing of the main window until the page reports that it is done or the
 * watchdog's time runs out. Both ways end in destroy(), and the Destroyed event then takes the
 * camera window along. CloseState links the steps: the first request sets it, and
 * desktop_finish_close acts only when it is set.
 */
#include "src/desktop_window/close_handshake.h"

#include <stdexcept>
#include <string>

#include "src/desktop_window/host_window.h"
#include "src/desktop_window/window_chrome.h"
#include "src/main/failure_log.h"
#include "src/main/host_app.h"

namespace qwib::host {

bool SteadyWatchdogClock::sleepFor(std::chrono::milliseconds delay) {
  std::unique_lock<std::mutex> lock(m_);
  // wait_for returns the predicate's value, so a timeout without cancel gives true. A cancel that
  // came before the sleep ends it at once, because cancelled_ is never reset.
  return !cv_.wait_for(lock, delay, [this] { return cancelled_; });
}

void SteadyWatchdogClock::cancel() {
  {
    std::lock_guard<std::mutex> lock(m_);
    cancelled_ = true;
  }
  cv_.notify_all();
}

CloseWatchdog::CloseWatchdog(HostApp& app, std::shared_ptr<WatchdogClock> clock, std::chrono::milliseconds delay)
    : app_(app), clock_(std::move(clock)), delay_(delay) {}

CloseWatchdog::~CloseWatchdog() { stopAndJoin(); }

void CloseWatchdog::start() {
  thread_ = std::thread([this] {
    if (!clock_->sleepFor(delay_)) return;
    // Windows belong to the main thread: the lookup and the destruction go through its queue.
    app_.postToMain([&app = app_] {
      auto main = app.findWindow("main");
      // The page may have finished the close while this task was queued.
      if (!main) return;
      // What the page had not written yet is lost: say so where failures are looked for.
      app.writeError(formatRuntimeFailure("close", kCloseWatchdogMessage));
      main->destroy();
    });
  });
}

void CloseWatchdog::stopAndJoin() {
  // Cancelling must come before the join, which would otherwise sit out the rest of the delay.
  clock_->cancel();
  if (thread_.joinable()) thread_.join();
}

void handle_close_request(HostApp& app, HostWindow& window, WindowEvent& event, CloseWatchdog& watchdog) {
  if (event.kind != WindowEventKind::CloseRequested || window.label() != "main") return;
  // Set before the repeat check below, so later requests are held as well.
  event.closePrevented = true;
  auto state = app.states().get<CloseState>();
  if (!state) throw std::logic_error("CloseState is not managed");
  // exchange returns the old value, so only the first request goes on. A second start() would
  // assign over a joinable std::thread, which terminates the process.
  if (state->requested.exchange(true)) return;
  if (auto main = app.findWindow("main")) main->evaluateScript(std::string(kCloseRequestedScript));
  watchdog.start();
}

void on_main_window_event(HostApp& app, HostWindow& window, WindowEvent& event, CloseWatchdog& watchdog) {
  handle_close_request(app, window, event, watchdog);
  if (event.kind == WindowEventKind::Destroyed && window.label() == "main") {
    if (auto camera = app.findWindow("parrot-camera")) camera->destroy();
  }
}

HostResult<Json> desktop_finish_close(HostApp& app, HostWindow& caller) {
  if (!isMainWindow(caller)) return HostResult<Json>::failure(kWindowActionNotAllowed);
  auto state = app.states().get<CloseState>();
  if (!state || !state->requested.load()) return HostResult<Json>::success(nullptr);
  if (auto error = caller.destroy()) return HostResult<Json>::failure(*error);
  return HostResult<Json>::success(nullptr);
}

}  // namespace qwib::host
