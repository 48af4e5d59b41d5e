// The page's entry point: builds the browser record from the web implementations
// and publishes the module's entry points for the page and for automation.
//
// How a failure during start-up reaches the reload overlay. main() only binds the
// web implementations and cannot fail: the loader swallows anything thrown there.
// web/boot.js then calls startPage(), and
//  - a C++ exception is caught by runGuardedStartup, which shows the overlay itself;
//  - a JavaScript exception thrown by the browser glue, or a wasm trap, is no C++
//    exception (with wasm exceptions catch (...) sees neither): it unwinds out of
//    startPage() into the catch of boot.js, which hands the value to
//    showRuntimeFailure("startup", ...) below. The overlay is still built by C++: a
//    trap aborts the call that trapped, not the module.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/app/page_browser.h"
#include "game/browser/browser.h"
#include "game/browser/web/web_dom_impl.h"
#include "game/browser/web/web_dom_strings.h"
#include "game/browser/web/web_host_channel_impl.h"
#include "game/browser/web/web_media_impl.h"
#include "game/browser/web/web_storage_impl.h"
#include "game/browser/web/web_timers_impl.h"
#include "game/browser/web/web_windows_impl.h"
#include "game/browser/web/web_workers.h"
#include "game/core/amounts.h"
#include "game/core/js_text.h"
#include "game/core/json.h"
#include "game/core/web_storage.h"
#include "game/platform/distribution.h"
#include "game/platform/invoke_shell.h"
#include "game/platform/page_startup.h"
#include "game/platform/portal_frame.h"
#include "game/platform/runtime_failure.h"

extern "C" char* qwib_locale_format_number(double value);
extern "C" uint8_t* qwib_describe_failure(emscripten::EM_VAL value);

namespace {

using emscripten::val;

qwib::WebStorageImpl g_storage;
qwib::WebDomImpl g_dom;
qwib::WebTimersImpl g_timers;
qwib::WebMediaImpl g_media;
qwib::WebHostChannelImpl g_hostChannel;
qwib::WebWindowsImpl g_windows;
qwib::WebWorkers g_workers;
qwib::Browser g_browser;
qwib::Distribution g_distribution(g_dom);

std::string browserLocaleNumber(double value) {
  char* text = qwib_locale_format_number(value);
  std::string out(text);
  std::free(text);
  return out;
}

qwib::Json jsValueToJson(const val& v) {
  if (v.isNumber()) return v.as<double>();
  if (v.isString()) return v.as<std::string>();
  return nullptr;
}

val optionalText(const std::optional<std::string>& text) { return text ? val(*text) : val::null(); }

std::string formatNumberJs(val value, int digits) { return qwib::formatNumber(jsValueToJson(value), digits); }
val getLocalItemJs(const std::string& key) { return optionalText(qwib::getLocalItem(key)); }
bool setLocalItemJs(const std::string& key, const std::string& value) { return qwib::setLocalItem(key, value); }
bool removeLocalItemJs(const std::string& key) { return qwib::removeLocalItem(key); }

// A thrown JavaScript value as the failure reporter reads it.
qwib::FailureValue failureFromJs(val error) {
  std::vector<std::string> fields = qwib::takePackedStrings(qwib_describe_failure(error.as_handle()));
  qwib::FailureValue v;
  if (fields.size() == 5) {
    v.isErrorObject = fields[0] == "1";
    v.stack = std::move(fields[1]);
    v.name = std::move(fields[2]);
    v.message = std::move(fields[3]);
    v.text = std::move(fields[4]);
  }
  return v;
}

// The page's start. The page bootstrap grows here; for now the page reads which
// build it is before anything else asks.
void startPage() {
  qwib::runGuardedStartup(g_browser, [] { g_distribution.isKongregateDistribution(); });
}

void showRuntimeFailureJs(const std::string& phase, val error) {
  qwib::showRuntimeFailure(g_browser, phase, failureFromJs(error));
}

void logRuntimeFailureJs(const std::string& phase, val error) {
  qwib::logRuntimeFailure(g_browser, phase, failureFromJs(error));
}

// invokeShell(command, args, callback): the callback gets the reply, or null.
void invokeShellJs(const std::string& command, val args, val callback) {
  qwib::Json json = qwib::Json::object();
  if (!args.isUndefined()) {
    val text = val::global("JSON").call<val>("stringify", args);
    if (text.isString()) json = qwib::Json::parse(text.as<std::string>(), nullptr, false);
    if (json.is_discarded()) json = qwib::Json::object();
  }
  auto done = std::make_shared<val>(callback);
  qwib::invokeShell(g_browser, command, std::move(json), [done](qwib::Json reply) {
    (*done)(val::global("JSON").call<val>("parse", val(qwib::js::stringify(reply))));
  });
}

bool isHostModeJs() { return qwib::isHostMode(g_browser); }
bool isKongregateDistributionJs() { return g_distribution.isKongregateDistribution(); }
bool isWebDistributionJs() { return g_distribution.isWebDistribution(); }
bool isItchFrameJs() { return qwib::isItchFrame(g_windows); }
bool hasPortalWrapperReferrerJs() { return qwib::hasPortalWrapperReferrer(g_windows); }

}  // namespace

qwib::Browser& qwib::pageBrowser() { return g_browser; }

EMSCRIPTEN_BINDINGS(qwib_core) {
  emscripten::function("formatNumber", &formatNumberJs);
  emscripten::function("setScientificNotation", &qwib::setScientificNotation);
  emscripten::function("getLocalItem", &getLocalItemJs);
  emscripten::function("setLocalItem", &setLocalItemJs);
  emscripten::function("removeLocalItem", &removeLocalItemJs);
}

EMSCRIPTEN_BINDINGS(qwib_platform) {
  emscripten::function("startPage", &startPage);
  emscripten::function("showRuntimeFailure", &showRuntimeFailureJs);
  emscripten::function("logRuntimeFailure", &logRuntimeFailureJs);
  emscripten::function("invokeShell", &invokeShellJs);
  emscripten::function("isHostMode", &isHostModeJs);
  emscripten::function("isKongregateDistribution", &isKongregateDistributionJs);
  emscripten::function("isWebDistribution", &isWebDistributionJs);
  emscripten::function("isItchFrame", &isItchFrameJs);
  emscripten::function("hasPortalWrapperReferrer", &hasPortalWrapperReferrerJs);
}

int main() {
  g_browser.storage = &g_storage;
  g_browser.dom = &g_dom;
  g_browser.timers = &g_timers;
  g_browser.media = &g_media;
  g_browser.hostChannel = &g_hostChannel;
  g_browser.windows = &g_windows;
  g_browser.workers = &g_workers;
  qwib::webStorage().bind(g_browser.storage);
  qwib::setLocaleNumberFormatter(&browserLocaleNumber);
  return 0;
}
