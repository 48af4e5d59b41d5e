#pragma once
// The compact map data file: a text table, a palette of 33-column appearance
// rows and per-map object rows [x, y, paletteIndex, seed?].
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/world/map_object.h"

namespace qwib {

// Map id -> that map's objects, in file order.
using MapObjectTable = std::map<int, MapObjectList>;

inline constexpr int kMapPaletteColumns = 33;

// Sprite paths in the file begin "/src/assets/"; known ones become the page's asset
// URLs (the query cut off), anything else is returned as given.
std::string resolveMapAssetPath(std::string_view path);
// The page URL of a tile set under the map data's "/src/assets/tileset/".
std::string mapTilesetUrl(std::string_view fileName);

// Expands every member of `objects` through its palette row. Throws
// std::runtime_error on a malformed file (a palette index out of range, a bad
// enemyStats text, a row that is not numbers).
MapObjectTable decodeMapDataFile(const Json& file);

}  // namespace qwib
