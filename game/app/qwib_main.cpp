// The page's entry point: builds the browser record from the web implementations
// and publishes the module's entry points for the page and for automation.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdlib>
#include <string>

#include "game/browser/browser.h"
#include "game/browser/web/web_storage_impl.h"
#include "game/core/amounts.h"
#include "game/core/json.h"
#include "game/core/web_storage.h"

extern "C" char* qwib_locale_format_number(double value);

namespace {

qwib::WebStorageImpl g_storage;
qwib::Browser g_browser;

std::string browserLocaleNumber(double value) {
  char* text = qwib_locale_format_number(value);
  std::string out(text);
  std::free(text);
  return out;
}

qwib::Json jsValueToJson(const emscripten::val& v) {
  if (v.isNumber()) return v.as<double>();
  if (v.isString()) return v.as<std::string>();
  return nullptr;
}

emscripten::val optionalText(const std::optional<std::string>& text) {
  return text ? emscripten::val(*text) : emscripten::val::null();
}

std::string formatNumberJs(emscripten::val value, int digits) { return qwib::formatNumber(jsValueToJson(value), digits); }
emscripten::val getLocalItemJs(const std::string& key) { return optionalText(qwib::getLocalItem(key)); }
bool setLocalItemJs(const std::string& key, const std::string& value) { return qwib::setLocalItem(key, value); }
bool removeLocalItemJs(const std::string& key) { return qwib::removeLocalItem(key); }

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_core) {
  emscripten::function("formatNumber", &formatNumberJs);
  emscripten::function("setScientificNotation", &qwib::setScientificNotation);
  emscripten::function("getLocalItem", &getLocalItemJs);
  emscripten::function("setLocalItem", &setLocalItemJs);
  emscripten::function("removeLocalItem", &removeLocalItemJs);
}

int main() {
  g_browser.storage = &g_storage;
  qwib::webStorage().bind(g_browser.storage);
  qwib::setLocaleNumberFormatter(&browserLocaleNumber);
  return 0;
}
