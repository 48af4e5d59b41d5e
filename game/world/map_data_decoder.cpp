/*
 * Turns the compact JSON map file into lists of map objects by map number. The file holds a table
 * of texts, a palette of appearances whose rows refer to those texts by index, and per map short
 * rows with a position, a palette index and an optional seed. Each palette row is decoded when
 * first used and then copied for every object that names it. Malformed structure or indexes stop
 * the decoding with an exception, whereas out-of-range optional values are mostly left unset.
 */
#include "game/world/map_data_decoder.h"

#include <charconv>
#include <cmath>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/json.h"

namespace qwib {
namespace {

constexpr std::string_view kSourcePrefix = "/src/assets/";

// Source path -> page URL of every image the map data may name.
const std::unordered_map<std::string, std::string>& assetTable() {
  // Filled on the first call and kept for the life of the program, so later lookups cost one hash
  // search.
  static const std::unordered_map<std::string, std::string> table = [] {
    std::unordered_map<std::string, std::string> t;
    // For "tileset/tileset2.png" the key is "/src/assets/tileset/tileset2.png" and the value
    // "assets/tileset/tileset2.png".
    auto add = [&t](const std::string& relative) {
      t.emplace(std::string(kSourcePrefix) + relative, "assets/" + relative);
    };
    for (const char* sheet : {"tileset.png",
                              "tileset2.png",
                              "tileset3.png",
                              "tileset7.png",
                              "tileset8.png",
                              "tileset9.png",
                              "tileset10.png",
                              "tileset11.png",
                              "tileset12.png",
                              "tileset13.png",
                              "tileset14.png",
                              "tilesetswamp.png",
                              "snow-tileset.png",
                              "Pyramid.png",
                              "Graveyard.png",
                              "hell-tileset.png",
                              "town-tileset-v1-4.png",
                              "world_deco.png",
                              "asset5.png",
                              "asset6.png",
                              "aquarium-tileset.png",
                              "aquarium-tileset-2.png",
                              "animated_assets/Plants.png",
                              "animated_assets/waterfall/waterfall.png"}) {
      add(std::string("tileset/") + sheet);
    }
    add("expedition/floor4/fishfolk-village.png");
    add("sprites/nest/nest-scene.png");
    // The file numbers have two digits, hence the added zero below 10: seaweed-01 to seaweed-22.
    // The embedded sprites below follow the same pattern but start at 00.
    for (int i = 1; i <= 22; ++i) {
      add("tileset/animated_assets/seaweeds/seaweed-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png");
    }
    for (int i = 0; i <= 30; ++i) {
      add("map-data/embedded/embedded-map-sprite-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png");
    }
    return t;
  }();
  return table;
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("Invalid map data: " + what); }

// Does not check that the column exists. The row's length has to be verified first, as decode
// does.
double number(const Json& row, size_t column) {
  const Json& v = row[column];
  if (!v.is_number()) fail("palette column " + std::to_string(column) + " is not a number");
  return v.get<double>();
}

bool positiveFinite(double v) { return std::isfinite(v) && v > 0; }

// Rounds down before testing, so 2.7 becomes 2 but 0.5 becomes 0 and counts as absent.
std::optional<double> flooredPositive(double v) {
  const double f = std::floor(v);
  if (std::isfinite(f) && f > 0) return f;
  return std::nullopt;
}

// Decodes palette rows on demand and remembers them. It holds references to the two JSON lists, so
// the file must outlive the decoder and stay unchanged meanwhile.
class PaletteDecoder {
 public:
  PaletteDecoder(const Json& strings, const Json& palette) : strings_(strings), palette_(palette) {
    // The cache gets its full size here and never grows, so references returned by row stay valid
    // as long as the decoder lives.
    cache_.resize(palette.size());
  }

  // The decoded appearance of one palette row, built on first use.
  const MapObject& row(const Json& index) {
    if (!index.is_number()) fail("palette index is not a number");
    const double i = index.get<double>();
    // Written as a negated range so that a value that is not a number fails as well. The
    // comparison with its floor rejects fractions such as 1.5 before the cast to an index.
    if (!(i >= 0 && i < static_cast<double>(palette_.size())) || std::floor(i) != i) {
      fail("palette index " + js::numberToString(i) + " out of range");
    }
    const size_t at = static_cast<size_t>(i);
    if (!cache_[at]) cache_[at] = decode(palette_[at], at);
    return *cache_[at];
  }

 private:
  // Palette rows hold no texts themselves: the number in the column is an index into the text
  // table. The result refers to the JSON and is not a copy.
  const std::string& text(const Json& row, size_t column) {
    const double i = number(row, column);
    if (!(i >= 0 && i < static_cast<double>(strings_.size())) || std::floor(i) != i) {
      fail("string index out of range in palette column " + std::to_string(column));
    }
    const Json& s = strings_[static_cast<size_t>(i)];
    if (!s.is_string()) fail("string table entry is not a text");
    return s.get_ref<const std::string&>();
  }

  // An empty text stands for a value that is not set.
  std::optional<std::string> textOrAbsent(const Json& row, size_t column) {
    const std::string& t = text(row, column);
    if (t.empty()) return std::nullopt;
    return t;
  }

  MapObject decode(const Json& row, size_t at) {
    // Checked before anything else, because the column reads below rely on the row having its full
    // length.
    if (!row.is_array() || row.size() != kMapPaletteColumns) {
      fail("palette row " + std::to_string(at) + " does not hold 33 numbers");
    }
    MapObject o;
    o.type = text(row, 0);
    o.layer = text(row, 1);
    if (auto src = textOrAbsent(row, 2)) o.spriteSrc = resolveMapAssetPath(*src);
    o.sx = number(row, 3);
    o.sy = number(row, 4);
    o.sw = number(row, 5);
    o.sh = number(row, 6);
    o.scale = number(row, 7);
    o.collision = number(row, 8) == 1;
    // In this and the next column 0 means not set, so the object's optional value stays empty.
    if (const double v = number(row, 9); v != 0) o.frameCount = v;
    if (const double v = number(row, 10); v != 0) o.animSpeed = v;
    o.enemyType = textOrAbsent(row, 11);
    // The stats are JSON stored as text inside the text table, so they are parsed a second time.
    // The shared pointer lets all objects of this palette row use one parsed value.
    if (auto statsText = textOrAbsent(row, 12)) {
      Json stats = readJsonText(*statsText);
      if (stats.is_discarded()) fail("enemyStats of palette row " + std::to_string(at) + " is not JSON");
      o.enemyStats = std::make_shared<const Json>(std::move(stats));
    }
    o.flipX = number(row, 13) == 1;
    if (const double v = number(row, 14); v != 0 && std::isfinite(v)) o.layerOrder = v;
    if (const double v = number(row, 15); positiveFinite(v)) o.lightRadius = v;
    if (const double v = number(row, 16); positiveFinite(v)) o.lightIntensity = v;
    if (const double v = number(row, 17); positiveFinite(v)) o.lightFlicker = v;
    if (const double v = number(row, 18); positiveFinite(v)) o.lightFalloff = v;
    o.lightColor = textOrAbsent(row, 19);
    // Unknown names are passed over without an error and leave the field unset. Portal type and
    // tree view below work the same way.
    if (const std::string& shape = text(row, 20); shape == "cone" || shape == "radial") o.lightShape = shape;
    // Direction, cone and darkness keep 0: every decoded object carries them.
    if (const double v = number(row, 21); std::isfinite(v)) o.lightDirection = v;
    if (const double v = number(row, 22); std::isfinite(v)) o.lightConeAngle = v;
    if (const double v = number(row, 23); std::isfinite(v)) o.lightConeSoftness = v;
    if (const double v = number(row, 24); std::isfinite(v)) o.roomDarkness = v;
    if (const std::string& portal = text(row, 25); isExpeditionPortalType(portal)) o.portalType = portal;
    if (const double v = number(row, 26); positiveFinite(v)) o.portalRadius = v;
    // These tiers count from 1, so 0 or less means no requirement.
    o.evolutionRequired = flooredPositive(number(row, 27));
    o.nestTierRequired = flooredPositive(number(row, 28));
    if (const std::string& view = text(row, 29); view == "base" || view == "desert" || view == "archivist") {
      o.sunflowerTreeView = view;
    }
    o.nestTierHiddenAt = flooredPositive(number(row, 30));
    o.fishMarketUnlockedRequired = number(row, 31) == 1;
    o.flipY = number(row, 32) == 1;
    return o;
  }

  const Json& strings_;
  const Json& palette_;
  std::vector<std::optional<MapObject>> cache_;
};

// Accepts a key only if all of it is one integer that fits: "12" passes, while "12a", an empty key
// and a number too large for int give nothing.
std::optional<int> parseMapKey(const std::string& key) {
  int id = 0;
  const char* end = key.data() + key.size();
  auto [ptr, ec] = std::from_chars(key.data(), end, id);
  if (ec != std::errc() || ptr != end || key.empty()) return std::nullopt;
  return id;
}

double coordinate(const Json& row, size_t i) {
  if (!row[i].is_number()) fail("object row coordinate is not a number");
  return row[i].get<double>();
}

}  // namespace

// Paths outside the source folder are returned untouched. A query after '?' is ignored for the
// lookup, but a path the table does not know is returned whole, query included.
std::string resolveMapAssetPath(std::string_view path) {
  if (!path.starts_with(kSourcePrefix)) return std::string(path);
  const std::string lookup(path.substr(0, path.find('?')));
  const auto& table = assetTable();
  if (auto it = table.find(lookup); it != table.end()) return it->second;
  return std::string(path);
}

// The file name takes the same route as paths in the data, so "hell-tileset.png" gives
// "assets/tileset/hell-tileset.png". A name missing from the table comes back as its source path.
std::string mapTilesetUrl(std::string_view fileName) {
  const std::string path = std::string(kSourcePrefix) + "tileset/" + std::string(fileName);
  return resolveMapAssetPath(std::string_view(path));
}

MapObjectTable decodeMapDataFile(const Json& file) {
  if (!file.is_object()) fail("the file is not a JSON object");
  const auto strings = file.find("strings");
  const auto palette = file.find("palette");
  const auto objects = file.find("objects");
  // All three sections are verified before the decoder takes references to them.
  if (strings == file.end() || !strings->is_array()) fail("strings is not a list");
  if (palette == file.end() || !palette->is_array()) fail("palette is not a list");
  if (objects == file.end() || !objects->is_object()) fail("objects is not an object");

  PaletteDecoder decoder(*strings, *palette);
  MapObjectTable table;
  for (const auto& [key, rows] : objects->items()) {
    const std::optional<int> mapId = parseMapKey(key);
    // A key that is not an integer is skipped quietly, in contrast to a malformed row, which ends
    // the decoding.
    if (!mapId) continue;
    if (!rows.is_array()) fail("objects of map " + key + " is not a list");
    MapObjectList& list = table[*mapId];
    list.reserve(rows.size());
    const std::string idPrefix = std::to_string(*mapId) + "_";
    for (size_t index = 0; index < rows.size(); ++index) {
      const Json& row = rows[index];
      if (!row.is_array() || row.size() < 3) fail("an object row of map " + key + " is too short");
      // Makes a copy of the cached appearance, so the position, seed and id set below belong to
      // this object alone.
      MapObject object = decoder.row(row[2]);
      object.x = coordinate(row, 0);
      object.y = coordinate(row, 1);
      if (row.size() > 3) {
        if (!row[3].is_number()) fail("an object seed of map " + key + " is not a number");
        object.seed = row[3].get<double>();
      }
      // The index keeps ids apart when two objects share a position: the third object of map 4 at
      // 64, 128.5 is "4_2_64_128.5".
      object.id =
          idPrefix + std::to_string(index) + "_" + js::numberToString(object.x) + "_" + js::numberToString(object.y);
      list.push_back(std::move(object));
    }
  }
  return table;
}

}  // namespace qwib
