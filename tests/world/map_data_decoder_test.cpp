/*
 * Checks how a map file is decoded, in which object rows point into a shared palette and palette
 * rows point into a shared list of texts. The helpers build on each other: strings() supplies the
 * texts, row() a blank palette row with chosen columns set, and decodeOne() wraps one row and one
 * object into a file and returns the decoded object. The column table runs through that chain,
 * while the id and failure tests assemble whole files themselves. Asset path rewriting is tested
 * by direct calls.
 */
#include "game/world/map_data_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "game/base/json.h"

namespace qwib {
namespace {

// strings: 0 "sprite_custom", 1 "ysort", 2 a sprite path, 3 "", then the texts the columns test.
Json strings() {
  // The cases refer to these texts by index from 0: 4 to 6 are tried as light shapes, 7 and 8 as
  // portal types, 9 and 10 as tree views, 13 and 14 as enemy stats. Add new texts at the end, or
  // the later indexes shift.
  return Json::array({"sprite_custom", "ysort", "/src/assets/tileset/tileset8.png", "", "cone", "radial", "spot",
                      "return_hub", "teleport", "archivist", "nowhere", "#ffcc88", "goblin", "{\"hp\":5}", "{bad"});
}

// A palette row holding only empty texts and zeros, with the given columns set.
Json row(std::initializer_list<std::pair<int, double>> set = {}) {
  Json r = Json::array();
  // These columns hold an index into strings(), the others a plain number. A 0 here would mean
  // "sprite_custom" rather than no text, so they start at 3.
  const int textColumns[] = {0, 1, 2, 11, 12, 19, 20, 25, 29};
  for (int c = 0; c < kMapPaletteColumns; ++c) {
    const bool text = std::find(std::begin(textColumns), std::end(textColumns), c) != std::end(textColumns);
    r.push_back(text ? 3 : 0);
  }
  // Column 0 is a text column too, so the loop left 3 in it. It gets a real type before the
  // caller's columns are applied, which may still replace it.
  r[0] = 0;
  for (auto [column, value] : set) r[static_cast<size_t>(column)] = value;
  return r;
}

// The object row reads x, y, palette index, seed, so the default object stands at 10, 20 and uses
// palette row 0, the one passed in. Both at() calls throw if the map or its object is missing,
// instead of reading past the end.
MapObject decodeOne(const Json& paletteRow, Json objectRow = Json::array({10, 20, 0, 0.5})) {
  Json file = {
      {"strings", strings()}, {"palette", Json::array({paletteRow})}, {"objects", {{"5", Json::array({objectRow})}}}};
  MapObjectTable table = decodeMapDataFile(file);
  return table.at(5).at(0);
}

TEST(MapDataDecoder, EveryPaletteColumnFollowsItsAbsentRule) {
  using Check = std::function<void(const MapObject&)>;
  struct Case {
    const char* what;
    Json paletteRow;
    Check check;
  };
  const Case cases[] = {
      {"empty row", row(),
       [](const MapObject& o) {
         EXPECT_EQ(o.type, "sprite_custom");
         EXPECT_EQ(o.layer, "");
         EXPECT_FALSE(o.spriteSrc);
         // Zero is a real value for these two numbers, so it is kept, whereas the optional fields
         // below turn it into "absent".
         EXPECT_EQ(o.sx, 0);
         EXPECT_EQ(o.scale, 0);
         EXPECT_FALSE(o.collision);
         EXPECT_FALSE(o.frameCount || o.animSpeed || o.enemyType || o.enemyStats || o.layerOrder);
         EXPECT_FALSE(o.lightRadius || o.lightIntensity || o.lightFlicker || o.lightFalloff);
         EXPECT_FALSE(o.lightColor || o.lightShape || o.portalType || o.portalRadius || o.sunflowerTreeView);
         EXPECT_FALSE(o.evolutionRequired || o.nestTierRequired || o.nestTierHiddenAt);
         EXPECT_FALSE(o.flipX || o.flipY || o.fishMarketUnlockedRequired);
         // Direction, cone and darkness keep 0: every object carries them.
         EXPECT_EQ(o.lightDirection, 0);
         EXPECT_EQ(o.lightConeAngle, 0);
         EXPECT_EQ(o.lightConeSoftness, 0);
         EXPECT_EQ(o.roomDarkness, 0);
       }},
      {"layer and sprite", row({{1, 1}, {2, 2}}),
       [](const MapObject& o) {
         EXPECT_EQ(o.layer, "ysort");
         EXPECT_EQ(o.spriteSrc, "assets/tileset/tileset8.png");
       }},
      {"numbers as stored", row({{3, 16}, {4, -8}, {5, 12.5}, {6, 7.25}, {7, 1.5}}),
       [](const MapObject& o) {
         EXPECT_EQ(o.sx, 16);
         EXPECT_EQ(o.sy, -8);
         EXPECT_EQ(o.sw, 12.5);
         EXPECT_EQ(o.sh, 7.25);
         EXPECT_EQ(o.scale, 1.5);
       }},
      {"collision is 1 only", row({{8, 2}}), [](const MapObject& o) { EXPECT_FALSE(o.collision); }},
      {"collision 1", row({{8, 1}}), [](const MapObject& o) { EXPECT_TRUE(o.collision); }},
      {"frames and speed", row({{9, 4}, {10, 120}}),
       [](const MapObject& o) {
         EXPECT_EQ(o.frameCount, 4);
         EXPECT_EQ(o.animSpeed, 120);
       }},
      {"enemy", row({{11, 12}, {12, 13}}),
       [](const MapObject& o) {
         EXPECT_EQ(o.enemyType, "goblin");
         // A failed assertion leaves only this lambda: the dereference below is skipped and the
         // remaining cases still run.
         ASSERT_TRUE(o.enemyStats);
         EXPECT_EQ((*o.enemyStats)["hp"], 5);
       }},
      {"flips are 1 only", row({{13, 1}, {32, 2}}),
       [](const MapObject& o) {
         EXPECT_TRUE(o.flipX);
         EXPECT_FALSE(o.flipY);
       }},
      {"layer order", row({{14, -3}}), [](const MapObject& o) { EXPECT_EQ(o.layerOrder, -3); }},
      {"lights must be positive", row({{15, -1}, {16, 0.5}, {17, 0}, {18, 2}, {19, 11}}),
       [](const MapObject& o) {
         // Each light number is judged alone: the radius of -1 and the flicker of 0 vanish, the
         // 0.5 and 2 beside them stay.
         EXPECT_FALSE(o.lightRadius);
         EXPECT_EQ(o.lightIntensity, 0.5);
         EXPECT_FALSE(o.lightFlicker);
         EXPECT_EQ(o.lightFalloff, 2);
         EXPECT_EQ(o.lightColor, "#ffcc88");
       }},
      {"cone shape", row({{20, 4}, {21, -90}, {22, 45}, {23, 0.3}, {24, 0.8}}),
       [](const MapObject& o) {
         EXPECT_EQ(o.lightShape, "cone");
         EXPECT_EQ(o.lightDirection, -90);
         EXPECT_EQ(o.lightConeAngle, 45);
         EXPECT_EQ(o.lightConeSoftness, 0.3);
         EXPECT_EQ(o.roomDarkness, 0.8);
       }},
      {"radial shape", row({{20, 5}}), [](const MapObject& o) { EXPECT_EQ(o.lightShape, "radial"); }},
      {"unknown shape", row({{20, 6}}), [](const MapObject& o) { EXPECT_FALSE(o.lightShape); }},
      {"portal", row({{25, 7}, {26, 70}}),
       [](const MapObject& o) {
         EXPECT_EQ(o.portalType, "return_hub");
         EXPECT_EQ(o.portalRadius, 70);
       }},
      {"unknown portal, radius 0", row({{25, 8}, {26, 0}}),
       [](const MapObject& o) {
         EXPECT_FALSE(o.portalType);
         EXPECT_FALSE(o.portalRadius);
       }},
      {"requirements are floored", row({{27, 2.7}, {28, 3}, {30, 0.5}}),
       [](const MapObject& o) {
         // Flooring comes before the test for a positive value: 2.7 is kept as 2, while 0.5
         // becomes 0 and so no requirement.
         EXPECT_EQ(o.evolutionRequired, 2);
         EXPECT_EQ(o.nestTierRequired, 3);
         EXPECT_FALSE(o.nestTierHiddenAt);  // floors to 0
       }},
      {"negative requirement", row({{27, -1}, {30, 3}}),
       [](const MapObject& o) {
         EXPECT_FALSE(o.evolutionRequired);
         EXPECT_EQ(o.nestTierHiddenAt, 3);
       }},
      {"tree view", row({{29, 9}}), [](const MapObject& o) { EXPECT_EQ(o.sunflowerTreeView, "archivist"); }},
      {"unknown tree view", row({{29, 10}}), [](const MapObject& o) { EXPECT_FALSE(o.sunflowerTreeView); }},
      {"fish market", row({{31, 1}}), [](const MapObject& o) { EXPECT_TRUE(o.fishMarketUnlockedRequired); }},
      {"fish market is 1 only", row({{31, 3}}), [](const MapObject& o) { EXPECT_FALSE(o.fishMarketUnlockedRequired); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(decodeOne(c.paletteRow));
  }
}

// An id joins map, position in the map's list, x and y, so two objects on one spot still differ.
// Numbers appear without padding, as in -96 and 12.5. Map 12 has no objects yet gets an empty
// list, while the member "x" gets no entry.
TEST(MapDataDecoder, IdsJoinMapIndexAndPosition) {
  Json file = {{"strings", strings()},
               {"palette", Json::array({row()})},
               {"objects",
                {{"5", Json::array({Json::array({-96, 352, 0, 0.1234}), Json::array({12.5, -3, 0})})},
                 {"12", Json::array()},
                 {"x", Json::array({Json::array({1, 2, 0})})}}}};
  const MapObjectTable table = decodeMapDataFile(file);
  ASSERT_EQ(table.size(), 2u) << "a member that is no map id is skipped";
  const MapObjectList& five = table.at(5);
  EXPECT_EQ(five[0].id, "5_0_-96_352");
  EXPECT_EQ(five[0].seed, 0.1234);
  EXPECT_EQ(five[1].id, "5_1_12.5_-3");
  EXPECT_FALSE(five[1].seed) << "a row without a seed gives no seed";
  EXPECT_TRUE(table.at(12).empty());
}

// Each file breaks one rule: palette index 1 is the first past a one-row palette, text 14 is not
// valid JSON, and a two-number object row lacks its palette index. An exception that is not a
// std::runtime_error fails the case.
TEST(MapDataDecoder, MalformedFilesThrow) {
  struct Case {
    const char* what;
    Json file;
  };
  const Case cases[] = {
      {"palette index out of range",
       {{"strings", strings()}, {"palette", Json::array({row()})}, {"objects", {{"1", {{0, 0, 1}}}}}}},
      {"bad enemy stats",
       {{"strings", strings()}, {"palette", Json::array({row({{12, 14}})})}, {"objects", {{"1", {{0, 0, 0}}}}}}},
      {"short palette row",
       {{"strings", strings()}, {"palette", Json::array({Json::array({0, 1})})}, {"objects", {{"1", {{0, 0, 0}}}}}}},
      {"short object row", {{"strings", strings()}, {"palette", Json::array({row()})}, {"objects", {{"1", {{0, 0}}}}}}},
      {"no objects", {{"strings", strings()}, {"palette", Json::array()}}},
  };
  for (const Case& c : cases) EXPECT_THROW(decodeMapDataFile(c.file), std::runtime_error) << c.what;
}

// A rewritten path loses its leading /src/ and its query. One that is not rewritten comes back
// whole, query included. The folder alone does not decide: meadow-grass.png sits beside
// tileset8.png and stays as it is.
TEST(MapDataDecoder, AssetPaths) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"/src/assets/tileset/tileset8.png", "assets/tileset/tileset8.png"},
      {"/src/assets/tileset/tileset8.png?v=3", "assets/tileset/tileset8.png"},
      {"/src/assets/tileset/meadow-grass.png", "/src/assets/tileset/meadow-grass.png"},
      {"/src/assets/expedition/floor8/mausoleum-portal.png?v=2",
       "/src/assets/expedition/floor8/mausoleum-portal.png?v=2"},
      {"/src/assets/map-data/embedded/embedded-map-sprite-30.png",
       "assets/map-data/embedded/embedded-map-sprite-30.png"},
      {"/src/assets/expedition/floor4/fishfolk-village.png", "assets/expedition/floor4/fishfolk-village.png"},
      {"https://example.org/a.png", "https://example.org/a.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveMapAssetPath(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qwib
