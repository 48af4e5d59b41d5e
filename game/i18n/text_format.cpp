/*
 * Fills placeholders in a single pass over the text, then hands the result to the markup builder
 * as HTML or as plain text.
 */
#include "game/i18n/text_format.h"

#include "game/base/ascii.h"
#include "game/browser/markup.h"

namespace qwib {

std::string fillPlaceholders(std::string_view text, TextValues values, bool escapeValues) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      size_t end = i + 1;
      while (end < text.size() && isAsciiWordChar(text[end])) ++end;
      // "{}", "{a b}" and an unclosed "{name" fail here and stay literal.
      if (end > i + 1 && end < text.size() && text[end] == '}') {
        std::string_view name = text.substr(i + 1, end - i - 1);
        const std::string_view* value = nullptr;
        for (const auto& v : values) {
          // No break, so the last of duplicate names wins.
          if (v.first == name) value = &v.second;
        }
        if (value) {
          out += escapeValues ? escapeHtml(*value) : std::string(*value);
          i = end + 1;
          continue;
        }
      }
    }
    // Advances one character, so "{{n}" with n = 5 still gives "{5".
    out += text[i++];
  }
  return out;
}

void appendFormattedText(MarkupBuilder& builder, const FormattedText& text) {
  // The markup comes from our own tables (checked at build time) and its values were escaped.
  if (text.markup) {
    builder.unescapedHtml(text.text);
  } else {
    builder.text(text.text);
  }
}

}  // namespace qwib
