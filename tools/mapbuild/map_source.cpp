/*
 * Turns the text map sources into one JSON document with a string table, a palette of distinct
 * looks and the objects of each map. A Parser reads one source line by line and resolves its
 * options, defaults and tile names into placed objects; a Compiler then merges the parsed maps, so
 * that equal texts and equal looks are stored once and referred to by index. runMapbuild drives
 * the chain: tile index first, then the map files in name order, then the merged output. Faults
 * travel as exceptions up to runMapbuild, which prints them and returns 1. Seeds and tile picks
 * come from a hash, so equal input gives equal output.
 */
#include "tools/mapbuild/map_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace qwib::mapbuild {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr std::string_view kSourcePrefix = "/src/assets/";

// The returned views point into the line, so the source text must outlive them. A '#' opens a
// comment at the start of a word only: in "light color=#ffcc00 # lamp" the colour keeps its '#'
// and the last two words are dropped.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    const std::string_view word = line.substr(i, j - i);
    if (word.starts_with('#')) break;  // a comment runs to the end of the line
    out.push_back(word);
    i = j;
  }
  return out;
}

// A small deterministic hash for seeds and tile picks.
uint32_t mix(uint32_t a, uint32_t b, uint32_t c) {
  // Unsigned arithmetic wraps modulo 2^32, so the result is the same on every platform. Changing a
  // constant here changes the derived seeds, tile picks, gaps and jitter of existing maps.
  uint32_t h = a * 374761393u + b * 668265263u + c * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Parses one source file. It holds a view of the text and a reference to the tile index, so both
// must outlive it, and run() moves the result out, so an instance serves for one run.
class Parser {
 public:
  Parser(std::string_view text, std::string fileName, const TileIndex& tiles) : text_(text), tiles_(tiles) {
    out_.file = std::move(fileName);
  }

  MapSource run() {
    size_t start = 0;
    // The "<=" lets an empty text, or the empty rest after a final newline, pass through once as a
    // blank line, which statement() ignores.
    while (start <= text_.size()) {
      const size_t end = text_.find('\n', start);
      const std::string_view line =
          text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      // Counted before the statement is read, so numbers start at 1. tiles() also feeds this
      // number to its hash.
      ++lineNo_;
      statement(words(line));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    // Reached with no map id when the file holds nothing but blank lines and comments, since
    // another statement would already have failed in statement().
    if (out_.mapId < 0) fail("the file names no map (a line \"map <id>\")");
    return std::move(out_);
  }

 private:
  using Options = std::map<std::string, std::string, std::less<>>;

  [[noreturn]] void fail(const std::string& what) const {
    throw MapSourceError(out_.file + ":" + std::to_string(lineNo_) + ": " + what);
  }

  // Handles one line. "map" must come first because tiles() hashes the map id; "defaults" only
  // updates state; the other kinds add objects and then have their options checked for leftovers.
  void statement(const std::vector<std::string_view>& w) {
    if (w.empty()) return;
    const std::string_view kind = w[0];
    if (kind == "map") {
      if (out_.mapId >= 0) fail("a second \"map\" line");
      if (w.size() != 2) fail("expected \"map <id>\"");
      out_.mapId = static_cast<int>(integer(w[1], "map id"));
      if (out_.mapId < 0) fail("a map id is not negative");
      return;
    }
    if (out_.mapId < 0) fail("the first statement must be \"map <id>\"");
    Options options = parseOptions(w);
    if (kind == "defaults") {
      // Defaults apply from this line on: a later "defaults" line replaces the keys it names,
      // keeps the others, and leaves objects already placed as they are.
      for (auto& [key, value] : options) defaults_[key] = value;
      return;
    }
    // emplace leaves an existing key alone, so the statement's own option wins. After "defaults
    // layer=foreground", "sprite layer=ysort" stays ysort.
    for (const auto& [key, value] : defaults_) options.emplace(key, value);
    used_.clear();
    if (kind == "sprite") {
      sprite(options);
    } else if (kind == "tiles") {
      tiles(options);
    } else if (kind == "collision" || kind == "fishing") {
      box(options, kind == "collision");
    } else if (kind == "light") {
      light(options);
    } else if (kind == "portal") {
      portal(options);
    } else if (kind == "lighting") {
      lighting(options);
    } else {
      fail("unknown statement \"" + std::string(kind) + "\"");
    }
    // A handler marks the options it looks up through get(), so an unmarked key is misspelt or
    // belongs to another kind. Keys named in the defaults are let through, because one defaults
    // line serves statements of different kinds.
    for (const auto& [key, value] : options) {
      const bool fromDefaults = defaults_.count(key) > 0;
      if (!used_.count(key) && !fromDefaults) fail("\"" + key + "\" does not apply to " + std::string(kind));
    }
  }

  // Splits at the first '=', so a value may itself contain '='. A bare word such as "solid" gets
  // an empty value, which flag() reads as true.
  Options parseOptions(const std::vector<std::string_view>& w) {
    Options options;
    for (size_t i = 1; i < w.size(); ++i) {
      const std::string_view word = w[i];
      const size_t eq = word.find('=');
      std::string key(eq == std::string_view::npos ? word : word.substr(0, eq));
      std::string value(eq == std::string_view::npos ? "" : word.substr(eq + 1));
      if (key.empty()) fail("an option without a name");
      if (!options.emplace(std::move(key), std::move(value)).second) fail("\"" + std::string(word) + "\" given twice");
    }
    return options;
  }

  // Looking up an option also records it as used, which is what keeps statement() from rejecting
  // it. Read options through here rather than straight from the map. The pointer lives as long as
  // the option map.
  const std::string* get(const Options& o, std::string_view key) {
    auto it = o.find(key);
    if (it == o.end()) return nullptr;
    used_.insert(std::string(key));
    return &it->second;
  }

  // The whole text must be a number: "12px", an empty value and a leading '+' all fail. from_chars
  // ignores the locale, but it does accept "inf" and "nan", hence the isfinite test.
  double number(std::string_view text, std::string_view what) const {
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) {
      fail(std::string(what) + ": \"" + std::string(text) + "\" is not a number");
    }
    return v;
  }

  // Tests the value and not the spelling, so "3.0" passes and "3.5" fails.
  double integer(std::string_view text, std::string_view what) const {
    const double v = number(text, what);
    if (std::floor(v) != v) fail(std::string(what) + " must be a whole number");
    return v;
  }

  // An empty piece fails in number(), so "1,,2" and a trailing comma are errors and not zeros. The
  // count is compared once all pieces have been read.
  std::vector<double> numbers(std::string_view text, size_t count, std::string_view what) const {
    std::vector<double> out;
    size_t start = 0;
    while (true) {
      const size_t comma = text.find(',', start);
      out.push_back(
          number(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), what));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (out.size() != count) fail(std::string(what) + " takes " + std::to_string(count) + " numbers");
    return out;
  }

  // The fallback stands in for an absent option only; one given without a value is an error.
  double numberOr(const Options& o, std::string_view key, double fallback) {
    const std::string* v = get(o, key);
    return v ? number(*v, key) : fallback;
  }

  // The false spellings let a statement switch off a flag that the defaults switch on, as in
  // "solid=false" after "defaults solid".
  bool flag(const Options& o, std::string_view key) {
    const std::string* v = get(o, key);
    if (!v) return false;
    if (v->empty() || *v == "true" || *v == "1") return true;
    if (*v == "false" || *v == "0") return false;
    fail("\"" + std::string(key) + "\" is a flag (no value, or true/false)");
  }

  // at=x,y (the bottom centre) or area=left,top,width,height.
  void placement(const Options& o, double& x, double& y, double* width = nullptr, double* height = nullptr) {
    const std::string* at = get(o, "at");
    // Callers that pass no width do not look up area=, so it stays unmarked and statement()
    // reports it unless the defaults name it.
    const std::string* area = width ? get(o, "area") : nullptr;
    if (at && area) fail("give either at= or area=, not both");
    if (area) {
      const auto a = numbers(*area, 4, "area");
      // Converts a top-left rectangle to its bottom centre: area=10,20,100,40 gives x = 10 + 50 =
      // 60 and y = 20 + 40 = 60.
      x = a[0] + a[2] / 2, y = a[1] + a[3];
      *width = a[2], *height = a[3];
      // Options merged from the defaults count here too, so a default size= clashes with area=
      // just like one written on the line.
      if (get(o, "size")) fail("area= already gives the size");
      return;
    }
    if (!at) fail(width ? "missing at=x,y or area=left,top,width,height" : "missing at=x,y");
    const auto p = numbers(*at, 2, "at");
    x = p[0], y = p[1];
    if (width) {
      const std::string* size = get(o, "size");
      if (!size) fail("missing size=width,height");
      const auto s = numbers(*size, 2, "size");
      *width = s[0], *height = s[1];
    }
  }

  // Reads the options shared by sprites, tiles, boxes, lights and portals. Trunk boxes and the
  // lighting line skip it and set their layer directly, so an option added here does not reach
  // them.
  void common(const Options& o, Appearance& a, const char* defaultLayer) {
    const std::string* layer = get(o, "layer");
    a.layer = layer ? *layer : defaultLayer;
    if (a.layer != "background" && a.layer != "ysort" && a.layer != "foreground") {
      fail("layer must be background, ysort or foreground");
    }
    a.layerOrder = numberOr(o, "order", 0);
    a.evolutionRequired = numberOr(o, "evolution", 0);
    a.nestTierRequired = numberOr(o, "nestTier", 0);
    a.nestTierHiddenAt = numberOr(o, "hiddenAtNestTier", 0);
    a.fishMarketUnlockedRequired = flag(o, "fishMarket");
    if (const std::string* view = get(o, "view")) {
      if (*view != "base" && *view != "desert" && *view != "archivist") fail("view must be base, desert or archivist");
      a.sunflowerTreeView = *view;
    }
  }

  // Appends one object. A given seed goes to everything the statement places, so all cells of a
  // fill share it; without one the seed stays empty and Compiler derives it from the object's
  // position in the map.
  void add(Appearance look, double x, double y, const Options& o) {
    PlacedObject p;
    p.look = std::move(look);
    p.x = x, p.y = y;
    if (const std::string* seed = get(o, "seed")) {
      p.seed = number(*seed, "seed");
      if (*p.seed < 0 || *p.seed > 1) fail("a seed lies in 0..1");
    }
    p.line = lineNo_;
    out_.objects.push_back(std::move(p));
  }

  // A source rectangle in one form, whether it came from the tile index or from sheet= and rect=,
  // so that the code after it need not care which.
  struct Source {
    std::string sheet;
    double x, y, w, h, frames, ms;
  };

  Source tileSource(const Options& o, std::string_view name) {
    auto it = tiles_.find(name);
    if (it == tiles_.end()) fail("unknown tile \"" + std::string(name) + "\" (see assets/tiles/INDEX.md)");
    const TileRect& t = it->second;
    return Source{t.sheet, t.x, t.y, t.w, t.h, t.frames, t.ms};
  }

  // tile=NAME (or NAME|NAME|... for tiles), or sheet=PATH rect=sx,sy,w,h.
  std::vector<Source> sources(const Options& o) {
    const std::string* tile = get(o, "tile");
    const std::string* rect = get(o, "rect");
    const std::string* sheet = get(o, "sheet");
    // All three options were looked up before this test, so each is marked as used whichever
    // branch follows.
    if (tile && rect) fail("give either tile= or rect=, not both");
    std::vector<Source> out;
    if (tile) {
      if (sheet && !rect) used_.insert("sheet");  // a default sheet does not matter for named tiles
      size_t start = 0;
      while (true) {
        // Cuts the list at the bars. A name may be repeated to raise its share in a fill: with
        // "grass|grass|stone" two of the three picks are grass.
        const size_t bar = tile->find('|', start);
        out.push_back(tileSource(
            o, std::string_view(*tile).substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
      }
      return out;
    }
    if (!rect) fail("missing tile=NAME or rect=sx,sy,w,h");
    if (!sheet) fail("rect= needs sheet=PATH (under dist/assets/)");
    const auto r = numbers(*rect, 4, "rect");
    // One frame and no frame time: a plain rectangle stands still unless frames= and ms= say
    // otherwise.
    out.push_back(Source{*sheet, r[0], r[1], r[2], r[3], 1, 0});
    return out;
  }

  Appearance spriteLook(const Options& o, const Source& s) {
    Appearance a;
    a.type = "sprite_custom";
    common(o, a, "background");
    a.spriteSrc = std::string(kSourcePrefix) + s.sheet;
    a.sx = s.x, a.sy = s.y, a.sw = s.w, a.sh = s.h;
    a.scale = numberOr(o, "scale", 1);
    if (a.scale <= 0) fail("scale must be positive");
    a.collision = flag(o, "solid");
    a.flipX = flag(o, "flipX");
    a.flipY = flag(o, "flipY");
    // A source with one frame is stored as 0 frames, not 1, and its frame time as 0 as well.
    // Explicit frames= and ms= win over the tile index.
    a.frameCount = numberOr(o, "frames", s.frames > 1 ? s.frames : 0);
    a.animSpeed = numberOr(o, "ms", s.frames > 1 ? s.ms : 0);
    return a;
  }

  void sprite(const Options& o) {
    const std::vector<Source> list = sources(o);
    if (list.size() != 1) fail("a sprite takes one tile");
    double x = 0, y = 0;
    placement(o, x, y);
    // The trunk box goes in right after the sprite, at the same foot point. It is an object of its
    // own, so adding a trunk shifts the derived seeds of the objects that follow in the map.
    const std::optional<Appearance> trunkBox = trunk(o);
    add(spriteLook(o, list[0]), x, y, o);
    if (trunkBox) add(*trunkBox, x, y, o);
  }

  // trunk=w,h: a solid box of that size standing on the sprite's foot.
  std::optional<Appearance> trunk(const Options& o) {
    // The box bypasses common(), so layer, order and the unlock conditions given on the statement
    // affect the sprite or tile but not its trunk.
    const std::string* t = get(o, "trunk");
    if (!t) return std::nullopt;
    const auto size = numbers(*t, 2, "trunk");
    if (size[0] <= 0 || size[1] <= 0) fail("a trunk needs a positive size");
    Appearance a;
    a.type = "collision_box";
    a.layer = "background";
    a.sw = size[0], a.sh = size[1], a.scale = 1;
    a.collision = true;
    return a;
  }

  // Fills an area edge to edge with tiles (bottom-centre anchored cells).
  void tiles(const Options& o) {
    const std::vector<Source> list = sources(o);
    const std::string* area = get(o, "area");
    if (!area) fail("tiles needs area=left,top,width,height");
    const auto a = numbers(*area, 4, "area");
    const double scale = numberOr(o, "scale", 1);
    if (scale <= 0) fail("scale must be positive");
    // The first tile sets the cell size. The others must match it after scaling, because a single
    // grid serves the whole list.
    const double cellW = list[0].w * scale, cellH = list[0].h * scale;
    for (const Source& s : list) {
      if (s.w * scale != cellW || s.h * scale != cellH) fail("the tiles of one fill must share a size");
    }
    // Tiles touch by default. A step below the cell size makes them overlap and a larger one
    // leaves gaps; a step of zero would never leave the loops below, hence the check.
    double stepX = cellW, stepY = cellH;
    if (const std::string* step = get(o, "step")) {
      const auto st = numbers(*step, 2, "step");
      stepX = st[0], stepY = st[1];
      if (stepX <= 0 || stepY <= 0) fail("step must be positive");
    }
    // Built once, in the order of the list, so that the pick below can index it directly.
    const std::vector<Appearance> looks = [&] {
      std::vector<Appearance> out;
      for (const Source& s : list) out.push_back(spriteLook(o, s));
      return out;
    }();
    // chance=p keeps a cell with probability p, jitter=dx,dy moves it by up to that much:
    // both drawn from a hash of the map, the line and the cell, so every build is the same.
    const double chance = numberOr(o, "chance", 1);
    if (chance <= 0 || chance > 1) fail("chance lies in 0..1 (above 0)");
    double jitterX = 0, jitterY = 0;
    if (const std::string* j = get(o, "jitter")) {
      const auto jt = numbers(*j, 2, "jitter");
      // Rounded down to whole units, because the offset below is drawn from whole steps:
      // jitter=1.9,0 acts as 1,0.
      jitterX = std::floor(jt[0]), jitterY = std::floor(jt[1]);
      if (jitterX < 0 || jitterY < 0) fail("jitter is not negative");
    }
    const std::optional<Appearance> trunkBox = trunk(o);
    // The line number is part of the hash, so inserting or removing a line above a fill changes
    // its picks, gaps and jitter even when the statement itself is untouched.
    const uint32_t mapKey = static_cast<uint32_t>(out_.mapId), lineKey = static_cast<uint32_t>(lineNo_);
    // Numbers the grid cells across all rows. It advances in the loop header, so a cell dropped by
    // chance still uses up its number and a change of chance leaves the look and jitter of the
    // remaining cells alone.
    uint32_t cell = 0;
    // Only whole cells are placed: an area 100 wide with 32 wide tiles gets three columns, at 0,
    // 32 and 64, since 96 + 32 passes the edge. The small tolerance keeps the last cell when
    // fractional steps add up to slightly too much.
    for (double top = a[1]; top + cellH <= a[1] + a[3] + 1e-9; top += stepY) {
      for (double left = a[0]; left + cellW <= a[0] + a[2] + 1e-9; left += stepX, ++cell) {
        // Each cell owns four hash inputs, cell * 4 plus 0 to 3, for the pick, the chance, the x
        // offset and the y offset, so the draws do not repeat one another. Dividing by 2^32 maps
        // the hash to 0 up to, but not including, 1.
        if (chance < 1 && mix(mapKey, lineKey, cell * 4 + 1) / 4294967296.0 >= chance) continue;
        const size_t pick = looks.size() == 1 ? 0 : mix(mapKey, lineKey, cell * 4) % looks.size();
        const auto offset = [&](double range, uint32_t salt) {
          if (range == 0) return 0.0;
          // A range of 3 gives a span of 7, so the remainder runs from 0 to 6 and the offset from
          // -3 to 3, both ends included.
          const uint32_t span = static_cast<uint32_t>(2 * range + 1);
          return static_cast<double>(mix(mapKey, lineKey, cell * 4 + salt) % span) - range;
        };
        const double x = left + cellW / 2 + offset(jitterX, 2), y = top + cellH + offset(jitterY, 3);
        add(looks[pick], x, y, o);
        if (trunkBox) add(*trunkBox, x, y, o);
      }
    }
  }

  // Serves both collision boxes and fishing zones. For a fishing zone the test of solid stops
  // before flag() is called, so solid= on it is rejected as not applying, unless the defaults name
  // it.
  void box(const Options& o, bool solid) {
    Appearance a;
    a.type = solid ? "collision_box" : "fishing_zone";
    common(o, a, "background");
    double x = 0, y = 0, w = 0, h = 0;
    placement(o, x, y, &w, &h);
    if (w <= 0 || h <= 0) fail("a box needs a positive size");
    a.sw = w, a.sh = h, a.scale = 1;
    // "collision solid=false" keeps a box that blocks nothing (a fishing zone on the fishing floors).
    a.collision = solid && (o.count("solid") == 0 || flag(o, "solid"));
    add(std::move(a), x, y, o);
  }

  void light(const Options& o) {
    Appearance a;
    a.type = "light_source";
    common(o, a, "background");
    double x = 0, y = 0;
    placement(o, x, y);
    a.lightRadius = numberOr(o, "radius", 0);
    // The fallback of 0 makes a missing radius and a radius that is not positive end in the same
    // error.
    if (a.lightRadius <= 0) fail("a light needs radius=");
    a.lightIntensity = numberOr(o, "intensity", 0);
    a.lightFlicker = numberOr(o, "flicker", 0);
    a.lightFalloff = numberOr(o, "falloff", 0);
    if (const std::string* color = get(o, "color")) a.lightColor = *color;
    if (const std::string* shape = get(o, "shape")) {
      if (*shape != "cone" && *shape != "radial") fail("shape must be cone or radial");
      a.lightShape = *shape;
    }
    a.lightDirection = numberOr(o, "direction", 0);
    a.lightConeAngle = numberOr(o, "cone", 0);
    a.lightConeSoftness = numberOr(o, "softness", 0);
    add(std::move(a), x, y, o);
  }

  void portal(const Options& o) {
    static const std::set<std::string, std::less<>> kTypes = {
        "enter_expedition", "enter_fish_market", "enter_aquarium",    "return_hub",
        "next_floor",       "secret_room_enter", "secret_room_return"};
    Appearance a;
    a.type = "expedition_portal";
    common(o, a, "background");
    const std::string* type = get(o, "type");
    // The null test comes first, so a missing type= never reaches the set lookup.
    if (!type || !kTypes.count(*type)) fail("a portal needs type= one of the seven portal types");
    a.portalType = *type;
    double x = 0, y = 0;
    placement(o, x, y);
    // The size used when no size= is given.
    a.sw = 140, a.sh = 140;
    if (const std::string* size = get(o, "size")) {
      const auto s = numbers(*size, 2, "size");
      a.sw = s[0], a.sh = s[1];
    }
    a.scale = 1;
    a.portalRadius = numberOr(o, "radius", 0);
    add(std::move(a), x, y, o);
  }

  // Room lighting is stored as an object at 0,0, so it travels in the same rows as everything
  // else. It takes a place in the order, and adding or removing it shifts the derived seeds of
  // later objects.
  void lighting(const Options& o) {
    for (const PlacedObject& p : out_.objects) {
      if (p.look.type == "lighting_settings") fail("a map has one lighting line at most");
    }
    Appearance a;
    a.type = "lighting_settings";
    a.layer = "background";
    const std::string* darkness = get(o, "darkness");
    if (!darkness) fail("lighting needs darkness=");
    a.roomDarkness = number(*darkness, "darkness");
    add(std::move(a), 0, 0, o);
  }

  std::string_view text_;
  const TileIndex& tiles_;
  MapSource out_;
  int lineNo_ = 0;
  // Options from the "defaults" lines read so far, merged into each later statement.
  Options defaults_;
  // Option names looked up during the current statement; cleared before each handler runs.
  std::set<std::string, std::less<>> used_;
};

// Builds the output from parsed maps. The string table and palette are shared by all maps and
// palette_ is moved out at the end, so an instance serves for one compile().
class Compiler {
 public:
  Json compile(const std::vector<MapSource>& maps) {
    // Reserves index 0 for the empty string, so an unset text in a palette row is always 0. It has
    // to run before any other text is added.
    text("");
    // Sorted by id, so the output follows map ids and not file names; renaming a source does not
    // reorder it. The pointers refer to the caller's vector, which stays unchanged meanwhile.
    std::map<int, const MapSource*> byId;
    for (const MapSource& m : maps) {
      if (!byId.emplace(m.mapId, &m).second) {
        throw MapSourceError(m.file + ": map " + std::to_string(m.mapId) + " is also defined in " +
                             byId[m.mapId]->file);
      }
    }
    Json objects = Json::object();
    for (const auto& [mapId, source] : byId) {
      Json rows = Json::array();
      uint32_t index = 0;
      for (const PlacedObject& p : source->objects) {
        // A derived seed depends on the map id and the object's index, and is rounded to four
        // decimals to keep the file short: a hash of 1234567890 gives 0.28744..., stored as
        // 0.2874. Rounding can reach 1, which the 0..1 range allows.
        const double seed =
            p.seed ? *p.seed
                   : std::round(mix(static_cast<uint32_t>(mapId), index, 0x5eed) / 4294967296.0 * 10000) / 10000;
        rows.push_back(Json::array({value(p.x), value(p.y), paletteIndex(p.look), value(seed)}));
        ++index;
      }
      objects[std::to_string(mapId)] = std::move(rows);
    }
    Json file = Json::object();
    // The tables are complete only after the loop above, which fills them through paletteIndex().
    file["strings"] = strings_;
    file["palette"] = std::move(palette_);
    file["objects"] = std::move(objects);
    return file;
  }

 private:
  // Whole numbers are stored as integers, so 32.0 is written as 32. The limit is 2^53, below which
  // a double holds every whole number exactly and the cast cannot overflow.
  static Json value(double v) {
    if (std::floor(v) == v && std::abs(v) < 9007199254740992.0) return static_cast<int64_t>(v);
    return v;
  }

  // Returns the index of a text and appends it on first sight. emplace changes nothing for a known
  // text, so the size passed in counts only when the text is new.
  size_t text(const std::string& s) {
    auto [it, added] = stringIndex_.emplace(s, strings_.size());
    if (added) strings_.push_back(s);
    return it->second;
  }

  // Returns the palette index of a look, adding a row if no equal one exists. A row carries no
  // field names, so the position is all that tells a reader which value is which: inserting or
  // swapping entries changes the file format.
  size_t paletteIndex(const Appearance& a) {
    Json row = Json::array({text(a.type),
                            text(a.layer),
                            text(a.spriteSrc),
                            value(a.sx),
                            value(a.sy),
                            value(a.sw),
                            value(a.sh),
                            value(a.scale),
                            a.collision ? 1 : 0,
                            value(a.frameCount),
                            value(a.animSpeed),
                            text(a.enemyType),
                            text(a.enemyStats),
                            a.flipX ? 1 : 0,
                            value(a.layerOrder),
                            value(a.lightRadius),
                            value(a.lightIntensity),
                            value(a.lightFlicker),
                            value(a.lightFalloff),
                            text(a.lightColor),
                            text(a.lightShape),
                            value(a.lightDirection),
                            value(a.lightConeAngle),
                            value(a.lightConeSoftness),
                            value(a.roomDarkness),
                            text(a.portalType),
                            value(a.portalRadius),
                            value(a.evolutionRequired),
                            value(a.nestTierRequired),
                            text(a.sunflowerTreeView),
                            value(a.nestTierHiddenAt),
                            a.fishMarketUnlockedRequired ? 1 : 0,
                            a.flipY ? 1 : 0});
    // The dumped row serves as the key, so two looks are equal when they would be written alike.
    // It must be made before the row is moved into the palette.
    const std::string key = row.dump();
    auto [it, added] = paletteKeys_.emplace(key, palette_.size());
    if (added) palette_.push_back(std::move(row));
    return it->second;
  }

  Json strings_ = Json::array();
  // Maps each text to its position in strings_; both grow together in text().
  std::map<std::string, size_t> stringIndex_;
  Json palette_ = Json::array();
  // Maps a dumped row to its position in palette_.
  std::map<std::string, size_t> paletteKeys_;
};

// Reads the bytes unchanged, which the comparison with the existing output in runMapbuild() relies
// on.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MapSourceError("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

MapSource parseMapSource(std::string_view text, const std::string& fileName, const TileIndex& tiles) {
  return Parser(text, fileName, tiles).run();
}

nlohmann::ordered_json compileMapData(const std::vector<MapSource>& maps) { return Compiler().compile(maps); }

// A missing directory counts as one without maps and yields a valid document with empty objects.
// Subdirectories are not searched.
nlohmann::ordered_json compileMapDirectory(const std::string& mapsDir, const TileIndex& tiles) {
  std::vector<fs::path> files;
  if (fs::is_directory(mapsDir)) {
    for (const auto& entry : fs::directory_iterator(mapsDir)) {
      if (entry.is_regular_file() && entry.path().extension() == ".map") files.push_back(entry.path());
    }
  }
  // The directory iterator gives no fixed order; sorting makes it repeatable which fault is
  // reported first.
  std::sort(files.begin(), files.end());
  std::vector<MapSource> maps;
  for (const fs::path& f : files) {
    // Errors name the source with its directory, such as "maps/12.map", and not by its full path.
    maps.push_back(parseMapSource(readFile(f), (fs::path(mapsDir).filename() / f.filename()).string(), tiles));
  }
  return compileMapData(maps);
}

TileIndex readTileIndex(const std::string& assetsDir) {
  const fs::path index = fs::path(assetsDir) / "tiles" / "INDEX.md";
  // Without an index, maps that use rect= still compile, while a tile= name fails as unknown.
  return fs::exists(index) ? parseTileIndex(readFile(index)) : TileIndex{};
}

nlohmann::ordered_json compileAssetMaps(const std::string& assetsDir) {
  return compileMapDirectory((fs::path(assetsDir) / "maps").string(), readTileIndex(assetsDir));
}

int runMapbuild(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::cerr << "usage: qwib-mapbuild <assets dir> <output file>\n";
    return 2;
  }
  // Covers tile index, JSON and file system errors as well as source errors, so all of them end in
  // a message and exit code 1.
  try {
    // Compiled in full before the output is opened, so a faulty source leaves the previous file as
    // it was.
    const std::string text = compileAssetMaps(args[0]).dump();
    const fs::path out(args[1]);
    std::error_code ec;
    if (fs::exists(out, ec) && readFile(out) == text) return 0;  // unchanged: keep the time stamp
    if (out.has_parent_path()) fs::create_directories(out.parent_path());
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) throw MapSourceError("cannot write " + out.string());
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "qwib-mapbuild: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace qwib::mapbuild
