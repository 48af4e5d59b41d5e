#pragma once
// The shell's inner parts, shared by the files of src/webview only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "src/app_context/app_context.h"
#include "src/app_context/page_files.h"
#include "src/app_context/page_prefetch.h"
#include "src/desktop_window/host_window.h"
#include "src/main/invoke_message.h"
#include "src/webview/web_shell.h"

namespace qwib::host {

inline constexpr const char* kAppScheme = "qwib";
inline constexpr const char* kAppOrigin = "qwib://app/";

// A window and its web view. The shell's registry owns the GTK side; this object
// only points at it while the window lives, so dropping the last reference on any
// thread never touches GTK.
class GtkHostWindow : public HostWindow {
 public:
  GtkHostWindow(WebShell::Impl& shell, std::string label, GtkWindow* window, WebKitWebView* view);

  const std::string& label() const override { return label_; }
  HostResult<bool> isFullscreen() override;
  HostResult<bool> isMaximized() override;
  HostStatus setDecorations(bool on) override;
  HostStatus setShadow(bool on) override;
  HostStatus minimize() override;
  HostStatus maximize() override;
  HostStatus unmaximize() override;
  HostStatus startDragging() override;
  HostStatus requestClose() override;
  HostStatus destroy() override;
  HostStatus evaluateScript(const std::string& script) override;

  GtkWindow* gtkWindow() const { return window_; }
  WebKitWebView* view() const { return view_; }
  bool alive() const { return alive_; }
  void markGone() { alive_ = false; }

 private:
  WebShell::Impl& shell_;
  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;
  bool alive_ = true;
};

struct WebShell::Impl {
  const GeneratedContext& context;
  ManagedStates& states;
  TaskRuntime& tasks;
  ShellOptions options;
  PageFiles pages;
  std::unique_ptr<PagePrefetch> prefetch;  // started by build()
  ShellHandlers handlers;

  WebKitWebContext* webContext = nullptr;
  std::map<std::string, std::shared_ptr<GtkHostWindow>, std::less<>> windows;
  std::atomic<bool> acceptingClosures{true};
  bool eventsClearedQueued = false;
  bool loopRunning = false;
  bool gpu = true;  // set by build()
  HostStatus setupError;
  std::string invokeToken;  // what the app page's channel sends with every call; set by build()

  Impl(const GeneratedContext& ctx, ManagedStates& st, TaskRuntime& tk, ShellOptions opts)
      : context(ctx), states(st), tasks(tk), options(std::move(opts)), pages(*ctx.page) {}

  void emitRunEvent(RunEvent event);
  void windowGone(const std::string& label);
  // The invoke channel of one web view.
  void attachInvokeChannel(GtkHostWindow& window, WebKitUserContentManager* manager);
};

// The start trace's signals and page script; nothing while the trace is off.
void attachStartupProbe(GtkWidget* window, WebKitWebView* view, WebKitUserContentManager* manager);

// Runs `closure` on the main thread: now when called there, else on a later turn.
void runOnMain(std::function<void()> closure);
// Runs `closure` on a later turn of the main loop, from any thread.
void queueOnMain(std::function<void()> closure);

}  // namespace qwib::host
