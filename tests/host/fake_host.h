#pragma once
// In-memory stand-ins for the shell: windows that record what was done to them, an
// app whose main-thread queue the test runs by hand, and replies that keep their answer.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/desktop_window/host_window.h"
#include "src/main/host_app.h"
#include "src/main/invoke_call.h"
#include "src/main/task_runtime.h"

namespace qwib::host::testing {

// How long a test waits for another thread: reached only when something is wrong,
// never because the machine is busy.
inline constexpr std::chrono::milliseconds kThreadDeadline{60000};

class FakeWindow : public HostWindow {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  HostResult<bool> isFullscreen() override { return query(fullscreen, "isFullscreen"); }
  HostResult<bool> isMaximized() override { return query(maximized, "isMaximized"); }
  HostStatus setDecorations(bool on) override { return op(on ? "decorations:on" : "decorations:off"); }
  HostStatus setShadow(bool on) override { return op(on ? "shadow:on" : "shadow:off"); }
  HostStatus minimize() override { return op("minimize"); }
  HostStatus maximize() override {
    auto r = op("maximize");
    if (!r) maximized = true;
    return r;
  }
  HostStatus unmaximize() override {
    auto r = op("unmaximize");
    if (!r) maximized = false;
    return r;
  }
  HostStatus startDragging() override { return op("start-dragging"); }
  HostStatus requestClose() override { return op("request-close"); }
  HostStatus destroy() override { return op("destroy"); }
  HostStatus evaluateScript(const std::string& script) override {
    scripts.push_back(script);
    return std::nullopt;
  }

  bool fullscreen = false;
  bool maximized = false;
  std::optional<std::string> failing;  // the operation that fails with "platform error"
  std::vector<std::string> ops;
  std::vector<std::string> scripts;

 private:
  HostResult<bool> query(bool value, const char* name) {
    if (failing == name) return HostResult<bool>::failure("platform error");
    return HostResult<bool>::success(value);
  }
  HostStatus op(std::string name) {
    if (failing == name) return std::string("platform error");
    ops.push_back(std::move(name));
    return std::nullopt;
  }
  std::string label_;
};

class FakeApp : public HostApp {
 public:
  FakeApp() : tasks_(2, 2) {}
  ~FakeApp() override { tasks_.shutdown(); }

  std::shared_ptr<FakeWindow> addWindow(const std::string& label) {
    auto w = std::make_shared<FakeWindow>(label);
    windows[label] = w;
    return w;
  }

  std::shared_ptr<HostWindow> findWindow(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second;
  }
  bool postToMain(std::function<void()> closure) override {
    std::lock_guard<std::mutex> lock(m_);
    if (!acceptingClosures) return false;
    queue_.push_back(std::move(closure));
    cv_.notify_all();
    return true;
  }
  ManagedStates& states() override { return states_; }
  TaskRuntime& tasks() override { return tasks_; }
  void writeError(std::string_view text) override {
    std::lock_guard<std::mutex> lock(m_);
    errors += text;
  }

  // Runs the closures posted so far; answers how many ran.
  int runMainQueue() {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(m_);
      batch.swap(queue_);
    }
    for (auto& f : batch) f();
    return static_cast<int>(batch.size());
  }

  // Waits until something is posted (or the time is up).
  bool waitForPost(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
  }

  std::string errorText() {
    std::lock_guard<std::mutex> lock(m_);
    return errors;
  }

  std::map<std::string, std::shared_ptr<FakeWindow>> windows;
  bool acceptingClosures = true;

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::string errors;
  ManagedStates states_;
  TaskRuntime tasks_;
};

class FakeReply : public InvokeReply {
 public:
  void resolve(Json value) override { set(true, std::move(value)); }
  void reject(std::string text) override { set(false, Json(std::move(text))); }

  // Waits for the answer of a task; false when none came in time.
  bool wait(std::chrono::milliseconds timeout = kThreadDeadline) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, timeout, [this] { return answers > 0; });
  }

  int answers = 0;
  bool resolved = false;
  Json value;  // the resolved value, or the rejection text

 private:
  void set(bool ok, Json v) {
    std::lock_guard<std::mutex> lock(m_);
    ++answers;
    resolved = ok;
    value = std::move(v);
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
};

}  // namespace qwib::host::testing
