#pragma once
// The task runtime: worker threads for the asynchronous commands and host tasks,
// a separate pool for blocking file work, and timers. Nothing here touches GTK.
#include <chrono>
#include <functional>
#include <memory>

namespace qwib::host {

class TaskRuntime {
 public:
  TaskRuntime(unsigned workers, unsigned blockingThreads);
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // A detached task; nobody waits for it.
  void spawn(std::function<void()> task);
  // Work that may block on the file system.
  void spawnBlocking(std::function<void()> work);
  // Runs `task` on a worker after `delay`, on a timer of its own.
  void runAfter(std::chrono::milliseconds delay, std::function<void()> task);

  // Drops queued work and joins every thread; a dropped task never runs.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qwib::host
