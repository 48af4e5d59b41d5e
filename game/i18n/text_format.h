#pragma once
// Filling a translated text's placeholders, and putting the result into markup.
// A text on the markup list is HTML: values placed into it are escaped first.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace qwib {

class MarkupBuilder;

// Placeholder values by name: {{"amount", "1.000M"}, {"name", playerName}}.
using TextValues = std::initializer_list<std::pair<std::string_view, std::string_view>>;

struct FormattedText {
  std::string text;
  bool markup = false;  // HTML from the translation tables, values escaped
};

// Replaces each "{name}" that has a value; others stay as they are. A value's own
// braces are never expanded. With escapeValues, values are escaped for HTML.
std::string fillPlaceholders(std::string_view text, TextValues values, bool escapeValues);

// Markup texts as HTML, every other text as text.
void appendFormattedText(MarkupBuilder& builder, const FormattedText& text);

}  // namespace qwib
