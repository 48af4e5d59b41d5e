/*
 * Connects page code to the browser window through the JS glue. Listeners live in one map on the
 * C++ side and the glue is given only the event type. An event comes back through the exported
 * qwib_window_event and g_windows to dispatch, which calls the handlers whose type matches. The
 * other methods are direct calls, with string views copied into NUL-terminated strings on the way
 * out.
 */
#include "game/browser/web/web_windows_impl.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "game/base/js_text.h"
#include "game/browser/web/web_js_strings.h"

extern "C" {
void qwib_window_listen(const char* type);
int qwib_window_framed();
int qwib_window_has_opener();
int qwib_window_post(int target, const char* messageJson, const char* origin);
char* qwib_window_referrer();
char* qwib_window_referrer_origin();
char* qwib_window_href();
char* qwib_window_query(const char* name);
void qwib_window_reload();
void qwib_window_console_log(const char* text);
int qwib_window_confirm(const char* text);
}

namespace qwib {

namespace {

WebWindowsImpl* g_windows = nullptr;  // the one instance the JS glue reports to

}  // namespace

WebWindowsImpl::WebWindowsImpl() { g_windows = this; }
WebWindowsImpl::~WebWindowsImpl() {
  // Leaves the pointer alone if a newer instance holds it, so that one keeps its events.
  if (g_windows == this) g_windows = nullptr;
}

Windows::ListenerId WebWindowsImpl::addEventListener(std::string_view type,
                                                     std::function<void(const WindowEvent&)> handler) {
  ListenerId id = nextId_++;
  listeners_.emplace(id, Listener{std::string(type), std::move(handler)});
  // The glue is told the type on each call, even when another listener already has it.
  qwib_window_listen(std::string(type).c_str());
  return id;
}

// The glue is not told, so events of this type may still arrive and simply find no handler.
void WebWindowsImpl::removeEventListener(ListenerId id) { listeners_.erase(id); }

bool WebWindowsImpl::isFramed() { return qwib_window_framed() != 0; }
bool WebWindowsImpl::hasOpener() { return qwib_window_has_opener() != 0; }

bool WebWindowsImpl::postMessage(MessageTarget target, const Json& message, std::string_view targetOrigin) {
  return qwib_window_post(static_cast<int>(target), js::stringify(message).c_str(),
                          std::string(targetOrigin).c_str()) != 0;
}

std::string WebWindowsImpl::referrer() { return takeText(qwib_window_referrer()).value_or(""); }
std::optional<std::string> WebWindowsImpl::referrerOrigin() { return takeText(qwib_window_referrer_origin()); }
std::string WebWindowsImpl::locationHref() { return takeText(qwib_window_href()).value_or(""); }

std::optional<std::string> WebWindowsImpl::queryParameter(std::string_view name) {
  return takeText(qwib_window_query(std::string(name).c_str()));
}

void WebWindowsImpl::reload() { qwib_window_reload(); }

void WebWindowsImpl::consoleLog(std::string_view text) { qwib_window_console_log(std::string(text).c_str()); }

bool WebWindowsImpl::confirm(std::string_view message) {
  return qwib_window_confirm(std::string(message).c_str()) != 0;
}

void WebWindowsImpl::dispatch(const std::string& type) {
  // Handlers are copied out first because one may add or remove listeners while the loop runs. A
  // listener removed by an earlier handler still gets this event, and one added waits for the
  // next.
  std::vector<std::function<void(const WindowEvent&)>> handlers;
  for (const auto& [id, l] : listeners_) {
    if (l.type == type) handlers.push_back(l.handler);
  }
  WindowEvent event{type};
  for (auto& h : handlers) h(event);
}

}  // namespace qwib

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_window_event(const char* type) {
  if (qwib::g_windows) qwib::g_windows->dispatch(type);
}
