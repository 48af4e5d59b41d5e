/*
 * Finds a call's name in a fixed table and runs the matching function, directly or as a task. Such
 * a function first takes what it needs through CallItems, which rejects the call at the first item
 * it cannot get, and returns if that happened. Otherwise the outcome goes to the page through the
 * call's reply. The export passes its reply on to ExportAnswer, because its file work finishes
 * after the function has returned.
 */
#include "src/main/command_dispatcher.h"

#include <atomic>
#include <optional>

#include "src/desktop_window/close_handshake.h"
#include "src/desktop_window/host_window.h"
#include "src/desktop_window/window_chrome.h"
#include "src/main/failure_log.h"
#include "src/main/host_app.h"
#include "src/main/profile_lock.h"
#include "src/main/task_runtime.h"
#include "src/save_export/save_export.h"

namespace qwib::host {
namespace {

// Takes a call's items in order; after the first failure `rejected()` is true and
// the call has been rejected with that failure's text.
class CallItems {
 public:
  explicit CallItems(InvokeCall& call) : call_(call) {}

  bool rejected() const { return rejected_; }

  // Once an item has failed, the getters return empty without rejecting again. A caller can
  // therefore take several in a row and test rejected() once, and must do so before dereferencing
  // them.
  std::shared_ptr<HostWindow> window() {
    if (rejected_) return nullptr;
    if (!call_.window) reject("the caller is not the web view of a window");
    return call_.window;
  }

  template <class T>
  std::shared_ptr<T> state(HostApp& app, const char* name) {
    if (rejected_) return nullptr;
    // The type T selects the state; the name serves only the error text.
    auto state = app.states().get<T>();
    if (!state) reject(std::string("state ") + name + " is not managed");
    return state;
  }

  std::optional<std::string> text(const char* key) {
    const Json* member = find(key);
    if (!member) return std::nullopt;
    try {
      // A value that is not a string, such as the number 5, makes get throw; the catch turns that
      // into a rejection of this call.
      return member->get<std::string>();
    } catch (const Json::exception& e) {
      reject(std::string("argument ") + key + ": " + e.what());
      return std::nullopt;
    }
  }

  std::optional<DesktopWindowAction> action(const char* key) {
    auto value = text(key);
    // A missing or mistyped argument was already rejected by text(), so only an unknown name is
    // rejected below.
    if (!value) return std::nullopt;
    auto action = parseDesktopWindowAction(*value);
    if (!action) {
      reject(std::string("argument ") + key + ": \"" + *value +
             "\" is none of enable-chrome, restore-chrome, minimize, toggle-maximize, start-dragging, close");
    }
    return action;
  }

 private:
  const Json* find(const char* key) {
    if (rejected_) return nullptr;
    if (call_.args.is_object()) {
      auto it = call_.args.find(key);
      // An explicit null counts as missing. The returned pointer leads into call_.args and holds
      // only while those stay unchanged.
      if (it != call_.args.end() && !it->is_null()) return &*it;
    }
    reject(std::string("argument ") + key + " is missing");
    return nullptr;
  }

  void reject(const std::string& why) {
    rejected_ = true;
    call_.reply->reject("command " + call_.command + ": " + why);
  }

  // Held by reference, so the call must outlive this object.
  InvokeCall& call_;
  bool rejected_ = false;
};

void answer(InvokeCall& call, const HostResult<Json>& result) {
  if (result.ok()) {
    call.reply->resolve(result.value());
  } else {
    // The error text goes out as it is, without the "command ..." prefix that CallItems adds.
    call.reply->reject(result.error());
  }
}

// Answers "save_export_failed" when the file work never reports back.
class ExportAnswer {
 public:
  explicit ExportAnswer(std::shared_ptr<InvokeReply> reply) : reply_(std::move(reply)) {}
  ~ExportAnswer() {
    // Runs when the last shared owner lets go, so a task closure destroyed without running still
    // gets the page an answer. The exchange returns the earlier value: only the first of several
    // answers reaches the reply.
    if (!answered_.exchange(true)) reply_->reject(export_error::kFailed);
  }
  void answer(const HostResult<std::string>& result) {
    if (answered_.exchange(true)) return;
    if (result.ok()) {
      reply_->resolve(result.value());
    } else {
      reply_->reject(result.error());
    }
  }

 private:
  std::shared_ptr<InvokeReply> reply_;
  std::atomic<bool> answered_{false};
};

void runLogRuntimeFailure(InvokeCall& call, HostApp& app) {
  CallItems items(call);
  auto phase = items.text("phase");
  auto message = items.text("message");
  if (items.rejected()) return;
  app.writeError(formatRuntimeFailure(*phase, *message));
  call.reply->resolve(nullptr);
}

void runWindowState(InvokeCall& call, HostApp&) {
  CallItems items(call);
  auto window = items.window();
  if (items.rejected()) return;
  answer(call, desktop_window_state(*window));
}

void runWindowAction(InvokeCall& call, HostApp&) {
  CallItems items(call);
  auto window = items.window();
  // Taken after the window, so a call lacking both is rejected for the window.
  auto action = items.action("action");
  if (items.rejected()) return;
  answer(call, desktop_window_action(*window, *action));
}

void runFinishClose(InvokeCall& call, HostApp& app) {
  CallItems items(call);
  auto window = items.window();
  if (items.rejected()) return;
  answer(call, desktop_finish_close(app, *window));
}

void runExportSave(InvokeCall& call, HostApp& app) {
  CallItems items(call);
  auto window = items.window();
  auto fileName = items.text("fileName");
  auto payload = items.text("payload");
  if (items.rejected()) return;
  auto reply = std::make_shared<ExportAnswer>(call.reply);
  // This function runs as a task, away from the main thread, so the label is all it reads of the
  // window.
  if (!isMainWindow(*window)) return reply->answer(HostResult<std::string>::failure(export_error::kNotAllowed));
  auto stem = checkSaveExport(*fileName, *payload);
  if (!stem.ok()) return reply->answer(stem);
  auto directory = downloadDirectory();
  if (!directory) {
    return reply->answer(HostResult<std::string>::failure(export_error::kDirectoryUnavailable));
  }
  // The closure owns copies of the directory and stem and takes over the payload, since this
  // function's locals are gone by the time the work runs. It shares the reply, which keeps the
  // answer pending until the work ends.
  app.tasks().spawnBlocking([reply, directory = *directory, stem = stem.value(), payload = std::move(*payload)] {
    try {
      reply->answer(write_save_export(directory, stem, payload));
    } catch (...) {
      // An exception from the writing becomes an error answer here instead of leaving the closure.
      reply->answer(HostResult<std::string>::failure(export_error::kFailed));
    }
  });
}

void runProfileWriter(InvokeCall& call, HostApp& app) {
  CallItems items(call);
  auto lock = items.state<ProfileLock>(app, "ProfileLock");
  if (items.rejected()) return;
  // The page gets a plain boolean; no window is needed for this query.
  call.reply->resolve(lock->held());
}

// Main does not switch threads: the function runs on whichever thread called invoke_handler, which
// therefore has to be the main one.
enum class CommandThread { Main, Task };

struct Command {
  const char* name;
  CommandThread thread;
  void (*run)(InvokeCall&, HostApp&);
};

constexpr Command kCommands[] = {
    {"desktop_window_state", CommandThread::Main, runWindowState},
    {"desktop_window_action", CommandThread::Main, runWindowAction},
    {"desktop_finish_close", CommandThread::Main, runFinishClose},
    {"desktop_export_save", CommandThread::Task, runExportSave},
    {"log_runtime_failure", CommandThread::Main, runLogRuntimeFailure},
    {"desktop_profile_writer", CommandThread::Main, runProfileWriter},
};

}  // namespace

bool invoke_handler(InvokeCall call, HostApp& app) {
  for (const Command& command : kCommands) {
    if (call.command != command.name) continue;
    if (command.thread == CommandThread::Main) {
      command.run(call, app);
    } else {
      // Moving the call is possible because the loop returns straight after, so its name is not
      // compared again. The app is captured by reference and must outlive the task.
      app.tasks().spawn([call = std::move(call), run = command.run, &app]() mutable { run(call, app); });
    }
    return true;
  }
  // No reply has been used at this point; answering is left to the caller.
  return false;
}

}  // namespace qwib::host
