#pragma once
// A breakdown of the desktop program's start on standard error, for finding where
// the time to the first game frame goes: each step's time since the process
// started as it is reached, then, once the page reports its first game frame, what
// the app's scheme served until then. Off unless QWIB_TRACE_STARTUP=1; once the
// first frame is reported it records nothing more.
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib::host {

class StartupTrace {
 public:
  using Clock = std::function<double()>;  // milliseconds since the process started
  using Sink = std::function<void(std::string_view)>;

  StartupTrace(bool enabled, Clock clock, Sink sink);

  bool enabled() const { return enabled_ && !finished_.load(); }
  double now() const { return clock_(); }

  // A step reached.
  void mark(std::string_view step);
  // A step that ran from `startedMs` until now.
  void span(std::string_view step, double startedMs);
  // One answer of the app's scheme, whose handler started at `startedMs`.
  void response(std::string_view path, std::string_view mimeType, std::size_t bytes, double startedMs);
  // The page showed its first game frame: that line and the summary of the answers.
  void firstGameFrame();

 private:
  struct Response {
    std::string path;
    std::size_t bytes;
    double startedMs;
    double handlerMs;
    bool font;
  };

  void line(double atMs, std::string_view text);

  bool enabled_;
  std::atomic<bool> finished_{false};  // marks come from other threads too
  Clock clock_;
  Sink sink_;
  std::vector<Response> responses_;
};

// The process's trace, timed from the process's start; built on first use.
StartupTrace& startupTrace();

// Whether QWIB_TRACE_STARTUP's value asks for the trace.
bool startupTraceRequested(const char* value);

// The process's start in milliseconds after boot, from the text of /proc/self/stat.
std::optional<double> processStartMsAfterBoot(std::string_view stat, long ticksPerSecond);

}  // namespace qwib::host
