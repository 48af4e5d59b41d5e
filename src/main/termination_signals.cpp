#include "src/main/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qwib::host {
namespace {

int g_writeEnd = -1;
constexpr int kSignals[] = {SIGTERM, SIGHUP};

// Async-signal-safe calls only.
void onTerminationSignal(int number) {
  int saved = errno;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int s : kSignals) sigaction(s, &standard, nullptr);
  unsigned char byte = static_cast<unsigned char>(number);
  (void)!::write(g_writeEnd, &byte, 1);
  errno = saved;
}

}  // namespace

int installTerminationSignals() {
  if (g_writeEnd >= 0) return -1;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  g_writeEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  action.sa_flags = SA_RESTART;
  // Both held back while one is handled: a second one waits for the default action.
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int s : kSignals) {
    if (sigaction(s, &action, nullptr) != 0) return -1;
  }
  return ends[0];
}

}  // namespace qwib::host
