#pragma once
// The text form of the art (assets/README.md describes it): sheets, pixel keys, parts and named
// tiles drawn as character grids, and calls of generators that draw families in code.
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/spritebuild/image.h"
#include "tools/spritebuild/palette.h"

namespace qwib::spritebuild {

// A named rectangle of a sheet. A region only names pixels that other steps draw.
struct TileSource {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
  int frames = 1;  // frames lie side by side to the right of x
  int ms = 0;      // frame duration; 0 when not animated
  std::string note;
  bool region = false;
  Image pixels;  // w·frames × h, empty for a region
  int line = 0;
};

struct GenerateStep {
  std::string generator;
  std::vector<std::string> args;
  int line = 0;
};

using SheetStep = std::variant<TileSource, GenerateStep>;

struct SheetSource {
  std::string path;  // relative to the output directory, ends with ".png"
  int width = 0, height = 0;
  std::string atlasName;  // non-empty: a sprite-editor JSON is written beside the sheet
  std::vector<SheetStep> steps;
  int line = 0;
};

// "sheets <set> [arguments]": a family of one-picture sheets whose paths and sizes C++ names
// (generator.h), so a long list of icons follows the game's own id list instead of a copy of it.
struct SheetSetStep {
  std::string set;
  std::vector<std::string> args;
  int line = 0;
};

struct SpriteSource {
  std::string file;
  std::map<std::string, Image, std::less<>> parts;
  std::vector<SheetSource> sheets;
  std::vector<SheetSetStep> sheetSets;
};

// Throws SourceError naming the file and line of the first fault.
SpriteSource parseSpriteSource(std::string_view text, std::string_view fileName, const Palette& palette);

// Lower case letters, digits and '_', starting with a letter.
bool isTileName(std::string_view name);

}  // namespace qwib::spritebuild
