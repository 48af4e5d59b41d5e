/*
 * Builds the object lists around the secret room's mine from map 17's decoded objects.
 * buildMineEntrance works on a copy: it swaps an old entrance for a fixed table of pieces, then
 * brings the barrier sprites to one position and order. buildMineRoom derives a separate room from
 * a floor grid, copied border walls and four collision boxes. The ore floor is a later pass:
 * regenerateOreFloor edits a room's list in place, clearing what the new tiles replace before it
 * appends the output of generateOreFloor.
 */
#include "game/world/mine_maps.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "game/base/js_text.h"
#include "game/world/map_data_decoder.h"
#include "game/world/map_hashes.h"

namespace qwib {
namespace {

// Anchor of the entrance: the pieces are offsets from this point, and both barriers are placed
// exactly on it.
constexpr double kEntranceX = 512;
constexpr double kEntranceY = 704;

const std::string& minesheet() {
  static const std::string url = mapTilesetUrl("tileset12.png");
  return url;
}

// Coordinates are compared exactly, so this finds only pieces still at their stored position.
// barrierKind uses near instead, which allows one pixel either way.
bool isT(const MapObject& o, double x, double y, double sx, double sy) {
  return spriteIs(o, "tileset12.png") && o.x == x && o.y == y && hasSourceAt(o, sx, sy);
}

bool near(const MapObject& o, double x, double y) { return std::abs(o.x - x) <= 1 && std::abs(o.y - y) <= 1; }

enum class Barrier { None, Vertical, Horizontal };

// An id set by normaliseBarrier settles the kind at once. Otherwise a 32 by 32 piece counts only
// with the right source cell and a place at the anchor or at its stored spot, so the same art
// elsewhere on the map stays untouched.
Barrier barrierKind(const MapObject& o) {
  if (o.id == kMineBarrierVerticalId) return Barrier::Vertical;
  if (o.id == kMineBarrierHorizontalId) return Barrier::Horizontal;
  if (o.sw != 32 || o.sh != 32) return Barrier::None;
  if (hasSourceAt(o, 128, 512) && (near(o, kEntranceX, kEntranceY) || near(o, 516, 681))) return Barrier::Vertical;
  if (hasSourceAt(o, 96, 512) && (near(o, kEntranceX, kEntranceY) || near(o, 512, 675))) return Barrier::Horizontal;
  return Barrier::None;
}

// Leaves the list with at least one vertical and one horizontal barrier. Existing ones are
// rewritten in place, so duplicates stay in the list but share id, position and order.
void normaliseBarrier(MapObjectList& objects) {
  double highest = -INFINITY;
  for (const MapObject& o : objects) {
    // Barriers are left out of the maximum, otherwise their order would climb with each further
    // run.
    if (barrierKind(o) == Barrier::None && o.layerOrder) highest = std::max(highest, *o.layerOrder);
  }
  // With a highest order of 1015 the barriers get 1100 and 1101; with 1200 they get 1201 and 1202.
  // A list without any order leaves -INFINITY here, and 1100 wins.
  const double base = std::max(1100.0, highest + 1);
  bool seenVertical = false, seenHorizontal = false;
  for (MapObject& o : objects) {
    const Barrier kind = barrierKind(o);
    if (kind == Barrier::None) continue;
    const bool vertical = kind == Barrier::Vertical;
    (vertical ? seenVertical : seenHorizontal) = true;
    o.id = vertical ? kMineBarrierVerticalId : kMineBarrierHorizontalId;
    o.layer = "background";
    o.layerOrder = vertical ? base : base + 1;
    o.x = kEntranceX, o.y = kEntranceY;
    o.sw = 32, o.sh = 32, o.scale = 3;
  }
  for (bool vertical : {true, false}) {
    if (vertical ? seenVertical : seenHorizontal) continue;
    MapObject o = makeSprite(vertical ? kMineBarrierVerticalId : kMineBarrierHorizontalId, minesheet(),
                             vertical ? 128 : 96, 512, 32, 32, 3, kEntranceX, kEntranceY);
    o.layerOrder = vertical ? base : base + 1;
    objects.push_back(std::move(o));
  }
}

struct Piece {
  const char* name;
  double dx, dy, sx, sy, w, h, scale, order;
  const char* layer = "background";
  std::optional<double> sortY = std::nullopt;
  bool flip = false;
  bool torch = false;
};

}  // namespace

MapObjectList buildMineEntrance(const MapObjectList& map17Objects) {
  MapObjectList objects = map17Objects;
  // An empty list stays empty, so a map without data does not gain a lone pair of barriers.
  if (objects.empty()) return objects;
  const bool hasOld = std::any_of(objects.begin(), objects.end(), [](const MapObject& o) {
    return isT(o, 512, 736, 288, 128) || o.id.starts_with(kMineEntranceIdPrefix);
  });
  // Only a map that already shows an entrance, stored or built here, gets the pieces. Other lists
  // just have their barriers normalised.
  if (hasOld) {
    // Removing the prefixed pieces as well makes a second run replace the entrance instead of
    // stacking another one on it. The barrier ids do not carry this prefix and survive.
    std::erase_if(objects, [](const MapObject& o) {
      return o.id.starts_with(kMineEntranceIdPrefix) || isT(o, 512, 736, 288, 128) || isT(o, 512, 672, 32, 224);
    });
    for (MapObject& o : objects) {
      if (isT(o, 516, 681, 128, 512)) o.layerOrder = 1100;
      if (isT(o, 512, 675, 96, 512)) o.layerOrder = 1101;
    }
    // Offsets are from the anchor: the cart at -138, 64 lands on 374, 768. The orders 1000 to 1015
    // stay below 1100, the lowest a barrier can get. Cart and load share sortY 760 despite their
    // different y, which gives them one sort key.
    const Piece pieces[] = {{"rock-face", 0, 0, 0, 288, 32, 64, 5, 1000},
                            {"rock-left", -102, 8, 0, 288, 32, 64, 2, 1001},
                            {"rock-right", 94, 6, 0, 288, 32, 64, 2, 1002, "background", std::nullopt, true},
                            {"tunnel", 0, -8, 128, 128, 32, 32, 3, 1003},
                            {"post-left", -43, -12, 130, 514, 7, 28, 3, 1004},
                            {"post-right", 43, -12, 130, 514, 7, 28, 3, 1005},
                            {"lintel", 0, -96, 171, 162, 74, 12, 2, 1006},
                            {"rail-0", 0, -10, 128, 428, 32, 20, 2, 1007},
                            {"rail-1", 0, 30, 128, 428, 32, 20, 2, 1008},
                            {"rail-2", 0, 70, 128, 428, 32, 20, 2, 1009},
                            {"loose-rock", 116, 98, 32, 288, 32, 32, 2, 1010},
                            {"pickaxe", 132, 64, 0, 352, 32, 32, 2, 1011},
                            {"cart", -138, 64, 192, 440, 32, 40, 2, 1012, "ysort", 760.0},
                            {"cart-load", -138, 36, 32, 288, 32, 32, 2, 1013, "ysort", 760.0},
                            {"torch-0", -58, -40, 0, 0, 32, 32, 2, 1014, "background", std::nullopt, false, true},
                            {"torch-1", 62, -40, 0, 0, 32, 32, 2, 1015, "background", std::nullopt, false, true}};
    for (const Piece& p : pieces) {
      MapObject o = makeSprite(std::string(kMineEntranceIdPrefix) + p.name, p.torch ? kMineTorchSheet : minesheet(),
                               p.sx, p.sy, p.w, p.h, p.scale, kEntranceX + p.dx, kEntranceY + p.dy, p.layer);
      o.layerOrder = p.order;
      o.sortY = p.sortY;
      o.flipX = p.flip;
      if (p.torch) o.frameCount = 4, o.animSpeed = 140;
      objects.push_back(std::move(o));
    }
  }
  normaliseBarrier(objects);
  return objects;
}

namespace {

// The wall pieces of the secret room that also frame the mine room.
constexpr double kWallSources[16][2] = {{0, 32},   {32, 32},  {64, 32},   {96, 32},  {128, 32}, {160, 32},
                                        {192, 32}, {224, 32}, {0, 64},    {32, 64},  {64, 64},  {96, 64},
                                        {32, 96},  {64, 96},  {192, 288}, {224, 288}};

bool isWallSource(const MapObject& o) {
  for (const auto& s : kWallSources) {
    if (hasSourceAt(o, s[0], s[1])) return true;
  }
  return false;
}

}  // namespace

MapObjectList buildMineRoom(const MapObjectList& map17Objects) {
  MapObjectList room;
  int index = 0;
  // 13 rows of 20 tiles give indices 0 to 259 and orders -10000 to -9741, well below the walls'
  // orders. The first id is 25_tile_0_-96_96.
  for (double y = 96; y <= 864; y += 64) {
    for (double x = -96; x <= 1120; x += 64) {
      MapObject o =
          makeSprite("25_tile_" + std::to_string(index) + "_" + js::numberToString(x) + "_" + js::numberToString(y),
                     minesheet(), 0, 160, 32, 32, 2, x, y);
      o.layerOrder = -10000 + index;
      room.push_back(std::move(o));
      ++index;
    }
  }
  int wallIndex = 0;
  for (const MapObject& o : map17Objects) {
    if (!spriteIs(o, "tileset12.png") || o.scale != 2 || hasSourceAt(o, 0, 160) || !isWallSource(o)) continue;
    // Keeps only pieces on the border. A wall at x 512, y 400 is inside on all four tests and is
    // skipped, which leaves the middle of the room open.
    if (!(o.y <= 64 || o.y >= 800 || o.x <= -96 || o.x >= 1056)) continue;
    MapObject wall = o;
    // The copy keeps its sprite, position and order but needs its own id. The counter advances
    // only for pieces that are kept.
    wall.id = "25_" + std::to_string(wallIndex++) + "_" + js::numberToString(o.x) + "_" + js::numberToString(o.y);
    room.push_back(std::move(wall));
  }
  const double topXs[4] = {480, 544, 608, 672};
  // Fills gaps in the top wall: a segment is added only where no copied piece with the same source
  // stands at exactly that x and y 32, so none is doubled.
  for (int i = 0; i < 4; ++i) {
    const bool present = std::any_of(room.begin(), room.end(), [&](const MapObject& o) {
      return spriteIs(o, "tileset12.png") && hasSourceAt(o, 32, 96) && o.x == topXs[i] && o.y == 32;
    });
    if (present) continue;
    MapObject o = makeSprite("25_top_wall_" + std::to_string(i), minesheet(), 32, 96, 32, 32, 2, topXs[i], 32);
    o.layerOrder = 760 + i;
    room.push_back(std::move(o));
  }
  struct Wall {
    const char* id;
    double x, y, w, h, order;
  };
  // x is the middle of a box: the left one covers -192 to 0 and the right one 1056 to 1248, which
  // leaves x 0 to 1056 between them.
  const Wall walls[] = {{"25_collision_top", 528, 96, 1200, 160, 900},
                        {"25_collision_bottom", 528, 900, 1200, 140, 901},
                        {"25_collision_left", -96, 900, 192, 960, 902},
                        {"25_collision_right", 1152, 900, 192, 960, 903}};
  for (const Wall& w : walls) {
    MapObject box = makeCollisionBox(w.id, w.x, w.y, w.w, w.h, true, "ysort");
    box.layerOrder = w.order;
    room.push_back(std::move(box));
  }
  return room;
}

namespace {

// Repeated entries act as weights: of the ten slots, 96,192 holds three, 128,160 holds one and the
// others two each. The length must match the factor 10 and the cap 9 in generateOreFloor.
constexpr double kOreVariants[10][2] = {{32, 160}, {32, 160}, {64, 160}, {64, 160}, {32, 192},
                                        {32, 192}, {96, 192}, {96, 192}, {96, 192}, {128, 160}};

bool isOreFloorSource(const MapObject& o) {
  if (hasSourceAt(o, 0, 160)) return true;
  for (const auto& v : kOreVariants) {
    if (hasSourceAt(o, v[0], v[1])) return true;
  }
  return false;
}

// Must cover the same range and step as the loops in generateOreFloor. Tiles of buildMineRoom
// start at -96, which is no multiple of 64, so they fall off this grid.
bool onOreGrid(const MapObject& o) {
  return o.x >= -1024 && o.x <= 2112 && o.y >= -512 && o.y <= 1728 && std::fmod(o.x, 64) == 0 &&
         std::fmod(o.y, 64) == 0;
}

}  // namespace

MapObjectList generateOreFloor(int mapId, const std::string& layer) {
  MapObjectList tiles;
  const std::string prefix = std::to_string(mapId) + "_ore_spawn_floor_tile_";
  // Runs on across rows: with 50 columns the second row starts at 50. It is both part of the id
  // and the input of the hash, so a changed grid width reshuffles the decoration.
  int r = 0;
  for (double y = -512; y <= 1728; y += 64) {
    for (double x = -1024; x <= 2112; x += 64, ++r) {
      // Two circles stay plain floor. The tile at 512, 704 is about 29 px from 528, 680 and
      // therefore inside the first.
      const bool inKeepOut = std::hypot(x - 528, y - 680) < 104 || std::hypot(x - 528, y - 160) < 96;
      const bool decorated = !inKeepOut && oreFloorHash(r, 11) <= 0.12;
      // A hash of 0.67 picks slot 6. The cap keeps a hash of exactly 1 from reading past the
      // table. Each use of the hash has its own second argument, so that variant, seed and flip
      // are drawn separately.
      const int variant = std::min(9, static_cast<int>(std::floor(oreFloorHash(r, 23) * 10)));
      const double sx = decorated ? kOreVariants[variant][0] : 0;
      const double sy = decorated ? kOreVariants[variant][1] : 160;
      MapObject o = makeSprite(prefix + std::to_string(r) + "_" + js::numberToString(x) + "_" + js::numberToString(y),
                               minesheet(), sx, sy, 32, 32, 2, x, y, layer);
      o.seed = js::mathRound(oreFloorHash(r, 31) * 10000) / 10000;
      o.flipX = decorated && oreFloorHash(r, 37) < 0.5;
      // Cycles through -260 to -241, above the plain floor of buildMineRoom and below its walls
      // and boxes.
      o.layerOrder = (r % 20) - 260;
      o.sortY = -100001;
      tiles.push_back(std::move(o));
    }
  }
  return tiles;
}

void regenerateOreFloor(MapObjectList& objects, int mapId) {
  const std::string tilePrefix = std::to_string(mapId) + "_ore_spawn_floor_tile_";
  // Has to run before the insert, because the fresh tiles match these same tests.
  std::erase_if(objects, [&](const MapObject& o) {
    if (o.id.starts_with(tilePrefix) || o.id.starts_with("25_ore_spawn_floor_decor_")) return true;
    if (!spriteIs(o, "tileset12.png")) return false;
    if (!o.collision && o.scale == 2 && isOreFloorSource(o) && onOreGrid(o)) return true;
    const bool edgeWall =
        hasSourceAt(o, 0, 32) || hasSourceAt(o, 32, 32) || hasSourceAt(o, 64, 32) || hasSourceAt(o, 192, 288);
    // The limits are exclusive: an edge piece at y 864 or x -96 goes, one at 512, 64 stays.
    return edgeWall && !(o.x > -64 && o.x < 1184 && o.y > 0 && o.y < 864);
  });
  MapObjectList floor = generateOreFloor(mapId);
  objects.insert(objects.end(), std::make_move_iterator(floor.begin()), std::make_move_iterator(floor.end()));
}

}  // namespace qwib
