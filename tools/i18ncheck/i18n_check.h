#pragma once
// The translation sources (assets/i18n) and their check: the tables hold the
// sections of the layout; every key English has is translated by every pack
// except what that pack answers in English; packs add keys only where a pack may;
// placeholders and leaf kinds match English; only the layout's dialogue keys are
// lists; markup appears only in texts on the markup list, and only the markup
// those texts may carry.
//
// Layout of the sources:
//   <code>.json                     the table of each language (en, pt, es, de, fr, ru, zh)
//   layout.json                     the sections, the list keys, and per pack what it
//                                   answers in English and which extra keys it may hold
//   markup.json                     the keys whose texts are markup (a list)
//   supplements/<step>/<name>.json  {"<code>": {"dotted.path": value, ...}, ...}, applied
//                                   by file name within a step; steps: fixes, features,
//                                   extras, late (see game/i18n/translation_bundle.h)
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/i18n/translation_bundle.h"

namespace qwib {

// What one pack leaves to English, and what it may hold beyond English.
struct PackCoverage {
  // Sections or keys the pack holds nothing of; its finished table may lack them
  // (lookups answer English).
  std::vector<std::string> english;
  // Keys English lacks that the pack may hold (besides entries of the completed sections).
  std::vector<std::string> extra;
};

struct I18nLayout {
  std::vector<std::string> sections;             // every section of the tables
  std::vector<std::string> lists;                // the only keys whose leaves are lists of texts
  std::map<std::string, PackCoverage> coverage;  // by pack language; absent: covers everything
};

struct I18nSources {
  std::map<std::string, TranslationBundle> bundles;  // by language code
  std::optional<I18nLayout> layout;
  std::vector<std::string> faults;  // files that could not be read
};

I18nSources readI18nSources(const std::filesystem::path& dir);

// One line per fault; empty when the sources are sound.
std::vector<std::string> checkTranslations(const I18nSources& sources);

// The C++ source that carries the English bundle into the game's code.
std::string englishBundleSource(const TranslationBundle& english);

}  // namespace qwib
