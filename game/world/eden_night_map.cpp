/*
 * Generates a map from fixed trails, clearings and ponds plus position hashes, so the same input
 * gives the same map. Distance tests decide whether a point is trail or water, and a cell takes
 * its kind from its centre. The builder first lays ground tiles and water collision, then plants
 * trees and decorations, and finally adds glowing plants and portals. The query functions at the
 * end use the same cell test, so their answers agree with the drawn ground.
 */
#include "game/world/eden_night_map.h"

#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/segment_distance.h"
#include "game/base/vec2.h"
#include "game/world/map_data_decoder.h"
#include "game/world/map_hashes.h"

namespace qwib {
namespace {

// The 2000 x 4000 layout grows by the square root of 2 on each axis, to about 2828 x 5657, which
// doubles its area.
constexpr double W = 2000 * std::numbers::sqrt2;
constexpr double H = 4000 * std::numbers::sqrt2;

struct Clearing {
  double x, y, r;
};
struct Pond {
  double x, y, rx, ry;
};

const std::vector<Vec2> kMainTrail = {{1472, 5248}, {1472, 4800}, {1152, 4352}, {1344, 3904},
                                      {1792, 3520}, {1600, 3008}, {1216, 2688}, {1024, 2176},
                                      {1472, 1664}, {1536, 1088}, {1408, 448},  {704, 288}};
// Each side trail starts and ends on a point of the main trail; when such a point moves, move it
// here and in the clearings too.
const std::vector<std::vector<Vec2>> kSideTrails = {
    {{1152, 4352}, {576, 4224}, {448, 3712}, {704, 3264}, {1216, 2688}},
    {{1792, 3520}, {2240, 3584}, {2432, 3008}, {2304, 2496}, {1984, 2240}, {1472, 1664}},
    {{1024, 2176}, {576, 1920}, {512, 1408}, {832, 1088}, {1536, 1088}}};
const Clearing kClearings[] = {{1472, 5248, 256}, {1408, 448, 352},  {704, 288, 192},  {1472, 1664, 192},
                               {1216, 2688, 192}, {1792, 3520, 192}, {1152, 4352, 192}};
const Pond kPonds[] = {{608, 4832, 400, 256}, {2176, 4352, 432, 384}, {832, 3648, 288, 384}, {1856, 2752, 352, 320},
                       {640, 2496, 320, 256}, {960, 1536, 288, 320},  {2240, 1280, 384, 448}};
// Must equal the centre of one pond exactly, because inWater finds the island's pond by comparing
// coordinates.
constexpr Vec2 kIsland{2240, 1280};
constexpr double kIslandRadius = 112;

constexpr Vec2 kReturnPortal{1472, 5248};
constexpr Vec2 kNextPortal{704, 288};

// Takes the nearest of the line's segments; a line with fewer than two points is infinitely far
// away.
double polylineDistance(double x, double y, const std::vector<Vec2>& line) {
  double best = INFINITY;
  for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, segmentDistance(x, y, line[i], line[i + 1]));
  return best;
}

// The main trail reaches 100 to each side and the side trails 62. A positive pad widens trails and
// clearings alike, a negative one narrows them.
bool onTrail(double x, double y, double pad = 0) {
  if (polylineDistance(x, y, kMainTrail) < 100 + pad) return true;
  for (const auto& side : kSideTrails) {
    if (polylineDistance(x, y, side) < 62 + pad) return true;
  }
  for (const Clearing& c : kClearings) {
    if (std::hypot(x - c.x, y - c.y) < c.r + pad) return true;
  }
  return false;
}

bool inWater(double x, double y) {
  // Trails win over ponds, with 24 of dry bank on each side, so a pond cannot cut a path.
  if (onTrail(x, y, 24)) return false;
  for (const Pond& p : kPonds) {
    if (p.x == kIsland.x && p.y == kIsland.y && std::hypot(x - kIsland.x, y - kIsland.y) < kIslandRadius) continue;
    const double u = (x - p.x) / p.rx, v = (y - p.y) / p.ry;
    // An ellipse with a rim of five shallow waves: the squared, scaled distance at the shore
    // varies between 0.93 and 1.07.
    if (u * u + v * v < 1 + 0.07 * std::sin(5 * std::atan2(v, u))) return true;
  }
  return false;
}

EdenNightCellKind classify(int column, int row) {
  const double cx = (column + 0.5) * kEdenNightCell, cy = (row + 0.5) * kEdenNightCell;
  // Water goes first because the trail test below reaches 40 out, while inWater keeps only 24 dry;
  // in between, a pond takes the cell.
  if (inWater(cx, cy)) return EdenNightCellKind::Water;
  if (onTrail(cx, cy, 40)) return EdenNightCellKind::Trail;
  return EdenNightCellKind::Forest;
}

// The classified cells: rows -10..98 and columns -10..54.
constexpr int kMinCol = -10, kMaxCol = 54, kMinRow = -10, kMaxRow = 98;
// 65 columns by 109 rows. The map itself covers columns 0 to 44 and rows 0 to 88, so ten cells lie
// beyond it on each side.
constexpr int kCols = kMaxCol - kMinCol + 1, kRows = kMaxRow - kMinRow + 1;

// Classifies every cell once, so that the many neighbour lookups need not repeat the trail and
// pond distance tests.
class CellGrid {
 public:
  CellGrid() : kinds_(static_cast<size_t>(kCols * kRows)) {
    for (int r = kMinRow; r <= kMaxRow; ++r) {
      for (int c = kMinCol; c <= kMaxCol; ++c) kinds_[index(c, r)] = classify(c, r);
    }
  }
  bool is(int c, int r, EdenNightCellKind kind) const {
    // Outside the grid no kind matches, so cells on its rim are drawn with an edge there.
    if (c < kMinCol || c > kMaxCol || r < kMinRow || r > kMaxRow) return false;
    return kinds_[index(c, r)] == kind;
  }

 private:
  static size_t index(int c, int r) { return static_cast<size_t>((r - kMinRow) * kCols + (c - kMinCol)); }
  std::vector<EdenNightCellKind> kinds_;
};

// Source positions for one ground kind: a 32 x 32 full tile at the base, and 16 x 16 quarters for
// edges and inner corners.
struct AutotileSet {
  EdenNightCellKind kind;
  double baseSx, baseSy;
  double innerSx0, innerSx1, innerSy0, innerSy1;  // inner corner by q / p
  double edgeLeft, edgeRight, edgeTop, edgeBottom;
};
constexpr AutotileSet kForest{EdenNightCellKind::Forest, 96, 128, 240, 160, 176, 96, 80, 128, 112, 160};
constexpr AutotileSet kWater{EdenNightCellKind::Water, 192, 224, 128, 80, 256, 208, 160, 240, 192, 272};

// Collects the objects in out_. The order of steps in build matters: trees claim their places
// first come, first served, and glowingPlants needs all trees and glow spots to be in place. build
// moves the result out, so a builder serves once.
class Builder {
 public:
  explicit Builder(const MapObjectList& floor1) : floor1_(floor1) {}

  MapObjectList build() {
    autotile(kForest);
    autotile(kWater);
    waterCollision();
    carryOverFloor1();
    innerGrid();
    outerRing();
    clearings();
    ponds();
    // Two spots on the island, about 30 and 36 from its centre and so well inside its radius of
    // 112.
    glowSpots_.push_back({2230, 1308});
    glowSpots_.push_back({2270, 1260});
    glowingPlants();
    portalDressing();
    for (Vec2 p : {kReturnPortal, kNextPortal}) {
      const bool back = p.x == kReturnPortal.x && p.y == kReturnPortal.y;
      out_.push_back(makePortal(nextId(), back ? "return_hub" : "next_floor", p.x, p.y, 120, 64));
      out_.push_back(makeLight(nextId(), p.x, p.y - 24, 110, "#8eaef2", 0.16, 1.4, 0.04));
    }
    MapObject lighting;
    lighting.id = nextId();
    lighting.type = map_object_type::kLightingSettings;
    lighting.layer = "background";
    lighting.roomDarkness = 0;
    out_.push_back(std::move(lighting));
    return std::move(out_);
  }

 private:
  // Ids count up across all steps, so an object added early renumbers everything after it.
  std::string nextId() { return "eden-night-" + std::to_string(count_++); }

  void tile(double x, double y, double sx, double sy, double w, double h, const char* layer = "background",
            double order = 0) {
    MapObject o = makeSprite(nextId(), tileset_, sx, sy, w, h, 2, x, y, layer);
    o.layerOrder = order;
    // Trees are 64 high and therefore never get this flag; small pieces from source row 448 down
    // do.
    o.transparentGrassBackground = sy >= 448 && w <= 32 && h <= 32;
    out_.push_back(std::move(o));
  }

  // A cell whose eight neighbours are all of its kind gets one full tile. Any other cell is put
  // together from four quarters, each looking only at the three neighbours on its own corner.
  void autotile(const AutotileSet& set) {
    for (int r = kMinRow; r <= kMaxRow; ++r) {
      for (int c = kMinCol; c <= kMaxCol; ++c) {
        if (!grid_.is(c, r, set.kind)) continue;
        bool all = true;
        for (int dr = -1; dr <= 1 && all; ++dr) {
          for (int dc = -1; dc <= 1; ++dc) {
            if ((dr || dc) && !grid_.is(c + dc, r + dr, set.kind)) {
              all = false;
              break;
            }
          }
        }
        if (all) {
          tile(64.0 * c + 32, 64.0 * r + 64, set.baseSx, set.baseSy, 32, 32);
          continue;
        }
        for (int p = 0; p < 2; ++p) {
          for (int q = 0; q < 2; ++q) {
            const int dc = q ? 1 : -1, dr = p ? 1 : -1;
            const bool h = grid_.is(c + dc, r, set.kind);
            const bool v = grid_.is(c, r + dr, set.kind);
            const bool d = grid_.is(c + dc, r + dr, set.kind);
            double sx, sy;
            // Both sides match but the diagonal does not, so the other ground only touches this
            // corner.
            if (h && v && !d) {
              sx = q ? set.innerSx1 : set.innerSx0;
              sy = p ? set.innerSy1 : set.innerSy0;
            } else {
              // The horizontal neighbour picks the source column and the vertical one the row. A
              // forest cell's top left quarter with forest to the left but not above reads (96,
              // 112).
              sx = h ? set.baseSx + 16 * q : (q ? set.edgeRight : set.edgeLeft);
              sy = v ? set.baseSy + 16 * p : (p ? set.edgeBottom : set.edgeTop);
            }
            // Quarters are drawn doubled, at 32 x 32, and placed by the middle of their bottom
            // edge.
            tile(64.0 * c + 32 * q + 16, 64.0 * r + 32 * p + 32, sx, sy, 16, 16);
          }
        }
      }
    }
  }

  bool water(int c, int r) const { return grid_.is(c, r, EdenNightCellKind::Water); }

  // Merges runs of water cells in a row into one box each, to keep the number of collision objects
  // down.
  void waterCollision() {
    for (int r = 1; r <= 87; ++r) {
      for (int c = 1; c <= 43; ++c) {
        if (!water(c, r)) continue;
        const bool above = water(c, r - 1), below = water(c, r + 1);
        int last = c;
        // A run goes on only while the cells above and below stay alike, since one box can have
        // just one top and one bottom.
        while (last + 1 <= 43 && water(last + 1, r) && water(last + 1, r - 1) == above &&
               water(last + 1, r + 1) == below) {
          ++last;
        }
        // Shore sides are pulled in by 12, as in getEdenNightWaterCellRect. A lone run over
        // columns 3 to 5 spans 204 to 372; where a run stops at more water there is no inset, so
        // neighbouring boxes meet without a gap.
        const double left = 64.0 * c + (water(c - 1, r) ? 0 : 12);
        const double right = 64.0 * (last + 1) - (water(last + 1, r) ? 0 : 12);
        const double bottom = 64.0 * (r + 1) - (below ? 0 : 12);
        const double top = 64.0 * r + (above ? 0 : 12);
        out_.push_back(makeCollisionBox(nextId(), (left + right) / 2, bottom, right - left, bottom - top));
        // The loop's own increment then moves on to the first cell after the run.
        c = last;
      }
    }
  }

  // Trees are kept in 68-pixel buckets for the spacing test.
  static long long bucketKey(long long bx, long long by) { return bx * 1000003LL + by; }
  // Looks at the point's bucket and the eight around it, which is enough only for a radius of up
  // to 68.
  bool treeWithin(double x, double y, double radius) const {
    const long long bx = static_cast<long long>(std::floor(x / 68)), by = static_cast<long long>(std::floor(y / 68));
    for (long long i = bx - 1; i <= bx + 1; ++i) {
      for (long long j = by - 1; j <= by + 1; ++j) {
        auto it = trees_.find(bucketKey(i, j));
        if (it == trees_.end()) continue;
        for (Vec2 t : it->second) {
          if (std::hypot(t.x - x, t.y - y) <= radius) return true;
        }
      }
    }
    return false;
  }

  void tree(double x, double y, bool small) {
    if (x < -640 || x > W + 640 || y < -640 || y > H + 640) return;
    // The second water test, 56 above the foot, keeps trunks from standing in front of a pond just
    // north of them.
    if (onTrail(x, y, 95) || inWater(x, y) || inWater(x, y - 56)) return;
    if (treeWithin(x, y, 68)) return;
    trees_[bucketKey(static_cast<long long>(std::floor(x / 68)), static_cast<long long>(std::floor(y / 68)))].push_back(
        {x, y});
    // Trees near the border go to the background. As y is at least -640 here, their order is at
    // least 64 and rises to the south.
    const bool edge = x < 96 || x > W - 96 || y < 128 || y > H - 100;
    const char* layer = edge ? "background" : "ysort";
    const double order = edge ? y + 704 : 0;
    // The look depends on the position alone. Of the six outcomes for a full-size tree, 0, 1 and 2
    // pick special sprites and the other three share the common one.
    const uint32_t k = mixHash(x, y) % 6;
    const bool bigRound = !small && k == 0;
    const double sx = small ? 352 : bigRound ? 512 : k == 1 ? 384 : k == 2 ? 480 : 448;
    const double sy = !small && k == 2 ? 544 : 480;
    const double w = small || bigRound ? 32 : 64;
    tile(x, y, sx, sy, w, 64, layer, order);
    // About two in three full-size trees get a small plant 44 to one side, if that spot is clear
    // of trail and water. The extra hash numbers keep these choices apart from the sprite's.
    if (!small && mixHash(x, y, 53) % 3 != 0) {
      const double bx = x + (mixHash(x, y, 71) % 2 == 1 ? 44 : -44), by = y + 6;
      if (!onTrail(bx, by, 48) && !inWater(bx, by)) tile(bx, by, 448, 608, 32, 32, layer, edge ? order + 6 : 0);
    }
    // Trees outside the map are scenery only and get no collision box.
    if (x >= 0 && x <= W && y >= 0 && y <= H) out_.push_back(makeCollisionBox(nextId(), x, y - 6, 28, 22));
  }

  void carryOverFloor1() {
    for (const MapObject& o : floor1_) {
      if (o.type != map_object_type::kSprite || !spriteIs(o, "tileset.png")) continue;
      const double sx = o.sx.value_or(0), sy = o.sy.value_or(0);
      // Keeps only source positions from (192, 448) on, leaving out those in row 448 from column
      // 320.
      if (!(sy >= 448 && sx >= 192) || (sy == 448 && sx >= 320)) continue;
      // Scales the position, flips it top to bottom and rounds it to even pixels: (1000, 1000)
      // becomes (1414, 4242).
      const double x = 2 * js::mathRound(o.x * std::numbers::sqrt2 / 2);
      const double y = 2 * js::mathRound((H - o.y * std::numbers::sqrt2) / 2);
      if (sx == 448 && sy == 480) {
        // Trees go through the same spacing and ground tests as new ones, and come out small in
        // the northern 1000.
        tree(x, y, y < 1000);
        continue;
      }
      if (o.sw.value_or(0) > 32 || o.sh.value_or(0) > 32) continue;
      if (inWater(x, y) || onTrail(x, y, 28)) continue;
      if (!(x > 64 && x < W - 64 && y > 64 && y < H - 64)) continue;
      MapObject copy = o;
      copy.id = nextId();
      copy.x = x, copy.y = y;
      copy.collision = false;
      copy.transparentGrassBackground = true;
      out_.push_back(std::move(copy));
    }
  }

  void fireflies(double x, double y) {
    MapObject o;
    o.id = nextId();
    o.type = map_object_type::kEdenNightFireflies;
    o.layer = "foreground";
    o.x = x, o.y = y;
    o.sx = 0, o.sy = 0, o.sw = 120, o.sh = 100, o.scale = 1;
    o.seed = mixHash(x, y, 307);
    out_.push_back(std::move(o));
  }

  // One hash drives every choice at a grid point. Without decorate, only a tree is tried.
  void gridPoint(double x, double y, bool decorate) {
    const uint32_t e = mixHash(x, y, 81);
    // Shifts the point by -20 to 19 on each axis. Trees from neighbouring points can thus come as
    // near as 41, and tree then drops the later one.
    const double px = x + ((e >> 8) % 40) - 20.0, py = y + ((e >> 16) % 40) - 20.0;
    if (e % 5 < 4) tree(px, py, py < 1100 && e % 4 != 0);
    if (!decorate || inWater(px, py) || onTrail(px, py, 16)) return;
    if (e % 3 == 0) {
      tile(px, py, e % 2 == 1 ? 192 : 224, 448, 32, 32);
    } else if (e % 5 == 0) {
      tile(px, py, 448, 608, 32, 32, "ysort");
    }
    if (e % 31 == 0 && !onTrail(px, py, 40)) glowSpots_.push_back({px, py});
    if (e % 47 == 0) fireflies(px, py - 25);
  }

  // Must repeat the bounds of innerGrid. Both loops step on the same lattice (-544 + 8 * 80 = 96,
  // -512 + 8 * 80 = 128), so a mismatch would skip points or plant them twice.
  static bool inInnerGrid(double x, double y) { return x >= 96 && x < W - 64 && y >= 128 && y < H - 100; }

  void innerGrid() {
    for (double y = 128; y < H - 100; y += 80) {
      for (double x = 96; x < W - 64; x += 80) gridPoint(x, y, true);
    }
  }

  void outerRing() {
    for (double y = -512; y < H + 640; y += 80) {
      for (double x = -544; x < W + 640; x += 80) {
        if (!inInnerGrid(x, y)) gridPoint(x, y, false);
      }
    }
  }

  void clearings() {
    for (const Clearing& c : kClearings) {
      for (int s : {-1, 1}) {
        // One spot on each side, 20 outside the rim, with the fireflies 90 back towards the
        // middle. The first clearing gets 1196 and 1748.
        const double x = c.x + s * (c.r + 20), y = c.y + 48;
        if (inWater(x, y) || x < 96 || x > W - 96) continue;
        glowSpots_.push_back({x, y});
        fireflies(x - 90 * s, y - 60);
      }
    }
  }

  void ponds() {
    for (const Pond& p : kPonds) {
      tile(p.x - p.rx + 32, p.y + 32, 608, 192, 16, 16, "ysort");
      // 32 past the pond's right end; the spot is dropped near the map's edge or where another
      // pond covers it.
      const double gx = p.x + p.rx + 32;
      if (gx < W - 64 && !inWater(gx, p.y)) glowSpots_.push_back({gx, p.y});
    }
  }

  void glowingPlants() {
    static const Vec2 kPlants[] = {{160, 352}, {128, 384}, {160, 384}};
    const std::string sheet = mapTilesetUrl("tileset12.png");
    for (Vec2 g : glowSpots_) {
      // Skips spots crowded by a tree, which is why this runs after all planting.
      if (treeWithin(g.x, g.y, 56)) continue;
      const uint32_t h = mixHash(g.x, g.y, 194);
      const Vec2 src = kPlants[h % 3];
      MapObject plant = makeSprite(nextId(), sheet, src.x, src.y, 32, 32, 2, g.x, g.y);
      plant.seed = h;
      plant.layerOrder = 1;
      plant.preserveSpriteColors = true;
      out_.push_back(std::move(plant));
      out_.push_back(makeLight(nextId(), g.x, g.y - 28, 34, "#8bddf7", 0.06, 1.4, 0.04));
    }
  }

  // Copies what stands within 130 of floor 1's first return portal to both portals here, with
  // offsets neither scaled nor flipped. Without such a portal nothing is added.
  void portalDressing() {
    const MapObject* portal = nullptr;
    for (const MapObject& o : floor1_) {
      if (o.type == map_object_type::kPortal && o.portalType == "return_hub") {
        portal = &o;
        break;
      }
    }
    if (!portal) return;
    for (Vec2 target : {kReturnPortal, kNextPortal}) {
      for (const MapObject& o : floor1_) {
        if (!o.spriteSrc || spriteIs(o, "tileset.png")) continue;
        if (std::hypot(o.x - portal->x, o.y - portal->y) > 130) continue;
        MapObject copy = o;
        copy.id = nextId();
        copy.x = target.x + (o.x - portal->x);
        copy.y = target.y + (o.y - portal->y);
        copy.layerOrder = 2;
        out_.push_back(std::move(copy));
      }
    }
  }

  const MapObjectList& floor1_;
  const std::string tileset_ = mapTilesetUrl("tileset.png");
  CellGrid grid_;
  MapObjectList out_;
  int count_ = 0;
  std::unordered_map<long long, std::vector<Vec2>> trees_;
  std::vector<Vec2> glowSpots_;
};

}  // namespace

std::string_view edenNightCellKindText(EdenNightCellKind kind) {
  switch (kind) {
    case EdenNightCellKind::Water:
      return "water";
    case EdenNightCellKind::Trail:
      return "trail";
    case EdenNightCellKind::Forest:
      return "forest";
  }
  return "forest";
}

MapObjectList generateEdenNight(const MapObjectList& floor1Objects) { return Builder(floor1Objects).build(); }

// Works out the cell afresh, so it needs no generated map and also answers beyond the builder's
// grid.
EdenNightCellKind getEdenNightCellKind(int column, int row) { return classify(column, row); }

bool isOnEdenNightTrail(double x, double y) {
  // Converting a NaN or infinite value to int below would be undefined.
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  if (!onTrail(x, y, -16)) return false;
  // Every cell touched by the 48 x 48 square around the point must be trail. At x = 1480 the
  // square runs from 1456 to 1504 and touches columns 22 and 23.
  const int c0 = static_cast<int>(std::floor((x - 24) / kEdenNightCell));
  const int c1 = static_cast<int>(std::floor((x + 24) / kEdenNightCell));
  const int r0 = static_cast<int>(std::floor((y - 24) / kEdenNightCell));
  const int r1 = static_cast<int>(std::floor((y + 24) / kEdenNightCell));
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      if (classify(c, r) != EdenNightCellKind::Trail) return false;
    }
  }
  return true;
}

std::optional<Rect> getEdenNightWaterCellRect(int column, int row) {
  auto water = [](int c, int r) { return classify(c, r) == EdenNightCellKind::Water; };
  if (!water(column, row)) return std::nullopt;
  Rect rect{kEdenNightCell * column, kEdenNightCell * row, kEdenNightCell * (column + 1), kEdenNightCell * (row + 1)};
  if (!water(column - 1, row)) rect.left += 12;
  if (!water(column + 1, row)) rect.right -= 12;
  if (!water(column, row - 1)) rect.top += 12;
  if (!water(column, row + 1)) rect.bottom -= 12;
  return rect;
}

}  // namespace qwib
