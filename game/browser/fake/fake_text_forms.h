#pragma once
// Decomposition for native runs: the precomposed Latin letters with one accent
// (Latin-1 and Latin Extended-A), a few compatibility ligatures and the fullwidth ASCII
// forms. Other characters pass unchanged; "NFC" and "NFKC" answer the text as it is.
#include "game/browser/text_forms.h"

namespace qwib {

class FakeTextForms final : public TextForms {
 public:
  std::string normalize(std::string_view text, std::string_view form) override;
  int calls = 0;
};

}  // namespace qwib
