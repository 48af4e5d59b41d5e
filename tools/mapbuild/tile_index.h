#pragma once
// The tile index of the art build (assets/tiles/INDEX.md): tile name -> sheet and
// source rectangle. Maps refer to tiles by these names.
#include <map>
#include <string>
#include <string_view>

namespace qwib::mapbuild {

struct TileRect {
  std::string sheet;  // path under dist/assets/, e.g. "tileset/tileset.png"
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double frames = 1;
  double ms = 0;
};

using TileIndex = std::map<std::string, TileRect, std::less<>>;

// Reads every table row "| name | sheet | x | y | w | h | frames | ms | note |".
// Throws std::runtime_error on a malformed row or a name given twice.
TileIndex parseTileIndex(std::string_view markdown);

}  // namespace qwib::mapbuild
