#pragma once
// The desktop web-view shell over GTK 3 and WebKitGTK: the windows and their web
// views, the app's URI scheme serving the embedded page, the invoke channel, the
// main thread's event loop and its run events. Nothing of GTK shows in this header.
#include <functional>
#include <memory>
#include <string>

#include "src/main/host_app.h"
#include "src/main/host_result.h"

namespace qwib::host {

struct GeneratedContext;
struct InvokeCall;
struct WindowConfig;
struct WindowEvent;
enum class RunEvent;

struct ShellOptions {
  bool consoleToStdout = false;   // page console messages on standard output (test fixtures)
  std::string startPageOverride;  // replaces the main window's start page when set (test fixtures)
  bool logRefusals = false;       // a line on standard error per refused navigation (test fixtures)
  bool logMediaAnswers = false;   // a line on standard error per audio answer (test fixtures)
};

struct ShellHandlers {
  std::function<bool(InvokeCall)> invoke;  // false: not a command
  std::function<void(HostWindow&, WindowEvent&)> windowEvent;
  std::function<void(RunEvent)> runEvent;
  std::function<HostStatus()> setup;  // once, when the loop is ready
};

class WebShell : public HostApp {
 public:
  // False when there is no display to open windows on.
  static bool initDisplay();
  // Where the web views keep their storage: $XDG_DATA_HOME/qwib, else ~/.local/share/qwib.
  static std::string dataDirectory();

  WebShell(const GeneratedContext& context, ManagedStates& states, TaskRuntime& tasks, ShellOptions options);
  ~WebShell() override;

  // The web context with its data directories, the scheme and its security. Once, before run().
  HostStatus build();

  // Builds a web-view window from its configuration and loads its start page.
  HostStatus createWindow(const WindowConfig& config);

  // Once `fd` is readable, asks "main" to close through its close handshake (or
  // ends the loop when there is no "main"). For the termination signals' pipe.
  void closeOnReadable(int fd);

  // Runs the event loop until the last window is gone. A failing setup step is
  // returned without running the loop further.
  HostStatus run(ShellHandlers handlers);

  // HostApp
  std::shared_ptr<HostWindow> findWindow(std::string_view label) override;
  bool postToMain(std::function<void()> closure) override;
  ManagedStates& states() override;
  TaskRuntime& tasks() override;
  void writeError(std::string_view text) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The URI of a page of the embedded files: "qwib://app/" + page.
std::string appPageUri(const std::string& page);

}  // namespace qwib::host
