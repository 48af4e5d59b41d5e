/*
 * Checks the path from map source text to the objects the game loads: a tile index and a map text
 * are parsed, compiled into a palette file and decoded again, and the decoded fields are compared
 * with the text. Small sources cover single statements, area filling and rejected input, and the
 * last test sends the asset maps through the same steps. The index has to be parsed first, because
 * tile names get their sheet, rectangle and frames from it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/world/initial_map_data.h"
#include "game/world/map_data_decoder.h"
#include "game/world/map_registry.h"
#include "game/world/nest_river.h"
#include "tools/mapbuild/map_source.h"

namespace qwib {
namespace {

using mapbuild::MapSourceError;

// A small index for the sources below. The torch is its only animated tile, with 4 frames of 120
// ms, so those numbers in a decoded sprite show that the index was used.
mapbuild::TileIndex tiles() {
  return mapbuild::parseTileIndex(
      "# Tile index\n\n## tileset/tileset.png\n\n| name | sheet | x | y | w | h | frames | ms | note |\n"
      "|---|---|---|---|---|---|---|---|---|\n"
      "| grass_a | tileset/tileset.png | 0 | 0 | 32 | 32 | 1 | 0 | |\n"
      "| grass_b | tileset/tileset.png | 32 | 0 | 32 | 32 | 1 | 0 | |\n"
      "| torch | tileset/tileset.png | 0 | 64 | 16 | 32 | 4 | 120 | lit |\n");
}

// Takes one source through parser, compiler and decoder, so the values checked below have survived
// the compact file form as well.
MapObjectTable compile(const std::string& text) {
  const auto file = mapbuild::compileMapData({mapbuild::parseMapSource(text, "t.map", tiles())});
  return decodeMapDataFile(file);
}

TEST(Mapbuild, ReadsTheTileIndex) {
  const auto index = tiles();
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index.at("torch").frames, 4);
  EXPECT_EQ(index.at("grass_b").x, 32);
  // Two rows with the same name are refused, since a lookup by name could return only one of them.
  EXPECT_THROW(mapbuild::parseTileIndex("| a | s | 0 | 0 | 1 | 1 | 1 | 0 | |\n| a | s | 0 | 0 | 1 | 1 | 1 | 0 | |\n"),
               std::runtime_error);
}

TEST(Mapbuild, EveryStatementRoundTripsThroughTheDecoder) {
  const MapObjectTable table = compile(
      "map 7  # a comment\n"
      "defaults scale=2 layer=ysort\n"
      "sprite tile=torch at=100,200 order=5 flipX\n"
      "sprite sheet=tileset/tileset9.png rect=96,416,128,96 at=-10,20 layer=background view=desert evolution=3\n"
      "collision area=0,0,100,50 nestTier=3\n"
      "collision solid=false at=10,10 size=4,4 hiddenAtNestTier=2 fishMarket\n"
      "fishing at=300,300 size=64,32\n"
      "light at=50,60 radius=80 intensity=0.5 color=#ffcc88 flicker=0.1 falloff=1.5 shape=cone direction=90 cone=40 "
      "softness=0.2\n"
      "portal type=return_hub at=528,700 radius=70\n"
      "lighting darkness=0.35\n");
  // Objects keep the order of their statements. The defaults line makes no object but the lighting
  // line does, which gives eight.
  const MapObjectList& m = table.at(7);
  ASSERT_EQ(m.size(), 8u);
  EXPECT_EQ(m[0].type, "sprite_custom");
  EXPECT_EQ(m[0].spriteSrc, "assets/tileset/tileset.png");
  EXPECT_EQ(m[0].layer, "ysort");
  EXPECT_EQ(m[0].scale, 2);
  EXPECT_EQ(m[0].frameCount, 4) << "frames come from the index";
  EXPECT_EQ(m[0].animSpeed, 120);
  EXPECT_EQ(m[0].layerOrder, 5);
  EXPECT_TRUE(m[0].flipX);
  EXPECT_TRUE(m[0].seed && *m[0].seed >= 0 && *m[0].seed <= 1);
  // The id joins the map, the object's index in it and its position: map 7, object 0, at 100,200.
  EXPECT_EQ(m[0].id, "7_0_100_200");
  EXPECT_EQ(m[1].spriteSrc, "assets/tileset/tileset9.png");
  EXPECT_EQ(m[1].sunflowerTreeView, "desert");
  EXPECT_EQ(m[1].evolutionRequired, 3);
  EXPECT_EQ(m[1].layer, "background");
  EXPECT_EQ(m[2].type, "collision_box");
  EXPECT_TRUE(m[2].collision);
  // A position is the middle of the bottom edge, so the area 0,0,100,50 turns into x = 0 + 100 / 2
  // = 50 and y = 0 + 50 = 50.
  EXPECT_EQ(m[2].x, 50);
  EXPECT_EQ(m[2].y, 50);
  EXPECT_EQ(m[2].sw, 100);
  EXPECT_EQ(m[2].scale, 1) << "boxes are not scaled by the defaults";
  EXPECT_EQ(m[2].nestTierRequired, 3);
  EXPECT_FALSE(m[3].collision);
  EXPECT_EQ(m[3].nestTierHiddenAt, 2);
  EXPECT_TRUE(m[3].fishMarketUnlockedRequired);
  EXPECT_EQ(m[4].type, "fishing_zone");
  EXPECT_FALSE(m[4].collision);
  EXPECT_EQ(m[5].type, "light_source");
  EXPECT_EQ(m[5].lightColor, "#ffcc88");
  EXPECT_EQ(m[5].lightShape, "cone");
  EXPECT_EQ(m[5].lightDirection, 90);
  EXPECT_EQ(m[5].lightConeSoftness, 0.2);
  EXPECT_EQ(m[6].portalType, "return_hub");
  EXPECT_EQ(m[6].portalRadius, 70);
  EXPECT_EQ(m[6].sw, 140);
  EXPECT_EQ(m[7].type, "lighting_settings");
  EXPECT_EQ(m[7].roomDarkness, 0.35);
}

TEST(Mapbuild, TilesFillAnAreaAndShareThePalette) {
  const auto file = mapbuild::compileMapData(
      {mapbuild::parseMapSource("map 0\ntiles tile=grass_a|grass_b scale=2 area=0,0,256,128\n", "t.map", tiles())});
  EXPECT_LE(file["palette"].size(), 2u) << "one row per distinct appearance";
  for (const auto& row : file["palette"]) EXPECT_EQ(row.size(), 33u);
  const MapObjectList& m = decodeMapDataFile(file).at(0);
  // A 32-pixel tile at scale 2 covers 64, so 256 by 128 takes 4 columns and 2 rows. The first tile
  // has its bottom centre at 32,64 and the last at 3 × 64 + 32 = 224, 128.
  ASSERT_EQ(m.size(), 8u);
  EXPECT_EQ(m[0].x, 32);
  EXPECT_EQ(m[0].y, 64);
  EXPECT_EQ(m[7].x, 224);
  EXPECT_EQ(m[7].y, 128);
}

TEST(Mapbuild, SourceErrorsNameTheFileAndLine) {
  const char* bad[] = {
      "sprite tile=grass_a at=1,2\n",                    // no map line first
      "map 1\nsprite tile=nope at=1,2\n",                // unknown tile
      "map 1\nsprite tile=grass_a\n",                    // no position
      "map 1\nsprite tile=grass_a at=1\n",               // one number
      "map 1\nsprite tile=grass_a at=1,2 colour=red\n",  // unknown option
      "map 1\nportal type=teleport at=1,2\n",            // unknown portal type
      "map 1\ncollision at=1,2\n",                       // no size
      "map 1\nsprite rect=0,0,32,32 at=1,2\n",           // rect without sheet
      "map 1\nlighting darkness=0.1\nlighting darkness=0.2\n",
      "map 1\nwall at=1,2\n",
      "map 1\nmap 2\n",
  };
  for (const char* text : bad) {
    try {
      mapbuild::parseMapSource(text, "bad.map", tiles());
      // Reached only when the parser accepts the text. It records a failure without leaving the
      // loop, so the other sources are still tried.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const MapSourceError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("bad.map:")) << e.what();
    }
  }
  // This source is valid by itself; the clash shows only when the compiler sees both copies
  // together.
  const auto a = mapbuild::parseMapSource("map 3\n", "a.map", tiles());
  EXPECT_THROW(mapbuild::compileMapData({a, a}), MapSourceError) << "a map defined twice";
}

// The shipped maps: every map of the main road is there, every portal and blocker lies
// inside its registry world, and the hub has its expedition portal.
TEST(Mapbuild, TheShippedMapsCompile) {
  const auto file = mapbuild::compileAssetMaps(QWIB_SOURCE_DIR "/assets");
  const MapObjectTable table = parseInitialMapData(file.dump());
  for (int mapId : {0, 1, 2, 3, 4, 5, 9, 22, 24}) {
    SCOPED_TRACE(mapId);
    ASSERT_TRUE(table.count(mapId));
    EXPECT_FALSE(table.at(mapId).empty());
    const auto size = getMapWorldSize(mapId, 0, 0).value_or(DEFAULT_WORLD_SIZE);
    // A copy, because laying out the nest river changes the list and the table is const.
    MapObjectList objects = table.at(mapId);
    // The nest is stored for a 1056-wide stage and laid out for its world when shown.
    if (mapId == 4) applyNestRiver(objects, size.width, size.width, size.height);
    for (const MapObject& o : objects) {
      // Scenery, lights and boxes that are not solid are passed over.
      if (o.type != "expedition_portal" && !(o.type == "collision_box" && o.collision)) continue;
      EXPECT_GE(o.x, -200) << o.id;
      EXPECT_LE(o.x, size.width + 200) << o.id;
      EXPECT_GE(o.y, 0) << o.id;
      EXPECT_LE(o.y, size.height + 400) << o.id;
    }
  }
  const auto& hub = table.at(5);
  EXPECT_EQ(
      std::count_if(hub.begin(), hub.end(), [](const MapObject& o) { return o.portalType == "enter_expedition"; }), 1);
}

}  // namespace
}  // namespace qwib
