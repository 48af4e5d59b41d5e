#pragma once
// The translation sources (assets/i18n) and their check: every key English has
// is translated by every pack, packs add keys only where a pack may, placeholders
// match English, and markup appears only in texts on the markup list, and only
// the markup those texts may carry.
//
// Layout of the sources:
//   <code>.json                     the table of each language (en, pt, es, de, fr, ru, zh)
//   markup.json                     the keys whose texts are markup (a list)
//   supplements/<step>/<name>.json  {"<code>": {"dotted.path": value, ...}, ...}, applied
//                                   by file name within a step; steps: fixes, features,
//                                   extras, late (see game/i18n/translation_bundle.h)
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/i18n/translation_bundle.h"

namespace qwib {

struct I18nSources {
  std::map<std::string, TranslationBundle> bundles;  // by language code
  std::vector<std::string> faults;                   // files that could not be read
};

I18nSources readI18nSources(const std::filesystem::path& dir);

// One line per fault; empty when the sources are sound.
std::vector<std::string> checkTranslations(const I18nSources& sources);

// The C++ source that carries the English bundle into the game's code.
std::string englishBundleSource(const TranslationBundle& english);

}  // namespace qwib
