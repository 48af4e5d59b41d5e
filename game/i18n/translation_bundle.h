#pragma once
// One language's texts as the page receives them (compiled in for English, one
// file per pack language), and the build of its finished table.
//
// A bundle is JSON: {"texts": table, "markup": [keys] (English only), and the
// supplement steps "fixes", "supplements", "extra", "late", each a list of
// [dotted path, value] pairs applied in order}.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/i18n/translation_table.h"

namespace qwib {

inline constexpr std::array<std::string_view, 7> SUPPORTED_LANGUAGES{"en", "pt", "es", "de", "fr", "ru", "zh"};

bool isSupportedLanguage(std::string_view code);

struct TranslationBundle {
  Json texts = Json::object();
  std::vector<std::string> markup;  // keys whose texts are inserted as markup
  TranslationPairs fixes;           // language fixes (pt, es, de, fr, ru)
  TranslationPairs supplements;     // feature supplements, in their fixed order
  TranslationPairs extra;           // the language's extra pairs
  TranslationPairs late;            // flock-order, metalwork and mine area texts
};

// nullopt when the text is not a bundle (bad JSON, wrong shapes, leaves that are not texts).
std::optional<TranslationBundle> parseTranslationBundle(std::string_view text);
Json translationBundleToJson(const TranslationBundle& bundle);

// The finished English table: the source texts, then its supplement steps.
Json buildEnglishTable(const TranslationBundle& english);

// The finished table of a pack language. In order: the pack's texts ("zh": laid
// over the English table), the language fixes (not "zh"), completion of the
// completed sections from English, the feature supplements, the extra pairs, the
// late texts. Without fallback, English neither completes nor underlies it (what
// the pack itself translates). Throws std::runtime_error when a supplement path
// does not exist.
Json buildPackTable(std::string_view code, const TranslationBundle& pack, const Json& englishTable,
                    bool fallbackToEnglish = true);

}  // namespace qwib
