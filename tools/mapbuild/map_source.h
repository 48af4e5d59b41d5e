#pragma once
// The readable map sources (assets/maps/*.map) and their compilation into the
// compact map data file the page fetches: a text table, a palette of 33-number
// appearance rows and per-map object rows [x, y, paletteIndex, seed].
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapbuild/tile_index.h"

namespace qwib::mapbuild {

// A source error names the file and line.
class MapSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One palette row before its texts are turned into table indexes.
struct Appearance {
  std::string type;
  std::string layer;
  std::string spriteSrc;  // "/src/assets/..." or empty
  double sx = 0, sy = 0, sw = 0, sh = 0, scale = 1;
  bool collision = false;
  double frameCount = 0, animSpeed = 0;
  std::string enemyType, enemyStats;
  bool flipX = false;
  double layerOrder = 0;
  double lightRadius = 0, lightIntensity = 0, lightFlicker = 0, lightFalloff = 0;
  std::string lightColor, lightShape;
  double lightDirection = 0, lightConeAngle = 0, lightConeSoftness = 0, roomDarkness = 0;
  std::string portalType;
  double portalRadius = 0;
  double evolutionRequired = 0, nestTierRequired = 0;
  std::string sunflowerTreeView;
  double nestTierHiddenAt = 0;
  bool fishMarketUnlockedRequired = false;
  bool flipY = false;
};

struct PlacedObject {
  Appearance look;
  double x = 0;
  double y = 0;
  std::optional<double> seed;  // nullopt: a seed is derived from the map and the object's place
  int line = 0;
};

struct MapSource {
  int mapId = -1;
  std::string file;
  std::vector<PlacedObject> objects;
};

MapSource parseMapSource(std::string_view text, const std::string& fileName, const TileIndex& tiles);
// The compact file of the given maps (each map id at most once).
nlohmann::ordered_json compileMapData(const std::vector<MapSource>& maps);

// Compiles every *.map file of a directory, in file name order.
nlohmann::ordered_json compileMapDirectory(const std::string& mapsDir, const TileIndex& tiles);
// assetsDir/tiles/INDEX.md, or an empty index when there is none.
TileIndex readTileIndex(const std::string& assetsDir);
// Reads assetsDir/maps/*.map (and assetsDir/tiles/INDEX.md) and compiles them.
nlohmann::ordered_json compileAssetMaps(const std::string& assetsDir);
// qwib-mapbuild <assets dir> <output file>
int runMapbuild(const std::vector<std::string>& args);

}  // namespace qwib::mapbuild
