// The art build's rules: palette and source errors, sheet layout checks, the PNG it writes, and
// metadata that the game's own atlas reader accepts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/render/game_assets.h"
#include "game/render/sprite_atlas.h"
#include "game/render/sprite_sheet_frames.h"
#include "tools/spritebuild/asset_build.h"
#include "tools/spritebuild/atlas_json.h"
#include "tools/spritebuild/palette.h"
#include "tools/spritebuild/png_writer.h"
#include "tools/spritebuild/sprite_source.h"

namespace qwib::spritebuild {
namespace {

namespace fs = std::filesystem;

const char* kPalette = "# test\nink #1a1c2c\nsun #ffcc00\nglass #ffffff80\n";

std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(SpritebuildPalette, ParsesNamesAndColours) {
  const Palette p = Palette::parse(kPalette);
  EXPECT_EQ(p["sun"], (Rgba{0xff, 0xcc, 0x00, 0xff}));
  EXPECT_EQ(p["glass"].a, 0x80);
  EXPECT_EQ(p.names(), (std::vector<std::string>{"ink", "sun", "glass"}));
}

TEST(SpritebuildPalette, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"ink #1a1c2c\nink #000000\n", "palette.txt:2: colour \"ink\" is defined twice"},
      {"ink #1a1c2g\n", "palette.txt:1: \"#1a1c2g\" is not a colour #rrggbb or #rrggbbaa"},
      {"ink 1a1c2c\n", "palette.txt:1: \"1a1c2c\" is not a colour #rrggbb or #rrggbbaa"},
      {"ink #1a1c2c extra\n", "palette.txt:1: expected \"name #rrggbb\""},
      {"Ink #1a1c2c\n", "palette.txt:1: colour name \"Ink\" must be lower case letters, digits and _"},
      {"clear #00000000\n", "palette.txt:1: a colour may not be fully transparent ('.' is)"},
      {"# nothing\n", "palette.txt:1: the palette has no colours"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(errorOf([&] { Palette::parse(text); }), message) << text;
}

TEST(SpritebuildSource, GridsAreCheckedRowByRow) {
  const Palette p = Palette::parse(kPalette);
  const std::string head = "sheet a.png 8 8\nkey k ink\nkey s sun\n";
  const std::pair<std::string, std::string> cases[] = {
      {"tile dot 0 0 3 2\nkkk\nkk\n", "x.sprite:6: row 2 of tile \"dot\" has 2 pixels, expected 3"},
      {"tile dot 0 0 3 2\nkkk\n", "x.sprite:4: tile \"dot\" needs 2 rows, the file ends after 1"},
      {"tile dot 0 0 2 1\nkq\n", "x.sprite:5: unknown pixel key 'q' in row 1 of tile \"dot\""},
      {"tile dot 6 0 2 1 frames 2\nkkss\n", "x.sprite:4: tile \"dot\" reaches outside its 8 x 8 sheet"},
      {"tile Dot 0 0 1 1\nk\n", "x.sprite:4: tile name \"Dot\" must be lower case letters, digits and _"},
      {"tile dot 0 0 1 1 speed 3\nk\n", "x.sprite:4: unknown option \"speed\" (frames, ms)"},
      {"key k sun\n", "x.sprite:4: key 'k' is defined twice"},
      {"key . sun\n", "x.sprite:4: '.' is always transparent and cannot be a key"},
      {"key z moon\n", "x.sprite:4: no palette colour \"moon\""},
      {"blob 1\n", "x.sprite:4: unknown directive \"blob\""},
  };
  for (const auto& [body, message] : cases) {
    EXPECT_EQ(errorOf([&] { parseSpriteSource(head + body, "x.sprite", p); }), message) << body;
  }
  EXPECT_EQ(errorOf([&] { parseSpriteSource("tile a 0 0 1 1\nk\n", "x.sprite", p); }),
            "x.sprite:1: no sheet yet: start with \"sheet <file.png> <width> <height>\"");
  EXPECT_EQ(errorOf([&] { parseSpriteSource("sheet ../a.png 8 8\n", "x.sprite", p); }),
            "x.sprite:1: sheet path \"../a.png\" must be a relative path ending in .png");
}

TEST(SpritebuildSource, TilesAreDrawnAndListed) {
  const Palette p = Palette::parse(kPalette);
  const SpriteSource src = parseSpriteSource(
      "sheet s.png 8 4\nkey k ink\nkey s sun\n"
      "tile blink 0 0 2 2 frames 2 ms 90 -- Blink\nk.s.\n.kss\n"
      "region both 0 0 4 2\n",
      "x.sprite", p);
  const BuiltSheet sheet = buildSheet(src, src.sheets[0], p);
  EXPECT_EQ(sheet.image.at(0, 0), p["ink"]);
  EXPECT_EQ(sheet.image.at(1, 0), Rgba{});
  EXPECT_EQ(sheet.image.at(3, 1), p["sun"]);
  ASSERT_EQ(sheet.entries.size(), 2u);
  EXPECT_EQ(sheet.entries[0].frames, 2);
  EXPECT_EQ(sheet.entries[0].note, "Blink");
  EXPECT_TRUE(sheet.entries[1].region);
}

TEST(SpritebuildSource, OverlappingTilesAndUnknownGeneratorsFail) {
  const Palette p = Palette::parse(kPalette);
  const SpriteSource overlap =
      parseSpriteSource("sheet s.png 8 8\nkey k ink\ntile a 0 0 2 2\nkk\nkk\ntile b 1 1 2 2\nkk\nkk\n", "x.sprite", p);
  EXPECT_EQ(errorOf([&] { buildSheet(overlap, overlap.sheets[0], p); }), "x.sprite:6: tile \"b\" overlaps tile \"a\"");
  const SpriteSource gen = parseSpriteSource("sheet s.png 8 8\ngenerate dragons\n", "x.sprite", p);
  EXPECT_EQ(errorOf([&] { buildSheet(gen, gen.sheets[0], p); }), "x.sprite:2: unknown generator \"dragons\"");
}

TEST(SpritebuildPng, WritesRgbaWithoutColourSpaceChunks) {
  Image img(3, 2);
  img.set(0, 0, {255, 0, 0, 255});
  img.set(2, 1, {0, 0, 255, 128});
  const std::vector<uint8_t> png = encodePng(img);
  const std::vector<std::string> chunks = pngChunkTypes(png);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks.back(), "IEND");
  for (const char* banned : {"gAMA", "cHRM", "sRGB", "iCCP", "tIME"}) {
    EXPECT_EQ(std::count(chunks.begin(), chunks.end(), banned), 0) << banned;
  }
  EXPECT_EQ(png[25], 6);           // colour type: RGBA
  EXPECT_EQ(png[24], 8);           // 8 bits per channel
  EXPECT_EQ(encodePng(img), png);  // the same picture gives the same bytes
}

TEST(SpritebuildAtlas, MetadataReadsBackThroughTheGamesReader) {
  std::vector<SheetEntry> entries = {
      {"idle", 0, 0, 32, 32, 4, 120, "Idle", false},
      {"whole", 0, 0, 128, 64, 1, 0, "", true},  // regions are not animations
      {"walk", 0, 32, 32, 32, 12, 90, "Movement", false},
  };
  const std::string json = atlasJson("Test Sheet", "test.png", 384, 64, entries);
  const SpriteAtlas atlas = parseSpriteAtlas(json);
  EXPECT_EQ(atlas.frames.size(), 16u);
  const FrameList walk = selectAtlasFrames(atlas, {"(Movement)"});
  ASSERT_EQ(walk.size(), 12u);
  EXPECT_EQ(walk[10], (SpriteFrame{320, 32, 32, 32, 90}));
  const FrameList tagged = selectTagFrames(atlas, "movement");
  ASSERT_EQ(tagged.size(), 12u);
  EXPECT_EQ(tagged.front(), (SpriteFrame{0, 32, 32, 32, 90}));
  EXPECT_EQ(selectTagFrames(atlas, "Idle").size(), 4u);
  EXPECT_NE(json.find("\"Test Sheet (Movement) 15.ase\""), std::string::npos);
  EXPECT_NE(json.find("\"image\": \"test.png\""), std::string::npos);
}

std::string readText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(SpritebuildAssets, TheGamesArtBuildsAndItsIndexIsCurrent) {
  const std::string assets = std::string(QWIB_SOURCE_DIR) + "/assets";
  const std::vector<BuiltSheet> sheets = buildAllSheets(assets);
  EXPECT_EQ(readText(assets + "/tiles/INDEX.md"), tileIndexMarkdown(sheets))
      << "assets/tiles/INDEX.md is out of date: run spritebuild --index assets > assets/tiles/INDEX.md";
  auto sheet = [&](const std::string& path) -> const BuiltSheet* {
    for (const BuiltSheet& s : sheets) {
      if (s.path == path) return &s;
    }
    return nullptr;
  };
  // The layouts the game relies on.
  const BuiltSheet* pigeon = sheet("sprites/pigeon.png");
  ASSERT_NE(pigeon, nullptr);
  EXPECT_EQ(pigeon->image.width(), 128);
  EXPECT_EQ(pigeon->image.height(), 128);
  EXPECT_EQ(pigeon->atlasName, "Pidgeon Sprite Sheet");
  const BuiltSheet* bubbles = sheet("emotes/bubbles.png");
  ASSERT_NE(bubbles, nullptr);
  EXPECT_EQ(bubbles->entries.size(), 381u);
  ASSERT_NE(sheet("weather/rain.png"), nullptr);
  EXPECT_EQ(sheet("weather/rain.png")->image.height(), 3 * 64);
  // The sparrow: 60 frames in row 0, 5 in row 3 and 8 in row 4, each of 64 pixels and each a drawn bird.
  const BuiltSheet* sparrow = sheet("sprites/sparrow.png");
  ASSERT_NE(sparrow, nullptr);
  for (const auto& [row, frames] : {std::pair{0, 60}, std::pair{3, 5}, std::pair{4, 8}}) {
    for (int f = 0; f < frames; ++f)
      EXPECT_FALSE(sparrow->image.crop(f * 64, row * 64, 64, 64).empty()) << "row " << row << " frame " << f;
    EXPECT_TRUE(sparrow->image.crop(frames * 64, row * 64, 64, 64).empty()) << "row " << row;
  }
  // The monster's looks: every frame its animation row reads, through the game's own layout, shows
  // the monster, and the cells lie inside the sheet.
  struct Look {
    const char* path;
    int row;
    int width, height, cell;
  };
  for (const Look& look :
       {Look{"sprites/monster-idle.png", 0, 768, 96, 96}, Look{"sprites/monster-final.png", 2, 1728, 672, 96},
        Look{"sprites/monster-evolved2.png", 3, 512, 128, 64}}) {
    const BuiltSheet* s = sheet(look.path);
    ASSERT_NE(s, nullptr) << look.path;
    EXPECT_EQ(s->image.width(), look.width) << look.path;
    EXPECT_EQ(s->image.height(), look.height) << look.path;
    for (int f = 0; f < qwib::kMonsterAnimConfig[look.row].frames; ++f) {
      const auto cell = qwib::monsterFrameLayout(look.row, f, false, s->image.width(), s->image.height());
      ASSERT_TRUE(cell) << look.path;
      EXPECT_EQ(cell->sw, look.cell) << look.path;
      EXPECT_EQ(cell->sh, look.cell) << look.path;
      EXPECT_LE(cell->sx + cell->sw, look.width) << look.path << " " << f;
      EXPECT_FALSE(s->image.crop(cell->sx, cell->sy, cell->sw, cell->sh).empty()) << look.path << " frame " << f;
    }
  }
  // The collared dove through the game's own tag reader: 60 frames of 64 pixels, every list the
  // drawing asks for present, the flight loop the second "Fly" tag, each frame showing the dove.
  const BuiltSheet* dove = sheet("sprites/collared_dove.png");
  ASSERT_NE(dove, nullptr);
  const SpriteAtlas doveAtlas = parseSpriteAtlas(
      atlasJson(dove->atlasName, "collared_dove.png", dove->image.width(), dove->image.height(), dove->entries));
  EXPECT_EQ(doveAtlas.frames.size(), 60u);
  const SheetFrameLists doveLists = qwib::collaredDoveFrames(&doveAtlas);
  for (const char* list : {"idle", "walk", "coo", "forage", "takeoff", "fly", "sleep"}) {
    ASSERT_FALSE(doveLists[list].empty()) << list;
    for (const SpriteFrame& f : doveLists[list]) {
      EXPECT_EQ(f.w, 64) << list;
      EXPECT_EQ(f.h, 64) << list;
      EXPECT_FALSE(dove->image.crop(f.x, f.y, f.w, f.h).empty()) << list;
    }
  }
  EXPECT_EQ(doveLists["fly"], selectTagFrames(doveAtlas, "Fly", 1));
  EXPECT_NE(doveLists["fly"], selectTagFrames(doveAtlas, "Fly", 0));
  // Every drawn tile shows something.
  for (const BuiltSheet& s : sheets) {
    for (const SheetEntry& e : s.entries) {
      if (!e.region) {
        EXPECT_FALSE(s.image.crop(e.x, e.y, e.w * e.frames, e.h).empty()) << s.path << " " << e.name;
      }
    }
  }
}

TEST(SpritebuildAssets, TileNamesAreUniqueAcrossTileSets) {
  const fs::path dir = fs::temp_directory_path() / ("spritebuild_test_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sprites");
  fs::create_directories(dir / "tiles");
  std::ofstream(dir / "sprites" / "palette.txt") << kPalette;
  std::ofstream(dir / "tiles" / "a.sprite") << "sheet tileset/a.png 4 4\nkey k ink\ntile rock 0 0 1 1\nk\n";
  std::ofstream(dir / "tiles" / "b.sprite") << "sheet tileset/b.png 4 4\nkey k ink\ntile rock 1 1 1 1\nk\n";
  const std::string message = errorOf([&] { buildAllSheets(dir.string()); });
  fs::remove_all(dir);
  EXPECT_EQ(
      message,
      "tiles/b.sprite:1: tile \"rock\" is also a tile of tileset/a.png (tile names are unique across the tile sets)");
}

}  // namespace
}  // namespace qwib::spritebuild
