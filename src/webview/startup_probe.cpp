// The start trace's view of the web view: the page's load steps (the first shows the
// web process up), and what only the page knows (its document parsed, its fonts, its first game
// frame), which a script reports through a message handler of its own. Attached only
// while the trace is on.
#include "src/main/startup_trace.h"
#include "src/webview/shell_internal.h"

namespace qwib::host {
namespace {

constexpr const char* kProbeChannel = "qwibStartup";

// The first game frame: the game fades its loading overlay out once the world is
// built and its loop has asked for its first animation frame; the frame after the
// next one is on screen. tests/bench/host_start_bench.mjs reads Chromium the same way.
constexpr const char* kProbeScript = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var probe = handlers && handlers.qwibStartup;
  if (!probe) return;
  var post = function (step) { try { probe.postMessage(step); } catch (e) {} };
  document.addEventListener("DOMContentLoaded", function () {
    post("dom-ready");
    if (document.fonts) document.fonts.ready.then(function () { post("fonts-ready"); });
  });
  window.addEventListener("load", function () { post("load"); });
  // The module's and the game's globals, as their start code assigns them.
  ["qwibModule", "game"].forEach(function (name) {
    Object.defineProperty(window, name, {
      configurable: true,
      enumerable: true,
      get: function () { return undefined; },
      set: function (value) {
        Object.defineProperty(window, name, { value: value, writable: true, configurable: true, enumerable: true });
        post(name);
      },
    });
  });
  var seen = false;
  var observer = new MutationObserver(function () {
    var screen = document.getElementById("loading-screen");
    if (seen || !screen || !screen.classList.contains("fade-out")) return;
    seen = true;
    observer.disconnect();
    post("overlay-fading");
    requestAnimationFrame(function () { requestAnimationFrame(function () { post("first-game-frame"); }); });
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["class"] });
})();)JS";

void onProbeMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  StartupTrace& trace = startupTrace();
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* step = jsc_value_to_string(value);
  std::string_view name = step;
  if (name == "dom-ready")
    trace.mark("page: DOMContentLoaded");
  else if (name == "fonts-ready")
    trace.mark("page: document.fonts ready");
  else if (name == "load")
    trace.mark("page: load event");
  else if (name == "qwibModule")
    trace.mark("page: WebAssembly module ready");
  else if (name == "game")
    trace.mark("page: game built");
  else if (name == "overlay-fading")
    trace.mark("page: world built, loading overlay fading");
  else if (name == "first-game-frame")
    trace.firstGameFrame();
  g_free(step);
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  StartupTrace& trace = startupTrace();
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      trace.mark("load started (web process up)");
      break;
    case WEBKIT_LOAD_COMMITTED:
      trace.mark("load committed");
      break;
    case WEBKIT_LOAD_FINISHED:
      trace.mark("load finished");
      break;
    default:
      break;
  }
}

gboolean onFirstMap(GtkWidget* widget, GdkEvent*, gpointer) {
  startupTrace().mark("window mapped");
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onFirstMap), nullptr);
  return FALSE;
}

}  // namespace

void attachStartupProbe(GtkWidget* window, WebKitWebView* view, WebKitUserContentManager* manager) {
  if (!startupTrace().enabled()) return;
  webkit_user_content_manager_register_script_message_handler(manager, kProbeChannel);
  const char* const appPages[] = {"qwib://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(kProbeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, appPages, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-received::qwibStartup", G_CALLBACK(onProbeMessage), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(onFirstMap), nullptr);
}

}  // namespace qwib::host
