/*
 * Compiles a directory of small fixture maps, decodes it with the corrections applied, and checks
 * single objects in the result. Many tests pair an object that a correction must change with near
 * misses that differ in one trait and must stay as they were. Objects are looked up by id or exact
 * position, so the coordinates here have to match the fixture files. Two tests also run the
 * corrections on an empty table, to see what is generated when a floor has no list of its own.
 */
#include "game/world/map_data_corrections.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/base/json.h"
#include "game/world/initial_map_data.h"
#include "game/world/mine_maps.h"
#include "tools/mapbuild/map_source.h"

namespace qwib {
namespace {

// The fixture maps hold the objects each correction acts on.
const MapObjectTable& fixture() {
  // Built on first use and then shared by the tests, so it is const: a test that changed it would
  // affect those that run later.
  static const MapObjectTable table = [] {
    const auto file = mapbuild::compileMapDirectory(QWIB_SOURCE_DIR "/tests/fixtures/maps/corrections", {});
    return parseInitialMapData(file.dump());
  }();
  return table;
}

// A missing map throws here, so tests about deleted maps ask fixture().count() instead.
const MapObjectList& map(int mapId) { return fixture().at(mapId); }

const MapObject* byId(const MapObjectList& list, const std::string& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const MapObject& o) { return o.id == id; });
  return it == list.end() ? nullptr : &*it;
}

// Gives the first object at exactly this position, or null. When several share a place, the later
// ones have to be found by id or counted.
const MapObject* objectAt(const MapObjectList& list, double x, double y) {
  auto it = std::find_if(list.begin(), list.end(), [&](const MapObject& o) { return o.x == x && o.y == y; });
  return it == list.end() ? nullptr : &*it;
}

size_t countIf(const MapObjectList& list, const std::function<bool(const MapObject&)>& pred) {
  return static_cast<size_t>(std::count_if(list.begin(), list.end(), pred));
}

TEST(MapDataCorrections, MeadowDecoStripUsesItsOwnImage) {
  const MapObjectList& meadow = map(0);
  const MapObject* inside = objectAt(meadow, 100, 200);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->spriteSrc, kMeadowDecoStripSrc);
  EXPECT_EQ(inside->sx, 8);
  for (double x : {300.0, 500.0}) {  // reaches past 384, or below 64
    const MapObject* outside = objectAt(meadow, x, 200);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->spriteSrc, "assets/tileset/world_deco.png") << x;
  }
}

TEST(MapDataCorrections, Floor2TreesMoveToTheSortedLayer) {
  const MapObjectList& floor2 = map(7);
  EXPECT_EQ(objectAt(floor2, 100, 100)->layer, "ysort");
  EXPECT_EQ(objectAt(floor2, 200, 100)->layer, "ysort");
  EXPECT_EQ(objectAt(floor2, 300, 100)->layer, "foreground") << "only background trees move";
  EXPECT_EQ(objectAt(floor2, 400, 100)->layer, "background") << "not a tree";
}

TEST(MapDataCorrections, CastleCornerAndSunflowerBaseSpriteAreRemoved) {
  const MapObjectList& castle = map(3);
  EXPECT_FALSE(objectAt(castle, 100, 100));
  EXPECT_TRUE(objectAt(castle, 200, 100)) << "scale 1 stays";
  EXPECT_TRUE(objectAt(castle, 300, 100)) << "reaches past 128";
  const MapObjectList& field = map(1);
  EXPECT_FALSE(objectAt(field, 400, 400));
  EXPECT_TRUE(objectAt(field, 600, 400)) << "the desert view's copy stays";
}

TEST(MapDataCorrections, PassableBoxesBecomeFishingZonesOnTheFishingFloors) {
  // Each of these maps holds a passable box at the same spot, and so does map 12, which shows that
  // the map number decides.
  for (int mapId : {6, 7, 11}) {
    const MapObject* zone = objectAt(map(mapId), 500, 500);
    ASSERT_TRUE(zone) << mapId;
    EXPECT_EQ(zone->type, "fishing_zone") << mapId;
  }
  EXPECT_EQ(objectAt(map(6), 600, 500)->type, "collision_box") << "a solid box stays";
  EXPECT_EQ(objectAt(map(12), 500, 500)->type, "collision_box") << "not a fishing floor";
}

TEST(MapDataCorrections, NestDropsDuplicateSolidBoxesAndFlagsWellAndPond) {
  const MapObjectList& nest = map(4);
  auto boxesAt = [&](double x, bool solid) {
    return countIf(nest, [&](const MapObject& o) { return o.x == x && o.y == 100 && o.collision == solid; });
  };
  EXPECT_EQ(boxesAt(100, true), 2u) << "one of the twins and the box with another seed";
  EXPECT_EQ(boxesAt(300, false), 2u) << "boxes that block nothing are kept";
  // Of two equal boxes the earlier one is kept, so the id with the lower list position survives.
  EXPECT_TRUE(byId(nest, "4_0_100_100"));
  EXPECT_FALSE(byId(nest, "4_1_100_100"));

  EXPECT_TRUE(objectAt(nest, 500, 500)->nestWateringWellRequired);
  EXPECT_TRUE(objectAt(nest, 560, 500)->nestWateringWellRequired);
  EXPECT_FALSE(objectAt(nest, 600, 500)->nestWateringWellRequired) << "scale 1";

  EXPECT_EQ(countIf(nest, [](const MapObject& o) { return o.x == 700; }), 1u) << "the order-290 piece goes";
  EXPECT_EQ(objectAt(nest, 700, 1100)->layerOrder, 289);
  EXPECT_FALSE(objectAt(nest, 700, 1100)->nestFishBreedingRequired) << "32 x 64 at 1184, 576 is no pond piece";
  EXPECT_TRUE(objectAt(nest, 760, 1100)->nestFishBreedingRequired);
  // The limit itself belongs to the pond: y 1024 is flagged, while y 1000 is not.
  EXPECT_TRUE(objectAt(nest, 820, 1024)->nestFishBreedingRequired);
  EXPECT_FALSE(objectAt(nest, 760, 1000)->nestFishBreedingRequired) << "above y 1024";
}

TEST(MapDataCorrections, MissingListsAreCreatedAndDecorated) {
  for (int mapId : {12, 13, 23, 17, 18, 19, 20, 21, 22, 24}) EXPECT_TRUE(fixture().count(mapId)) << mapId;
  // A created list may be empty. That differs from a deleted map, which has no entry in the table.
  EXPECT_TRUE(map(13).empty());
  const MapObjectList& echo = map(30);
  ASSERT_EQ(echo.size(), 15u);
  EXPECT_EQ(echo[0].id, "echo-field-0");
  // 908 + 544 is the plain place. Since 544 lies beyond 528, another 64 is added, which gives
  // 1516.
  EXPECT_EQ(echo[2].x, 908 + 544 + 64);  // a left beyond 528 is spread over the wider field
  EXPECT_EQ(echo[4].y, 552 + 408 + 128);

  const size_t archivist = countIf(map(1), [](const MapObject& o) { return o.sunflowerTreeView == "archivist"; });
  // Fits ids numbered from 0, where echo-upgrades-18 is the nineteenth.
  EXPECT_EQ(archivist, 19u);
  EXPECT_TRUE(byId(map(1), "echo-upgrades-18"));

  ASSERT_EQ(map(16).size(), 1u) << "the arena copies the play room";
  // The copied object keeps the id from map 15, so an id that names one map can turn up on
  // another.
  EXPECT_EQ(map(16)[0].id, map(15)[0].id);
}

TEST(MapDataCorrections, Floor8) {
  const MapObjectList& floor8 = map(27);
  EXPECT_FALSE(objectAt(floor8, 992, 180)) << "the stray return portal goes";
  EXPECT_TRUE(objectAt(floor8, 900, 180));
  EXPECT_FALSE(byId(floor8, "27_collision_top")) << "walls only for a missing list";
  EXPECT_FALSE(byId(floor8, "27_next_floor_portal_rift")) << "a rift lies near (384, 3456)";
  const MapObject* next = byId(floor8, "27_next_floor_portal");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->portalType, "next_floor");
  EXPECT_EQ(next->portalRadius, 70);

  // With nothing stored, floor 8 takes the other path: its four walls are made, and so is the
  // rift, since no other rift is near that place.
  MapObjectTable empty;
  applyMapDataCorrections(empty);
  const MapObjectList& built = empty.at(27);
  for (const char* id : {"27_collision_top", "27_collision_bottom", "27_collision_left", "27_collision_right"}) {
    const MapObject* wall = byId(built, id);
    ASSERT_TRUE(wall) << id;
    EXPECT_TRUE(wall->collision);
    EXPECT_EQ(wall->layerOrder, 900);
  }
  const MapObject* rift = byId(built, "27_next_floor_portal_rift");
  ASSERT_TRUE(rift);
  EXPECT_EQ(rift->frameCount, 8);
  EXPECT_EQ(rift->x, 384);
  EXPECT_EQ(rift->y, 3456);
}

TEST(MapDataCorrections, Floor9KeepsItsStoredListAndRaisesLavaStreams) {
  const MapObjectList& floor9 = map(28);
  // A generated floor would replace these two objects, so the count shows that the stored list was
  // kept and one layer changed.
  ASSERT_EQ(floor9.size(), 2u);
  EXPECT_EQ(objectAt(floor9, 500, 500)->layer, "foreground");
  EXPECT_EQ(objectAt(floor9, 600, 500)->layer, "background");
  MapObjectTable empty;
  applyMapDataCorrections(empty);
  EXPECT_TRUE(byId(empty.at(28), "28_return_hub_portal")) << "a missing floor 9 is generated";
}

TEST(MapDataCorrections, DeletedAndEmptiedMaps) {
  // These two have no entry at all after the corrections, unlike map 13 above, which exists and is
  // empty.
  EXPECT_FALSE(fixture().count(29));
  EXPECT_FALSE(fixture().count(31));
  ASSERT_TRUE(fixture().count(26));
  EXPECT_EQ(map(26).size(), 1u) << "the treasure room keeps its authored walls and props";
}

TEST(MapDataCorrections, MineEntranceIsRebuilt) {
  const MapObjectList& room = map(17);
  EXPECT_FALSE(objectAt(room, 512, 736)) << "the old entrance goes";
  EXPECT_FALSE(objectAt(room, 512, 672));
  // The new pieces share one id prefix, which is how they are told from the old entrance objects
  // that stood at the same place.
  const MapObject* face = byId(room, "floor_one_mine_entrance_rock-face");
  ASSERT_TRUE(face);
  EXPECT_EQ(face->scale, 5);
  EXPECT_EQ(face->layerOrder, 1000);
  const MapObject* cart = byId(room, "floor_one_mine_entrance_cart");
  ASSERT_TRUE(cart);
  // Pieces are placed relative to the entrance's middle at x 512, so the cart stands 138 to its
  // left, at 374.
  EXPECT_EQ(cart->x, 512 - 138);
  EXPECT_EQ(cart->sortY, 760);
  EXPECT_EQ(byId(room, "floor_one_mine_entrance_torch-1")->frameCount, 4);
  EXPECT_TRUE(byId(room, "floor_one_mine_entrance_rock-right")->flipX);

  // The barrier pieces found in their old places sit at the entrance above every other object.
  const MapObject* vertical = byId(room, kMineBarrierVerticalId);
  const MapObject* horizontal = byId(room, kMineBarrierHorizontalId);
  ASSERT_TRUE(vertical && horizontal);
  // Counting by prefix shows that the found pieces were moved and not added a second time.
  EXPECT_EQ(countIf(room, [](const MapObject& o) { return o.id.starts_with("floor_one_mine_barrier_"); }), 2u);
  EXPECT_EQ(vertical->x, 512);
  EXPECT_EQ(vertical->y, 704);
  EXPECT_EQ(vertical->layer, "background");
  EXPECT_EQ(vertical->layerOrder, 1201);  // one above the fixture's order 1200
  // The two pieces take consecutive orders above the highest one, 1200 + 1 and 1200 + 2, so the
  // horizontal piece lies over the vertical one.
  EXPECT_EQ(horizontal->layerOrder, 1202);
}

TEST(MapDataCorrections, MineRoomIsBuiltFromTheSecretRoomWithAFreshOreFloor) {
  const MapObjectList& mine = map(25);
  EXPECT_TRUE(byId(mine, "25_collision_left"));
  EXPECT_TRUE(byId(mine, "25_tile_0_-96_96"));
  EXPECT_TRUE(objectAt(mine, -96, 400)) << "an edge wall of map 17 is taken over";
  EXPECT_FALSE(objectAt(mine, 400, 400)) << "a wall inside the room is not";
  EXPECT_TRUE(objectAt(mine, 480, 32)) << "the top wall tile already there is kept";
  // The tile already at (480, 32) takes the place of the first top wall piece. Piece 1 is still
  // made, so one existing tile does not stop the rest of the row.
  EXPECT_FALSE(byId(mine, "25_top_wall_0"));
  EXPECT_TRUE(byId(mine, "25_top_wall_1"));
  const size_t ore = countIf(mine, [](const MapObject& o) { return o.id.starts_with("25_ore_spawn_floor_tile_"); });
  // 50 x 36 = 1800 tiles, the full grid, so a gap or a leftover tile would change the count.
  EXPECT_EQ(ore, 50u * 36u);
}

TEST(MapDataCorrections, EdenNightIsGeneratedWithFloor1PortalDressing) {
  const MapObjectList& night = map(32);
  ASSERT_FALSE(night.empty());
  EXPECT_EQ(night.back().type, "lighting_settings");
  // The arch near floor 1's return portal goes to both night portals, keeping its offset.
  for (auto [x, y] : {std::pair{1472.0, 5298.0}, std::pair{704.0, 338.0}}) {
    const MapObject* arch = objectAt(night, x, y);
    ASSERT_TRUE(arch) << x;
    EXPECT_EQ(arch->layerOrder, 2);
    EXPECT_EQ(arch->sx, 96);
  }
  // This spot is 200 to the right of the first copied arch, where a piece too far from floor 1's
  // portal would have landed had it been copied as well.
  EXPECT_FALSE(objectAt(night, 1672, 5298)) << "farther than 130 pixels";
  EXPECT_FALSE(objectAt(night, 1482, 5288)) << "tileset.png pieces are not copied";
}

}  // namespace
}  // namespace qwib
