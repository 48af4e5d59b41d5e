/*
 * Judges whether a text could be a save without loading it. The trimmed text is taken as JSON when
 * it opens with a brace and is decoded otherwise; the parsed record is then judged by how many
 * known sections and numeric fields it holds. A throw while decoding or parsing turns into an
 * answer.
 */
#include "game/persistence/save_import_check.h"

#include <cmath>
#include <optional>
#include <string>

#include "game/base/json.h"
#include "game/persistence/save_text.h"

namespace qwib {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool beginsWithBrace(std::string_view text) {
  text = trim(text);
  return !text.empty() && text.front() == '{';
}

// A member that converts to a finite number, as JavaScript's Number() would for these fields.
bool isNumeric(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_number()) return std::isfinite(value.get<double>());
  if (value.is_boolean()) return true;
  if (value.is_string()) {
    const std::string_view text = trim(value.get_ref<const std::string&>());
    // Blank text is refused here, although JavaScript's Number("") is 0.
    if (text.empty()) return false;
    const Json parsed = readJsonText(text);
    return parsed.is_number() && std::isfinite(parsed.get<double>());
  }
  return false;
}

bool isSaveRecord(const Json& record) {
  if (!record.is_object() || record.empty()) return false;
  int sections = 0;
  for (const char* key : {"resources", "player", "upgrades", "nest", "fishing", "aquarium"}) {
    auto it = record.find(key);
    sections += it != record.end() && (it->is_object() || it->is_array());
  }
  int numbers = 0;
  for (const char* key : {"saveVersion", "lastActiveAt", "playTime", "evolutionCount", "totalPopcornCollected"}) {
    auto it = record.find(key);
    numbers += it != record.end() && isNumeric(*it);
  }
  // {"player":{},"nest":[],"saveVersion":3,"playTime":12} has two of each and passes; without
  // playTime it counts one number and fails.
  return sections >= 2 && numbers >= 2;
}

}  // namespace

bool isImportableSaveText(std::string_view text, bool lenient) {
  const std::string_view trimmed = trim(text);
  // The size is that of the untrimmed text, so surrounding white space counts towards the limit.
  if (trimmed.empty() || text.size() > kMaxImportBytes) return false;
  std::optional<std::string> candidate;
  if (trimmed.front() == '{') {
    candidate = std::string(trimmed);
  } else {
    try {
      candidate = decodeSaveText(trimmed);
    } catch (...) {
      candidate.reset();
    }
  }
  // Text that opened with a brace gets past this line, so broken JSON of that kind answers false
  // below, whatever `lenient` says.
  if (!candidate || !beginsWithBrace(*candidate)) return lenient;
  try {
    return isSaveRecord(parseSaveJson(*candidate));
  } catch (...) {
    return false;
  }
}

}  // namespace qwib
