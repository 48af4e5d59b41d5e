#include "tools/i18ncheck/i18n_check.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace qwib {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kSteps{"fixes", "features", "extras", "late"};
constexpr std::string_view kRawDelimiter = "qwib_i18n";

std::optional<Json> readJson(const fs::path& file, std::vector<std::string>& faults) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    faults.push_back(file.filename().string() + ": cannot be read");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  Json json = Json::parse(text.str(), nullptr, false);
  if (json.is_discarded()) {
    faults.push_back(file.filename().string() + ": not valid JSON");
    return std::nullopt;
  }
  return json;
}

// Reports every node that is neither a record nor a text or list of texts.
bool checkTree(const Json& node, const std::string& where, const std::string& path,
               std::vector<std::string>& faults) {
  if (isTranslationLeaf(node)) return true;
  if (!node.is_object()) {
    faults.push_back(where + ": " + (path.empty() ? "(top)" : path) + ": not a text or a list of texts");
    return false;
  }
  bool ok = true;
  for (auto it = node.begin(); it != node.end(); ++it) {
    ok = checkTree(*it, where, path.empty() ? it.key() : path + "." + it.key(), faults) && ok;
  }
  return ok;
}

TranslationPairs& stepPairs(TranslationBundle& bundle, std::string_view step) {
  if (step == "fixes") return bundle.fixes;
  if (step == "features") return bundle.supplements;
  if (step == "extras") return bundle.extra;
  return bundle.late;
}

void readSupplements(const fs::path& dir, I18nSources& out) {
  if (!fs::is_directory(dir)) return;
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(dir)) entries.push_back(e.path());
  for (const fs::path& p : entries) {
    std::string name = p.filename().string();
    if (!fs::is_directory(p)) {
      if (p.extension() == ".json") out.faults.push_back("supplements/" + name + ": not inside a step folder");
      continue;
    }
    if (std::find(kSteps.begin(), kSteps.end(), name) == kSteps.end()) {
      out.faults.push_back("supplements/" + name + ": unknown step (fixes, features, extras or late)");
    }
  }
  for (std::string_view step : kSteps) {
    fs::path stepDir = dir / std::string(step);
    if (!fs::is_directory(stepDir)) continue;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(stepDir)) {
      if (e.path().extension() == ".json") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string where = "supplements/" + std::string(step) + "/" + file.filename().string();
      std::optional<Json> json = readJson(file, out.faults);
      if (!json) continue;
      if (!json->is_object()) {
        out.faults.push_back(where + ": not a record of languages");
        continue;
      }
      for (auto lang = json->begin(); lang != json->end(); ++lang) {
        const std::string& code = lang.key();
        if (!isSupportedLanguage(code)) {
          out.faults.push_back(where + ": unknown language \"" + code + "\"");
          continue;
        }
        if (step == "fixes" && (code == "en" || code == "zh")) {
          out.faults.push_back(where + ": language fixes apply to pt, es, de, fr and ru only, not " + code);
          continue;
        }
        if (!lang->is_object()) {
          out.faults.push_back(where + ": " + code + ": not a record of paths");
          continue;
        }
        TranslationPairs& pairs = stepPairs(out.bundles[code], step);
        for (auto pair = lang->begin(); pair != lang->end(); ++pair) {
          if (pair.key().empty()) {
            out.faults.push_back(where + ": " + code + ": an empty path");
          } else if (checkTree(*pair, where + ": " + code, pair.key(), out.faults)) {
            pairs.emplace_back(pair.key(), *pair);
          }
        }
      }
    }
  }
}

// Every leaf of a table by its dotted key.
void collectLeaves(const Json& node, const std::string& path, std::map<std::string, const Json*>& out) {
  if (isTranslationLeaf(node) || !node.is_object()) {
    if (!path.empty()) out[path] = &node;
    return;
  }
  for (auto it = node.begin(); it != node.end(); ++it) {
    collectLeaves(*it, path.empty() ? it.key() : path + "." + it.key(), out);
  }
}

std::set<std::string> placeholdersOf(const Json& leaf) {
  std::set<std::string> names;
  if (leaf.is_string()) {
    for (std::string& n : placeholderNames(leaf.get_ref<const std::string&>())) names.insert(std::move(n));
  } else if (leaf.is_array()) {
    for (const Json& line : leaf) {
      if (!line.is_string()) continue;
      for (std::string& n : placeholderNames(line.get_ref<const std::string&>())) names.insert(std::move(n));
    }
  }
  return names;
}

std::string describe(const std::set<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "{" : ", {") + n + "}";
  return out;
}

bool inCompletedSection(const std::string& key) {
  std::string_view section = std::string_view(key).substr(0, key.find('.'));
  return std::find(COMPLETED_SECTIONS.begin(), COMPLETED_SECTIONS.end(), section) != COMPLETED_SECTIONS.end();
}

// Tags and character references in a text ("<br>", "&amp;"), in order.
std::vector<std::string> markupTokens(std::string_view text) {
  static const std::regex token(R"(<[A-Za-z/!][^>]*>?|&(#[0-9]+|#x[0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);)");
  std::vector<std::string> out;
  std::string s(text);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), token); it != std::sregex_iterator(); ++it) {
    out.push_back(it->str());
  }
  return out;
}

// Line breaks, colour spans and the five escapes: what a markup text may carry.
void checkMarkupTokens(const std::string& where, const std::string& key, std::string_view text,
                       std::vector<std::string>& faults) {
  static const std::regex allowed(
      R"(<br\s*/?>|</span>|<span style="color:\s*#[0-9A-Fa-f]{3,8};?">|&amp;|&lt;|&gt;|&quot;|&#39;)");
  int depth = 0;
  for (const std::string& t : markupTokens(text)) {
    if (!std::regex_match(t, allowed)) {
      faults.push_back(where + ": " + key + ": markup not allowed in texts: " + t);
      continue;
    }
    if (t.rfind("<span", 0) == 0) ++depth;
    if (t == "</span>" && --depth < 0) break;
  }
  if (depth != 0) faults.push_back(where + ": " + key + ": unbalanced <span>");
}

void checkMarkup(const std::string& where, const std::map<std::string, const Json*>& leaves,
                 const std::set<std::string>& allowList, std::vector<std::string>& faults) {
  for (const auto& [key, leaf] : leaves) {
    std::vector<std::string_view> texts;
    if (leaf->is_string()) texts.push_back(leaf->get_ref<const std::string&>());
    if (leaf->is_array()) {
      for (const Json& line : *leaf) {
        if (line.is_string()) texts.push_back(line.get_ref<const std::string&>());
      }
    }
    for (std::string_view text : texts) {
      if (markupTokens(text).empty()) continue;
      if (!allowList.count(key)) {
        faults.push_back(where + ": " + key + ": markup in a text that is not on the markup list");
        break;
      }
      checkMarkupTokens(where, key, text, faults);
    }
  }
}

}  // namespace

I18nSources readI18nSources(const std::filesystem::path& dir) {
  I18nSources out;
  for (std::string_view code : SUPPORTED_LANGUAGES) {
    std::string name = std::string(code) + ".json";
    std::optional<Json> json = readJson(dir / name, out.faults);
    if (!json) continue;
    if (!json->is_object()) {
      out.faults.push_back(name + ": not a table of sections");
      continue;
    }
    checkTree(*json, name, "", out.faults);
    out.bundles[std::string(code)].texts = std::move(*json);
  }
  if (fs::exists(dir / "markup.json")) {
    if (std::optional<Json> markup = readJson(dir / "markup.json", out.faults)) {
      bool ok = markup->is_array();
      for (const Json& key : ok ? *markup : Json::array()) ok = ok && key.is_string();
      if (ok) {
        out.bundles["en"].markup = markup->get<std::vector<std::string>>();
      } else {
        out.faults.push_back("markup.json: not a list of keys");
      }
    }
  }
  readSupplements(dir / "supplements", out);
  return out;
}

std::vector<std::string> checkTranslations(const I18nSources& sources) {
  std::vector<std::string> faults = sources.faults;
  auto en = sources.bundles.find("en");
  if (en == sources.bundles.end()) {
    faults.push_back("en.json: missing");
    return faults;
  }
  Json english;
  try {
    english = buildEnglishTable(en->second);
  } catch (const std::exception& e) {
    faults.push_back(std::string("en: ") + e.what());
    return faults;
  }
  std::map<std::string, const Json*> englishLeaves;
  collectLeaves(english, "", englishLeaves);
  std::set<std::string> allowList(en->second.markup.begin(), en->second.markup.end());
  checkMarkup("en", englishLeaves, allowList, faults);
  for (const std::string& key : allowList) {
    auto leaf = englishLeaves.find(key);
    if (leaf == englishLeaves.end()) {
      faults.push_back("markup.json: " + key + ": English has no such text");
    } else if (leaf->second->is_string() && markupTokens(leaf->second->get_ref<const std::string&>()).empty()) {
      faults.push_back("markup.json: " + key + ": its English text carries no markup");
    }
  }

  for (std::string_view code : SUPPORTED_LANGUAGES) {
    if (code == "en") continue;
    std::string where(code);
    auto pack = sources.bundles.find(where);
    if (pack == sources.bundles.end()) {
      faults.push_back(where + ": no pack");
      continue;
    }
    Json table;
    try {
      table = buildPackTable(code, pack->second, english, false);
    } catch (const std::exception& e) {
      faults.push_back(where + ": " + e.what());
      continue;
    }
    std::map<std::string, const Json*> leaves;
    collectLeaves(table, "", leaves);
    for (const auto& [key, enLeaf] : englishLeaves) {
      auto own = leaves.find(key);
      if (own == leaves.end()) {
        faults.push_back(where + ": " + key + ": missing (every key of English needs its translation)");
        continue;
      }
      if (enLeaf->is_string() != own->second->is_string()) {
        faults.push_back(where + ": " + key + (enLeaf->is_string() ? ": a list here, a text in English"
                                                                   : ": a text here, a list in English"));
        continue;
      }
      std::set<std::string> mine = placeholdersOf(*own->second);
      std::set<std::string> theirs = placeholdersOf(*enLeaf);
      if (mine != theirs) {
        faults.push_back(where + ": " + key + ": placeholders " + describe(mine) + " differ from English " +
                         describe(theirs));
      }
    }
    for (const auto& [key, leaf] : leaves) {
      if (!englishLeaves.count(key) && !inCompletedSection(key)) {
        faults.push_back(where + ": " + key + ": English has no such key");
      }
    }
    checkMarkup(where, leaves, allowList, faults);
  }
  return faults;
}

std::string englishBundleSource(const TranslationBundle& english) {
  std::string json = translationBundleToJson(english).dump(-1, ' ', false, Json::error_handler_t::strict);
  std::string end = std::string(")").append(kRawDelimiter).append("\"");
  if (json.find(end) != std::string::npos) throw std::runtime_error("the English texts contain " + end);
  std::string out =
      "// Written by qwib-i18ncheck from assets/i18n. Do not edit.\n"
      "#include \"game/i18n/english_texts.h\"\n\n"
      "namespace qwib {\n\n"
      "constinit const std::string_view ENGLISH_BUNDLE_JSON = R\"";
  out.append(kRawDelimiter).append("(").append(json).append(end).append(";\n\n}  // namespace qwib\n");
  return out;
}

}  // namespace qwib
