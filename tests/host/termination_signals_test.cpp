#include "src/main/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qwib::host {
namespace {

// In a child of its own (the handlers are the process's): the first signal only
// shows up on the pipe, and the process lives on; the second ends it as that
// signal would have without a handler.
TEST(TerminationSignals, FirstIsAReportSecondEndsAtOnce) {
  struct Case {
    int first, second;
  } cases[] = {{SIGTERM, SIGTERM}, {SIGHUP, SIGHUP}, {SIGHUP, SIGTERM}, {SIGTERM, SIGHUP}};
  for (const auto& c : cases) {
    int alive[2];
    ASSERT_EQ(pipe(alive), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(alive[0]);
      int fd = installTerminationSignals();
      if (fd < 0) _exit(10);
      if (installTerminationSignals() != -1) _exit(11);  // once per process
      raise(c.first);
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, -1) != 1) _exit(12);
      unsigned char byte = 0;
      if (read(fd, &byte, 1) != 1 || byte != c.first) _exit(13);
      if (write(alive[1], "A", 1) != 1) _exit(15);
      raise(c.second);
      _exit(14);  // still alive after the second signal
    }
    close(alive[1]);
    char mark = 0;
    EXPECT_EQ(read(alive[0], &mark, 1), 1) << "the first signal ended the process";
    close(alive[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status) << " for " << c.first << ", " << c.second;
    EXPECT_EQ(WTERMSIG(status), c.second);
  }
}

}  // namespace
}  // namespace qwib::host
