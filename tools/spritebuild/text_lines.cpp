/*
 * Cuts text into numbered lines and lines into words, both views into the caller's buffer, which
 * must outlive them, and reads integers.
 */
#include "tools/spritebuild/text_lines.h"

#include <charconv>

namespace qwib::spritebuild {

std::vector<TextLine> splitLines(std::string_view text) {
  std::vector<TextLine> lines;
  int number = 1;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!(end == text.size() && line.empty())) lines.push_back({number, line});
    ++number;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    // Trailing blanks leave j equal to i, which would add an empty word.
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

bool parseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used: "12x" returns false, though out already holds 12.
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace qwib::spritebuild
