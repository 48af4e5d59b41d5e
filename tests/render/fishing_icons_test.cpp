// The fishing icons: one picture per species, rod and tackle item at the path and size the
// catalogue's icon URLs name, each its own drawing in the house palette, and the sheet sets that
// lay them out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/fish_ids.h"
#include "game/data/rod_looks.h"
#include "tools/spritebuild/asset_build.h"
#include "tools/spritebuild/palette.h"
#include "tools/spritebuild/png_writer.h"

namespace qwib::spritebuild {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an exception.
std::string readFishingText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The fishing source built on its own (the rest of the art is not needed here).
struct FishingArt {
  Palette palette;
  std::map<std::string, BuiltSheet> byPath;
};

// Built on the first call and shared by the tests of this process. If the build throws, the static
// stays uninitialised and the next call tries again.
const FishingArt& fishingArt() {
  static const FishingArt art = [] {
    const fs::path src(std::string(QWIB_SOURCE_DIR) + "/assets/sprites");
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("fishing_icons_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprites");
    fs::copy_file(src / "palette.txt", dir / "sprites" / "palette.txt", fs::copy_options::overwrite_existing);
    // The builder is given a directory whose sprites folder holds just the palette and this one
    // source, which limits what it builds.
    fs::copy_file(src / "fishing.sprite", dir / "sprites" / "fishing.sprite", fs::copy_options::overwrite_existing);
    FishingArt out{Palette::parse(readFishingText(src / "palette.txt")), {}};
    // The key is copied from s.path before the sheet is moved, because a pair constructs its first
    // member before its second.
    for (BuiltSheet& s : buildAllSheets(dir.string())) out.byPath.emplace(s.path, std::move(s));
    // The directory can go at once, since the images are held in memory.
    fs::remove_all(dir);
    return out;
  }();
  return art;
}

// The group and size of a species by its place in the catalogue.
std::pair<std::string, int> expectedPlace(size_t index) {
  // The names stand in catalogue order, not in the order of the numbers within them. Twelve rows
  // of 25 species cover indexes 0 to 299: index 60 gives 60 / 25 = 2, so row_6_river.
  static const char* const kRows[] = {"row_0_common",      "row_1_reef",    "row_6_river",   "row_2_freshwater",
                                      "row_8_reef_exotic", "row_10_spirit", "row_5_ocean",   "row_4_creatures",
                                      "row_13_crabs",      "row_12_relics", "row_11_cosmic", "row_14_abyssal"};
  if (index < 300) return {kRows[index / 25], 32};
  if (index < 315) return {"bridge-expansion", 48};
  // Indexes 315 to 410, 96 species, are the small 16 px ones; everything from 411 on falls through
  // to the last group.
  if (index < 411) return {"expedition", 16};
  return {"expedition-floor-10", 48};
}

std::string pixelKey(const Image& img) {
  // The size goes in front so that pictures of different shape but equal bytes, such as 2 × 8 and
  // 4 × 4 of one colour, get different keys.
  std::string key = std::to_string(img.width()) + "x" + std::to_string(img.height()) + ":";
  for (const Rgba& p : img.pixels())
    key.append({static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)});
  return key;
}

// Empty, a repeat of another picture, or a colour outside the palette: the faults every icon is
// checked for.
void expectDistinctPaletteIcons(const std::vector<std::string>& paths, const char* what) {
  const FishingArt& art = fishingArt();
  std::set<std::tuple<uint8_t, uint8_t, uint8_t, uint8_t>> palette;
  for (const std::string& name : art.palette.names()) {
    const Rgba c = art.palette[name];
    palette.insert({c.r, c.g, c.b, c.a});
  }
  // Keyed by pixels, so a clash can name the path that had the picture first.
  std::map<std::string, std::string> seen;  // pixels → path
  for (const std::string& path : paths) {
    const auto it = art.byPath.find(path);
    // ASSERT_NE returns from this helper only: the remaining paths go unchecked, but the calling
    // test carries on.
    ASSERT_NE(it, art.byPath.end()) << what << ": no " << path;
    const Image& img = it->second.image;
    EXPECT_FALSE(img.empty()) << path << " is empty";
    // On a repeat, emplace leaves the earlier entry in place and returns it, with fresh false.
    const auto [other, fresh] = seen.emplace(pixelKey(img), path);
    EXPECT_TRUE(fresh) << path << " has the same pixels as " << other->second;
    // Counted for the whole picture, so a bad icon gives one failure and not one for each pixel.
    // Transparent pixels are skipped; the others must match a palette entry in all four channels.
    int outside = 0;
    for (const Rgba& p : img.pixels())
      if (!p.transparent() && !palette.count({p.r, p.g, p.b, p.a})) ++outside;
    EXPECT_EQ(outside, 0) << path << " uses colours outside the palette";
  }
}

TEST(FishingIcons, EverySpeciesHasItsOwnPictureAtItsCataloguePath) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < FISH_SPECIES_COUNT; ++i) {
    const auto [group, size] = expectedPlace(i);
    const std::string path = "fishing/" + group + "/" + FISH_IDS[i] + ".png";
    const auto it = fishingArt().byPath.find(path);
    ASSERT_NE(it, fishingArt().byPath.end()) << path;
    EXPECT_EQ(it->second.image.width(), size) << path;
    EXPECT_EQ(it->second.image.height(), size) << path;
    paths.push_back(path);
  }
  // One list for all the species, so a repeat is found across groups too.
  expectDistinctPaletteIcons(paths, "species");
}

TEST(FishingIcons, RodsTackleJunkAndTheQuestionMarkAreDrawn) {
  std::vector<std::string> paths;
  for (const RodLook& r : ROD_LOOKS) paths.push_back("fishing/rods/" + std::string(r.id) + ".png");
  for (const char* t : {"bait_coastal_chum", "bait_abyssal", "shiny_bait_coastal", "shiny_bait_expedition",
                        "shiny_bait_abyssal", "hook_wood", "hook_cursed", "lure_basic", "lure_legend"})
    paths.push_back("fishing/tackle/" + std::string(t) + ".png");
  paths.push_back("fishing/unknown.png");
  // rfind with position 0 can match only at the start, which makes it a prefix test. Junk pictures
  // are gathered from the build itself, as no list here names them.
  for (const auto& [path, sheet] : fishingArt().byPath)
    if (path.rfind("fishing/row_9_junk/", 0) == 0) paths.push_back(path);
  // Rods, tackle, junk and the question mark go in together, so a rod that looked the same as a
  // bait would be caught.
  expectDistinctPaletteIcons(paths, "gear");
  // Tackle: the 25 baits, 7 hooks and 5 lures; no species uses the junk row.
  int tackle = 0, junk = 0;
  for (const auto& [path, sheet] : fishingArt().byPath) {
    tackle += path.rfind("fishing/tackle/", 0) == 0;
    junk += path.rfind("fishing/row_9_junk/", 0) == 0;
  }
  EXPECT_EQ(tackle, 37);
  EXPECT_GT(junk, 0);
  // The last 1 is unknown.png. The sum must account for every built sheet, so a picture outside
  // these groups fails here even if it is well drawn.
  EXPECT_EQ(fishingArt().byPath.size(), FISH_SPECIES_COUNT + ROD_LOOK_COUNT + 37 + junk + 1);
}

TEST(FishingIcons, SheetSetsAreCheckedAtTheirLine) {
  const fs::path dir = fs::temp_directory_path() / ("fishing_sets_test_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sprites");
  std::ofstream(dir / "sprites" / "palette.txt") << "ink #1a1c2c\n";
  // The sets line comes third, after a comment and a blank line, so the ":3" expected below shows
  // that both are counted.
  std::ofstream(dir / "sprites" / "a.sprite") << "# sets\n\nsheets no_such_set\n";
  // Stays empty if nothing is thrown, and the comparison at the end then fails.
  std::string message;
  try {
    buildAllSheets(dir.string());
  } catch (const std::exception& e) {
    message = e.what();
  }
  // The temporary stream closes at the end of the statement, so the new text is on disk before the
  // builder reads it. The faulty line is now the first.
  std::ofstream(dir / "sprites" / "a.sprite", std::ios::trunc) << "sheets fishing_icons extra\n";
  std::string argMessage;
  try {
    buildAllSheets(dir.string());
  } catch (const std::exception& e) {
    argMessage = e.what();
  }
  fs::remove_all(dir);
  EXPECT_EQ(message, "sprites/a.sprite:3: unknown sheet set \"no_such_set\"");
  EXPECT_EQ(argMessage, "sprites/a.sprite:1: sheet set fishing_icons: takes no arguments");
}

// Not a check: every icon at three times its size on the meadow's green, in catalogue order, for
// a person to look at (test-results/sprites/fishing_contact_sheet.png).
TEST(FishingIcons, ContactSheet) {
  const FishingArt& art = fishingArt();
  // Starts with one empty row so that rows.back() is valid from the first species on.
  std::vector<std::vector<const Image*>> rows(1);
  std::string lastGroup;
  for (size_t i = 0; i < FISH_SPECIES_COUNT; ++i) {
    const auto [group, size] = expectedPlace(i);
    if (group != lastGroup && !rows.back().empty()) rows.emplace_back();
    lastGroup = group;
    // Long groups wrap at 25: the 96 expedition species fill three rows and put 21 in a fourth.
    if (rows.back().size() == 25) rows.emplace_back();
    // Pointers are enough, as the images belong to the static art, which is not changed after it
    // is built.
    rows.back().push_back(&art.byPath.at("fishing/" + group + "/" + FISH_IDS[i] + ".png").image);
  }
  rows.emplace_back();
  for (const auto& [path, sheet] : art.byPath)
    if (path.rfind("fishing/rods/", 0) == 0 || path.rfind("fishing/row_9_junk/", 0) == 0 ||
        path == "fishing/unknown.png")
      rows.back().push_back(&sheet.image);
  rows.emplace_back();
  for (const auto& [path, sheet] : art.byPath)
    if (path.rfind("fishing/tackle/", 0) == 0) rows.back().push_back(&sheet.image);
  // A cell is 48 × 3 + 4 = 148 px, so the largest icon keeps 2 px on each side.
  constexpr int kScale = 3, kCell = 48 * kScale + 4;
  size_t columns = 0;
  for (const auto& r : rows) columns = std::max(columns, r.size());
  Image out(static_cast<int>(columns) * kCell, static_cast<int>(rows.size()) * kCell);
  const Rgba ground = art.palette["field3"];
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) out.set(x, y, ground);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const Image& img = *rows[r][c];
      // Centres the icon in its cell: a 16 px one is 48 px wide when enlarged and starts (148 -
      // 48) / 2 = 50 px in.
      const int x0 = static_cast<int>(c) * kCell + (kCell - img.width() * kScale) / 2;
      const int y0 = static_cast<int>(r) * kCell + (kCell - img.height() * kScale) / 2;
      // Integer division repeats each source pixel three times each way, keeping hard edges, and
      // blend lets the green show through transparent pixels.
      for (int y = 0; y < img.height() * kScale; ++y)
        for (int x = 0; x < img.width() * kScale; ++x) out.blend(x0 + x, y0 + y, img.at(x / kScale, y / kScale));
    }
  // An empty variable counts as unset, and the sheet then goes under the source directory.
  const char* env = std::getenv("QWIB_TEST_RESULTS");
  const fs::path dir = fs::path(env && *env ? env : std::string(QWIB_SOURCE_DIR) + "/test-results") / "sprites";
  fs::create_directories(dir);
  writePng((dir / "fishing_contact_sheet.png").string(), out);
  EXPECT_TRUE(fs::exists(dir / "fishing_contact_sheet.png"));
}

}  // namespace
}  // namespace qwib::spritebuild
