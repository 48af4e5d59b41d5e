#pragma once
// QWIB_ASSERT: a programmer error (a broken contract between two pieces of the game:
// a released handle drawn with, a host callback left unset and then called) stops the
// program loudly in debug and test builds. Input errors never come here: a bad save,
// message or argument keeps its error code. Off in the shipped web build (Release,
// NDEBUG); the native tree defines QWIB_CHECKS, since its Release builds are the tests.
#if defined(QWIB_CHECKS) || !defined(NDEBUG)
#include <cstdio>
#include <cstdlib>

namespace qwib {

[[noreturn]] inline void checkFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: QWIB_ASSERT(%s) failed: %s\n", file, line, condition, message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace qwib

#define QWIB_ASSERT(cond, message) \
  ((cond) ? static_cast<void>(0) : ::qwib::checkFailed(#cond, message, __FILE__, __LINE__))
#else
#define QWIB_ASSERT(cond, message) static_cast<void>(0)
#endif
