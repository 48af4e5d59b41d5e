#pragma once
// Generators: C++ that draws a family of tiles or frames (variations of one drawing) onto a
// sheet, called from a source by "generate <name> [arguments]".
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/spritebuild/image.h"
#include "tools/spritebuild/palette.h"

namespace qwib::spritebuild {

// One named rectangle of a built sheet, as the index lists it.
struct SheetEntry {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
  int frames = 1;
  int ms = 0;
  std::string note;
  bool region = false;
};

class GenContext {
 public:
  GenContext(const Palette& palette, const std::map<std::string, Image, std::less<>>& parts, Image& sheet,
             std::vector<SheetEntry>& entries, std::vector<std::string> args)
      : palette_(palette), parts_(parts), sheet_(sheet), entries_(entries), args_(std::move(args)) {}

  const Palette& palette() const { return palette_; }
  Rgba colour(std::string_view name) const { return palette_[name]; }
  Image& sheet() { return sheet_; }
  const std::vector<std::string>& args() const { return args_; }
  // A part of the calling source; throws std::runtime_error when it has none of that name.
  const Image& part(std::string_view name) const;

  // Draws img (all frames side by side) at x, y and lists it under name.
  void addTile(const std::string& name, int x, int y, const Image& img, int frames = 1, int ms = 0,
               const std::string& note = "");
  // Lists a rectangle drawn by other steps.
  void addRegion(const std::string& name, int x, int y, int w, int h, const std::string& note = "");

 private:
  const Palette& palette_;
  const std::map<std::string, Image, std::less<>>& parts_;
  Image& sheet_;
  std::vector<SheetEntry>& entries_;
  std::vector<std::string> args_;
};

using Generator = void (*)(GenContext&);

// nullptr for an unknown name.
Generator findGenerator(std::string_view name);

// One sheet of a sheet set: its path (relative to the output directory), its size, and the
// generator call that draws it.
struct PlannedSheet {
  std::string path;
  int width = 0, height = 0;
  std::string generator;
  std::vector<std::string> args;
};
using SheetSet = std::vector<PlannedSheet> (*)(const std::vector<std::string>& args);

// nullptr for an unknown name.
SheetSet findSheetSet(std::string_view name);

}  // namespace qwib::spritebuild
