/*
 * Hosts the app's pages in GTK windows: a web context serves the qwib scheme from the page files,
 * each window wraps one web view, and the GTK main loop drives it all. The order is build(), then
 * createWindow(), which needs the context and the GPU answer from build(), while run() stores the
 * handlers and turns the loop until the last window goes. GTK and WebKit signals arrive at free
 * functions that get the Impl, or a window's label, through their data pointer, so the Impl must
 * outlive the windows. Other threads hand in work as closures queued on the main loop.
 */
#include "src/webview/web_shell.h"

#include <glib-unix.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "src/app_context/byte_range.h"
#include "src/desktop_window/close_handshake.h"
#include "src/desktop_window/graphics_mode.h"
#include "src/main/failure_log.h"
#include "src/main/startup_trace.h"
#include "src/steam_requests/steam_state.h"
#include "src/webview/shell_internal.h"

namespace qwib::host {
namespace {

// Runs a posted closure once. Returning G_SOURCE_REMOVE makes GLib drop the source, and dropping
// it calls deleteClosure, so the closure is freed in one place.
gboolean runClosure(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void deleteClosure(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// The getter is passed uncalled; a base of /home/u/.cache with the leaf "qwib" gives
// /home/u/.cache/qwib.
std::string userDir(const char* (*xdg)(), const char* leaf) { return std::string(xdg()) + "/" + leaf; }

bool isAllowedNavigation(const char* uri) {
  return uri && (g_str_has_prefix(uri, kAppOrigin) || std::strcmp(uri, "about:blank") == 0 ||
                 std::strcmp(uri, "about:srcdoc") == 0);
}

// Answers a request of the page for one of its own files. Whatever was found, the function ends in
// finish_with_response, so a missing file gives the page a 404 instead of a load that stays
// pending.
void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<WebShell::Impl*>(data);
  StartupTrace& trace = startupTrace();
  // The 0 is a filler: with the trace off, the line that would use it is skipped too.
  const double started = trace.enabled() ? trace.now() : 0;
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ServedFile> file;
  if (uri && g_str_has_prefix(uri, kAppOrigin) && path) {
    // A path the prefetch does not yield falls through to the page files, so the prefetch need not
    // cover each path.
    if (shell.prefetch) file = shell.prefetch->take(path);
    if (!file) file = shell.pages.serve(path);
  }

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  GBytes* bytes;
  std::string mime = file ? file->mimeType : "text/plain; charset=utf-8";
  // Media seeks and rewinds with Range requests: audio answers the byte range asked for.
  RangeAnswer range = answerRange(std::nullopt, file ? file->body.size() : 0);
  if (file && servesRanges(file->mimeType)) {
    SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request);
    const char* header = asked ? soup_message_headers_get_one(asked, "Range") : nullptr;
    // The range is worked out against the whole body, so this has to come before the body is moved
    // out of `file` below. Without a Range header the call is the same as the default above.
    range = answerRange(header ? std::optional<std::string_view>(header) : std::nullopt, file->body.size());
    soup_message_headers_append(headers, "Accept-Ranges", "bytes");
    if (!range.contentRange.empty()) soup_message_headers_append(headers, "Content-Range", range.contentRange.c_str());
    if (shell.options.logMediaAnswers) {
      std::string line = std::string("media answer: ") + path + " range=" + (header ? header : "none") +
                         " status=" + std::to_string(range.status) +
                         " content-range=" + (range.contentRange.empty() ? "none" : range.contentRange) + "\n";
      (void)!::write(2, line.data(), line.size());
    }
  }
  if (file) {
    // The body is handed over, not copied: the wasm alone is megabytes.
    auto* body = new std::string(std::move(file->body));
    // The bytes may start inside the string, but the free function gets the whole string: offset
    // 100 and length 50 of a 1000-byte body sends 50 bytes and later frees all 1000. The pointer
    // is taken after the move because a short string keeps its characters inside the object.
    bytes = g_bytes_new_with_free_func(
        body->data() + range.offset, range.length, [](gpointer owned) { delete static_cast<std::string*>(owned); },
        body);
    if (!file->contentSecurityPolicy.empty()) {
      soup_message_headers_append(headers, "Content-Security-Policy", file->contentSecurityPolicy.c_str());
    }
  } else {
    static constexpr char kNotFound[] = "not found";
    // The array holds ten bytes with its closing NUL; nine are sent.
    bytes = g_bytes_new_static(kNotFound, sizeof kNotFound - 1);
  }
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  // The header keeps the full type while WebKit's content type gets the bare one: "text/plain;
  // charset=utf-8" becomes "text/plain". Without a semicolon, find() gives npos and the whole
  // string stays.
  std::string bareMime = mime.substr(0, mime.find(';'));
  webkit_uri_scheme_response_set_content_type(response, bareMime.c_str());
  webkit_uri_scheme_response_set_status(response, file ? range.status : 404, file ? range.reason.c_str() : "Not Found");
  // The response takes ownership of the headers, which is why they are not freed with the others
  // below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  if (trace.enabled()) trace.response(path ? path : "", bareMime, size, started);
  // Only this function's own references go here. The response holds the stream and the stream
  // holds the bytes, so the body lives until WebKit has read it.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Written straight to descriptor 2, without a buffer, so a process reading standard error sees the
// line at once. A null URI is logged as empty.
void logRefusal(WebShell::Impl& shell, const char* what, const char* uri) {
  if (!shell.options.logRefusals) return;
  std::string line = std::string("refused ") + what + ": " + (uri ? uri : "") + "\n";
  (void)!::write(2, line.data(), line.size());
}

// window.open asks here, not through the policy below: no new window yet (the
// parrot camera comes later), so nothing of the request is loaded.
GtkWidget* onCreateWebView(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  logRefusal(*static_cast<WebShell::Impl*>(data), "new window", request ? webkit_uri_request_get_uri(request) : "");
  return nullptr;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  // Must come first: a response decision is no navigation decision, so the cast below would not
  // fit it. FALSE leaves it to WebKit's default; TRUE further down says the decision was made
  // here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto& shell = *static_cast<WebShell::Impl*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  // New windows come later (the parrot camera); the app's own window stays on the app's pages.
  bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (newWindow || !isAllowedNavigation(uri)) {
    logRefusal(shell, newWindow ? "new window" : "navigation", uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

// Data for a window's delete and destroy handlers. It carries the label instead of the window, so
// each signal looks the window up afresh and finds nothing once it has left the registry.
struct WindowSignals {
  WebShell::Impl* shell;
  std::string label;
};

// Returns a shared reference, which keeps the window object alive while a handler runs, even if
// that handler gets it erased from the map.
std::shared_ptr<GtkHostWindow> lookup(WebShell::Impl& shell, const std::string& label) {
  auto it = shell.windows.find(label);
  return it == shell.windows.end() ? nullptr : it->second;
}

// TRUE keeps the window open; FALSE lets GTK go on to destroy it, which leads to onDestroy. The
// handler gets the event by reference and answers by setting closePrevented. With no handler or no
// registered window, the close goes ahead.
gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  auto window = lookup(*signals->shell, signals->label);
  if (!window || !signals->shell->handlers.windowEvent) return FALSE;
  WindowEvent event{WindowEventKind::CloseRequested};
  signals->shell->handlers.windowEvent(*window, event);
  return event.closePrevented ? TRUE : FALSE;
}

void onDestroy(GtkWidget*, gpointer data) {
  auto* signals = static_cast<WindowSignals*>(data);
  signals->shell->windowGone(signals->label);
}

// The window and its view outlive their web process, so a reload is enough to bring the page back
// in a new one. The reason is written out whether or not the reload follows.
void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& shell = *static_cast<WebShell::Impl*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "the web process crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the web process ran out of memory"
                                                                         : "the web process was ended";
  std::string line = formatRuntimeFailure("web-process", why);
  (void)!::write(2, line.data(), line.size());
  // A page that is saving for a close is not brought back: the watchdog ends it.
  auto close = shell.states.get<CloseState>();
  if (!close || !close->requested.load()) webkit_web_view_reload(view);
}

// Run events: a batch of window events is over once the loop goes idle.
gboolean onEventsCleared(gpointer data) {
  auto& shell = *static_cast<WebShell::Impl*>(data);
  // Cleared before the handlers run, so that events arriving while they work can queue another
  // pass.
  shell.eventsClearedQueued = false;
  shell.emitRunEvent(RunEvent::MainEventsCleared);
  return G_SOURCE_REMOVE;
}

// Replaces GTK's own event handler (set in run()), so each event must be passed on to
// gtk_main_do_event or the windows would stop reacting. The flag folds a burst into one: ten
// events handled before the loop goes idle queue a single MainEventsCleared.
void onGdkEvent(GdkEvent* event, gpointer data) {
  auto& shell = *static_cast<WebShell::Impl*>(data);
  gtk_main_do_event(event);
  if (!shell.eventsClearedQueued && shell.loopRunning) {
    shell.eventsClearedQueued = true;
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, onEventsCleared, &shell, nullptr);
  }
}

// A termination signal asks "main" to close, exactly as its close button does, so
// the close handshake lets the page save first.
gboolean onTerminationSignal(gint fd, GIOCondition, gpointer data) {
  auto& shell = *static_cast<WebShell::Impl*>(data);
  unsigned char bytes[16];
  // Empties the pipe until read() returns 0 or fails. The descriptor has to be non-blocking, or
  // the last read would hold up the main thread.
  while (::read(fd, bytes, sizeof bytes) > 0) {
  }
  auto main = lookup(shell, "main");
  if (main && main->alive()) {
    main->requestClose();
  } else if (shell.loopRunning) {
    gtk_main_quit();
  }
  // The watch fires once; bytes written to the pipe later ask for nothing more.
  return G_SOURCE_REMOVE;
}

}  // namespace

// On the main thread the closure has finished before this returns, so a caller must not hold a
// lock the closure wants.
void runOnMain(std::function<void()> closure) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, runClosure, new std::function<void()>(std::move(closure)),
                             deleteClosure);
}

// An idle source raised to default priority: closures take their turn beside window events, in the
// order queued, and ahead of MainEventsCleared, which waits at idle priority.
void queueOnMain(std::function<void()> closure) {
  g_idle_add_full(G_PRIORITY_DEFAULT, runClosure, new std::function<void()>(std::move(closure)), deleteClosure);
}

std::string appPageUri(const std::string& page) { return std::string(kAppOrigin) + page; }

void WebShell::Impl::emitRunEvent(RunEvent event) {
  if (handlers.runEvent) handlers.runEvent(event);
}

// Takes a destroyed window out of the registry; a second call for the same label does nothing. The
// handler is told first, while the window can still be found by its label, and only then is it
// marked gone for those who still hold a reference.
void WebShell::Impl::windowGone(const std::string& label) {
  auto it = windows.find(label);
  if (it == windows.end()) return;
  std::shared_ptr<GtkHostWindow> window = it->second;
  if (handlers.windowEvent) {
    WindowEvent event{WindowEventKind::Destroyed};
    handlers.windowEvent(*window, event);
  }
  window->markGone();
  // Erased by label, not through `it`, since the handler above may have changed the map; a label
  // already gone is no error.
  windows.erase(label);
  if (windows.empty() && loopRunning) gtk_main_quit();
}

bool WebShell::initDisplay() { return gtk_init_check(nullptr, nullptr) != FALSE; }

std::string WebShell::dataDirectory() { return userDir(g_get_user_data_dir, "qwib"); }

WebShell::WebShell(const GeneratedContext& context, ManagedStates& states, TaskRuntime& tasks, ShellOptions options)
    : impl_(std::make_unique<Impl>(context, states, tasks, std::move(options))) {}

WebShell::~WebShell() {
  impl_->acceptingClosures = false;
  if (impl_->webContext) g_object_unref(impl_->webContext);
}

HostStatus WebShell::build() {
  try {
    impl_->invokeToken = makeInvokeToken();
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
  impl_->prefetch = std::make_unique<PagePrefetch>(impl_->pages, impl_->context.prefetchPaths);
  std::string dataDir = dataDirectory();
  std::string cacheDir = userDir(g_get_user_cache_dir, "qwib");
  // Mode 0700 keeps the page's storage to this user. A directory that exists already counts as
  // success and keeps its mode.
  if (g_mkdir_with_parents(dataDir.c_str(), 0700) != 0) return "cannot create the data directory " + dataDir;
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", dataDir.c_str(),
                                                                   "base-cache-directory", cacheDir.c_str(), nullptr);
  impl_->webContext = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  if (!impl_->webContext) return std::string("cannot create the web context");
  impl_->gpu = gpuAvailable();
  startupTrace().mark(impl_->gpu ? "GPU found: GL compositing" : "no GPU: drawing in memory");

  // Registered before a view exists, so the first page load finds the scheme. The Impl goes in as
  // a bare pointer without a destroy callback; the shell keeps owning it.
  webkit_web_context_register_uri_scheme(impl_->webContext, kAppScheme, onSchemeRequest, impl_.get(), nullptr);
  // Secure (localStorage, IndexedDB, Web Locks, crypto.randomUUID) and CORS-enabled
  // (fetch of the page's own files); never "local", which breaks the wasm fetch.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl_->webContext);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);

  if (impl_->context.config.windows.empty()) return std::string("the configuration has no window");
  // This GTK setting holds for the whole process, so the first configured window decides for all.
  // front() relies on the emptiness check above.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               impl_->context.config.windows.front().darkTheme ? TRUE : FALSE, nullptr);
  return std::nullopt;
}

// The probe, the invoke channel and the signals are all attached before load_uri; a page that
// started earlier could run without its channel or navigate unchecked. A label in use is refused,
// as windows are found by label.
HostStatus WebShell::createWindow(const WindowConfig& config) {
  if (impl_->windows.count(config.label)) return "a window labelled " + config.label + " exists already";

  WebKitSettings* settings = webkit_settings_new();
  // The desktop counterpart of the GPU browser arguments, where there is a GPU (see graphics_mode.h).
  const bool gpu = impl_->gpu;
  webkit_settings_set_hardware_acceleration_policy(
      settings, gpu ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, gpu);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, impl_->options.consoleToStdout);
  // Every window.open reaches onCreateWebView, which decides alone.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The context and the content manager can be set only at construction, hence g_object_new. The
  // settings reference is dropped right after, the content manager's once the invoke channel is
  // attached.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", impl_->webContext, "settings",
                                            settings, "user-content-manager", content, nullptr));
  g_object_unref(settings);
  StartupTrace& trace = startupTrace();
  trace.mark("web view created");

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  GdkGeometry hints{};
  hints.min_width = config.minWidth;
  hints.min_height = config.minHeight;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  const auto& icon = impl_->context.windowIcon;
  // Exactly 16 by 16 RGBA pixels: 1024 bytes in rows of 64. Any other size, an empty icon
  // included, leaves the window without an icon of its own.
  if (icon.size() == 16 * 16 * 4) {
    GBytes* pixels = g_bytes_new(icon.data(), icon.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, 16, 16, 16 * 4);
    gtk_window_set_icon(window, pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(pixels);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  trace.mark("window created");
  attachStartupProbe(widget, view, content);

  auto host = std::make_shared<GtkHostWindow>(*impl_, config.label, window, view);
  impl_->windows.emplace(config.label, host);
  impl_->attachInvokeChannel(*host, content);
  g_object_unref(content);

  // Shared by both handlers but freed by the "destroy" connection alone; a free function on each
  // would delete it twice.
  auto* signals = new WindowSignals{impl_.get(), config.label};
  g_signal_connect(widget, "delete-event", G_CALLBACK(onDelete), signals);
  g_signal_connect_data(
      widget, "destroy", G_CALLBACK(onDestroy), signals,
      [](gpointer data, GClosure*) { delete static_cast<WindowSignals*>(data); }, GConnectFlags(0));
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), impl_.get());
  g_signal_connect(view, "create", G_CALLBACK(onCreateWebView), impl_.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), impl_.get());

  std::string page = config.label == "main" && !impl_->options.startPageOverride.empty()
                         ? impl_->options.startPageOverride
                         : config.url;
  webkit_web_view_load_uri(view, appPageUri(page).c_str());
  trace.mark("start page requested");
  gtk_widget_show_all(widget);
  trace.mark("window shown");
  return std::nullopt;
}

// Blocks until the loop ends and returns the setup error, if there was one. Ready is emitted only
// after a setup that succeeded, Exit in either case.
HostStatus WebShell::run(ShellHandlers handlers) {
  impl_->handlers = std::move(handlers);
  gdk_event_handler_set(onGdkEvent, impl_.get(), nullptr);
  // Queued instead of called, so that setup runs inside the loop: gtk_main_quit() needs a running
  // loop to end.
  queueOnMain([this] {
    if (impl_->handlers.setup) impl_->setupError = impl_->handlers.setup();
    if (impl_->setupError) {
      gtk_main_quit();
      return;
    }
    impl_->emitRunEvent(RunEvent::Ready);
    // With no window there would be no destroy signal to end the loop later.
    if (impl_->windows.empty()) gtk_main_quit();
  });
  impl_->loopRunning = true;
  gtk_main();
  impl_->loopRunning = false;
  // Closed before Exit goes out: the loop no longer turns, so postToMain answers false instead of
  // queueing work for it.
  impl_->acceptingClosures = false;
  impl_->emitRunEvent(RunEvent::Exit);
  return impl_->setupError;
}

void WebShell::closeOnReadable(int fd) { g_unix_fd_add(fd, G_IO_IN, onTerminationSignal, impl_.get()); }

// The map's transparent comparison takes the string_view without building a string. A window
// marked gone counts as absent.
std::shared_ptr<HostWindow> WebShell::findWindow(std::string_view label) {
  auto it = impl_->windows.find(label);
  if (it == impl_->windows.end() || !it->second->alive()) return nullptr;
  return it->second;
}

// True means queued, not yet run; false means the closure was dropped. The flag is atomic because
// callers may be on other threads.
bool WebShell::postToMain(std::function<void()> closure) {
  if (!impl_->acceptingClosures) return false;
  queueOnMain(std::move(closure));
  return true;
}

ManagedStates& WebShell::states() { return impl_->states; }
TaskRuntime& WebShell::tasks() { return impl_->tasks; }

// write() may take only part of the text: if 3000 of 5000 bytes go out, the loop carries on with
// the other 2000. On an error it gives up quietly, having nowhere else to report it.
void WebShell::writeError(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(2, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace qwib::host
