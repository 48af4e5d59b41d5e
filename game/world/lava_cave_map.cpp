/*
 * Lays out a lava cave of 32 by 63 cells and returns it as a list of sprites, collision boxes and
 * a portal. Tables of ellipses, line segments and bridge rows decide which cells are lava, and the
 * ground tiles, their edges and the collision boxes all ask that same test, so picture and walls
 * agree. The builder then runs its steps one after another, each appending to one shared list that
 * is handed over at the end. Scenery such as mountains, bones and cages stands at fixed world
 * positions and does not consult the lava test.
 */
#include "game/world/lava_cave_map.h"

#include <cmath>
#include <string>

#include "game/base/segment_distance.h"
#include "game/world/map_data_decoder.h"
#include "game/world/map_hashes.h"

namespace qwib {
namespace {

struct Pool {
  double column, row, rx, ry, wobble;
};
// The position in this list is part of the hash salt (401 plus the index), so inserting or
// reordering pools changes the rims of the pools that move.
const Pool kPools[] = {{6.5, 9, 3, 2.2, 0.16},     {25, 12, 2.8, 3, 0.12},  {8, 20, 4.5, 3.2, 0.14},
                       {23.5, 26, 4.3, 3.5, 0.16}, {7, 37, 3.4, 4.2, 0.12}, {20, 40, 4.5, 3, 0.15},
                       {10, 50, 3, 2.8, 0.13},     {22, 51, 3.4, 3, 0.15}};
// A straight channel between two points in cell units. The width is the greatest distance from the
// centre line that still counts as lava, so the channel is about twice as broad as the number
// says.
struct River {
  double c0, r0, c1, r1, width;
};
// Both ends of each river are centres of pools above. When a pool moves, the matching river ends
// have to move with it or the channel no longer runs into it.
const River kRivers[] = {{6.5, 9, 8, 20, 0.72},    {25, 12, 23.5, 26, 0.68}, {8, 20, 23.5, 26, 0.56},
                         {23.5, 26, 20, 40, 0.66}, {7, 37, 10, 50, 0.62},    {20, 40, 22, 51, 0.58}};
// One row of cells that stays free of lava, from the first to the last column, both included.
struct Bridge {
  int row, from, to;
};
// The river from (8, 20) to (23.5, 26) crosses row 23 at column 15.75, well inside the first
// bridge's columns 10 to 22.
const Bridge kBridges[] = {{23, 10, 22}, {34, 6, 17}, {45, 11, 23}};

// Fixed effect sheets of the cave, carried by the page.
constexpr const char* kCageFireSheet = "assets/expedition/floor9/cage-fire.png";
constexpr const char* kLavaBubblesSheet = "assets/expedition/floor9/lava-bubbles.png";
constexpr const char* kLavaLinesSheet = "assets/expedition/floor9/lava-lines.png";
constexpr const char* kFallingLavaSheet = "assets/expedition/floor9/falling-lava.png";
constexpr const char* kPortalRiftSheet = "assets/expedition/floor9/portal-rift.png";

class Cave {
 public:
  // The steps share nothing but the sheet address and the output list. What lies over what is set
  // by the layer and order numbers they give their objects: lava -20000, animated lava -19500,
  // ground -19000, circles -17000.
  MapObjectList build() {
    tiles();
    animated();
    fallingLava();
    ritualCircles();
    mountains();
    decorations();
    lavaCollision();
    returnPortal();
    // The list is a member, so a plain return would copy it. Moving it out empties the builder,
    // which therefore serves for one build.
    return std::move(out_);
  }

 private:
  MapObject sprite(std::string id, double sx, double sy, double w, double h, double scale, double x, double y,
                   const char* layer = "background") {
    return makeSprite(std::move(id), sheet_, sx, sy, w, h, scale, x, y, layer);
  }

  // Joins the running cell number, column and row: column 5 of row 3 is cell 3 * 32 + 5 = 101 and
  // gives "101_5_3". The running number alone already keeps ids of different cells apart.
  static std::string cellSuffix(int n, int c, int r) {
    return std::to_string(n) + "_" + std::to_string(c) + "_" + std::to_string(r);
  }

  // A 32 pixel tile at scale 2 fills one 64 unit cell. Positions name the middle of the bottom
  // edge, so cell (2, 3) is placed at 160, 256.
  void lavaTile(int n, int c, int r) {
    MapObject o = sprite("28_lava_" + cellSuffix(n, c, r), 160, 160, 32, 32, 2, 64.0 * c + 32, 64.0 * r + 64);
    o.layerOrder = -20000;
    o.seed = cellHashSeed(c, r, 11);
    out_.push_back(std::move(o));
  }

  // Sorts the cells into three cases: not walkable gets a lava tile, walkable with eight walkable
  // neighbours gets one whole ground tile, and the rest get lava with four ground quarters on top.
  // The closed margin around the cave takes the first case too, so it is drawn as lava.
  void tiles() {
    static const double kGround[12][2] = {{256, 160}, {288, 160}, {320, 160}, {352, 160}, {256, 192}, {288, 192},
                                          {320, 192}, {352, 192}, {416, 160}, {448, 160}, {416, 192}, {448, 192}};
    for (int r = 0; r < kLavaCaveRows; ++r) {
      for (int c = 0; c < kLavaCaveColumns; ++c) {
        const int n = r * kLavaCaveColumns + c;
        if (!isLavaCaveWalkable(c, r)) {
          lavaTile(n, c, r);
          continue;
        }
        // The hash of the cell picks one of the twelve ground variants, and the same variant also
        // supplies the plain quarters further down.
        const double* ground = kGround[cellHash(c, r, 83) % 12];
        bool all = true;
        // Looks at the 3 by 3 block around the cell. Neighbours beyond the grid may be asked for,
        // since the walkable test answers false for them.
        for (int dr = -1; dr <= 1; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) all = all && isLavaCaveWalkable(c + dc, r + dr);
        }
        if (all) {
          MapObject o =
              sprite("28_ground_" + cellSuffix(n, c, r), ground[0], ground[1], 32, 32, 2, 64.0 * c + 32, 64.0 * r + 64);
          o.layerOrder = -19000;
          o.seed = cellHashSeed(c, r, 23);
          out_.push_back(std::move(o));
          continue;
        }
        // The lava goes underneath because the edge quarters are laid over this same cell, at a
        // higher order.
        lavaTile(n, c, r);
        // One corner of a cell. The two steps point to its horizontal and vertical neighbour, and
        // the three source positions apply when just the horizontal one is walkable, just the
        // vertical one, or neither.
        struct Quarter {
          const char* name;
          int dc, dr;
          double onlyH[2], onlyV[2], neither[2];
          bool flipWhenOpen;  // the north quarters mirror the south edge pieces
        };
        static const Quarter kQuarters[4] = {{"nw", -1, -1, {160, 208}, {128, 160}, {144, 208}, true},
                                             {"ne", 1, -1, {176, 208}, {208, 160}, {192, 208}, true},
                                             {"sw", -1, 1, {160, 208}, {128, 176}, {144, 208}, false},
                                             {"se", 1, 1, {176, 208}, {208, 176}, {192, 208}, false}};
        for (int q = 0; q < 4; ++q) {
          const Quarter& k = kQuarters[q];
          // Diagonal neighbours can send a cell into this branch but have no say here. A cell
          // whose one closed neighbour is diagonal gets four plain quarters.
          const bool h = isLavaCaveWalkable(c + k.dc, r), v = isLavaCaveWalkable(c, r + k.dr);
          double sx, sy;
          bool flip = false;
          // With both neighbours open the quarter is cut from its own place in the chosen ground
          // tile, so adjoining quarters fit together. For the tile at 288, 160 the "se" quarter
          // reads from 304, 176.
          if (h && v) {
            sx = ground[0] + (k.dc > 0 ? 16 : 0);
            sy = ground[1] + (k.dr > 0 ? 16 : 0);
          } else if (h) {
            sx = k.onlyH[0], sy = k.onlyH[1], flip = k.flipWhenOpen;
          } else if (v) {
            sx = k.onlyV[0], sy = k.onlyV[1];
          } else {
            sx = k.neither[0], sy = k.neither[1], flip = k.flipWhenOpen;
          }
          // Each quarter is 16 pixels at scale 2, thus 32 units: its middle lies 16 or 48 units
          // from the cell's left side and its bottom 32 or 64 from the top.
          MapObject o = sprite("28_edge_" + cellSuffix(n, c, r) + "_" + k.name, sx, sy, 16, 16, 2,
                               64.0 * c + (k.dc > 0 ? 48 : 16), 64.0 * r + (k.dr > 0 ? 64 : 32));
          o.layerOrder = -19000;
          // The salts 31 to 34 give the four quarters of a cell separate seeds.
          o.seed = cellHashSeed(c, r, 31 + static_cast<uint32_t>(q));
          o.flipY = flip;
          out_.push_back(std::move(o));
        }
      }
    }
  }

  void animated() {
    struct Spot {
      const char* id;
      double x, y, sy, ms;
    };
    int index = 0;
    // The counter runs on through fires, bubbles and lines, so the 17 spots use the salts 1201 to
    // 1217 in order of creation. Inserting a spot changes the salt of those after it.
    auto seedAt = [&index](double x, double y) {
      return cellHashSeed(static_cast<int32_t>(std::floor(x / 32)), static_cast<int32_t>(std::floor(y / 32)),
                          1201 + static_cast<uint32_t>(index++));
    };
    const Spot fires[] = {{"entry_cage_fire_west", 760, 330, 0, 100},
                          {"entry_cage_fire_east", 1240, 330, 0, 113},
                          {"boss_cage_fire_west", 640, 3350, 0, 107},
                          {"boss_cage_fire_east", 1360, 3350, 0, 121}};
    for (const Spot& s : fires) {
      MapObject o = makeSprite(s.id, kCageFireSheet, 0, 0, 32, 64, 1.5, s.x, s.y, "ysort");
      o.frameCount = 4, o.animSpeed = s.ms, o.layerOrder = 38;
      // Both values lie 80 units below the fire's own position: 330 becomes 410 and 3350 becomes
      // 3430. The test at 2000 just tells the two pairs apart, so a fire placed elsewhere needs
      // its own value.
      o.sortY = s.y < 2000 ? 410 : 3430;
      o.seed = seedAt(s.x, s.y);
      out_.push_back(std::move(o));
    }
    const Spot bubbles[] = {{"bubbles_north_west", 448, 608, 0, 100},   {"bubbles_north_east", 1568, 800, 32, 113},
                            {"bubbles_middle_west", 512, 1312, 64, 97}, {"bubbles_middle_east", 1504, 1696, 0, 109},
                            {"bubbles_south_west", 640, 3232, 32, 103}, {"bubbles_south_east", 1408, 3296, 64, 117}};
    const Spot lines[] = {{"lava_line_north_west", 352, 576, 0, 100},    {"lava_line_north_east", 1536, 768, 32, 119},
                          {"lava_line_middle_west", 576, 1248, 64, 109}, {"lava_line_middle_east", 1440, 1664, 0, 103},
                          {"lava_line_lower_west", 448, 2368, 32, 127},  {"lava_line_lower_east", 1280, 2560, 64, 113},
                          {"lava_line_south_east", 1472, 3328, 32, 107}};
    // The source row sy (0, 32 or 64) selects one of three strips in the sheet. Order -19500 puts
    // the spots above the lava tiles and beneath ground and edges, which cover whatever reaches
    // over the shore.
    auto spot = [&](const Spot& s, const char* sheet, double frames) {
      MapObject o = makeSprite(s.id, sheet, 0, s.sy, 32, 32, 2, s.x, s.y);
      o.frameCount = frames, o.animSpeed = s.ms, o.layerOrder = -19500;
      o.seed = seedAt(s.x, s.y);
      out_.push_back(std::move(o));
    };
    for (const Spot& s : bubbles) spot(s, kLavaBubblesSheet, 9);
    for (const Spot& s : lines) spot(s, kLavaLinesSheet, 6);
  }

  void fallingLava() {
    struct Column {
      double x, endY, ms;
    };
    const Column columns[] = {{448, 640, 100}, {1568, 768, 117}};
    for (int i = 0; i < 2; ++i) {
      const Column& col = columns[i];
      // Pieces are 128 units tall but set 100 apart, so neighbours overlap by 28 and leave no gap.
      // An endY of 640 gives 7 pieces: the first has its bottom at 128, the last at 728.
      const int pieces = static_cast<int>(std::ceil(col.endY / 100));
      for (int t = 0; t < pieces; ++t) {
        MapObject o = makeSprite("28_falling_lava_" + std::to_string(i) + "_" + std::to_string(t), kFallingLavaSheet, 0,
                                 0, 32, 64, 2, col.x, 128 + 100.0 * t, "foreground");
        o.frameCount = 4, o.animSpeed = col.ms, o.layerOrder = -16000 + i;
        out_.push_back(std::move(o));
      }
    }
  }

  void ritualCircles() {
    struct Circle {
      const char* id;
      double x, y, scale;
    };
    const Circle circles[] = {{"28_entry_ritual_circle", 1000, 330, 2},
                              {"28_bridge_ritual_circle", 1000, 1510, 1},
                              {"28_prison_ritual_circle", 1000, 2050, 1},
                              {"28_boss_ritual_circle", 1000, 3774, 3}};
    for (const Circle& c : circles) {
      MapObject o = sprite(c.id, 480, 144, 96, 96, c.scale, c.x, c.y);
      o.layerOrder = -17000;
      out_.push_back(std::move(o));
    }
  }

  // Builds each mountain from 32 unit blocks, with x as its middle and y as its foot. From top to
  // bottom come a narrower surface row (left out for glowing ones), a full surface row and two
  // cliff rows.
  void mountains() {
    struct Mountain {
      double x, y;
      int widthCells, inset;
      bool glow;
    };
    const Mountain list[] = {{350, 980, 9, 2, false},  {1570, 1260, 10, 2, true}, {350, 1920, 11, 1, false},
                             {1600, 2180, 9, 2, true}, {380, 2860, 10, 1, true},  {1590, 2980, 11, 2, false}};
    for (int index = 0; index < 6; ++index) {
      const Mountain& m = list[index];
      const int rows = m.glow ? 3 : 4;
      // Half the width is 16 units per block. The first mountain, 9 blocks wide and 4 rows high at
      // 350, 980, starts at left 206 and top 852.
      const double left = m.x - 16.0 * m.widthCells, top = m.y - 32.0 * rows;
      // The glowing pieces are read 128 pixels further down the sheet, in the same arrangement as
      // the plain ones.
      const double glowShift = m.glow ? 128 : 0;
      int count = 0;
      // Places one block and advances the count, which supplies its id, order and seed. The shared
      // sortY at the foot makes the whole mountain sort as one object, not block by block.
      auto piece = [&](int column, int rowIndex, double sx, double sy) {
        MapObject o = sprite("28_mountain_" + std::to_string(index) + "_" + std::to_string(count), sx, sy + glowShift,
                             16, 16, 2, left + 32.0 * column + 16, top + 32.0 * (rowIndex + 1), "ysort");
        o.sortY = m.y;
        o.layerOrder = 40 + count;
        o.seed = cellHashSeed(index, count, 719);
        out_.push_back(std::move(o));
        ++count;
      };
      // The outer columns of a row take the corner pieces at 16 and 96, and those between
      // alternate by hash between two middles. The row's own first and last column are passed in
      // because the inset row is shorter.
      auto surfaceX = [&](int column, int first, int last) {
        if (column == first) return 16.0;
        if (column == last) return 96.0;
        return cellHash(column, index, 811) % 2 == 0 ? 48.0 : 64.0;
      };
      auto cliffX = [&](int column) {
        if (column == 0) return 16.0;
        if (column == m.widthCells - 1) return 96.0;
        static const double kMiddle[4] = {32, 48, 64, 80};
        return kMiddle[cellHash(column, index, 919) % 4];
      };
      int row = 0;
      if (!m.glow) {
        // With 9 blocks and an inset of 2 the top row covers columns 2 to 6.
        const int first = m.inset, last = m.widthCells - m.inset - 1;
        for (int column = first; column <= last; ++column) piece(column, row, surfaceX(column, first, last), 320);
        ++row;
      }
      for (int column = 0; column < m.widthCells; ++column)
        piece(column, row, surfaceX(column, 0, m.widthCells - 1), 320);
      for (int column = 0; column < m.widthCells; ++column) piece(column, row + 1, cliffX(column), 336);
      for (int column = 0; column < m.widthCells; ++column) piece(column, row + 2, cliffX(column), 352);
      // The box is 20 units narrower and 12 lower than the picture, so one can step slightly onto
      // its rim: 9 blocks by 4 rows give 268 by 116 instead of 288 by 128.
      MapObject box = makeCollisionBox("28_mountain_" + std::to_string(index) + "_collision", m.x, m.y,
                                       32.0 * m.widthCells - 20, 32.0 * rows - 12, true, "ysort");
      box.layerOrder = 39;
      out_.push_back(std::move(box));
    }
  }

  void decorations() {
    struct Kind {
      const char* name;
      double sx, sy, w, h;
    };
    const Kind kinds[] = {
        {"spikeWideA", 288, 384, 64, 64},  {"spikeWideB", 352, 384, 64, 64}, {"spikeTall", 416, 384, 32, 64},
        {"skullPile", 448, 384, 32, 64},   {"boneA", 288, 448, 32, 32},      {"boneB", 320, 448, 32, 32},
        {"boneC", 352, 448, 32, 32},       {"boneD", 384, 448, 32, 32},      {"boneE", 416, 448, 32, 32},
        {"cageRound", 352, 480, 32, 64},   {"cageHeavy", 384, 480, 32, 64},  {"cageNarrow", 416, 480, 32, 64},
        {"cageOpen", 448, 480, 32, 64},    {"cageLow", 480, 480, 32, 64},    {"graveSkull", 512, 480, 32, 64},
        {"ritualCircle", 480, 144, 96, 96}};
    // These values are used as indexes into the kinds above, so both lists must keep the same
    // order.
    enum {
      SpikeWideA,
      SpikeWideB,
      SpikeTall,
      SkullPile,
      BoneA,
      BoneB,
      BoneC,
      BoneD,
      BoneE,
      CageRound,
      CageHeavy,
      CageNarrow,
      CageOpen,
      CageLow,
      GraveSkull
    };
    struct Placement {
      int kind;
      double x, y;
      bool flip, solid;
    };
    const Placement placements[] = {{SpikeWideA, 700, 610, false, false},  {SpikeWideB, 1290, 720, true, false},
                                    {SpikeTall, 300, 820, false, false},   {SpikeTall, 1710, 1060, true, false},
                                    {BoneA, 520, 420, false, false},       {BoneD, 1480, 480, true, false},
                                    {SpikeWideB, 760, 1360, false, false}, {SpikeWideA, 1130, 1530, true, false},
                                    {BoneC, 720, 1470, false, false},      {BoneB, 930, 1470, true, false},
                                    {BoneE, 1160, 1470, false, false},     {SkullPile, 1370, 1470, false, false},
                                    {CageLow, 610, 1940, false, true},     {GraveSkull, 780, 1980, false, true},
                                    {SkullPile, 1000, 2020, false, false}, {GraveSkull, 1220, 1980, true, true},
                                    {CageHeavy, 1390, 1940, false, true},  {BoneE, 850, 2140, false, false},
                                    {BoneA, 1150, 2140, true, false},      {SpikeWideA, 760, 2260, false, false},
                                    {SpikeWideB, 1650, 2460, true, false}, {BoneB, 520, 2170, false, false},
                                    {BoneD, 730, 2170, true, false},       {BoneC, 940, 2170, false, false},
                                    {SpikeTall, 1670, 2860, true, false},  {BoneA, 780, 2880, false, false},
                                    {SkullPile, 1000, 2880, false, false}, {BoneC, 1230, 2880, true, false},
                                    {SpikeWideB, 410, 3160, false, false}, {SpikeWideA, 1610, 3200, true, false},
                                    {CageNarrow, 760, 420, false, true},   {CageOpen, 1240, 420, false, true},
                                    {CageRound, 640, 3440, false, true},   {GraveSkull, 800, 3480, false, true},
                                    {GraveSkull, 1200, 3480, true, true},  {CageHeavy, 1360, 3440, false, true},
                                    {SkullPile, 1000, 3410, false, false}};
    int index = 0;
    // The position in the list becomes id, order and seed salt, so adding a placement in the
    // middle renames the ones after it. Sorting by p.y uses the foot of the sprite.
    for (const Placement& p : placements) {
      const Kind& k = kinds[p.kind];
      MapObject o =
          sprite("28_decor_" + std::to_string(index) + "_" + k.name, k.sx, k.sy, k.w, k.h, 2, p.x, p.y, "ysort");
      o.layerOrder = index;
      o.sortY = p.y;
      o.seed = cellHashSeed(static_cast<int32_t>(std::floor(p.x / 32)), static_cast<int32_t>(std::floor(p.y / 32)),
                            static_cast<uint32_t>(index));
      o.collision = p.solid;
      o.flipX = p.flip;
      out_.push_back(std::move(o));
      ++index;
    }
  }

  // Covers each unbroken run of lava cells in a row with one box instead of one per cell, which
  // keeps the number of boxes down. Bridge cells are not lava, so they split a run and stay
  // passable.
  void lavaCollision() {
    for (int r = 2; r <= 59; ++r) {
      for (int c = 2; c <= 29; ++c) {
        if (!isLavaCaveLava(c, r)) continue;
        int last = c;
        while (last + 1 <= 29 && isLavaCaveLava(last + 1, r)) ++last;
        const int length = last - c + 1;
        // The box is placed by its middle: a run from column 5 to 8 has length 4, so x is 320 +
        // 128 = 448 and the width 256, covering 320 to 576.
        MapObject box = makeCollisionBox("28_lava_collision_" + std::to_string(r) + "_" + std::to_string(c),
                                         64.0 * c + 32.0 * length, 64.0 * (r + 1), 64.0 * length, 64);
        box.layerOrder = 900;
        out_.push_back(std::move(box));
        // Skips the run just covered. The loop's own increment then moves to the cell after it,
        // already known to be no lava or beyond the last column.
        c = last;
      }
    }
  }

  // Puts the exit together from three pictures and the portal object that does the work, with
  // orders 880 to 883. The arch is 192 units tall with its foot at 278, so its top is at 86,
  // exactly where the crown's foot is set.
  void returnPortal() {
    const std::string arches = mapTilesetUrl("tileset9.png");
    MapObject arch = makeSprite("28_return_hub_portal_arch", arches, 96, 416, 128, 96, 2, 1000, 278);
    arch.layerOrder = 880;
    out_.push_back(std::move(arch));
    MapObject crown = makeSprite("28_return_hub_portal_crown", arches, 128, 384, 64, 32, 2, 1000, 86);
    crown.layerOrder = 881;
    out_.push_back(std::move(crown));
    MapObject rift = makeSprite("28_return_hub_portal_rift", kPortalRiftSheet, 0, 0, 96, 64, 2, 1001, 217);
    rift.frameCount = 8, rift.animSpeed = 100, rift.layerOrder = 882;
    out_.push_back(std::move(rift));
    MapObject portal = makePortal("28_return_hub_portal", "return_hub", 1000, 180, 140, 70);
    portal.layerOrder = 883;
    out_.push_back(std::move(portal));
  }

  const std::string sheet_ = mapTilesetUrl("hell-tileset.png");
  MapObjectList out_;
};

}  // namespace

// Bridges are tested first because they must win over any pool or river in the same cell. After
// that a single hit in either table is enough.
bool isLavaCaveLava(int column, int row) {
  for (const Bridge& b : kBridges) {
    if (row == b.row && column >= b.from && column <= b.to) return false;
  }
  for (size_t i = 0; i < std::size(kPools); ++i) {
    const Pool& p = kPools[i];
    // Scales the offset by the radii so that the plain rim lies at 1. For the first pool, cell (8,
    // 11) gives 0.25 + 0.826, about 1.076, so it is lava only if the wobble adds at least that
    // excess.
    const double u = (column - p.column) / p.rx, v = (row - p.row) / p.ry;
    const double wobble = (cellHashSeed(column, row, 401 + static_cast<uint32_t>(i)) - 0.5) * p.wobble;
    if (u * u + v * v <= 1 + wobble) return true;
  }
  for (const River& r : kRivers) {
    if (segmentDistance(column, row, {r.c0, r.r0}, {r.c1, r.r1}) <= r.width) return true;
  }
  return false;
}

// Keeps a closed margin of two cells at the left, right and top and three at the bottom. Rows and
// columns outside the grid, such as -1, fail the range checks before the lava test is reached.
bool isLavaCaveWalkable(int column, int row) {
  return column >= 2 && column <= 29 && row >= 2 && row <= 59 && !isLavaCaveLava(column, row);
}

MapObjectList generateLavaCave() { return Cave().build(); }

}  // namespace qwib
