/*
 * Reads named colours line by line and serves them by name. parse fills a map for lookups and a
 * list that keeps the order of definition, and stops with a SourceError at the first bad line.
 * After that the palette is only read: has tests a name without throwing, operator[] throws on an
 * unknown one, and ramp builds a name and goes through operator[].
 */
#include "tools/spritebuild/palette.h"

#include <cctype>

#include "tools/spritebuild/text_lines.h"

namespace qwib::spritebuild {

SourceError::SourceError(std::string_view file, int line, std::string_view message)
    : std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": " + std::string(message)) {}

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool validName(std::string_view name) {
  if (name.empty() || !std::islower(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_') {
      return false;
    }
  }
  return true;
}

}  // namespace

bool parseHexColour(std::string_view text, Rgba& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  // Alpha starts at 255 for the six-digit form. i walks the digit pairs, so "#ff8000" fills v[0]
  // to v[2] with 255, 128 and 0. out stays untouched when a digit is bad.
  uint8_t v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = hexDigit(text[i + 1]);
    const int lo = hexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

Palette Palette::parse(std::string_view text, std::string_view fileName) {
  Palette p;
  for (const TextLine& line : splitLines(text)) {
    const std::vector<std::string_view> words = splitWords(line.text);
    if (words.empty() || words[0][0] == '#') continue;
    if (words.size() != 2) {
      throw SourceError(fileName, line.number, "expected \"name #rrggbb\"");
    }
    const std::string_view name = words[0];
    if (!validName(name)) {
      throw SourceError(fileName, line.number,
                        "colour name \"" + std::string(name) + "\" must be lower case letters, digits and _");
    }
    Rgba c;
    if (!parseHexColour(words[1], c)) {
      throw SourceError(fileName, line.number,
                        "\"" + std::string(words[1]) + "\" is not a colour #rrggbb or #rrggbbaa");
    }
    // Alpha 0 is how Rgba marks an empty pixel, so such a colour would count as no pixel at all.
    if (c.a == 0) throw SourceError(fileName, line.number, "a colour may not be fully transparent ('.' is)");
    // emplace refuses a name already present, and order_ grows only after it succeeds, so names()
    // holds each name once.
    if (!p.colours_.emplace(std::string(name), c).second) {
      throw SourceError(fileName, line.number, "colour \"" + std::string(name) + "\" is defined twice");
    }
    p.order_.emplace_back(name);
  }
  if (p.order_.empty()) throw SourceError(fileName, 1, "the palette has no colours");
  return p;
}

bool Palette::has(std::string_view name) const { return colours_.find(name) != colours_.end(); }

Rgba Palette::operator[](std::string_view name) const {
  // The map's std::less<> lets find take the string_view directly, without a temporary string.
  const auto it = colours_.find(name);
  if (it == colours_.end()) throw std::out_of_range("no palette colour \"" + std::string(name) + "\"");
  return it->second;
}

Rgba Palette::ramp(std::string_view family, int step) const {
  return (*this)[std::string(family) + std::to_string(step)];
}

}  // namespace qwib::spritebuild
