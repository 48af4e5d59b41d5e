#pragma once
// The shared palette: every colour the art may use, by name. Sources refer to colours only
// through these names, so the whole game is drawn from one palette.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/spritebuild/image.h"

namespace qwib::spritebuild {

// A fault in a source text, with its place ("file:line: message").
class SourceError : public std::runtime_error {
 public:
  SourceError(std::string_view file, int line, std::string_view message);
};

class Palette {
 public:
  // Lines "name #rrggbb" or "name #rrggbbaa"; blank lines and lines starting with '#' are skipped.
  static Palette parse(std::string_view text, std::string_view fileName = "palette.txt");

  bool has(std::string_view name) const;
  // Throws std::out_of_range for an unknown name (a generator's mistake, not the artist's).
  Rgba operator[](std::string_view name) const;
  // ramp("leaf", 3) is the colour "leaf3".
  Rgba ramp(std::string_view family, int step) const;
  const std::vector<std::string>& names() const { return order_; }

 private:
  std::map<std::string, Rgba, std::less<>> colours_;
  std::vector<std::string> order_;
};

// "#rrggbb" / "#rrggbbaa" → colour; false when the text is not one.
bool parseHexColour(std::string_view text, Rgba& out);

}  // namespace qwib::spritebuild
