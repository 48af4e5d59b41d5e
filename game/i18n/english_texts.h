#pragma once
// The English texts, part of the game's code: compiled in from assets/i18n by the
// build (tools/i18ncheck), so they are there before anything is fetched.
#include <string_view>

#include "game/base/json.h"

namespace qwib {

struct TranslationBundle;

// The English bundle as JSON text (translation_bundle.h), written by the build.
extern const std::string_view ENGLISH_BUNDLE_JSON;

// The English bundle, parsed on first use.
const TranslationBundle& englishBundle();

// The English source table, before its supplements.
const Json& ENGLISH_TEXTS();

}  // namespace qwib
