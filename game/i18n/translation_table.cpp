/*
 * Reads, edits and merges trees of JSON records and lists by dotted key. Writing and reading walk
 * a path differently: applying supplements creates missing steps in a copy and throws when a step
 * lands on a text, while a lookup creates nothing and answers nullptr. The overlay merges records
 * recursively and is also what completion from English runs on the entries both sides have.
 * Overlay and completion change their first argument in place; nothing is kept between calls.
 */
#include "game/i18n/translation_table.h"

#include <stdexcept>

#include "game/base/ascii.h"

namespace qwib {
namespace {

// Empty segments are kept: "a..b" gives "a", "" and "b", and an empty key gives one empty segment.
// The result therefore has at least one part, which parts.back() relies on. The views point into
// the key, which must outlive them.
std::vector<std::string_view> splitKey(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    parts.push_back(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A list index segment; nullopt-like -1 when it is none or too large to be one.
long listIndex(std::string_view s) {
  // Nine digits stop at 999999999, which fits a 32-bit long, so std::stol cannot throw for range.
  if (!allDigits(s) || s.size() > 9) return -1;
  return std::stol(std::string(s));
}

[[noreturn]] void pathDoesNotExist(const std::string& path) {
  throw std::runtime_error("Translation supplement path does not exist: " + path);
}

// The child of a record or list at the segment, created when missing.
Json& childFor(Json& node, std::string_view segment, std::string_view next, const std::string& path) {
  // The following segment decides the container: in "tips.0.title", "tips" becomes a list because
  // "0" is all digits, and slot 0 becomes a record because "title" is not.
  Json fresh = allDigits(next) ? Json::array() : Json::object();
  if (node.is_object()) {
    auto it = node.find(segment);
    if (it == node.end()) return node[std::string(segment)] = std::move(fresh);
    return *it;
  }
  if (node.is_array()) {
    long index = listIndex(segment);
    if (index < 0) pathDoesNotExist(path);
    while (node.size() <= static_cast<size_t>(index)) node.push_back(nullptr);
    Json& child = node[static_cast<size_t>(index)];
    // Padding up to the index leaves nulls, so a null slot counts as missing. A null inside a
    // record is returned as it stands, and the next step throws on it.
    if (child.is_null()) child = std::move(fresh);
    return child;
  }
  pathDoesNotExist(path);
}

// Replaces whatever stood at the last segment. Index 3 in a list of one pads slots 1 and 2 with
// null before the value lands in slot 3.
void setLast(Json& node, std::string_view segment, const Json& value, const std::string& path) {
  if (node.is_object()) {
    node[std::string(segment)] = value;
    return;
  }
  if (node.is_array()) {
    long index = listIndex(segment);
    if (index < 0) pathDoesNotExist(path);
    while (node.size() <= static_cast<size_t>(index)) node.push_back(nullptr);
    node[static_cast<size_t>(index)] = value;
    return;
  }
  pathDoesNotExist(path);
}

// The name of the placeholder that opens at text[i] ("{name}"), or empty.
std::string_view placeholderAt(std::string_view text, size_t i) {
  if (text[i] != '{') return {};
  size_t end = i + 1;
  while (end < text.size() && isAsciiWordChar(text[end])) ++end;
  if (end == i + 1 || end >= text.size() || text[end] != '}') return {};
  return text.substr(i + 1, end - i - 1);
}

}  // namespace

Json applyTranslationSupplements(const Json& table, const TranslationPairs& pairs) {
  Json out = table;
  for (const auto& [path, value] : pairs) {
    std::vector<std::string_view> parts = splitKey(path);
    Json* node = &out;
    // Stops one short, since the last segment is set and not walked; a path without dots sets
    // directly on the root. The pointer stays valid because later steps change nothing above it.
    for (size_t i = 0; i + 1 < parts.size(); ++i) node = &childFor(*node, parts[i], parts[i + 1], path);
    setLast(*node, parts.back(), value, path);
  }
  return out;
}

const Json* findTranslation(const Json& table, std::string_view key) {
  const Json* node = &table;
  size_t start = 0;
  while (true) {
    // Lists are not stepped into: "tips" can return a whole list, but "tips.0" gives nullptr.
    if (!node->is_object()) return nullptr;
    size_t dot = key.find('.', start);
    std::string_view segment = key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    auto it = node->find(segment);
    if (it == node->end()) return nullptr;
    node = &*it;
    if (dot == std::string_view::npos) return node;
    start = dot + 1;
  }
}

bool isTranslationLeaf(const Json& value) {
  if (value.is_string()) return true;
  if (!value.is_array() || value.empty()) return false;
  for (const Json& line : value) {
    if (!line.is_string()) return false;
  }
  return true;
}

void overlayTranslations(Json& base, const Json& overlay) {
  if (!base.is_object() || !overlay.is_object()) {
    base = overlay;
    return;
  }
  for (auto it = overlay.begin(); it != overlay.end(); ++it) {
    auto existing = base.find(it.key());
    // Two records merge, any other pairing replaces: {"a":{"x":1,"y":2}} under {"a":{"x":5}}
    // becomes {"a":{"x":5,"y":2}}.
    if (existing != base.end() && existing->is_object() && it->is_object()) {
      overlayTranslations(*existing, *it);
    } else {
      base[it.key()] = *it;
    }
  }
}

void completeFromEnglish(Json& pack, const Json& english) {
  if (!pack.is_object() || !english.is_object()) return;
  for (std::string_view name : COMPLETED_SECTIONS) {
    auto en = english.find(name);
    if (en == english.end() || !en->is_object()) continue;
    Json merged = Json::object();
    auto own = pack.find(name);
    // A section of the pack that is not a record counts as absent and is replaced by the English
    // one.
    bool hasOwn = own != pack.end() && own->is_object();
    for (auto entry = en->begin(); entry != en->end(); ++entry) {
      Json value = *entry;
      if (hasOwn) {
        auto mine = own->find(entry.key());
        if (mine != own->end()) overlayTranslations(value, *mine);
      }
      merged[entry.key()] = std::move(value);
    }
    if (hasOwn) {
      for (auto entry = own->begin(); entry != own->end(); ++entry) {
        if (!merged.contains(entry.key())) merged[entry.key()] = *entry;
      }
    }
    // Written back last, because own points into the pack and is read until here.
    pack[std::string(name)] = std::move(merged);
  }
}

std::vector<std::string> placeholderNames(std::string_view text) {
  std::vector<std::string> names;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view name = placeholderAt(text, i);
    if (name.empty()) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || n == name;
    if (!seen) names.emplace_back(name);
    // Moves to the closing brace, and the loop's own step passes it: "{ab}" at 0 goes to 3, then
    // 4.
    i += name.size() + 1;
  }
  return names;
}

}  // namespace qwib
