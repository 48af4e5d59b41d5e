// Layout rules of the generated maps, checked on small fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "game/base/json.h"
#include "game/world/echo_decorations.h"
#include "game/world/eden_night_map.h"
#include "game/world/initial_map_data.h"
#include "game/world/lava_cave_map.h"
#include "game/world/map_data_corrections.h"
#include "game/world/mine_maps.h"

namespace qwib {
namespace {

// Floor 1 is enlarged by √2 and turned upside down to give the night forest. This is the forest's
// height, about 5656.85, which is needed to turn y round.
constexpr double kNightHeight = 4000 * std::numbers::sqrt2;

bool isNightWater(int c, int r) { return getEdenNightCellKind(c, r) == EdenNightCellKind::Water; }

// Finds a sprite by its place, within one pixel, and its exact source corner, for generated
// objects whose ids the tests do not know. The result points into the list, so the list must
// outlive it; it is null when nothing matches.
const MapObject* findAt(const MapObjectList& list, double x, double y, double sx, double sy) {
  for (const MapObject& o : list) {
    if (std::abs(o.x - x) <= 1 && std::abs(o.y - y) <= 1 && o.sx == sx && o.sy == sy) return &o;
  }
  return nullptr;
}

const MapObject* findId(const MapObjectList& list, std::string_view id) {
  for (const MapObject& o : list) {
    if (o.id == id) return &o;
  }
  return nullptr;
}

// A floor 1 sprite placed so that it lands on (x, y) of the night forest.
MapObject floorOneSprite(std::string id, std::string sheet, double sx, double sy, double w, double h, double x,
                         double y) {
  // The inverse of the turn: for y 900 the floor 1 sprite stands at (5656.85 - 900) / √2, about
  // 3363.6, and carrying it over brings it back to 900.
  return makeSprite(std::move(id), "assets/tileset/" + sheet, sx, sy, w, h, 2, x / std::numbers::sqrt2,
                    (kNightHeight - y) / std::numbers::sqrt2);
}

// Mixes three sprites that are carried over with seven that are left out, each of these with its
// reason, and generates the night with and without them. Comparing the two results shows which
// objects come from floor 1.
TEST(EdenNightLayout, FloorOneDecorationsCarryOverTurnedUpsideDown) {
  const MapObjectList floor1 = {
      floorOneSprite("small_tree", "tileset.png", 448, 480, 64, 64, 400, 900),
      floorOneSprite("big_tree", "tileset.png", 448, 480, 64, 64, 250, 1700),
      floorOneSprite("flower", "tileset.png", 192, 480, 32, 32, 300, 700),
  };
  struct Skipped {
    const char* why;
    MapObject sprite;
  };
  const Skipped skipped[] = {
      {"grass row from 320", floorOneSprite("a", "tileset.png", 320, 448, 32, 32, 600, 600)},
      {"left of 192", floorOneSprite("b", "tileset.png", 160, 480, 32, 32, 650, 650)},
      {"another sheet", floorOneSprite("c", "tileset2.png", 192, 480, 32, 32, 700, 700)},
      {"wider than 32", floorOneSprite("d", "tileset.png", 192, 480, 64, 32, 750, 750)},
      {"on the trail", floorOneSprite("e", "tileset.png", 192, 480, 32, 32, 1472, 4800)},
      {"at the world's edge", floorOneSprite("f", "tileset.png", 192, 480, 32, 32, 40, 3000)},
      {"in a pond", floorOneSprite("g", "tileset.png", 192, 480, 32, 32, 608, 4832)},
  };
  MapObjectList input = floor1;
  for (const Skipped& s : skipped) input.push_back(s.sprite);
  const MapObjectList plain = generateEdenNight({});
  const MapObjectList night = generateEdenNight(input);

  // The tree's source corner is 448,480 on floor 1 but 352,480 once it is carried over as a small
  // tree, so it is looked up under the new corner.
  const MapObject* small = findAt(night, 400, 900, 352, 480);
  ASSERT_TRUE(small) << "above y 1000 a carried tree is small";
  EXPECT_FALSE(findAt(plain, 400, 900, 352, 480));
  EXPECT_EQ(small->layer, "ysort");
  bool box = false;
  // The box is 28 wide and ends 6 pixels above the tree's foot, 900 - 6 = 894.
  for (const MapObject& o : night) box = box || (o.type == "collision_box" && o.x == 400 && o.y == 894 && o.sw == 28);
  EXPECT_TRUE(box) << "a tree inside the world is solid";

  bool bigTree = false;
  for (const MapObject& o : night) {
    // Asks only for a height of 64 and a corner other than the small tree's, so the exact look of
    // the large tree is left open.
    bigTree = bigTree || (std::abs(o.x - 250) <= 1 && std::abs(o.y - 1700) <= 1 && o.sh == 64 && o.sx != 352);
  }
  EXPECT_TRUE(bigTree);

  const MapObject* flower = findAt(night, 300, 700, 192, 480);
  ASSERT_TRUE(flower);
  EXPECT_FALSE(flower->collision);
  EXPECT_TRUE(flower->transparentGrassBackground);
  EXPECT_TRUE(flower->id.starts_with("eden-night-"));

  for (const Skipped& s : skipped) {
    // Repeats the turn from floor 1 to the forest, so the search looks at the point where the
    // sprite would have landed.
    const double x = s.sprite.x * std::numbers::sqrt2, y = kNightHeight - s.sprite.y * std::numbers::sqrt2;
    EXPECT_FALSE(findAt(night, x, y, *s.sprite.sx, *s.sprite.sy)) << s.why;
  }

  // The same floor 1 gives the same list, id for id.
  const MapObjectList again = generateEdenNight(input);
  ASSERT_EQ(again.size(), night.size());
  for (size_t i = 0; i < night.size(); ++i) {
    ASSERT_EQ(again[i].id, night[i].id);
    ASSERT_EQ(again[i].x, night[i].x);
    ASSERT_EQ(again[i].y, night[i].y);
    ASSERT_EQ(again[i].seed, night[i].seed);
  }
}

// Every water cell of the playable rows is covered by exactly one run; a run keeps
// the neighbours of its first cell, is as long as that allows and is inset on its shores.
TEST(EdenNightLayout, WaterRunsCoverTheWaterOnceAndInsetTheirShores) {
  std::map<std::pair<int, int>, int> covered;
  int runs = 0;
  for (const MapObject& o : generateEdenNight({})) {
    // Boxes of 28 by 22 are not counted as water runs; 28 is also the width of the tree's box in
    // the test above.
    if (o.type != "collision_box" || (o.sw == 28 && o.sh == 22)) continue;
    ++runs;
    // A box is placed by the middle of its bottom edge, so half its width goes to either side and
    // its height goes up from y.
    const double left = o.x - *o.sw / 2, right = o.x + *o.sw / 2, top = o.y - *o.sh, bottom = o.y;
    const int r = static_cast<int>(std::floor(top / 64));
    // One pixel is taken off so that a right edge on a cell border counts for the cell to its
    // left: 128 gives 127 / 64, which is column 1 and not 2.
    const int first = static_cast<int>(std::floor(left / 64)), last = static_cast<int>(std::floor((right - 1) / 64));
    ASSERT_EQ(static_cast<int>(std::floor((bottom - 1) / 64)), r) << o.id << " spans one row";
    // Read at the first cell. The loop then requires the same answer for the whole run, so a
    // single inset at the top and at the bottom fits the entire box.
    const bool above = isNightWater(first, r - 1), below = isNightWater(first, r + 1);
    for (int c = first; c <= last; ++c) {
      ASSERT_TRUE(isNightWater(c, r)) << o.id;
      EXPECT_EQ(isNightWater(c, r - 1), above) << o.id;
      EXPECT_EQ(isNightWater(c, r + 1), below) << o.id;
      ++covered[{c, r}];
    }
    // A shore moves the edge in by 12, while an edge against more water stays on the cell border.
    // Columns 3 to 4 with land on both sides run from 192 + 12 = 204 to 320 - 12 = 308.
    EXPECT_EQ(left, 64.0 * first + (isNightWater(first - 1, r) ? 0 : 12)) << o.id;
    EXPECT_EQ(right, 64.0 * (last + 1) - (isNightWater(last + 1, r) ? 0 : 12)) << o.id;
    EXPECT_EQ(top, 64.0 * r + (above ? 0 : 12)) << o.id;
    EXPECT_EQ(bottom, 64.0 * (r + 1) - (below ? 0 : 12)) << o.id;
    // A run may stop only where the next cell is past column 43, is not water or has other
    // neighbours above or below.
    const bool grows = last < 43 && isNightWater(last + 1, r) && isNightWater(last + 1, r - 1) == above &&
                       isNightWater(last + 1, r + 1) == below;
    EXPECT_FALSE(grows) << o.id << " stops early";
  }
  EXPECT_GT(runs, 0);
  for (int r = 1; r <= 87; ++r) {
    for (int c = 1; c <= 43; ++c) {
      if (isNightWater(c, r)) {
        // Looking up a cell that no run covers creates it with 0, so gaps fail here as well as
        // overlaps.
        EXPECT_EQ(covered[std::make_pair(c, r)], 1) << c << "," << r;
      }
    }
  }
}

// Points just inside a trail or clearing whose 48-pixel square still reaches a forest cell.
TEST(EdenNightLayout, ATrailPointWhoseSquareTouchesForestIsNotSafe) {
  const std::pair<double, double> points[] = {{1640, 208}, {808, 424}, {1168, 680}, {1640, 1616}};
  for (const auto& [x, y] : points) {
    bool forest = false;
    // Visits the four corners of the square. For 1640,208 the right side reaches 1664 = 26 × 64,
    // which is already column 26, while the point itself lies in column 25.
    for (double dx : {-24.0, 24.0}) {
      for (double dy : {-24.0, 24.0}) {
        const int c = static_cast<int>(std::floor((x + dx) / 64)), r = static_cast<int>(std::floor((y + dy) / 64));
        forest = forest || getEdenNightCellKind(c, r) == EdenNightCellKind::Forest;
      }
    }
    ASSERT_TRUE(forest) << x << "," << y << " reaches no forest";
    // The point's own cell is trail, so it is the square around it that makes the place unsafe.
    ASSERT_EQ(getEdenNightCellKind(static_cast<int>(x / 64), static_cast<int>(y / 64)), EdenNightCellKind::Trail);
    EXPECT_FALSE(isOnEdenNightTrail(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(isOnEdenNightTrail(1472, 4800)) << "the main trail's middle";
}

// A mountain is placed by the middle of its foot and measured in tiles of 16 pixels drawn at scale
// 2, so 32 on the map. A plain one has four rows, the top one shortened by the inset on both
// sides; a glowing one has three full rows.
TEST(LavaCaveLayout, MountainsAreTerracedTileBlocksWithOneSolidBox) {
  struct Mountain {
    double x, y;
    int width, inset;
    bool glow;
  };
  const Mountain mountains[] = {{350, 980, 9, 2, false},  {1570, 1260, 10, 2, true}, {350, 1920, 11, 1, false},
                                {1600, 2180, 9, 2, true}, {380, 2860, 10, 1, true},  {1590, 2980, 11, 2, false}};
  const MapObjectList cave = generateLavaCave();
  for (int i = 0; i < 6; ++i) {
    const Mountain& m = mountains[i];
    const int rows = m.glow ? 3 : 4;
    // The first mountain stands at 350,980 and is 9 tiles wide, so left is 350 - 144 = 206 and top
    // is 980 - 128 = 852. Its box is a little smaller than the tiles, 268 by 116.
    const double left = m.x - 16.0 * m.width, top = m.y - 32.0 * rows;
    const std::string prefix = "28_mountain_" + std::to_string(i) + "_";
    const MapObject* box = findId(cave, prefix + "collision");
    ASSERT_TRUE(box) << i;
    EXPECT_TRUE(box->collision);
    EXPECT_EQ(box->x, m.x);
    EXPECT_EQ(box->y, m.y);
    EXPECT_EQ(box->sw, 32.0 * m.width - 20);
    EXPECT_EQ(box->sh, 32.0 * rows - 12);
    EXPECT_EQ(box->layerOrder, 39);
    std::map<double, std::pair<double, double>> rowSpan;  // tile bottom -> leftmost, rightmost tile centre
    int tiles = 0;
    for (const MapObject& o : cave) {
      if (!o.id.starts_with(prefix) || o.type == "collision_box") continue;
      EXPECT_EQ(o.layerOrder, 40 + tiles) << o.id;
      ++tiles;
      EXPECT_EQ(o.layer, "ysort");
      // The tiles sort by the mountain's foot and not by their own row, so the block is sorted as
      // a whole.
      EXPECT_EQ(o.sortY, m.y);
      EXPECT_EQ(o.sw, 16);
      EXPECT_EQ(o.scale, 2);
      // The glowing tiles lie 128 lower on the sheet; taking that off lets both kinds be checked
      // against the same three sheet rows.
      const double sheetRow = *o.sy - (m.glow ? 128 : 0);
      EXPECT_TRUE(sheetRow == 320 || sheetRow == 336 || sheetRow == 352) << o.id << " sy " << *o.sy;
      auto [it, fresh] = rowSpan.try_emplace(o.y, o.x, o.x);
      it->second.first = std::min(it->second.first, o.x);
      it->second.second = std::max(it->second.second, o.x);
      const double column = (o.x - left - 16) / 32;
      // End tiles are the outer columns and, in the top row of a plain mountain, the columns where
      // the shortened row begins and ends: 2 and 6 for a width of 9 and an inset of 2.
      const bool end = column == 0 || column == m.width - 1 ||
                       (!m.glow && o.y == top + 32 && (column == m.inset || column == m.width - m.inset - 1));
      if (end) {
        EXPECT_TRUE(*o.sx == 16 || *o.sx == 96) << o.id;
      } else {
        EXPECT_TRUE(*o.sx >= 32 && *o.sx <= 80) << o.id;
      }
    }
    // The first mountain has 27 tiles in its three full rows and 9 - 4 = 5 in the shortened one,
    // 32 in all.
    EXPECT_EQ(tiles, 3 * m.width + (m.glow ? 0 : m.width - 2 * m.inset)) << i;
    ASSERT_EQ(rowSpan.size(), static_cast<size_t>(rows)) << i;
    EXPECT_EQ(rowSpan.begin()->first, top + 32);
    EXPECT_EQ(rowSpan.rbegin()->first, m.y);
    // The map is ordered by y, so its first entry is the top row. For the first mountain the tile
    // centres there go from 286 to 414.
    const auto shoulder = rowSpan.begin()->second;
    EXPECT_EQ(shoulder.first, left + 16 + (m.glow ? 0 : 32.0 * m.inset)) << i;
    EXPECT_EQ(shoulder.second, left + 32.0 * m.width - 16 - (m.glow ? 0 : 32.0 * m.inset)) << i;
  }
}

MapObject mineT(std::string id, double x, double y, double sx, double sy, double w = 32, double h = 32) {
  return makeSprite(std::move(id), "assets/tileset/tileset12.png", sx, sy, w, h, 2, x, y);
}

TEST(MineEntrance, RebuildsTheEntranceAndNormalisesTheBarrier) {
  EXPECT_TRUE(buildMineEntrance({}).empty()) << "an empty map stays empty";

  MapObject wall = mineT("wall", 100, 100, 0, 32);
  wall.layerOrder = 1400;
  {
    // Neither the old entrance nor its ids: only the barrier is put right.
    MapObject legacyVertical = mineT("v", 516, 681, 128, 512);
    legacyVertical.layer = "ysort";
    const MapObjectList out = buildMineEntrance({wall, legacyVertical});
    // The wall, the vertical piece that was already there and the horizontal piece that was
    // missing.
    ASSERT_EQ(out.size(), 3u);
    const MapObject* v = findId(out, kMineBarrierVerticalId);
    const MapObject* h = findId(out, kMineBarrierHorizontalId);
    ASSERT_TRUE(v && h);
    EXPECT_EQ(v->x, 512);
    EXPECT_EQ(v->y, 704);
    EXPECT_EQ(v->layer, "background");
    EXPECT_EQ(v->layerOrder, 1401) << "one above the highest other object";
    EXPECT_EQ(h->layerOrder, 1402);
    EXPECT_EQ(h->sx, 96);
    EXPECT_EQ(h->scale, 3);
    EXPECT_FALSE(findId(out, "floor_one_mine_entrance_tunnel"));
  }
  {
    // The old entrance goes; the new one is built and the barrier sits above it.
    const MapObjectList map17 = {mineT("old_arch", 512, 736, 288, 128), mineT("old_shaft", 512, 672, 32, 224),
                                 mineT("floor_one_mine_entrance_sign", 600, 700, 0, 0),
                                 mineT("kept", 512, 736, 0, 160), mineT("h", 512.5, 675, 96, 512)};
    const MapObjectList out = buildMineEntrance(map17);
    // The object named kept stands on the same point as old_arch but has another source corner, so
    // the place alone does not get an object removed.
    for (const char* gone : {"old_arch", "old_shaft", "floor_one_mine_entrance_sign"}) {
      EXPECT_FALSE(findId(out, gone)) << gone;
    }
    EXPECT_TRUE(findId(out, "kept"));
    const MapObject* face = findId(out, "floor_one_mine_entrance_rock-face");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->x, 512);
    EXPECT_EQ(face->y, 704);
    EXPECT_EQ(face->scale, 5);
    EXPECT_FALSE(face->collision);
    const MapObject* cart = findId(out, "floor_one_mine_entrance_cart");
    ASSERT_TRUE(cart);
    EXPECT_EQ(cart->layer, "ysort");
    EXPECT_EQ(cart->sortY, 760);
    const MapObject* torch = findId(out, "floor_one_mine_entrance_torch-1");
    ASSERT_TRUE(torch);
    EXPECT_EQ(torch->x, 574);
    EXPECT_EQ(torch->frameCount, 4);
    EXPECT_EQ(torch->animSpeed, 140);
    EXPECT_TRUE(findId(out, "floor_one_mine_entrance_rock-right")->flipX);
    EXPECT_EQ(findId(out, "floor_one_mine_entrance_rail-2")->y, 774);
    const MapObject* h = findId(out, kMineBarrierHorizontalId);
    ASSERT_TRUE(h) << "the legacy horizontal piece is recognised within a pixel";
    EXPECT_EQ(h->layerOrder, 1101) << "at least 1100, the entrance reaching 1015";
    EXPECT_EQ(findId(out, kMineBarrierVerticalId)->layerOrder, 1100);
    int barriers = 0;
    for (const MapObject& o : out) barriers += o.sx == 96 && o.sy == 512;
    EXPECT_EQ(barriers, 1) << "moved, not copied";
  }
  {
    // A 64-pixel piece with a barrier source is not a barrier.
    const MapObjectList out = buildMineEntrance({mineT("big", 512, 704, 128, 512, 64, 64)});
    EXPECT_EQ(findId(out, "big")->layer, "background");
    // The big piece stays, and both barrier pieces are added beside it.
    EXPECT_EQ(out.size(), 3u);
  }
}

TEST(OreFloor, RegeneratingReplacesTheOldFloorAndKeepsTheRest) {
  // It has the plain floor's source and stands at 64,64 on the grid, but being solid keeps it.
  MapObject solidFloor = mineT("solid_floor", 64, 64, 0, 160);
  solidFloor.collision = true;
  MapObjectList room = {mineT("25_ore_spawn_floor_tile_old", 5, 5, 0, 160),
                        mineT("25_ore_spawn_floor_decor_3", 7, 7, 0, 0),
                        mineT("plain_on_grid", 128, 192, 0, 160),
                        mineT("variant_on_grid", -1024, 1728, 96, 192),
                        mineT("plain_off_grid", 130, 192, 0, 160),
                        solidFloor,
                        mineT("edge_wall_outside", 1184, 400, 32, 32),
                        mineT("edge_wall_inside", 1120, 400, 32, 32),
                        mineT("other_wall_outside", 1184, 400, 96, 32)};
  // Old floor goes by its id, or by its source when it is not solid and stands on the 64-pixel
  // grid: 128,192 is on it and 130,192 is not. Of the two edge walls the one at x 1184 goes and
  // the one at 1120 stays, and a wall with another source stays even at 1184.
  regenerateOreFloor(room);
  std::map<std::string, bool> kept;
  size_t generated = 0;
  for (const MapObject& o : room) {
    if (o.id.starts_with("25_ore_spawn_floor_tile_")) {
      ++generated;
    } else {
      kept[o.id] = true;
    }
  }
  EXPECT_EQ(generated, 1800u);
  EXPECT_FALSE(findId(room, "25_ore_spawn_floor_tile_old"));
  const std::map<std::string, bool> expected = {{"plain_off_grid", true},   {"solid_floor", true},
                                                {"edge_wall_inside", true}, {"other_wall_outside", true}};
  EXPECT_EQ(kept, expected);

  // Ids carry the index and the point; the seed keeps four decimals.
  const MapObjectList floor = generateOreFloor();
  EXPECT_EQ(floor[51].id, "25_ore_spawn_floor_tile_51_-960_-448");
  // 51 % 20 is 11, so this tile has the order -249.
  EXPECT_EQ(floor[51].layerOrder, 51 % 20 - 260);
  EXPECT_EQ(generateOreFloor(25, "ysort")[0].layer, "ysort");
}

// The expected places add up the layout's corner, the spread and the anchor at the bottom centre.
// The right half moves by 544 and the lower half by 408, so the mushroom tree comes to 908 + 544 +
// 64 = 1516 and 20 + 128 = 148.
TEST(EchoDecorations, TheFieldLayoutSpreadsOverTheEchoField) {
  struct Case {
    const char* set;
    size_t index;
    double x, y;
  };
  const Case cases[] = {
      {"field", 0, 8 + 64, 12 + 128},            // red tree, top left: unchanged
      {"field", 2, 908 + 544 + 64, 20 + 128},    // mushroom tree, right half
      {"field", 4, 8 + 64, 552 + 408 + 128},     // grey bush, lower half
      {"field", 7, 978 + 544 + 32, 688 + 408 + 64},  // stump, lower right
      {"upgrades", 8, 2980 + 64, 380 + 128},     // no spreading outside the echo field
  };
  for (const Case& c : cases) {
    const MapObjectList list = buildEchoDecorations(c.set);
    ASSERT_GT(list.size(), c.index);
    const MapObject& o = list[c.index];
    EXPECT_EQ(o.id, std::string("echo-") + c.set + "-" + std::to_string(c.index));
    EXPECT_EQ(o.x, c.x) << o.id;
    EXPECT_EQ(o.y, c.y) << o.id;
    EXPECT_EQ(o.layer, "ysort");
    EXPECT_FALSE(o.collision);
    EXPECT_EQ(o.sunflowerTreeView.has_value(), std::string_view(c.set) == "upgrades") << o.id;
  }
  EXPECT_EQ(buildEchoDecorations("field").size(), 15u);
  EXPECT_EQ(buildEchoDecorations("upgrades").size(), 19u);
  EXPECT_TRUE(buildEchoDecorations("meadow").empty());
}

// Writes a minimal map file in the compact form: one palette row shared by the maps, and a single
// box in each of them. The tests vary only which maps the file names.
std::string mapFile(const std::vector<std::string>& mapIds) {
  const Json palette = Json::array({Json::array(
      {0, 1, 1, 0, 0, 32, 32, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  Json objects = Json::object();
  for (const std::string& id : mapIds) objects[id] = Json::array({Json::array({500, 600, 0, 0.5})});
  const Json file = {{"strings", Json::array({"collision_box", ""})}, {"palette", palette}, {"objects", objects}};
  return file.dump();
}

TEST(GeneratedMaps, AFileWithoutTheCaveOrTheMineRoomGetsTheirFallbacks) {
  const MapObjectTable bare = parseInitialMapData(mapFile({"5"}));
  EXPECT_TRUE(findId(bare.at(28), "28_return_hub_portal"));
  EXPECT_TRUE(findId(bare.at(25), "25_collision_top"));

  const MapObjectTable own = parseInitialMapData(mapFile({"5", "25", "28"}));
  // A map that the file has keeps its one object and gets no fallback beside it.
  ASSERT_EQ(own.at(28).size(), 1u);
  EXPECT_EQ(own.at(28)[0].type, "collision_box");
  EXPECT_FALSE(findId(own.at(25), "25_collision_top"));
  EXPECT_EQ(own.at(25).size(), 1u + 1800u) << "its own object and a fresh ore floor";
}

// Folds a list into one number so that two loads can be compared. The order of the objects counts,
// an absent value is taken as -1, and numbers enter as text with six decimals.
uint64_t digestOf(const MapObjectList& list) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::string_view text) {
    for (char ch : text) h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  };
  for (const MapObject& o : list) {
    mix(o.id);
    mix(o.layer);
    for (double v : {o.x, o.y, o.seed.value_or(-1), o.sx.value_or(-1), o.sy.value_or(-1), o.layerOrder.value_or(-1)}) {
      mix(std::to_string(v));
    }
  }
  return h;
}

TEST(GeneratedMaps, TwoLoadsOfOneFileGiveTheSameGeneratedMaps) {
  const std::string text = mapFile({"5", "17"});
  const MapObjectTable first = parseInitialMapData(text);
  const MapObjectTable second = parseInitialMapData(text);
  // The file names only maps 5 and 17, so what these three hold has been generated during the
  // load.
  for (int mapId : {25, 28, 32}) {
    // Two empty lists would have equal digests, so the maps must hold something.
    EXPECT_FALSE(first.at(mapId).empty()) << mapId;
    EXPECT_EQ(digestOf(first.at(mapId)), digestOf(second.at(mapId))) << mapId;
  }
}

}  // namespace
}  // namespace qwib
