/*
 * Runs the start-up callback inside a try block and turns whatever it throws into a FailureValue
 * for the overlay; both handlers then fall through to the false return.
 */
#include "game/platform/page_startup.h"

#include <exception>

#include "game/platform/runtime_failure.h"

namespace qwib {

bool runGuardedStartup(Browser& browser, const std::function<void()>& steps) {
  try {
    steps();
    return true;
  } catch (const std::exception& error) {
    showRuntimeFailure(browser, "startup", FailureValue::fromException(error));
  } catch (...) {
    // A C++ throw of a non-exception type.
    showRuntimeFailure(browser, "startup", FailureValue::fromText("unknown C++ exception"));
  }
  return false;
}

}  // namespace qwib
