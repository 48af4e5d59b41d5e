/*
 * Reads translation bundles from JSON, writes them back and layers them into lookup tables.
 * Parsing accepts or refuses a bundle as a whole, so the build functions start from checked trees.
 * English has to be built first, because its finished table is an input to buildPackTable.
 */
#include "game/i18n/translation_bundle.h"

namespace qwib {
namespace {

// A record whose leaves are all texts or lists of texts.
bool isTranslationTree(const Json& node, int depth = 0) {
  // Bounds the recursion on deeply nested input: the root is depth 0, and a node at depth 33 fails
  // the whole tree.
  if (depth > 32) return false;
  if (isTranslationLeaf(node)) return true;
  if (!node.is_object()) return false;
  for (const Json& child : node) {
    if (!isTranslationTree(child, depth + 1)) return false;
  }
  return true;
}

bool readPairs(const Json& bundle, const char* name, TranslationPairs& out) {
  auto it = bundle.find(name);
  // A missing section is valid and leaves the list empty.
  if (it == bundle.end()) return true;
  if (!it->is_array()) return false;
  for (const Json& pair : *it) {
    // ["a.b", "text"] passes; an empty path or a third element fails. Pairs already added stay in
    // out, so the caller must discard the bundle on false.
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || pair[0].get_ref<const std::string&>().empty() ||
        !isTranslationTree(pair[1])) {
      return false;
    }
    out.emplace_back(pair[0].get<std::string>(), pair[1]);
  }
  return true;
}

Json pairsToJson(const TranslationPairs& pairs) {
  Json out = Json::array();
  for (const auto& [path, value] : pairs) out.push_back(Json::array({path, value}));
  return out;
}

}  // namespace

bool isSupportedLanguage(std::string_view code) {
  for (std::string_view c : SUPPORTED_LANGUAGES) {
    if (c == code) return true;
  }
  return false;
}

std::optional<TranslationBundle> parseTranslationBundle(std::string_view text) {
  Json json = readJsonText(text);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  TranslationBundle bundle;
  auto texts = json.find("texts");
  if (texts == json.end() || !texts->is_object() || !isTranslationTree(*texts)) return std::nullopt;
  bundle.texts = *texts;
  if (auto markup = json.find("markup"); markup != json.end()) {
    if (!markup->is_array()) return std::nullopt;
    for (const Json& key : *markup) {
      if (!key.is_string()) return std::nullopt;
      bundle.markup.push_back(key.get<std::string>());
    }
  }
  if (!readPairs(json, "fixes", bundle.fixes) || !readPairs(json, "supplements", bundle.supplements) ||
      !readPairs(json, "extra", bundle.extra) || !readPairs(json, "late", bundle.late)) {
    return std::nullopt;
  }
  return bundle;
}

Json translationBundleToJson(const TranslationBundle& bundle) {
  Json out = Json::object();
  out["texts"] = bundle.texts;
  // Empty sections are left out; parsing reads a missing one as empty, so nothing is lost on the
  // way back.
  if (!bundle.markup.empty()) out["markup"] = bundle.markup;
  if (!bundle.fixes.empty()) out["fixes"] = pairsToJson(bundle.fixes);
  if (!bundle.supplements.empty()) out["supplements"] = pairsToJson(bundle.supplements);
  if (!bundle.extra.empty()) out["extra"] = pairsToJson(bundle.extra);
  if (!bundle.late.empty()) out["late"] = pairsToJson(bundle.late);
  return out;
}

Json buildEnglishTable(const TranslationBundle& english) {
  Json table = applyTranslationSupplements(english.texts, english.supplements);
  // Late pairs work on the table as the supplements left it, so the order matters.
  return applyTranslationSupplements(table, english.late);
}

Json buildPackTable(std::string_view code, const TranslationBundle& pack, const Json& englishTable,
                    bool fallbackToEnglish) {
  const bool zh = code == "zh";
  Json table;
  // For zh the English table is the base and the pack is laid over it; other packs start from
  // their own texts and are completed from English below.
  if (zh && fallbackToEnglish) {
    table = englishTable;
    overlayTranslations(table, pack.texts);
  } else {
    table = pack.texts;
  }
  // Fixes run before the English completion, so they work on the pack's own texts. A zh pack's
  // fixes are not applied.
  if (!zh) table = applyTranslationSupplements(table, pack.fixes);
  if (fallbackToEnglish) completeFromEnglish(table, englishTable);
  // The remaining lists follow the completion and build on one another in this order: supplements,
  // extra, late.
  table = applyTranslationSupplements(table, pack.supplements);
  table = applyTranslationSupplements(table, pack.extra);
  return applyTranslationSupplements(table, pack.late);
}

}  // namespace qwib
