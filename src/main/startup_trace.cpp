/*
 * Measures the program's start and prints it as text lines through a sink. Steps and spans are
 * printed as they happen, while scheme answers are stored in responses_ and summed up when the
 * first game frame arrives, which also ends the recording. Times all come from the one clock, so a
 * start time handed to span or response must be a value that now() returned earlier. Only
 * finished_ is atomic: responses_ has no lock, so response and firstGameFrame must not overlap.
 */
#include "src/main/startup_trace.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qwib::host {
namespace {

// A format may use fewer than three numbers, since snprintf ignores the rest; output beyond 95
// characters is cut.
std::string traceFormat(const char* format, double a, double b = 0, double c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Decimal units, switching at a million bytes: 1500000 gives "1.50 MB", 2500 gives "2.5 kB".
std::string traceSize(std::size_t bytes) {
  return bytes >= 1000000 ? traceFormat("%.2f MB", bytes / 1e6) : traceFormat("%.1f kB", bytes / 1e3);
}

// A path from the page goes to the terminal: no control characters.
std::string tracePrintable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters would turn into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

// CLOCK_BOOTTIME includes time spent suspended, as the start time in /proc/self/stat does, so the
// two can be subtracted.
double bootClockMs() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void traceToStderr(std::string_view text) {
  // write may take only part of the text, so the loop goes on with the rest; on an error the
  // remainder is dropped.
  while (!text.empty()) {
    ssize_t n = ::write(2, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

StartupTrace::StartupTrace(bool enabled, Clock clock, Sink sink)
    : enabled_(enabled), clock_(std::move(clock)), sink_(std::move(sink)) {}

void StartupTrace::line(double atMs, std::string_view text) {
  sink_(traceFormat("[startup] %9.1f ms  ", atMs) + std::string(text) + "\n");
}

void StartupTrace::mark(std::string_view step) {
  if (!enabled()) return;
  line(now(), step);
}

void StartupTrace::span(std::string_view step, double startedMs) {
  if (!enabled()) return;
  const double at = now();
  line(at, std::string(step) + traceFormat(" (%.1f ms)", at - startedMs));
}

void StartupTrace::response(std::string_view path, std::string_view mimeType, std::size_t bytes, double startedMs) {
  if (!enabled()) return;
  const double handlerMs = now() - startedMs;
  // Stamped with the request's start rather than the present, so this line can follow one that
  // bears a later time.
  if (responses_.empty()) {
    line(startedMs, "first scheme request " + tracePrintable(path) + traceFormat(" (answered in %.1f ms)", handlerMs));
  }
  responses_.push_back({tracePrintable(path), bytes, startedMs, handlerMs, mimeType.starts_with("font/")});
}

void StartupTrace::firstGameFrame() {
  if (!enabled()) return;
  line(now(), "first game frame");
  // From here enabled() is false, so a second call returns early; the summary below still appears
  // because it goes straight to sink_.
  finished_ = true;
  if (responses_.empty()) {
    sink_("[startup] scheme: no answers\n");
    return;
  }
  std::size_t bytes = 0, fontBytes = 0, fonts = 0;
  double handlerMs = 0, lastEnd = 0, lastFont = 0;
  for (const Response& r : responses_) {
    bytes += r.bytes;
    handlerMs += r.handlerMs;
    // An answer ends at its start plus its handler time: 100 ms and 20 ms end at 120 ms.
    lastEnd = std::max(lastEnd, r.startedMs + r.handlerMs);
    if (r.font) {
      ++fonts;
      fontBytes += r.bytes;
      lastFont = std::max(lastFont, r.startedMs + r.handlerMs);
    }
  }
  sink_("[startup] scheme: " + std::to_string(responses_.size()) + " answers, " + traceSize(bytes) +
        traceFormat(", %.1f ms in the handler, from %.1f to %.1f ms\n", handlerMs, responses_.front().startedMs,
                    lastEnd));
  std::vector<const Response*> longest;
  for (const Response& r : responses_) longest.push_back(&r);
  // With fewer than three answers the sort must stop at the vector's end.
  std::size_t shown = std::min<std::size_t>(3, longest.size());
  std::partial_sort(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(shown), longest.end(),
                    [](const Response* a, const Response* b) { return a->handlerMs > b->handlerMs; });
  std::string slow = "[startup] scheme's longest answers:";
  for (std::size_t i = 0; i < shown; ++i) {
    slow += (i ? "; " : " ") + longest[i]->path + traceFormat(" %.1f ms, ", longest[i]->handlerMs) +
            traceSize(longest[i]->bytes);
  }
  sink_(slow + "\n");
  if (fonts == 0) {
    sink_("[startup] fonts: none served\n");
  } else {
    sink_("[startup] fonts: " + std::to_string(fonts) + " answers, " + traceSize(fontBytes) +
          traceFormat(", the last done at %.1f ms\n", lastFont));
  }
}

// Exactly "1" turns it on; unset, empty or "true" leaves it off.
bool startupTraceRequested(const char* value) { return value && std::strcmp(value, "1") == 0; }

std::optional<double> processStartMsAfterBoot(std::string_view stat, long ticksPerSecond) {
  // The command name (field 2) may hold spaces and parentheses: fields are counted after its last ')'.
  std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos || ticksPerSecond <= 0) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  // The start time is field 22: the 20th after the name.
  for (int field = 3; field <= 22; ++field) {
    // Each turn skips blanks, then drops one field, until field 22 is at the front.
    std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    // The last field has no blank after it, so find's npos is brought down to the text's length.
    std::size_t end = std::min(rest.find(' '), rest.size());
    if (field == 22) {
      std::string_view digits = rest.substr(0, end);
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
      // At 100 ticks per second, 12345 ticks become 123450 ms.
      return std::strtod(std::string(digits).c_str(), nullptr) * 1e3 / static_cast<double>(ticksPerSecond);
    }
    rest.remove_prefix(end);
  }
  return std::nullopt;
}

StartupTrace& startupTrace() {
  static StartupTrace trace = [] {
    bool on = startupTraceRequested(std::getenv("QWIB_TRACE_STARTUP"));
    // Time before main (the loader, the libraries' constructors) counts: the origin is the process's start.
    double offset = 0;
    if (on) {
      std::ifstream file("/proc/self/stat");
      std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (auto started = processStartMsAfterBoot(stat, sysconf(_SC_CLK_TCK))) {
        // Booted 50300 ms ago and started at 50000 ms gives an offset of 300, so the first now()
        // reads about 300.
        offset = std::max(0.0, bootClockMs() - *started);
      }
    }
    auto origin = std::chrono::steady_clock::now();
    return StartupTrace(
        on,
        [origin, offset] {
          return offset + std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
        },
        traceToStderr);
  }();
  return trace;
}

}  // namespace qwib::host
