#pragma once
// Closing "main" waits for the page to save: every close request is held, the page
// is told once, and it answers with desktop_finish_close. A watchdog destroys the
// window 6 s after the first request if the page never answers.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "game/base/json.h"
#include "src/main/host_result.h"

namespace qwib::host {

class HostApp;
class HostWindow;

// Set once, by the first close request of "main"; never cleared.
struct CloseState {
  std::atomic<bool> requested{false};
};

inline constexpr std::string_view kCloseRequestedScript =
    "window.dispatchEvent(new Event('qwib-desktop-close-requested'));";
inline constexpr std::chrono::milliseconds kCloseWatchdogDelay{6000};
// The failure entry when the watchdog, not the page, ends the close.
inline constexpr std::string_view kCloseWatchdogMessage = "the page did not finish saving in time";

enum class WindowEventKind { CloseRequested, Destroyed, Other };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Other;
  bool closePrevented = false;  // set by the handler: the window stays open
};

// How the watchdog waits; tests replace it with a clock they drive.
class WatchdogClock {
 public:
  virtual ~WatchdogClock() = default;
  // False when woken by cancel() before the time was up.
  virtual bool sleepFor(std::chrono::milliseconds delay) = 0;
  virtual void cancel() = 0;
};

class SteadyWatchdogClock : public WatchdogClock {
 public:
  bool sleepFor(std::chrono::milliseconds delay) override;
  void cancel() override;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool cancelled_ = false;
};

// Its thread is started at most once and nobody waits for it; only the process's
// end cancels the sleep and joins it, so that no thread outlives the shell.
class CloseWatchdog {
 public:
  CloseWatchdog(HostApp& app, std::shared_ptr<WatchdogClock> clock,
                std::chrono::milliseconds delay = kCloseWatchdogDelay);
  ~CloseWatchdog();

  // Throws std::system_error when the thread cannot be created.
  void start();
  void stopAndJoin();

 private:
  HostApp& app_;
  std::shared_ptr<WatchdogClock> clock_;
  std::chrono::milliseconds delay_;
  std::thread thread_;
};

// Holds every close request of "main"; the first one tells the page and starts the watchdog.
void handle_close_request(HostApp& app, HostWindow& window, WindowEvent& event, CloseWatchdog& watchdog);

// The window-event handler: the close handshake, then the destroyed rule (the
// parrot camera window goes with "main").
void on_main_window_event(HostApp& app, HostWindow& window, WindowEvent& event, CloseWatchdog& watchdog);

// Destroys the calling "main" window once a close was requested; before that, null and nothing.
HostResult<Json> desktop_finish_close(HostApp& app, HostWindow& caller);

}  // namespace qwib::host
