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

// Parses the file, reporting a key that appears twice in one record: the parser
// would keep only the last one silently (a merge that added a section twice).
std::optional<Json> readJson(const fs::path& file, std::vector<std::string>& faults) {
  const std::string where = file.filename().string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    faults.push_back(where + ": cannot be read");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  struct Record {
    std::set<std::string> keys;
    std::string last;
  };
  std::vector<Record> records;
  std::vector<std::string> twice;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      records.emplace_back();
    } else if (event == Json::parse_event_t::object_end && !records.empty()) {
      records.pop_back();
    } else if (event == Json::parse_event_t::key && !records.empty()) {
      std::string key = parsed.get<std::string>();
      if (!records.back().keys.insert(key).second) {
        std::string path;
        for (size_t i = 0; i + 1 < records.size(); ++i) path += records[i].last + ".";
        twice.push_back(where + ": " + path + key + ": appears twice in one record");
      }
      records.back().last = std::move(key);
    }
    return true;
  };
  Json json = Json::parse(text.str(), watch, false);
  if (json.is_discarded()) {
    faults.push_back(where + ": not valid JSON");
    return std::nullopt;
  }
  faults.insert(faults.end(), twice.begin(), twice.end());
  return json;
}

bool isKeyList(const Json& value) {
  if (!value.is_array()) return false;
  for (const Json& key : value) {
    if (!key.is_string() || key.get_ref<const std::string&>().empty()) return false;
  }
  return true;
}

std::optional<I18nLayout> readLayout(const fs::path& file, std::vector<std::string>& faults) {
  std::optional<Json> json = readJson(file, faults);
  if (!json) return std::nullopt;
  const std::string where = "layout.json";
  auto list = [&](const Json& record, const char* name, const std::string& at, std::vector<std::string>& out,
                  bool required = false) {
    auto it = record.find(name);
    if (it == record.end()) {
      if (required) faults.push_back(where + ": " + at + name + ": missing");
      return !required;
    }
    if (!isKeyList(*it)) {
      faults.push_back(where + ": " + at + name + ": not a list of keys");
      return false;
    }
    out = it->get<std::vector<std::string>>();
    return true;
  };
  if (!json->is_object()) {
    faults.push_back(where + ": not a record");
    return std::nullopt;
  }
  I18nLayout layout;
  bool ok = list(*json, "sections", "", layout.sections, true);
  ok = list(*json, "lists", "", layout.lists, true) && ok;
  for (auto it = json->begin(); it != json->end(); ++it) {
    if (it.key() != "sections" && it.key() != "lists" && it.key() != "coverage") {
      faults.push_back(where + ": " + it.key() + ": not a member of the layout (sections, lists, coverage)");
      ok = false;
    }
  }
  auto coverage = json->find("coverage");
  if (coverage != json->end() && !coverage->is_object()) {
    faults.push_back(where + ": coverage: not a record of pack languages");
    ok = false;
  } else if (coverage != json->end()) {
    for (auto pack = coverage->begin(); pack != coverage->end(); ++pack) {
      const std::string at = "coverage." + pack.key() + ".";
      if (!isSupportedLanguage(pack.key()) || pack.key() == "en") {
        faults.push_back(where + ": coverage: " + pack.key() + ": not a pack language");
        ok = false;
        continue;
      }
      if (!pack->is_object()) {
        faults.push_back(where + ": coverage." + pack.key() + ": not a record");
        ok = false;
        continue;
      }
      PackCoverage& out = layout.coverage[pack.key()];
      ok = list(*pack, "english", at, out.english) && ok;
      ok = list(*pack, "extra", at, out.extra) && ok;
      for (auto m = pack->begin(); m != pack->end(); ++m) {
        if (m.key() != "english" && m.key() != "extra") {
          faults.push_back(where + ": " + at + m.key() + ": not a member of a coverage (english, extra)");
          ok = false;
        }
      }
    }
  }
  if (!ok) return std::nullopt;
  return layout;
}

// Reports every node that is neither a record nor a text or list of texts.
bool checkTree(const Json& node, const std::string& where, const std::string& path, std::vector<std::string>& faults) {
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

// The key is the entry itself or lies under it ("misc.a" under "misc").
bool isUnder(std::string_view key, std::string_view entry) {
  return key == entry ||
         (key.size() > entry.size() && key.substr(0, entry.size()) == entry && key[entry.size()] == '.');
}

bool isUnderAny(std::string_view key, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    if (isUnder(key, e)) return true;
  }
  return false;
}

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The English source holds exactly the layout's sections; each list key, when
// present, is a list, and no other leaf is one.
void checkEnglishLayout(const I18nLayout& layout, const Json& source, const std::map<std::string, const Json*>& leaves,
                        std::vector<std::string>& faults) {
  for (const std::string& section : layout.sections) {
    if (!source.contains(section)) faults.push_back("en.json: section " + section + " missing");
  }
  for (auto it = source.begin(); it != source.end(); ++it) {
    if (!contains(layout.sections, it.key())) {
      faults.push_back("en.json: " + it.key() + ": not a section of the tables (layout.json lists them)");
    } else if (!it->is_object()) {
      faults.push_back("en.json: " + it.key() + ": a section is a record");
    }
  }
  for (const auto& [key, leaf] : leaves) {
    bool listed = contains(layout.lists, key);
    if (leaf->is_array() && !listed) {
      faults.push_back("en: " + key + ": a list of texts, but only the dialogue keys of layout.json are lists");
    } else if (leaf->is_string() && listed) {
      faults.push_back("en: " + key + ": a text, but layout.json makes it a list of texts");
    }
  }
}

// A coverage names what English has (what a pack leaves to English) and what it lacks (extras).
void checkCoverageEntries(const I18nLayout& layout, const Json& english, std::vector<std::string>& faults) {
  for (const auto& [code, coverage] : layout.coverage) {
    for (const std::string& entry : coverage.english) {
      if (!contains(layout.sections, entry) && !findTranslation(english, entry)) {
        faults.push_back("layout.json: coverage." + code + ".english: " + entry +
                         ": English has no such section or key");
      }
    }
    for (const std::string& entry : coverage.extra) {
      if (findTranslation(english, entry)) {
        faults.push_back("layout.json: coverage." + code + ".extra: " + entry + ": English has this key");
      }
    }
  }
}

// The pack holds the sections it covers (empty until they have texts), and
// nothing of what it leaves to English.
void checkPackLayout(const std::string& code, const I18nLayout& layout, const PackCoverage& coverage,
                     const Json& source, std::vector<std::string>& faults) {
  const std::string where = code + ".json";
  for (const std::string& section : layout.sections) {
    if (!contains(coverage.english, section) && !source.contains(section)) {
      faults.push_back(where + ": section " + section + " missing");
    }
  }
  for (auto it = source.begin(); it != source.end(); ++it) {
    if (!contains(layout.sections, it.key())) {
      faults.push_back(where + ": " + it.key() + ": not a section of the tables (layout.json lists them)");
    }
  }
  for (const std::string& entry : coverage.english) {
    if (findTranslation(source, entry)) {
      faults.push_back(where + ": " + entry + ": answered in English (layout.json), so the pack holds nothing of it");
    }
  }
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
  if (fs::exists(dir / "layout.json")) {
    out.layout = readLayout(dir / "layout.json", out.faults);
  } else {
    out.faults.push_back("layout.json: missing");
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
  if (!sources.layout) return faults;  // its faults are among the reading faults
  const I18nLayout& layout = *sources.layout;
  Json english;
  try {
    english = buildEnglishTable(en->second);
  } catch (const std::exception& e) {
    faults.push_back(std::string("en: ") + e.what());
    return faults;
  }
  std::map<std::string, const Json*> englishLeaves;
  collectLeaves(english, "", englishLeaves);
  checkEnglishLayout(layout, en->second.texts, englishLeaves, faults);
  checkCoverageEntries(layout, english, faults);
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
    auto found = layout.coverage.find(where);
    const PackCoverage coverage = found == layout.coverage.end() ? PackCoverage{} : found->second;
    checkPackLayout(where, layout, coverage, pack->second.texts, faults);
    // Without English underneath: what the pack, its fixes and its supplements give.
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
        if (!isUnderAny(key, coverage.english)) {
          faults.push_back(where + ": " + key + ": missing (every key of English needs its translation)");
        }
        continue;
      }
      if (enLeaf->is_string() != own->second->is_string()) {
        faults.push_back(
            where + ": " + key +
            (enLeaf->is_string() ? ": a list here, a text in English" : ": a text here, a list in English"));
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
      if (!englishLeaves.count(key) && !inCompletedSection(key) && !isUnderAny(key, coverage.extra)) {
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
