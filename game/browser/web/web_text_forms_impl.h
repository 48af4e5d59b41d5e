/*
 * Declares the browser-backed TextForms, a single stateless call into the JS glue.
 */
#pragma once
#include "game/browser/text_forms.h"

namespace qwib {

// String.prototype.normalize through web/lib/text_forms.js.
class WebTextFormsImpl final : public TextForms {
 public:
  std::string normalize(std::string_view text, std::string_view form) override;
};

}  // namespace qwib
