/*
 * Normalises text through the browser, copying both views first because the glue takes
 * NUL-terminated strings, and returns the input when takeText yields nothing.
 */
#include "game/browser/web/web_text_forms_impl.h"

#include "game/browser/web/web_js_strings.h"

extern "C" {
char* qwib_text_normalize(const char* text, const char* form);
}

namespace qwib {

std::string WebTextFormsImpl::normalize(std::string_view text, std::string_view form) {
  const std::string t(text), f(form);
  return takeText(qwib_text_normalize(t.c_str(), f.c_str())).value_or(t);
}

}  // namespace qwib
