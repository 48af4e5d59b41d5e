// The desktop program: start-up in its fixed order, then the event loop until the
// last window is gone.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "src/app_context/app_context.h"
#include "src/desktop_window/close_handshake.h"
#include "src/main/command_dispatcher.h"
#include "src/main/context_thread.h"
#include "src/main/exit_codes.h"
#include "src/main/media_registry_warmup.h"
#include "src/main/profile_lock.h"
#include "src/main/startup_trace.h"
#include "src/main/steam_app_id.h"
#include "src/main/steam_start.h"
#include "src/main/task_runtime.h"
#include "src/main/termination_signals.h"
#include "src/steam_requests/steam_client.h"
#include "src/steam_requests/steam_state.h"
#include "src/webview/web_shell.h"

#ifdef QWIB_HOST_FIXTURE
#include "src/steam_requests/fake_steam_client.h"
#endif

#ifndef QWIB_STEAM_APP_ID
#define QWIB_STEAM_APP_ID 0
#endif

namespace {

using namespace qwib::host;

constexpr const char* kBrowserArguments =
    "--enable-gpu --enable-gpu-rasterization --enable-accelerated-2d-canvas --disable-software-rasterizer "
    "--ignore-gpu-blocklist";

void writeFd(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void writeOut(std::string_view text) { writeFd(1, text); }
void writeErr(std::string_view text) { writeFd(2, text); }

[[noreturn]] void fatal(const std::string& message, int code = kExitFatal) {
  writeErr(message + "\n");
  std::_Exit(code);
}

std::shared_ptr<SteamClient> makeSteamClient() {
#ifdef QWIB_HOST_FIXTURE
  // Test fixtures choose the scripted client's start-up result.
  if (const char* fake = std::getenv("QWIB_FAKE_STEAM")) {
    if (auto result = parseSteamInitResult(fake)) return std::make_shared<FakeSteamClient>(*result);
  }
#endif
  return makeNotRunningSteamClient();
}

std::chrono::milliseconds watchdogDelay() {
  // Tests that must tell the page's close from the watchdog's, on a machine too busy to save in
  // the usual time, put it further out; it is never made shorter.
  if (const char* ms = std::getenv("QWIB_CLOSE_WATCHDOG_MS")) {
    return std::max(kCloseWatchdogDelay, std::chrono::milliseconds(std::atol(ms)));
  }
  return kCloseWatchdogDelay;
}

ShellOptions shellOptions() {
  ShellOptions options;
#ifdef QWIB_HOST_FIXTURE
  options.consoleToStdout = true;
  options.logRefusals = true;
  options.logMediaAnswers = true;
  if (const char* page = std::getenv("QWIB_FIXTURE_PAGE")) options.startPageOverride = page;
#endif
  return options;
}

}  // namespace

int main() {
  StartupTrace& trace = startupTrace();
  trace.mark("main entered");
  MediaRegistryWarmup media;

  // 1. The web view's browser arguments, before any web view exists.
  if (setenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", kBrowserArguments, 1) != 0) {
    fatal("cannot set WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
  }

  // 2. and 3. The app id, then Steam (or none).
  double steamStarted = trace.now();
  uint32_t appId = resolve_steam_app_id(QWIB_STEAM_APP_ID, writeOut);
  std::shared_ptr<SteamClient> steamClient = makeSteamClient();
  std::shared_ptr<SharedSteamState> steam;
  try {
    steam = init_steam_state(appId, steamClient, writeOut, writeErr);
  } catch (const std::exception& e) {
    fatal(e.what());
  }
  trace.span("Steam started", steamStarted);

  // 4. The shared state records.
  ManagedStates states;
  auto profile = std::make_shared<ProfileLock>(WebShell::dataDirectory() + "/profile.lock");
  try {
    states.manage<SharedSteamState>(steam);
    states.manage<CloseState>(std::make_shared<CloseState>());
    states.manage<ProfileLock>(profile);
  } catch (const std::exception& e) {
    fatal(e.what());
  }

  // 6. The generated context, on its own thread.
  double contextStarted = trace.now();
  ContextBuild built = buildContextOnThread([] { return build_generated_context(embeddedPage()); });
  if (built.status == ContextBuild::Status::ThreadFailed) {
    fatal("unable to create thread with 8MiB stack: " + built.error);
  }
  if (built.status == ContextBuild::Status::Panicked) {
    fatal("the generated application context panicked during creation: " + built.error, kExitContextPanic);
  }
  const GeneratedContext& context = *built.context;
  trace.span("application context built", contextStarted);

  // 7. The application.
  double gtkStarted = trace.now();
  if (!WebShell::initDisplay()) fatal("no display to open the game window on", kExitNoDisplay);
  trace.span("GTK initialised", gtkStarted);
  TaskRuntime tasks(2, 2);
  WebShell shell(context, states, tasks, shellOptions());
  double webContextStarted = trace.now();
  if (auto error = shell.build()) fatal("error while building the application: " + *error);
  // In the data directory that build() made; a second program on it stores nothing.
  profile->take();
  trace.span("web context created", webContextStarted);
  CloseWatchdog watchdog(shell, std::make_shared<SteadyWatchdogClock>(), watchdogDelay());

  // Logout and shutdown send SIGTERM or SIGHUP: they close like the close button.
  int signals = installTerminationSignals();
  if (signals < 0) fatal("cannot watch for termination signals");
  shell.closeOnReadable(signals);

  // 5. and 8. The handlers, then the event loop.
  ShellHandlers handlers;
  handlers.invoke = [&shell](InvokeCall call) { return invoke_handler(std::move(call), shell); };
  handlers.windowEvent = [&shell, &watchdog](HostWindow& window, WindowEvent& event) {
    try {
      on_main_window_event(shell, window, event, watchdog);
    } catch (const std::exception& e) {
      fatal(std::string("close handshake: ") + e.what());
    }
  };
  handlers.runEvent = [&shell](RunEvent event) { steam_run_event_hook(shell, event); };
  handlers.setup = [&shell, &context] { return shell.createWindow(context.config.windows.front()); };
  if (auto error = shell.run(std::move(handlers))) fatal("Failed to setup app: " + *error);

  watchdog.stopAndJoin();
  tasks.shutdown();
  if (steam->lock()->client) steamClient->shutdown();
  return 0;
}
