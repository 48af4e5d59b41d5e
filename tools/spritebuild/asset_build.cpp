/*
 * Builds sprite sheets from the .sprite files below an assets directory, then either writes them
 * out or prints an index of their tiles. Each source is parsed and its planned sheets are added to
 * its own. Each sheet is then drawn step by step, and its entries are checked once all of its
 * steps have run. Errors travel as exceptions up to runSpritebuild, and writing begins only after
 * every sheet has been built, so a bad source leaves the output directory untouched.
 */
#include "tools/spritebuild/asset_build.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "tools/spritebuild/atlas_json.h"
#include "tools/spritebuild/png_writer.h"

namespace qwib::spritebuild {

namespace fs = std::filesystem;

// A missing part throws without a place. When a generator lets that escape, buildSheet adds the
// file and line of its generate step.
const Image& GenContext::part(std::string_view name) const {
  const auto it = parts_.find(name);
  if (it == parts_.end()) throw std::runtime_error("the source has no part \"" + std::string(name) + "\"");
  return it->second;
}

// The image is a strip of frames side by side, and the entry stores the size of one frame: a 96 x
// 32 image with 3 frames is recorded as 32 x 32.
void GenContext::addTile(const std::string& name, int x, int y, const Image& img, int frames, int ms,
                         const std::string& note) {
  // The test for at least one frame comes first, since the remainder by zero is undefined.
  if (frames < 1 || img.width() % frames != 0) {
    throw std::runtime_error("tile \"" + name + "\": width " + std::to_string(img.width()) + " is not " +
                             std::to_string(frames) + " equal frames");
  }
  sheet_.replace(img, x, y);
  entries_.push_back({name, x, y, img.width() / frames, img.height(), frames, ms, note, false});
  // Bounds are checked by the builder, which knows the line to blame.
}

// A region only names a rectangle: it draws nothing, has one frame and no duration, and may lie
// over tiles, because the overlap check skips it.
void GenContext::addRegion(const std::string& name, int x, int y, int w, int h, const std::string& note) {
  entries_.push_back({name, x, y, w, h, 1, 0, note, true});
}

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Widths span all frames, and edges that merely touch do not count. A 32 pixel wide tile with 2
// frames at x 0 covers 0 to 63, so a neighbour at x 64 is fine.
bool overlaps(const SheetEntry& a, const SheetEntry& b) {
  return a.x < b.x + b.w * b.frames && b.x < a.x + a.w * a.frames && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A file that already holds these bytes is left alone, so its modification time changes only when
// its content does.
void writeIfChanged(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (fs::exists(path, ec)) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    if (s.str() == bytes) return;
  }
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

// The sheets a source's sheet sets plan, as if each had its "sheet" and "generate" lines.
std::vector<SheetSource> plannedSheets(const SpriteSource& source) {
  std::vector<SheetSource> out;
  for (const SheetSetStep& step : source.sheetSets) {
    const SheetSet set = findSheetSet(step.set);
    if (!set) throw SourceError(source.file, step.line, "unknown sheet set \"" + step.set + "\"");
    std::vector<PlannedSheet> plan;
    try {
      plan = set(step.args);
    } catch (const std::exception& e) {
      throw SourceError(source.file, step.line, "sheet set " + step.set + ": " + e.what());
    }
    for (PlannedSheet& p : plan) {
      // The path must stay below the output directory: relative, without ".." anywhere, and with
      // something before ".png". The length test comes first because the substr and the first
      // character rely on it.
      const bool pathOk = p.path.size() > 4 && p.path.substr(p.path.size() - 4) == ".png" && p.path[0] != '/' &&
                          p.path.find("..") == std::string::npos;
      if (!pathOk || p.width < 1 || p.height < 1)
        throw SourceError(source.file, step.line, "sheet set " + step.set + " plans a bad sheet \"" + p.path + "\"");
      SheetSource s;
      s.path = std::move(p.path);
      s.width = p.width;
      s.height = p.height;
      // The planned sheet and its step both carry the line of the sheet set, so later errors in
      // them point there.
      s.line = step.line;
      s.steps.emplace_back(GenerateStep{std::move(p.generator), std::move(p.args), step.line});
      out.push_back(std::move(s));
    }
  }
  return out;
}

}  // namespace

// Steps run in order on one image, so later ones draw over earlier ones. The list of lines must
// stay as long as the list of entries, because the checks at the end look up the line to blame by
// the entry's index.
BuiltSheet buildSheet(const SpriteSource& source, const SheetSource& sheet, const Palette& palette) {
  BuiltSheet out;
  out.path = sheet.path;
  out.sourceFile = source.file;
  out.atlasName = sheet.atlasName;
  out.image = Image(sheet.width, sheet.height);
  std::vector<int> lines;  // the source line of each entry
  for (const SheetStep& step : sheet.steps) {
    if (const auto* t = std::get_if<TileSource>(&step)) {
      if (!t->region) out.image.replace(t->pixels, t->x, t->y);
      out.entries.push_back({t->name, t->x, t->y, t->w, t->h, t->frames, t->ms, t->note, t->region});
      lines.push_back(t->line);
      continue;
    }
    const auto& g = std::get<GenerateStep>(step);
    const Generator gen = findGenerator(g.generator);
    if (!gen) throw SourceError(source.file, g.line, "unknown generator \"" + g.generator + "\"");
    GenContext ctx(palette, source.parts, out.image, out.entries, g.args);
    try {
      // An error that already names its source line passes through as it is; the handler below
      // would wrap it in a second location.
      gen(ctx);
    } catch (const SourceError&) {
      throw;
    } catch (const std::exception& e) {
      throw SourceError(source.file, g.line, "generator " + g.generator + ": " + e.what());
    }
    // Only the new slots get this line. With 2 entries before the generator and 5 after it, the
    // last 3 take the generator's line.
    lines.resize(out.entries.size(), g.line);
  }
  std::set<std::string> names;
  for (size_t i = 0; i < out.entries.size(); ++i) {
    const SheetEntry& e = out.entries[i];
    if (!isTileName(e.name)) throw SourceError(source.file, lines[i], "bad tile name \"" + e.name + "\"");
    if (!names.insert(e.name).second)
      throw SourceError(source.file, lines[i], "tile \"" + e.name + "\" is defined twice");
    // All frames must fit, not just the first: a 32 pixel wide tile with 3 frames at x 64 needs a
    // sheet at least 160 wide.
    if (e.x < 0 || e.y < 0 || e.w <= 0 || e.h <= 0 || e.x + e.w * e.frames > sheet.width || e.y + e.h > sheet.height) {
      throw SourceError(source.file, lines[i],
                        "tile \"" + e.name + "\" reaches outside its " + std::to_string(sheet.width) + " x " +
                            std::to_string(sheet.height) + " sheet");
    }
    if (e.region) continue;
    // Comparing with earlier entries covers each pair once and blames the one defined later.
    for (size_t j = 0; j < i; ++j) {
      if (!out.entries[j].region && overlaps(e, out.entries[j])) {
        throw SourceError(source.file, lines[i],
                          "tile \"" + e.name + "\" overlaps tile \"" + out.entries[j].name + "\"");
      }
    }
  }
  return out;
}

// Sheet paths must be unique over both directories, while tile names must be unique only across
// the sheets under "tiles". Either directory may be absent, but the palette is required.
std::vector<BuiltSheet> buildAllSheets(const std::string& assetsDir) {
  const fs::path root(assetsDir);
  const fs::path palettePath = root / "sprites" / "palette.txt";
  const Palette palette = Palette::parse(readFile(palettePath), "sprites/palette.txt");
  std::vector<BuiltSheet> sheets;
  std::set<std::string> paths;
  std::map<std::string, std::string> tileOwners;  // tile name → sheet path
  for (const char* dir : {"sprites", "tiles"}) {
    std::vector<fs::path> files;
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      if (e.is_regular_file() && e.path().extension() == ".sprite") files.push_back(e.path());
    }
    // Directory iteration has no fixed order. Sorting fixes the order of the sheets, and so of the
    // index, and decides which of two clashing files gets the blame.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string rel = fs::relative(file, root).generic_string();
      SpriteSource source = parseSpriteSource(readFile(file), rel, palette);
      // Planned sheets join the list before the loop below, so they go through the same drawing
      // and checks as sheets written out in the source.
      for (SheetSource& planned : plannedSheets(source)) source.sheets.push_back(std::move(planned));
      for (const SheetSource& s : source.sheets) {
        BuiltSheet b = buildSheet(source, s, palette);
        b.tileSet = std::string(dir) == "tiles";
        if (!paths.insert(b.path).second) throw SourceError(rel, s.line, "sheet " + b.path + " is written twice");
        if (b.tileSet) {
          for (const SheetEntry& e : b.entries) {
            // When the name is taken, emplace keeps the first owner, which the message then names.
            // Regions count as names here too.
            const auto [it, fresh] = tileOwners.emplace(e.name, b.path);
            if (!fresh) {
              throw SourceError(rel, s.line,
                                "tile \"" + e.name + "\" is also a tile of " + it->second +
                                    " (tile names are unique across the tile sets)");
            }
          }
        }
        sheets.push_back(std::move(b));
      }
    }
  }
  return sheets;
}

// The atlas is optional and lies beside its image: "a/b.png" gets "a/b.json", which refers to the
// image by file name alone, as "b.png".
void writeSheets(const std::vector<BuiltSheet>& sheets, const std::string& outDir) {
  const fs::path root(outDir);
  for (const BuiltSheet& s : sheets) {
    const std::vector<uint8_t> png = encodePng(s.image);
    writeIfChanged(root / s.path, std::string(png.begin(), png.end()));
    if (!s.atlasName.empty()) {
      fs::path json = root / s.path;
      json.replace_extension(".json");
      writeIfChanged(json, atlasJson(s.atlasName, fs::path(s.path).filename().string(), s.image.width(),
                                     s.image.height(), s.entries));
    }
  }
}

// Rows follow the order of the sheets and their entries without sorting, so unchanged sources give
// the same text.
std::string tileIndexMarkdown(const std::vector<BuiltSheet>& sheets) {
  std::ostringstream o;
  o << "# Tile index\n\n"
       "Every named tile of the tile sets: its sheet (under dist/assets/), its source rectangle in sheet\n"
       "pixels, and for animated tiles the frame count (frames lie side by side to the right of x) and a\n"
       "frame duration in ms. Written by `spritebuild --index assets` from assets/tiles/*.sprite; do not\n"
       "edit by hand (a test fails when it is out of date). Refer to tiles by name: a rectangle may move\n"
       "when the art is redrawn, a name stays. Each table row is\n"
       "`| name | sheet | x | y | w | h | frames | ms | note |`.\n\n"
       "A sheet tileset/<file> is the map data's sprite source \"/src/assets/tileset/<file>\" and is\n"
       "served at assets/tileset/<file>. The art is drawn for scale 2 (a 32 x 32 tile covers 64 x 64\n"
       "world pixels), bottom-centre anchored like every map object. Notes say which tiles are solid\n"
       "(give them a collision box) and suggest a light source for the ones that glow. Regions are\n"
       "names for parts of a bigger tile (nine-slices: _tl _t _tr _l _c _r _bl _b _br, 32 x 32 each).\n";
  for (const BuiltSheet& s : sheets) {
    if (!s.tileSet) continue;
    o << "\n## " << s.path << " (" << s.image.width() << " x " << s.image.height() << ", from " << s.sourceFile
      << ")\n\n| name | sheet | x | y | w | h | frames | ms | note |\n|---|---|---|---|---|---|---|---|---|\n";
    for (const SheetEntry& e : s.entries) {
      o << "| " << e.name << " | " << s.path << " | " << e.x << " | " << e.y << " | " << e.w << " | " << e.h << " | "
        << e.frames << " | " << e.ms << " | " << e.note << " |\n";
    }
  }
  return o.str();
}

// The arguments come without the program's name. The result is an exit code: 0 for success, 1 for
// a failed build, 2 for wrong usage. The index goes to standard output and errors to standard
// error, so the index can be redirected into a file.
int runSpritebuild(const std::vector<std::string>& args) {
  const char* usage =
      "usage: spritebuild <assets dir> <output dir>   draw every sheet into the output directory\n"
      "       spritebuild --index <assets dir>        print the tile index (assets/tiles/INDEX.md)\n";
  try {
    if (args.size() == 2 && args[0] == "--index") {
      std::cout << tileIndexMarkdown(buildAllSheets(args[1]));
      return 0;
    }
    // A leading dash is taken for a mistyped option and leads to the usage text instead of being
    // read as a directory. An empty first argument is harmless to this test, since index 0 of an
    // empty string reads as the null character.
    if (args.size() == 2 && args[0][0] != '-') {
      writeSheets(buildAllSheets(args[0]), args[1]);
      return 0;
    }
    std::cerr << usage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "spritebuild: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace qwib::spritebuild
