#include "game/i18n/english_texts.h"

#include <stdexcept>

#include "game/i18n/translation_bundle.h"

namespace qwib {

const TranslationBundle& englishBundle() {
  static const TranslationBundle bundle = [] {
    std::optional<TranslationBundle> parsed = parseTranslationBundle(ENGLISH_BUNDLE_JSON);
    // The build checked this text; a failure here is a broken build, not bad input.
    if (!parsed) throw std::logic_error("the compiled-in English texts do not parse");
    return std::move(*parsed);
  }();
  return bundle;
}

const Json& ENGLISH_TEXTS() { return englishBundle().texts; }

}  // namespace qwib
