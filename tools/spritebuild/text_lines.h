#pragma once
// Line and word splitting shared by the source parsers.
#include <string>
#include <string_view>
#include <vector>

namespace qwib::spritebuild {

struct TextLine {
  int number = 0;         // from 1
  std::string_view text;  // without the line break (and without a '\r' before it)
};

std::vector<TextLine> splitLines(std::string_view text);
// Words separated by blanks or tabs.
std::vector<std::string_view> splitWords(std::string_view text);
bool parseInt(std::string_view text, int& out);

}  // namespace qwib::spritebuild
