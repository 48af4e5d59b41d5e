#pragma once
// What the commands and handlers reach of the running application: its windows,
// the main thread's event loop, the managed states, the task runtime and the
// error output. The desktop shell implements it; tests use a fake.
#include <functional>
#include <memory>
#include <string_view>

#include "src/main/managed_states.h"

namespace qwib::host {

class HostWindow;
class TaskRuntime;

class HostApp {
 public:
  virtual ~HostApp() = default;

  // Main thread only. Null when no window has that label (any more).
  virtual std::shared_ptr<HostWindow> findWindow(std::string_view label) = 0;

  // Any thread. Runs `closure` on the main thread on a later turn; false when the
  // event loop no longer takes closures. A closure the loop drops unrun is destroyed.
  virtual bool postToMain(std::function<void()> closure) = 0;

  virtual ManagedStates& states() = 0;
  virtual TaskRuntime& tasks() = 0;

  // Writes one entry to standard error in one piece.
  virtual void writeError(std::string_view text) = 0;
};

}  // namespace qwib::host
