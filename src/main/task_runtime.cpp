/*
 * Runs short tasks and timers on one io_context shared by the workers, and blocking work on a
 * separate pool, so slow file access cannot hold up the timers.
 */
#include "src/main/task_runtime.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <thread>
#include <vector>

namespace qwib::host {

struct TaskRuntime::Impl {
  asio::io_context io;
  // Without this guard run() would return whenever the queue is empty, and the workers would end.
  asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
  asio::thread_pool blocking;
  std::vector<std::thread> workers;
  bool stopped = false;

  explicit Impl(unsigned blockingThreads) : blocking(blockingThreads) {}
};

TaskRuntime::TaskRuntime(unsigned workers, unsigned blockingThreads) : impl_(std::make_unique<Impl>(blockingThreads)) {
  for (unsigned i = 0; i < workers; ++i) impl_->workers.emplace_back([this] { impl_->io.run(); });
}

TaskRuntime::~TaskRuntime() { shutdown(); }

void TaskRuntime::spawn(std::function<void()> task) { asio::post(impl_->io, std::move(task)); }

void TaskRuntime::spawnBlocking(std::function<void()> work) { asio::post(impl_->blocking, std::move(work)); }

void TaskRuntime::runAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  // The handler owns the timer; destroying it earlier would cancel the wait.
  auto timer = std::make_shared<asio::steady_timer>(impl_->io, delay);
  timer->async_wait([timer, task = std::move(task)](const std::error_code& ec) {
    if (!ec) task();
  });
}

// Waits for tasks already running, so it must not be called from a worker, which would join
// itself.
void TaskRuntime::shutdown() {
  if (impl_->stopped) return;
  impl_->stopped = true;
  impl_->guard.reset();
  impl_->io.stop();
  for (auto& t : impl_->workers) t.join();
  impl_->blocking.stop();
  impl_->blocking.join();
}

}  // namespace qwib::host
