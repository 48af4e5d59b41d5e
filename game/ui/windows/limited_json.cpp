/*
 * Turns stored interface text into a JSON object and reads finite numbers out of it. Size and
 * nesting are checked on the raw text before any work is done on it, then overflowing numbers are
 * replaced, and only then does the JSON reader run. Failures come back as an empty optional.
 */
#include "game/ui/windows/limited_json.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/base/json_nesting.h"

namespace qwib {

namespace {

// A browser reads 1e999 as Infinity where the JSON library refuses the whole text:
// such numbers become null, so that only their entry is skipped.
std::string withOverflowsAsNull(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out += c;
      // An escape is copied as a pair, so the quote in \" does not end the string.
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '-' || (c >= '0' && c <= '9')) {
      // The run is taken loosely: a malformed one such as 1-2 still converts to a finite value, is
      // copied unchanged and is left for the JSON reader to judge. 1e999 converts to infinity and
      // becomes null.
      std::size_t end = i + 1;
      while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                   text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
        ++end;
      const std::string token(text.substr(i, end - i));
      const double v = std::strtod(token.c_str(), nullptr);
      out += std::isfinite(v) ? token : "null";
      // The loop's own increment then lands on the first character after the number.
      i = end - 1;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::optional<Json> parseUiStoreObject(std::string_view text) {
  if (text.size() > kUiStoreMaxBytes || !jsonNestingWithin(text, kUiStoreMaxDepth)) return std::nullopt;
  const std::string safe = withOverflowsAsNull(text);
  Json value = readJsonText(safe);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

std::optional<double> finiteNumberMember(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

}  // namespace qwib
