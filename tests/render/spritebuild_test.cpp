// The art build's rules: palette and source errors, sheet layout checks, the PNG it writes, and
// metadata that the game's own atlas reader accepts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/data/artifact_catalogue.h"
#include "game/data/parrot_item_icons.h"
#include "game/render/game_assets.h"
#include "game/render/mine_journey_renderer.h"
#include "game/render/nest_scene_layout.h"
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

// Runs f and returns the message of the exception it throws, or an empty string if it returns
// normally. A test that expects a message therefore also fails when nothing is thrown. Anything
// not derived from std::exception passes through to the test framework.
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
  // Six digits leave the alpha at ff, so sun is fully opaque.
  EXPECT_EQ(p["sun"], (Rgba{0xff, 0xcc, 0x00, 0xff}));
  EXPECT_EQ(p["glass"].a, 0x80);
  // Names come back in file order; sorted order would put glass first.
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
  // The case that leaves the sheet starts at x 6 with two frames of 2 pixels, so it would end at 6
  // + 2 * 2 = 10 on a sheet 8 wide. A single frame would have fitted exactly.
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
  // These two go without the head, because they test what may stand on the very first line.
  EXPECT_EQ(errorOf([&] { parseSpriteSource("tile a 0 0 1 1\nk\n", "x.sprite", p); }),
            "x.sprite:1: no sheet yet: start with \"sheet <file.png> <width> <height>\"");
  EXPECT_EQ(errorOf([&] { parseSpriteSource("sheet ../a.png 8 8\n", "x.sprite", p); }),
            "x.sprite:1: sheet path \"../a.png\" must be a relative path ending in .png");
}

TEST(SpritebuildSource, TilesAreDrawnAndListed) {
  const Palette p = Palette::parse(kPalette);
  // Frames lie side by side in the grid text, so each row holds 2 * 2 = 4 keys: "k.s." is "k." for
  // frame 0 and "s." for frame 1. The region covers the same pixels as the tile without counting
  // as an overlap.
  const SpriteSource src = parseSpriteSource(
      "sheet s.png 8 4\nkey k ink\nkey s sun\n"
      "tile blink 0 0 2 2 frames 2 ms 90 -- Blink\nk.s.\n.kss\n"
      "region both 0 0 4 2\n",
      "x.sprite", p);
  const BuiltSheet sheet = buildSheet(src, src.sheets[0], p);
  EXPECT_EQ(sheet.image.at(0, 0), p["ink"]);
  EXPECT_EQ(sheet.image.at(1, 0), Rgba{});
  // Column 3 of the second row, ".kss", is the last pixel of frame 1.
  EXPECT_EQ(sheet.image.at(3, 1), p["sun"]);
  ASSERT_EQ(sheet.entries.size(), 2u);
  EXPECT_EQ(sheet.entries[0].frames, 2);
  EXPECT_EQ(sheet.entries[0].note, "Blink");
  // Regions are listed among the entries in source order, told apart only by this flag.
  EXPECT_TRUE(sheet.entries[1].region);
}

TEST(SpritebuildSource, OverlappingTilesAndUnknownGeneratorsFail) {
  const Palette p = Palette::parse(kPalette);
  const SpriteSource overlap =
      parseSpriteSource("sheet s.png 8 8\nkey k ink\ntile a 0 0 2 2\nkk\nkk\ntile b 1 1 2 2\nkk\nkk\n", "x.sprite", p);
  EXPECT_EQ(errorOf([&] { buildSheet(overlap, overlap.sheets[0], p); }), "x.sprite:6: tile \"b\" overlaps tile \"a\"");
  // Parsing accepts any generator name, and the name is looked up only when the sheet is built.
  // That is why the parse stands outside errorOf: a throw there would fail the test.
  const SpriteSource gen = parseSpriteSource("sheet s.png 8 8\ngenerate dragons\n", "x.sprite", p);
  EXPECT_EQ(errorOf([&] { buildSheet(gen, gen.sheets[0], p); }), "x.sprite:2: unknown generator \"dragons\"");
  // The creature generator names the sheet it has no drawing for.
  const SpriteSource creature = parseSpriteSource("sheet s.png 8 8\ngenerate enemy dragon\n", "x.sprite", p);
  EXPECT_EQ(errorOf([&] { buildSheet(creature, creature.sheets[0], p); }),
            "x.sprite:2: generator enemy: no creature sheet \"dragon\"");
}

TEST(SpritebuildPng, WritesRgbaWithoutColourSpaceChunks) {
  Image img(3, 2);
  img.set(0, 0, {255, 0, 0, 255});
  img.set(2, 1, {0, 0, 255, 128});
  const std::vector<uint8_t> png = encodePng(img);
  // The colour chunks looked for below could make a decoder shift the palette's colours, and a
  // time chunk would make the bytes differ from one build to the next.
  const std::vector<std::string> chunks = pngChunkTypes(png);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks.back(), "IEND");
  for (const char* banned : {"gAMA", "cHRM", "sRGB", "iCCP", "tIME"}) {
    EXPECT_EQ(std::count(chunks.begin(), chunks.end(), banned), 0) << banned;
  }
  // A PNG opens with an 8-byte signature, then 4 bytes of chunk length, 4 of type, 4 of width and
  // 4 of height. That puts the bit depth at byte 24 and the colour type at byte 25.
  EXPECT_EQ(png[25], 6);           // colour type: RGBA
  EXPECT_EQ(png[24], 8);           // 8 bits per channel
  EXPECT_EQ(encodePng(img), png);  // the same picture gives the same bytes
}

TEST(SpritebuildAtlas, MetadataReadsBackThroughTheGamesReader) {
  // The three entries give 4 + 12 = 16 frames, since the region adds none. The walk row starts at
  // y 32, below idle, so a reader that mixed up the rows would show it.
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
  // Frame 10 of the walk lies at x 10 * 32 = 320 and carries the entry's 90 as its duration.
  EXPECT_EQ(walk[10], (SpriteFrame{320, 32, 32, 32, 90}));
  // The tag is asked for in lower case on purpose: the entry says "Movement", so the lookup has to
  // ignore case.
  const FrameList tagged = selectTagFrames(atlas, "movement");
  ASSERT_EQ(tagged.size(), 12u);
  EXPECT_EQ(tagged.front(), (SpriteFrame{0, 32, 32, 32, 90}));
  EXPECT_EQ(selectTagFrames(atlas, "Idle").size(), 4u);
  // Frame numbers run on through the whole sheet from 0: idle takes 0 to 3 and the walk 4 to 15,
  // so 15 is its last frame.
  EXPECT_NE(json.find("\"Test Sheet (Movement) 15.ase\""), std::string::npos);
  EXPECT_NE(json.find("\"image\": \"test.png\""), std::string::npos);
}

// Reads in binary mode so the text is compared byte for byte. A file that cannot be opened gives
// an empty string instead of an error.
std::string readText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The game's art, built once for the tests that read it.
const std::vector<BuiltSheet>& gameArt() {
  // Built on the first call and kept until the program ends, so pointers into it may be held by
  // any test. If the build throws, the static stays unset and the next caller tries again, so each
  // test that needs the art reports the error itself.
  static const std::vector<BuiltSheet> sheets = buildAllSheets(std::string(QWIB_SOURCE_DIR) + "/assets");
  return sheets;
}

// Finds a sheet by its path below assets, such as "sprites/pigeon.png". The result points into the
// shared list, or is null when no sheet has that path, so callers check it before use.
const BuiltSheet* builtSheet(const std::string& path) {
  for (const BuiltSheet& s : gameArt()) {
    if (s.path == path) return &s;
  }
  return nullptr;
}

TEST(SpritebuildAssets, TheGamesArtBuildsAndItsIndexIsCurrent) {
  const std::string assets = std::string(QWIB_SOURCE_DIR) + "/assets";
  const std::vector<BuiltSheet>& sheets = gameArt();
  // The index in the source tree has to match the text made from the sheets just built, so
  // changing a tile means regenerating the index as well.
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
  // Each row is checked from both sides: the frames counted here must be drawn, and the cell right
  // after them must be empty. An extra frame fails the test just as a missing one does.
  for (const auto& [row, frames] : {std::pair{0, 60}, std::pair{3, 5}, std::pair{4, 8}}) {
    for (int f = 0; f < frames; ++f)
      EXPECT_FALSE(sparrow->image.crop(f * 64, row * 64, 64, 64).empty()) << "row " << row << " frame " << f;
    EXPECT_TRUE(sparrow->image.crop(frames * 64, row * 64, 64, 64).empty()) << "row " << row;
  }
  // The monster's looks: every frame its animation row reads, through the game's own layout, shows
  // the monster, and the cells lie inside the sheet.
  struct Look {
    // The row selects the entry of kMonsterAnimConfig that this sheet is played with, and cell is
    // the side of the square that the game's layout should cut for it.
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
    // The number of frames and the position of each cell come from the game's own tables. A change
    // to the animation there is checked against the art without touching this test.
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
  // The metadata is made in memory from the entries just built, so the reader is tested against
  // the current art and not against a file written earlier.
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
  // The last argument counts tags of the same name from 0, so 1 is the second "Fly". The line
  // after it makes sure the two tags hold different frames; otherwise this comparison would prove
  // nothing.
  EXPECT_EQ(doveLists["fly"], selectTagFrames(doveAtlas, "Fly", 1));
  EXPECT_NE(doveLists["fly"], selectTagFrames(doveAtlas, "Fly", 0));
  // Every drawn tile shows something.
  for (const BuiltSheet& s : sheets) {
    for (const SheetEntry& e : s.entries) {
      if (!e.region) {
        // A tile's frames lie side by side, so one crop of w * frames covers them all. Regions are
        // skipped because they only name an area.
        EXPECT_FALSE(s.image.crop(e.x, e.y, e.w * e.frames, e.h).empty()) << s.path << " " << e.name;
      }
    }
  }
}

// The cell of each creature sheet, as the game slices it.
struct CreatureCell {
  const char* frames;
  int w, h;
};
// The first column holds the name that links a registered asset to its slicing rules, not a file
// path. The sizes are written out here, apart from those rules, so a mistake in the rules shows up
// as a mismatch. A new creature is covered by the tests only once it has a row in this table.
constexpr CreatureCell kCreatureCells[] = {
    {"maskedForestSpiritFrames", 64, 64}, {"twigBlightFrames", 48, 48},        {"giantFlyFrames", 48, 48},
    {"flowerMonsterFrames", 32, 32},      {"harpyFrames", 64, 64},             {"iceHarpyFrames", 64, 64},
    {"cobraFrames", 32, 32},              {"ghoulFrames", 32, 32},             {"skeletonWarriorFrames", 32, 32},
    {"witchFrames", 32, 32},              {"mummyFrames", 32, 32},             {"anubisWarriorFrames", 32, 32},
    {"anubisFrames", 64, 96},             {"fishfolkArchpriestFrames", 32, 32}, {"fishfolkWhipeFrames", 32, 32},
    {"fishfolkInkbenderFrames", 32, 32},  {"fishfolkBruteFrames", 32, 32},     {"fishfolkHorrorFrames", 64, 64},
    {"fishfolkPugilistFrames", 128, 96},  {"seaHorrorFrames", 32, 32},         {"seaGramlinFrames", 32, 32},
    {"elementalFrames", 96, 32},          {"frostWispFrames", 32, 32},         {"arcticWhisperFrames", 32, 32},
    {"frozyCubeFrames", 64, 32},          {"frostySlimeFrames", 64, 96},       {"frogfolkWizardFrames", 64, 64},
    {"frogfolkBruteFrames", 160, 64},     {"frogfolkChieftainFrames", 64, 64}, {"blackPuddingFrames", 64, 32},
    {"giantBlackPuddingFrames", 224, 128}, {"ghostFrames", 32, 32},            {"doppelgangerFrames", 64, 32},
    {"hellCritterFrames", 32, 32},        {"impFrames", 32, 32},               {"cacodaemonFrames", 64, 64},
    {"cultistFrames", 32, 32},            {"cultistBruteFrames", 32, 32},      {"cultistHorrorFrames", 96, 96},
    {"iceFireGuardianFrames", 128, 96},
};

// A registered sheet's built picture ("assets/" + its path is the page's address).
const BuiltSheet* sheetAt(std::string_view url) {
  // Turns "assets/sprites/parrot.png" into "sprites/parrot.png" for the lookup. An address with
  // another beginning gives null, the same as a sheet that is not drawn.
  constexpr std::string_view kPrefix = "assets/";
  if (url.substr(0, kPrefix.size()) != kPrefix) return nullptr;
  return builtSheet(std::string(url.substr(kPrefix.size())));
}

// Every list of a registered creature sheet, read the way the game reads it.
SheetFrameLists creatureLists(const SheetAsset& asset, const BuiltSheet& built) {
  // A name without slicing rules gives empty lists, which the caller then reports list by list.
  const SheetFramesSpec* spec = findSheetFrameSpec(asset.frames);
  if (!spec) return {};
  // Sheets that are not atlases are cut from the picture's size alone. Only the atlas kind needs
  // metadata, which is written from the built entries and parsed again, as for the dove above.
  if (spec->slicing != FrameSlicing::Atlas) return buildSlicedFrameLists(*spec, built.image.width(), built.image.height());
  const SpriteAtlas atlas = parseSpriteAtlas(atlasJson(built.atlasName, fs::path(built.path).filename().string(),
                                                       built.image.width(), built.image.height(), built.entries));
  return buildAtlasFrameLists(*spec, &atlas, true);
}

// A frame shows something below the top row the game cuts off.
bool framePainted(const BuiltSheet& s, const SpriteFrame& f) {
  // For a frame 32 high this looks at rows 1 to 31, so a frame whose only pixels lie in its top
  // row counts as blank.
  return !s.image.crop(f.x, f.y + 1, f.w, f.h - 1).empty();
}

TEST(SpritebuildAssets, EveryCreatureListTheGameReadsShowsTheCreature) {
  for (const CreatureCell& cell : kCreatureCells) {
    const SheetAsset* asset = nullptr;
    // Assets may have no frames name, so the null test has to come before the string_view is made.
    // The loop does not stop at a match: if two assets shared a name, the later one would be used.
    for (const SheetAsset& a : qwib::sheetAssets())
      if (a.frames && std::string_view(a.frames) == cell.frames) asset = &a;
    ASSERT_NE(asset, nullptr) << cell.frames << " is not registered";
    const BuiltSheet* built = sheetAt(asset->url);
    ASSERT_NE(built, nullptr) << asset->url << " is not drawn";
    const SheetFramesSpec* spec = findSheetFrameSpec(cell.frames);
    ASSERT_NE(spec, nullptr) << cell.frames;
    // Fetched metadata only for atlas sheets, beside the picture.
    EXPECT_EQ(asset->metadataUrl != nullptr, spec->slicing == FrameSlicing::Atlas) << cell.frames;
    // Only a grid states its columns and rows, so only there can the exact picture size be worked
    // out from the cell. The other kinds are checked through their frames below.
    if (spec->slicing == FrameSlicing::Grid) {
      EXPECT_EQ(built->image.width(), spec->columns * cell.w) << cell.frames;
      EXPECT_EQ(built->image.height(), spec->rows * cell.h) << cell.frames;
    }
    SheetFrameLists lists;
    // The lists are declared before the macro because the assignment happens inside it. Catching a
    // throw here puts the creature's name in the failure.
    ASSERT_NO_THROW(lists = creatureLists(*asset, *built)) << cell.frames;
    for (const FrameListSpec& list : spec->lists) {
      const FrameList& frames = lists[list.name];
      ASSERT_FALSE(frames.empty()) << cell.frames << " " << list.name;
      // A count of zero or less means the rules fix no length, and then the list only has to be
      // non-empty.
      if (list.count > 0) EXPECT_EQ(static_cast<int>(frames.size()), list.count) << cell.frames << " " << list.name;
      for (const SpriteFrame& f : frames) {
        EXPECT_EQ(f.w, cell.w) << cell.frames << " " << list.name;
        EXPECT_EQ(f.h, cell.h) << cell.frames << " " << list.name;
        EXPECT_LE(f.x + f.w, built->image.width()) << cell.frames << " " << list.name;
        EXPECT_LE(f.y + f.h, built->image.height()) << cell.frames << " " << list.name;
        EXPECT_TRUE(framePainted(*built, f)) << cell.frames << " " << list.name << " at " << f.x << ", " << f.y;
      }
    }
  }
}

TEST(SpritebuildAssets, TheParrotDummyAndNightKindsFillTheirRows) {
  struct Layout {
    const char* url;
    int cell;
    std::vector<int> frames;  // per row, from column 0
  };
  // The number of entries in a row list also fixes the sheet's height: the parrot's nine rows of
  // 32 pixels make 288.
  const Layout layouts[] = {
      {"assets/sprites/parrot.png", 32, {4, 5, 4, 4, 4, 8, 4, 2, 5}},
      {"assets/sprites/training_dummy.png", 32, {4, 5, 8}},
      {"assets/sprites/enemies/elven-assassin.png", 48, {6, 8, 6, 4, 8, 6, 6}},
      {"assets/sprites/enemies/zombie-cultist.png", 48, {6, 8, 8, 4, 8, 8, 6}},
      {"assets/sprites/enemies/shardsoul-slayer.png", 48, {6, 8, 5, 4, 8}},
  };
  for (const Layout& l : layouts) {
    bool registered = false;
    // Registration and drawing are separate checks: a sheet can be drawn without the game knowing
    // it, or registered without a picture.
    for (const SheetAsset& a : qwib::sheetAssets()) registered = registered || std::string_view(a.url) == l.url;
    EXPECT_TRUE(registered) << l.url;
    const BuiltSheet* s = sheetAt(l.url);
    ASSERT_NE(s, nullptr) << l.url;
    EXPECT_EQ(s->image.height(), static_cast<int>(l.frames.size()) * l.cell) << l.url;
    for (size_t row = 0; row < l.frames.size(); ++row) {
      const int y = static_cast<int>(row) * l.cell;
      for (int f = 0; f < l.frames[row]; ++f)
        EXPECT_FALSE(s->image.crop(f * l.cell, y, l.cell, l.cell).empty()) << l.url << " row " << row << " frame " << f;
      // A row that reaches the right edge has no cell after it, so the check for an empty
      // neighbour applies only to shorter rows.
      if (l.frames[row] * l.cell < s->image.width())
        EXPECT_TRUE(s->image.crop(l.frames[row] * l.cell, y, l.cell, l.cell).empty()) << l.url << " row " << row;
    }
  }
}

// The expedition's effect sheets at the sizes and grids the renderer slices them by: the first
// `frames` cells (row by row) are drawn, the rest of the grid is empty.
struct FxSheet {
  const char* path;
  int width, height, columns, rows, frames;
};
// Cell sizes follow from the grid: the ring sheet has cells of 512 / 8 = 64 by 256 / 8 = 32, and
// with 61 frames in 64 cells its last three must be empty.
constexpr FxSheet kFxSheets[] = {
    {"sprites/expedition/boss-feet-ring.png", 512, 256, 8, 8, 61},
    {"sprites/expedition/intro-monster-appear.png", 288, 48, 6, 1, 6},
    {"sprites/expedition/intro-monster-idle.png", 384, 96, 8, 2, 15},
    {"sprites/expedition/intro-monster-disappear.png", 288, 48, 6, 1, 6},
    {"sprites/expedition/loot-chest.png", 32, 32, 1, 1, 1},
    {"sprites/expedition/point-hoard-coin.png", 128, 16, 8, 1, 8},
    {"sprites/expedition/skill-point-coins.png", 64, 16, 4, 1, 4},  // one coin's spin
    {"sprites/expedition/witch-hex.png", 128, 32, 4, 1, 4},
    {"sprites/expedition/wooden-sign.png", 48, 24, 1, 1, 1},
};

// Cells are counted from 0, left to right and then down. Cell 10 of the idle sheet, with 8 columns
// of 48 pixels, is column 2 of row 1 and so starts at (96, 48).
Image fxCell(const BuiltSheet& s, const FxSheet& fx, int i) {
  const int w = fx.width / fx.columns, h = fx.height / fx.rows;
  return s.image.crop(i % fx.columns * w, i / fx.columns * h, w, h);
}

// The lowest row holding a pixel (the feet line the renderer finds), -1 for an empty picture.
int lowestRow(const Image& img) {
  // y grows downwards, so the search starts at the bottom and the first row with a visible pixel
  // is the answer.
  for (int y = img.height() - 1; y >= 0; --y)
    for (int x = 0; x < img.width(); ++x)
      if (!img.at(x, y).transparent()) return y;
  return -1;
}

TEST(SpritebuildAssets, ExpeditionEffectSheetsFillTheirGrids) {
  for (const FxSheet& fx : kFxSheets) {
    const BuiltSheet* s = builtSheet(fx.path);
    ASSERT_NE(s, nullptr) << fx.path;
    EXPECT_EQ(s->image.width(), fx.width) << fx.path;
    EXPECT_EQ(s->image.height(), fx.height) << fx.path;
    for (int i = 0; i < fx.columns * fx.rows; ++i) {
      const Image cell = fxCell(*s, fx, i);
      // One comparison covers both halves of the rule: cells before the frame count must be drawn
      // and those from it onwards must be empty.
      EXPECT_EQ(cell.empty(), i >= fx.frames) << fx.path << " cell " << i;
      // An animation moves: no frame repeats the one before it.
      if (i > 0 && i < fx.frames) {
        // Neighbours are compared only in playing order; the last frame is not compared with the
        // first, although a loop shows them in turn.
        EXPECT_NE(cell.pixels(), fxCell(*s, fx, i - 1).pixels()) << fx.path << " cell " << i;
      }
    }
  }
  // The status sheet: the rows in use hold 8 frames each.
  const BuiltSheet* status = builtSheet("sprites/expedition/status-effects.png");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->image.width(), 8 * 32);
  EXPECT_EQ(status->image.height(), 21 * 32);
  for (int row : {3, 4, 5, 17})
    for (int f = 0; f < 8; ++f)
      EXPECT_FALSE(status->image.crop(f * 32, row * 32, 32, 32).empty()) << "row " << row << " frame " << f;
  // The intro monster stands on one ground row once it is out, from the rise through the idle loop
  // to the start of the sink, so it does not hop between the sheets.
  const BuiltSheet* appear = builtSheet("sprites/expedition/intro-monster-appear.png");
  const BuiltSheet* idle = builtSheet("sprites/expedition/intro-monster-idle.png");
  const BuiltSheet* disappear = builtSheet("sprites/expedition/intro-monster-disappear.png");
  ASSERT_TRUE(appear && idle && disappear);
  // Frame 5 is the last of the six in which the monster rises, so it sets the ground row for all
  // that follows. The bound of 40 in a cell 48 high catches a monster that floats, and also a
  // blank frame, which would give -1.
  const int ground = lowestRow(appear->image.crop(5 * 48, 0, 48, 48));
  EXPECT_GT(ground, 40);
  // The 15 frames wrap after 8 columns: frame 9 is cut at (48, 48), in the second row.
  for (int f = 0; f < 15; ++f) EXPECT_EQ(lowestRow(idle->image.crop(f % 8 * 48, f / 8 * 48, 48, 48)), ground) << f;
  EXPECT_EQ(lowestRow(disappear->image.crop(0, 0, 48, 48)), ground);
  // The skill-point coin is one coin spinning, not four coins: every frame is painted from the
  // first one's gold, and it narrows from face-on to edge-on and widens again.
  const BuiltSheet* coins = builtSheet("sprites/expedition/skill-point-coins.png");
  ASSERT_NE(coins, nullptr);
  // Packs red, green and blue into one number so that colours can be held in a set. Alpha is left
  // out, and transparent pixels are skipped because their colour is not seen.
  auto colours = [](const Image& img) {
    std::set<uint32_t> out;
    for (const Rgba& px : img.pixels())
      if (!px.transparent()) out.insert(uint32_t(px.r) << 16 | uint32_t(px.g) << 8 | px.b);
    return out;
  };
  // Measures from the leftmost to the rightmost visible column, gaps included. A blank 16-pixel
  // frame gives -1 - 16 + 1 = -16, less than any drawn width.
  auto drawnWidth = [](const Image& img) {
    int lo = img.width(), hi = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (!img.at(x, y).transparent()) lo = std::min(lo, x), hi = std::max(hi, x);
    return hi - lo + 1;
  };
  const std::set<uint32_t> face = colours(coins->image.crop(0, 0, 16, 16));
  int widths[4];
  for (int f = 0; f < 4; ++f) {
    const Image frame = coins->image.crop(f * 16, 0, 16, 16);
    // count on a set gives 0 or 1, so this adds up the distinct colours a frame has in common with
    // the first. Frame 0 is compared with itself, which means the face needs at least four colours
    // of its own.
    int shared = 0;
    for (uint32_t c : colours(frame)) shared += face.count(c);
    EXPECT_GE(shared, 4) << "frame " << f;
    widths[f] = drawnWidth(frame);
  }
  // Frame 2 has to be the narrowest. Frame 3 only has to be wider than that and need not match
  // frame 1.
  EXPECT_GT(widths[0], widths[1]);
  EXPECT_GT(widths[1], widths[2]);
  EXPECT_LT(widths[2], widths[3]);
  // The sign stretches by its middle: the 24 columns between its 12-pixel ends are all alike.
  const BuiltSheet* sign = builtSheet("sprites/expedition/wooden-sign.png");
  ASSERT_NE(sign, nullptr);
  // Column 12 serves as the pattern for columns 13 to 35. The ends take 0 to 11 and 36 to 47 of
  // the 48 pixels.
  const Image middle = sign->image.crop(12, 0, 1, 24);
  for (int x = 13; x < 36; ++x) EXPECT_EQ(sign->image.crop(x, 0, 1, 24).pixels(), middle.pixels()) << "column " << x;
  // Without this a sign of one uniform pattern would pass, with no end piece to tell from the
  // middle.
  EXPECT_NE(sign->image.crop(0, 0, 12, 24).pixels(), sign->image.crop(12, 0, 12, 24).pixels());
}

// The item windows cut the sheet by the game's own layout: every key they can ask for (each
// catalogue record's icon, the gear and chests of every rarity) has a drawn cell inside the sheet,
// the gear and chests wear their own rarity's colours, and a glow is a halo, never a solid block.
TEST(SpritebuildAssets, EveryParrotItemIconIsDrawnWhereTheGameCutsIt) {
  const BuiltSheet* s = sheetAt(qwib::kParrotItemIconSheetUrl);
  ASSERT_NE(s, nullptr) << qwib::kParrotItemIconSheetUrl << " is not drawn";
  // Returns an assertion result instead of a bool, so a failure says which step went wrong. The
  // order matters: the cell must exist before its bounds are read, and must lie inside the sheet
  // before it is cropped.
  auto drawn = [&](const std::string& key) {
    const auto cell = qwib::parrotItemIconCell(key);
    if (!cell) return ::testing::AssertionFailure() << key << " has no cell";
    if (cell->x + cell->size > s->image.width() || cell->y + cell->size > s->image.height())
      return ::testing::AssertionFailure() << key << " lies outside the sheet";
    if (s->image.crop(cell->x, cell->y, cell->size, cell->size).empty())
      return ::testing::AssertionFailure() << key << " is empty";
    return ::testing::AssertionSuccess();
  };
  // The two loops start from different sources. The first walks the layout's own keys, the second
  // the icons that catalogue records name, so a record pointing at an icon the layout lacks is
  // caught.
  for (const std::string& key : qwib::parrotItemIconKeys()) EXPECT_TRUE(drawn(key));
  for (const qwib::ArtifactDefinition& record : qwib::ARTIFACT_CATALOGUE) EXPECT_TRUE(drawn(record.icon)) << record.id;
  // The colour checks need the palette the art is drawn from, not the small one used by the parser
  // tests.
  const Palette palette = Palette::parse(readText(std::string(QWIB_SOURCE_DIR) + "/assets/sprites/palette.txt"));
  for (std::string_view rarity : qwib::kParrotGearRarities) {
    const std::string r(rarity);
    // The keys come from the functions the game uses, so a renamed key is followed here without an
    // edit.
    const std::string keys[] = {qwib::equipmentIconKey("beak", rarity), qwib::equipmentIconKey("armor", rarity),
                                qwib::chestIconKey(rarity), qwib::chestGlowIconKey(rarity)};
    for (const std::string& key : keys) {
      ASSERT_TRUE(drawn(key));
      const auto cell = qwib::parrotItemIconCell(key);
      const Image pic = s->image.crop(cell->x, cell->y, cell->size, cell->size);
      const bool glow = key == qwib::chestGlowIconKey(rarity);
      bool ownColour = false, opaque = false;
      for (const Rgba& px : pic.pixels()) {
        // The palette names are put together from the rarity, an optional "_glow" and a number
        // from 0 to 3, so renaming those colours in the palette breaks this lookup. One pixel
        // equal to one of the four is enough.
        for (int i = 0; i < 4; ++i)
          ownColour = ownColour || px == palette["rarity_" + r + (glow ? "_glow" : "") + std::to_string(i)];
        opaque = opaque || px.a == 255;
      }
      EXPECT_TRUE(ownColour) << key << " shows none of its rarity's colours";
      // A glow may not hold a single pixel of alpha 255. The other icons are free to be opaque, so
      // they are not tested for it.
      if (glow) EXPECT_FALSE(opaque) << key << " is not a soft halo";
    }
  }
}

TEST(SpritebuildSource, TheParrotItemSheetMustFitTheGamesLayout) {
  const Palette p = Palette::parse(kPalette);
  const SpriteSource src = parseSpriteSource("sheet items.png 256 32\ngenerate parrot_items\n", "x.sprite", p);
  // Adding 7 before dividing by 8 rounds up: 17 icons would need (17 + 7) / 8 = 3 rows, so a
  // height of 96. The sheet above has one row of 32, so the error appears only while there are
  // more than eight icons.
  const int rows = (static_cast<int>(qwib::parrotItemIconKeys().size()) + 7) / 8;
  EXPECT_EQ(errorOf([&] { buildSheet(src, src.sheets[0], p); }),
            "x.sprite:2: generator parrot_items: the parrot item sheet must be 256 x " + std::to_string(rows * 32) +
                " for its " + std::to_string(qwib::parrotItemIconKeys().size()) + " icons");
}

// Lays every creature list (and the parrot's and dummy's rows, then the effect sheets) out on one
// picture for review: test-results/sprites/expedition_contact_sheet.png, each kind a block of its lists, one list a
// line, on the floor's green, near game scale; the blocks fill columns left to right.
TEST(SpritebuildAssets, ExpeditionContactSheet) {
  const Palette palette = Palette::parse(readText(std::string(QWIB_SOURCE_DIR) + "/assets/sprites/palette.txt"));
  // One line of the picture. The sheet pointer refers to the shared art, which outlives this test,
  // while the frames are held by value because the lists they come from are local.
  struct Strip {
    const BuiltSheet* sheet;
    FrameList frames;
    int scale;
  };
  std::vector<std::vector<Strip>> blocks;
  for (const CreatureCell& cell : kCreatureCells) {
    for (const SheetAsset& a : qwib::sheetAssets()) {
      if (!a.frames || std::string_view(a.frames) != cell.frames) continue;
      const BuiltSheet* built = sheetAt(a.url);
      if (!built) continue;
      // Small cells are enlarged more so the kinds stay comparable: 32 x 32 and 64 x 32 are drawn
      // at 3, 48 x 48 and 64 x 64 at 2. Anything wider than 64 or higher than 64 stays at 1, which
      // includes the low but wide 96 x 32.
      const int scale = cell.h <= 32 && cell.w <= 64 ? 3 : cell.h <= 64 && cell.w <= 64 ? 2 : 1;
      blocks.emplace_back();
      const SheetFrameLists lists = creatureLists(a, *built);
      for (const auto& [name, frames] : lists.all())
        if (!frames.empty()) blocks.back().push_back({built, frames, scale});
    }
  }
  // The last number is how many rows to cut, kept in step by hand with the row lists in the test
  // of these sheets above.
  for (const auto& [url, cell, rows] : {std::tuple{"assets/sprites/parrot.png", 32, 9}, std::tuple{"assets/sprites/training_dummy.png", 32, 3},
                                        std::tuple{"assets/sprites/enemies/elven-assassin.png", 48, 7},
                                        std::tuple{"assets/sprites/enemies/zombie-cultist.png", 48, 7},
                                        std::tuple{"assets/sprites/enemies/shardsoul-slayer.png", 48, 5}}) {
    const BuiltSheet* s = sheetAt(url);
    if (!s) continue;
    blocks.emplace_back();
    for (int r = 0; r < rows; ++r) {
      // The frames are found by looking, so blank cells are dropped and the drawn ones close up.
      // The 100 fills the duration, which a still picture does not use.
      FrameList frames;
      for (int x = 0; x + cell <= s->image.width(); x += cell)
        if (!s->image.crop(x, r * cell, cell, cell).empty()) frames.push_back({x, r * cell, cell, cell, 100});
      blocks.back().push_back({s, frames, cell <= 32 ? 3 : 2});
    }
  }
  // The effect sheets: a grid row a line, at game scale.
  for (const FxSheet& fx : kFxSheets) {
    const BuiltSheet* s = builtSheet(fx.path);
    if (!s) continue;
    blocks.emplace_back();
    const int w = fx.width / fx.columns, h = fx.height / fx.rows;
    for (int r = 0; r < fx.rows; ++r) {
      FrameList frames;
      // The second condition ends the last row early: the ring sheet's row 7 starts at cell 56 and
      // stops after 5 frames, at 61.
      for (int c = 0; c < fx.columns && r * fx.columns + c < fx.frames; ++c)
        frames.push_back({c * w, r * h, w, h, 100});
      blocks.back().push_back({s, frames, 3});
    }
  }
  if (const BuiltSheet* s = builtSheet("sprites/expedition/status-effects.png")) {
    blocks.emplace_back();
    // Rows with nothing drawn are left out, so a line's place in this block is not its row number
    // in the sheet.
    for (int r = 0; r < 21; ++r) {
      FrameList frames;
      for (int c = 0; c < 8; ++c)
        if (!s->image.crop(c * 32, r * 32, 32, 32).empty()) frames.push_back({c * 32, r * 32, 32, 32, 100});
      if (!frames.empty()) blocks.back().push_back({s, frames, 3});
    }
  }
  // Block sizes, then columns of at most kColumn pixels.
  constexpr int kColumn = 6400, kGap = 12;
  struct Place {
    int x, y, w, h;
  };
  std::vector<Place> places;
  int colX = 0, colY = 0, colW = 0, width = 0, height = 0;
  for (const auto& block : blocks) {
    // A block is as wide as its longest strip and as high as all its strips together. Each frame
    // takes 2 extra pixels on its right, and each strip 3 below it for the dividing line.
    int w = 0, h = 0;
    for (const Strip& st : block) {
      int sw = 0, sh = 0;
      for (const SpriteFrame& f : st.frames) {
        sw += f.w * st.scale + 2;
        sh = std::max(sh, f.h * st.scale);
      }
      w = std::max(w, sw);
      h += sh + 3;
    }
    // A new column starts only if the current one already holds something. A block higher than
    // kColumn is therefore still placed, at the top of a column of its own, instead of leaving an
    // empty column behind.
    if (colY > 0 && colY + h > kColumn) {
      colX += colW + kGap;
      colY = 0;
      colW = 0;
    }
    places.push_back({colX, colY, w, h});
    colY += h + kGap;
    colW = std::max(colW, w);
    // The picture's size is the furthest extent reached in any column. The height includes the gap
    // after the last block, since colY has already moved past it.
    width = std::max(width, colX + w);
    height = std::max(height, colY);
  }
  // Missing sheets are skipped above, so the list of blocks could end up empty; this stops before
  // a picture of no size is made.
  ASSERT_GT(width, 0);
  Image out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.set(x, y, palette["field3"]);
  // Places and blocks share their index. This pass has to advance by the same 2 and 3 pixels as
  // the measuring pass, or strips would run out of the rectangles reserved for them.
  for (size_t b = 0; b < blocks.size(); ++b) {
    const Place& at = places[b];
    for (int y = at.y; y < at.y + at.h; ++y)
      for (int x = at.x; x < at.x + at.w; ++x) out.set(x, y, palette["field2"]);
    int y0 = at.y;
    for (const Strip& st : blocks[b]) {
      int x0 = at.x, h = 0;
      for (const SpriteFrame& f : st.frames) {
        const Image frame = st.sheet->image.crop(f.x, f.y, f.w, f.h);
        // Dividing by the scale repeats each pixel: at scale 3, output columns 0 to 2 all read
        // source column 0. Blending, not setting, lets the floor colour show through transparent
        // and half-transparent pixels.
        for (int y = 0; y < frame.height() * st.scale; ++y)
          for (int x = 0; x < frame.width() * st.scale; ++x) out.blend(x0 + x, y0 + y, frame.at(x / st.scale, y / st.scale));
        x0 += f.w * st.scale + 2;
        h = std::max(h, f.h * st.scale);
      }
      // The line takes the middle of the three spare rows, with one row of floor above it and one
      // below.
      for (int x = at.x; x < at.x + at.w; ++x) out.set(x, y0 + h + 1, palette["field1"]);
      y0 += h + 3;
    }
  }
  const char* env = std::getenv("QWIB_TEST_RESULTS");
  // A variable that is set but empty counts as unset, so the picture then goes to the source
  // tree's own results folder and not to a path relative to the working directory.
  const fs::path dir = fs::path(env && *env ? env : std::string(QWIB_SOURCE_DIR) + "/test-results") / "sprites";
  fs::create_directories(dir);
  writePng((dir / "expedition_contact_sheet.png").string(), out);
  EXPECT_TRUE(fs::exists(dir / "expedition_contact_sheet.png"));
}

TEST(SpritebuildAssets, TileNamesAreUniqueAcrossTileSets) {
  // The process number keeps test runs that go on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("spritebuild_test_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sprites");
  fs::create_directories(dir / "tiles");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the build reads them.
  std::ofstream(dir / "sprites" / "palette.txt") << kPalette;
  // The two rocks are on different sheets and at different places, which leaves the shared name as
  // the only conflict.
  std::ofstream(dir / "tiles" / "a.sprite") << "sheet tileset/a.png 4 4\nkey k ink\ntile rock 0 0 1 1\nk\n";
  std::ofstream(dir / "tiles" / "b.sprite") << "sheet tileset/b.png 4 4\nkey k ink\ntile rock 1 1 1 1\nk\n";
  // The message is kept and the folder removed before anything is compared. Because errorOf
  // catches the build's exception, the cleanup runs after a failed build too.
  const std::string message = errorOf([&] { buildAllSheets(dir.string()); });
  fs::remove_all(dir);
  EXPECT_EQ(
      message,
      "tiles/b.sprite:1: tile \"rock\" is also a tile of tileset/a.png (tile names are unique across the tile sets)");
}

}  // namespace
}  // namespace qwib::spritebuild

namespace qwib::spritebuild {
namespace {

// The nest's scene cuts its sheet by the layout the drawing uses: every cell it names is a tile of
// that name and size, each frame drawn; the trees grow stage by stage, and the six smoke puffs
// thin out frame by frame.
TEST(SpritebuildAssets, TheNestSceneSheetHoldsEveryCellTheSceneCuts) {
  const BuiltSheet* s = builtSheet("sprites/nest/nest-scene.png");
  ASSERT_NE(s, nullptr);
  for (const qwib::NestSheetCell& cell : qwib::nest_sheet::kAll) {
    // Cells are matched by name, so the order of the sheet's entries does not matter.
    const auto e = std::find_if(s->entries.begin(), s->entries.end(),
                                [&](const SheetEntry& x) { return x.name == cell.name; });
    ASSERT_NE(e, s->entries.end()) << cell.name;
    // Tying the five fields compares position, size and frame count in one go, so a tile moved in
    // the art must be moved in the layout as well.
    EXPECT_EQ(std::tie(e->x, e->y, e->w, e->h, e->frames), std::tie(cell.x, cell.y, cell.w, cell.h, cell.frames))
        << cell.name;
    for (int f = 0; f < cell.frames; ++f)
      EXPECT_FALSE(s->image.crop(cell.x + f * cell.w, cell.y, cell.w, cell.h).empty()) << cell.name << " " << f;
  }
  auto drawnPixels = [](const Image& img) {
    return std::count_if(img.pixels().begin(), img.pixels().end(), [](const Rgba& p) { return !p.transparent(); });
  };
  // Frame f lies f cell widths to the right of the first; leaving f out gives a single picture
  // such as a tree.
  auto cellImage = [&](const qwib::NestSheetCell& c, int f = 0) { return s->image.crop(c.x + f * c.w, c.y, c.w, c.h); };
  using namespace qwib::nest_sheet;
  EXPECT_LT(drawnPixels(cellImage(kTreeFresh)), drawnPixels(cellImage(kTreeGrowing)));
  EXPECT_LT(drawnPixels(cellImage(kTreeGrowing)), drawnPixels(cellImage(kTreeMature)));
  for (int f = 1; f < kSmoke.frames; ++f)
    EXPECT_NE(cellImage(kSmoke, f).pixels(), cellImage(kSmoke, f - 1).pixels()) << "smoke " << f;
  // Only the first and last puffs are compared by pixel count; the loop above asks no more of the
  // frames between them than that each differs from the one before.
  EXPECT_LT(drawnPixels(cellImage(kSmoke, 5)), drawnPixels(cellImage(kSmoke, 0)));
}

TEST(SpritebuildAssets, TheMineJourneySheetFillsEveryCellTheJourneyCuts) {
  namespace m = qwib::mine_journey_sheet;
  const BuiltSheet* s = builtSheet("sprites/mine_journey.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->image.width(), m::kWidth);
  EXPECT_EQ(s->image.height(), m::kHeight);
  // The positions and sizes come from the journey's own constants, so the art is tested at the
  // places where the game cuts it. Frames of one cell lie side by side, w apart.
  struct Cell {
    int x, y, w, h, frames;
  } cells[] = {{m::kCartX, m::kCartY, m::kCartW, m::kCartH, 2},
               {m::kRailX, m::kRailY, m::kRailW, m::kRailH, 1},
               {m::kDebrisX, m::kDebrisY, m::kDebrisSize, m::kDebrisSize, m::kDebrisFrames},
               {m::kDustX, m::kDustY, m::kDustW, m::kDustH, 1}};
  for (const Cell& c : cells)
    for (int f = 0; f < c.frames; ++f)
      EXPECT_FALSE(s->image.crop(c.x + f * c.w, c.y, c.w, c.h).empty()) << c.x << "," << c.y << " frame " << f;
  // The rolling wheel differs from the still one.
  EXPECT_NE(s->image.crop(0, 0, m::kCartW, m::kCartH).pixels(), s->image.crop(m::kCartW, 0, m::kCartW, m::kCartH).pixels());
}

}  // namespace
}  // namespace qwib::spritebuild
