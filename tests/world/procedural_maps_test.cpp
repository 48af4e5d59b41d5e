/*
 * Checks the generated maps and the hashes they share. Where a generator is tested for
 * determinism, it runs twice and expectSameObjects compares the two lists, while expectUniqueIds
 * looks for repeated ids. The other tests probe cells, sprites and positions, so a change to a
 * generator's constants or to the order of its output shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "game/world/eden_night_map.h"
#include "game/world/lava_cave_map.h"
#include "game/world/map_hashes.h"
#include "game/world/mine_maps.h"
#include "game/world/nest_river.h"

namespace qwib {
namespace {

// Compares by position, so the same objects in another order fail. The size check is an ASSERT
// because a mismatch must leave this helper before the loop indexes past the end of b.
void expectSameObjects(const MapObjectList& a, const MapObjectList& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].id, b[i].id);
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
    EXPECT_EQ(a[i].seed, b[i].seed);
  }
}

void expectUniqueIds(const MapObjectList& list) {
  std::set<std::string> ids;
  for (const MapObject& o : list) EXPECT_TRUE(ids.insert(o.id).second) << o.id;
}

TEST(MapHashes, KnownValues) {
  // Computed independently from the 32-bit definitions.
  EXPECT_EQ(cellHash(0, 0, 0), 4105695304u);
  EXPECT_EQ(mixHash(0, 0), 0u);
  // Truncation goes towards zero: 1.9 becomes 1 and -0.5 becomes 0, where rounding down would give
  // -1 and a different hash.
  EXPECT_EQ(mixHash(1.9, -0.5, 0), mixHash(1, 0, 0)) << "coordinates are truncated";
  // 4294967297 is 2^32 + 1, which leaves 1 once only the low 32 bits are kept.
  EXPECT_EQ(mixHash(4294967297.0, 0), mixHash(1, 0)) << "to 32 bits";
  EXPECT_DOUBLE_EQ(oreFloorHash(7, 11), 0.3910695358645171);
  EXPECT_EQ(cellHashSeed(2, 3, 5), cellHash(2, 3, 5) / 4294967295.0);
}

TEST(EdenNight, IsDeterministicWithUniqueIdsAndTwoPortals) {
  const MapObjectList first = generateEdenNight({});
  expectSameObjects(first, generateEdenNight({}));
  expectUniqueIds(first);
  int portals = 0;
  for (const MapObject& o : first) {
    if (o.type != "expedition_portal") continue;
    ++portals;
    EXPECT_EQ(o.portalRadius, 64);
    EXPECT_TRUE(o.portalType == "return_hub" ? o.x == 1472 && o.y == 5248 : o.x == 704 && o.y == 288);
  }
  EXPECT_EQ(portals, 2);
  EXPECT_EQ(first.back().type, "lighting_settings");
  EXPECT_EQ(first.back().roomDarkness, 0);
}

TEST(EdenNight, TrailTest) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(isOnEdenNightTrail(nan, 300));
  EXPECT_FALSE(isOnEdenNightTrail(1472, std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(isOnEdenNightTrail(1472, 5248)) << "the return portal's clearing";
  EXPECT_FALSE(isOnEdenNightTrail(100, 100)) << "deep forest";
  EXPECT_FALSE(isOnEdenNightTrail(608, 4832)) << "a pond";
  // Wherever the point is safe, so is every cell its 48-pixel square touches.
  for (double y = 0; y < 5600; y += 37) {
    for (double x = 0; x < 2800; x += 41) {
      if (!isOnEdenNightTrail(x, y)) continue;
      // The square is narrower than a 64-pixel cell, so its four corners reach every cell it
      // touches.
      for (double dx : {-24.0, 24.0}) {
        for (double dy : {-24.0, 24.0}) {
          // floor matters left of or above the origin: at x = 0 the left corner is -24, which
          // belongs to column -1, while a bare cast would give column 0.
          const int c = static_cast<int>(std::floor((x + dx) / 64)), r = static_cast<int>(std::floor((y + dy) / 64));
          ASSERT_EQ(getEdenNightCellKind(c, r), EdenNightCellKind::Trail) << x << "," << y;
        }
      }
    }
  }
}

TEST(EdenNight, WaterCellRects) {
  EXPECT_EQ(getEdenNightCellKind(0, 0), EdenNightCellKind::Forest);
  EXPECT_FALSE(getEdenNightWaterCellRect(0, 0));
  bool sawInner = false, sawShore = false;
  for (int r = 0; r < 89 && !(sawInner && sawShore); ++r) {
    for (int c = 0; c < 45; ++c) {
      if (getEdenNightCellKind(c, r) != EdenNightCellKind::Water) continue;
      const auto rect = getEdenNightWaterCellRect(c, r);
      ASSERT_TRUE(rect);
      const bool left = getEdenNightCellKind(c - 1, r) == EdenNightCellKind::Water;
      const bool right = getEdenNightCellKind(c + 1, r) == EdenNightCellKind::Water;
      const bool up = getEdenNightCellKind(c, r - 1) == EdenNightCellKind::Water;
      const bool down = getEdenNightCellKind(c, r + 1) == EdenNightCellKind::Water;
      // A side facing another water cell stays flush with the cell edge, and a shore side is drawn
      // in by 12. In column 9 the cell spans 576 to 640, so with shore on both sides the rect runs
      // from 588 to 628.
      EXPECT_EQ(rect->left, 64.0 * c + (left ? 0 : 12));
      EXPECT_EQ(rect->right, 64.0 * c + 64 - (right ? 0 : 12));
      EXPECT_EQ(rect->top, 64.0 * r + (up ? 0 : 12));
      EXPECT_EQ(rect->bottom, 64.0 * r + 64 - (down ? 0 : 12));
      (left && right && up && down ? sawInner : sawShore) = true;
    }
  }
  // Without this, a map lacking either kind of water cell would pass with the loop having proved
  // less than intended.
  EXPECT_TRUE(sawInner && sawShore);
}

TEST(LavaCave, BridgesAreNeverLavaAndTheCaveIsDeterministic) {
  struct Bridge {
    int row, from, to;
  };
  // Both column bounds are inclusive, so 10 to 22 covers 13 cells.
  for (Bridge b : {Bridge{23, 10, 22}, Bridge{34, 6, 17}, Bridge{45, 11, 23}}) {
    for (int c = b.from; c <= b.to; ++c) EXPECT_FALSE(isLavaCaveLava(c, b.row)) << c << "," << b.row;
  }
  EXPECT_TRUE(isLavaCaveLava(6, 9)) << "a pool centre";
  EXPECT_FALSE(isLavaCaveWalkable(1, 30)) << "the rim";
  const MapObjectList cave = generateLavaCave();
  expectSameObjects(cave, generateLavaCave());
  expectUniqueIds(cave);
  size_t lavaTiles = 0, decor = 0;
  for (const MapObject& o : cave) {
    // The collision ids also begin with "28_lava_", so they are excluded to count tiles alone.
    lavaTiles += o.id.starts_with("28_lava_") && !o.id.starts_with("28_lava_collision_");
    decor += o.id.starts_with("28_decor_");
  }
  EXPECT_EQ(decor, 37u);
  // A quarter of 32 by 63 cells, or 504 tiles.
  EXPECT_GE(lavaTiles, 32u * 63u / 4);
}

TEST(OreFloor, IsDeterministicAndKeepsTheKeepOutDiscsPlain) {
  const MapObjectList floor = generateOreFloor();
  expectSameObjects(floor, generateOreFloor());
  ASSERT_EQ(floor.size(), 1800u);
  EXPECT_EQ(floor[0].id, "25_ore_spawn_floor_tile_0_-1024_-512");
  size_t decorated = 0;
  for (const MapObject& o : floor) {
    const bool plain = o.sx == 0 && o.sy == 160;
    decorated += !plain;
    // Both limits are strict: a tile at (528, 576) is exactly 104 from the first centre and may be
    // decorated.
    if (std::hypot(o.x - 528, o.y - 680) < 104 || std::hypot(o.x - 528, o.y - 160) < 96) {
      EXPECT_TRUE(plain) << o.id;
    }
    if (plain) {
      EXPECT_FALSE(o.flipX);
    }
    EXPECT_EQ(o.sortY, -100001);
    // Holds only for a seed already rounded to four decimals: 0.3911 comes back unchanged, 0.39107
    // does not.
    EXPECT_EQ(o.seed, std::round(*o.seed * 10000) / 10000);
  }
  EXPECT_GT(decorated, 100u);
  EXPECT_LT(decorated, 400u);  // about 12 in 100
}

TEST(NestRiver, AWiderViewWidensTheRiverButKeepsTheBridgeCentred) {
  // Takes x as the sprite's centre and extends half the scaled width each way. If no id matches,
  // the infinities remain and the exact comparisons below fail.
  auto span = [](const MapObjectList& list, std::string_view prefix) {
    double left = INFINITY, right = -INFINITY;
    for (const MapObject& o : list) {
      if (!o.id.starts_with(prefix)) continue;
      left = std::min(left, o.x - *o.sw * *o.scale / 2);
      right = std::max(right, o.x + *o.sw * *o.scale / 2);
    }
    return std::pair{left, right};
  };
  const MapObjectList fit = extendNestRiver(1600, 1200, 900, 272);
  const MapObjectList wide = extendNestRiver(1600, 2400, 900, 272);
  const auto riverFit = span(fit, "nest_river_0_");
  const auto riverWide = span(wide, "nest_river_0_");
  EXPECT_EQ(riverFit.first, 0);
  EXPECT_GE(riverFit.second, 1600);
  EXPECT_EQ(riverWide.first, -400) << "half the 800-pixel overhang";
  EXPECT_GE(riverWide.second, 2000);
  // Each outer blocker reaches 64 pixels past the widened view, which spans -400 to 2000.
  EXPECT_EQ(span(wide, "nest_river_blocker_west").first, -464);
  EXPECT_EQ(span(wide, "nest_river_blocker_east").second, 2064);
  for (const auto* list : {&fit, &wide}) {
    const auto bridge = span(*list, "nest_river_blocker_bridge_locked");
    EXPECT_EQ(bridge.first, 800 - 160 - 56);
    EXPECT_EQ(bridge.second, 800 - 160 + 56);
  }
  for (const MapObject& o : wide) {
    // The blocker goes at the same tier that brings the bridge sprites, so the crossing is either
    // blocked or bridged.
    if (o.id == "nest_river_blocker_bridge_locked") {
      EXPECT_EQ(o.nestTierHiddenAt, 3);
    }
    if (o.id.starts_with("nest_river_bridge_")) {
      EXPECT_EQ(o.nestTierRequired, 3);
    }
    if (o.id.starts_with("nest_river_path_extension_")) {
      EXPECT_TRUE(o.x < 272 - 171 || o.x > 272 + 1237) << o.id;
    }
  }
  expectUniqueIds(wide);
}

TEST(NestRiver, StoredObjectsMoveSoThatTheRiverIsCentred) {
  MapObjectList nest = {makeSprite("river", "assets/tileset/tileset.png", 0, 96, 352, 192, 2, 528, 1400),
                        makeSprite("old_water", "assets/tileset/tileset.png", 192, 224, 32, 32, 2, 600, 1100),
                        makeCollisionBox("old_box", 528, 1264, 1728, 216),
                        makeSprite("tree", "assets/tileset/tileset.png", 448, 480, 64, 64, 2, 100, 500)};
  // The river moves from 528 to 800, half of 1600, and the tree shifts by the same 272, from 100
  // to 372. It becomes the second entry because the two old objects before it are removed.
  applyNestRiver(nest, 1600, 1600, 900);
  EXPECT_EQ(nest[0].x, 800);
  EXPECT_EQ(nest[1].id, "tree");
  EXPECT_EQ(nest[1].x, 372);
  for (const MapObject& o : nest) EXPECT_TRUE(o.id != "old_water" && o.id != "old_box");
}

}  // namespace
}  // namespace qwib
