/*
 * Pins down the per-map facts that the rest of the game looks up by map id: sizes, zooms, colors,
 * bounds, music and the grouping into expedition maps. The tests share no state; they call lookup
 * functions and compare the answers with values written out here, so a changed map needs its
 * expected values changed as well. Many lookups must also answer for ids that have no row, either
 * with a default or from the expedition groups. The last two tests sweep a whole range of ids, so
 * an unlisted map is held to the defaults.
 */
#include "game/world/map_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace qwib {
namespace {

// The order of the rows is part of the contract, not just their content. getMapInfo must return
// the address of the row inside the registry, not of a copy. The size assertion comes first
// because the loop indexes order by row number.
TEST(MapRegistry, HoldsTheRowsInTheirOrderWithUniqueIds) {
  const auto& rows = MapRegistry();
  ASSERT_EQ(rows.size(), 28u);
  const int order[] = {30, 0, 1,  2,  3,  9,  4,  22, 24, 31, 14, 15, 16, 5,
                       8,  7, 32, 10, 11, 12, 13, 23, 27, 28, 17, 19, 25, 26};
  std::set<int> seen;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, order[i]) << "row " << i;
    EXPECT_TRUE(seen.insert(rows[i].id).second);
    EXPECT_EQ(getMapInfo(rows[i].id), &rows[i]);
  }
  // Having no row does not make an id unknown everywhere: 6, 18, 20 and 21 count as expedition run
  // maps further down.
  for (int missing : {6, 18, 20, 21, 29, 33, -1}) EXPECT_EQ(getMapInfo(missing), nullptr) << missing;
}

TEST(MapRegistry, AccessorDefaultsForMapsWithAndWithoutRows) {
  struct Case {
    int mapId;
    std::string_view color;
    double clampPadding;
    PlayerClampMargins margins;
    bool transitionTarget;
    bool overworld;
  };
  // Map 99 shows the pure defaults, and map 5 gets the same answers although it has a row. The two
  // flags are independent: 26 is a transition target outside the overworld, 24 an overworld map
  // that is no target.
  const Case cases[] = {
      {0, "#5e9d58", 42, {16, 32}, true, true},    {4, "#5a4a35", 40, {4, 4}, true, true},
      {26, "#34495e", 40, {16, 32}, true, false},  {6, "#34495e", 40, {16, 32}, false, false},
      {24, "#19222f", 40, {16, 32}, false, true},  {5, "#34495e", 40, {16, 32}, false, false},
      {99, "#34495e", 40, {16, 32}, false, false}, {30, "#813fa0", 42, {16, 32}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapId);
    EXPECT_EQ(getMapTransitionColor(c.mapId), c.color);
    EXPECT_EQ(getPopcornClampPadding(c.mapId), c.clampPadding);
    EXPECT_EQ(getPlayerClampMargins(c.mapId).edge, c.margins.edge);
    EXPECT_EQ(getPlayerClampMargins(c.mapId).rightBottom, c.margins.rightBottom);
    EXPECT_EQ(isTransitionTarget(c.mapId), c.transitionTarget);
    EXPECT_EQ(isOverworldMap(c.mapId), c.overworld);
  }
}

TEST(MapRegistry, LabelKeysAndCameraModesFallBackForRunMaps) {
  EXPECT_EQ(getMapLabelKey(6), "maps.expedition");  // no row, but a run map
  EXPECT_EQ(getMapLabelKey(17), "maps.expedition");
  EXPECT_EQ(getMapLabelKey(24), std::nullopt);  // the fish market has no label
  EXPECT_EQ(getMapLabelKey(31), "maps.nest");
  EXPECT_EQ(getMapLabelKey(99), std::nullopt);

  EXPECT_EQ(getMapCameraMode(6), MapCameraMode::ManualPan);
  EXPECT_EQ(getMapCameraMode(17), std::nullopt);  // secret rooms are run maps, not floor maps
  // The predicates do more than compare the camera mode: map 17 has no mode yet uses the fixed
  // stage because it is a run map. They do not exclude each other either, as map 28 satisfies
  // both.
  EXPECT_TRUE(mapUsesFixedStage(17));
  EXPECT_FALSE(mapUsesManualPan(17));
  EXPECT_EQ(getMapCameraMode(2), std::nullopt);
  EXPECT_FALSE(mapUsesFixedStage(2));
  EXPECT_TRUE(mapUsesManualPan(28));
  EXPECT_TRUE(mapUsesFixedStage(28));  // a run map
  EXPECT_EQ(mapCameraModeText(MapCameraMode::FixedStage), "fixed-stage");
}

TEST(MapRegistry, CameraAnchorStopsAboveItsMaxZoom) {
  EXPECT_EQ(getMapCameraAnchor(30, 0.95), std::nullopt);
  const auto anchor = getMapCameraAnchor(30, 0.9);
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->x, 800);
  EXPECT_EQ(anchor->y, 600);
  EXPECT_EQ(anchor->maxZoom, 0.9);
  // This zoom is 0.0000009 over the limit of 0.9 and must still pass, so rounding in a computed
  // zoom does not drop the anchor.
  EXPECT_TRUE(getMapCameraAnchor(30, 0.9000009));  // within the tolerance
  EXPECT_TRUE(getMapCameraAnchor(3, 4));           // no maxZoom: any zoom
  EXPECT_EQ(getMapCameraAnchor(0, 1), std::nullopt);
}

// The zoom that fits the whole map into the view, up to a cap. For map 30 an 800 by 600 view gives
// 600 / 1264, about 0.47; at 8000 by 6000 the same ratio would be 4.75, so 0.9 is returned. Capped
// results are compared exactly, quotients with a tolerance.
TEST(MapRegistry, FullOverviewZoom) {
  EXPECT_EQ(getFullOverviewZoom(31, 1920, 1080), 1.0);
  EXPECT_NEAR(*getFullOverviewZoom(30, 800, 600), 600.0 / 1264, 1e-12);
  EXPECT_EQ(getFullOverviewZoom(30, 8000, 6000), 0.9);            // capped by the entry zoom
  EXPECT_NEAR(*getFullOverviewZoom(31, 0, 0), 1.0 / 704, 1e-15);  // views count as at least 1 pixel
  EXPECT_EQ(getFullOverviewZoom(0, 800, 600), std::nullopt);
}

TEST(MapRegistry, WorldSizes) {
  struct Case {
    int mapId;
    double viewW, viewH;
    std::optional<MapSize> size;
  };
  const double sqrt2 = std::sqrt(2.0);
  // Some sizes grow with the view and others ignore it. Map 2 is 4000 wide because the view is,
  // but keeps a height of 1400 against the view's 900; map 3 stays 1600 by 1152 under the same
  // view. Map 32 is map 28 with both sides scaled by the square root of 2, which doubles the area.
  const Case cases[] = {
      {2, 4000, 900, MapSize{4000, 1400}},  {3, 4000, 900, MapSize{1600, 1152}},
      {1, 1000, 3000, MapSize{4000, 3000}}, {0, 2000, 2000, MapSize{1056, 792}},
      {4, 100, 100, MapSize{1600, 2112}},   {22, 100, 2000, MapSize{3000, 2000}},
      {28, 0, 0, MapSize{2000, 4000}},      {32, 0, 0, MapSize{2000 * sqrt2, 4000 * sqrt2}},
      {9, 1056, 792, std::nullopt},         {6, 1056, 792, std::nullopt},
      {26, 0, 0, MapSize{1056, 1400}},      {31, 0, 0, MapSize{640, 512}},
      // The market holds its penguins' homes (out to 1180, 925); a larger window widens it.
      {24, 1280, 720, MapSize{1504, 1128}}, {24, 1920, 1080, MapSize{1920, 1128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapId);
    const auto size = getMapWorldSize(c.mapId, c.viewW, c.viewH);
    ASSERT_EQ(size.has_value(), c.size.has_value());
    // Both sides are empty here, as the assertion above has shown, so there is nothing to
    // dereference.
    if (!size) continue;
    EXPECT_EQ(size->width, c.size->width);
    EXPECT_EQ(size->height, c.size->height);
  }
  EXPECT_NEAR(getMapWorldSize(32, 0, 0)->width, 2828.427, 0.001);  // not rounded
}

TEST(MapRegistry, EntryZoomsAndTheMobileFloor) {
  struct Case {
    int mapId;
    double minZoom;
    std::optional<double> entry;
    bool isDefault;
    std::optional<double> mobileFloor;
  };
  // The caller's minimum zoom wins over a smaller entry zoom: map 30 enters at 0.9 with a minimum
  // of 0.5, but at 0.95 with a minimum of 0.95. The mobile floor works alike, 0.7 for map 5 and
  // 0.8 for map 8, whose minimum is 0.8.
  const Case cases[] = {
      {30, 0.5, 0.9, false, std::nullopt},
      {30, 0.95, 0.95, false, std::nullopt},
      {0, 0.5, 1.0, true, std::nullopt},
      {9, 0.4, 0.4, false, std::nullopt},
      {31, 0.6, 0.6, false, std::nullopt},
      {1, 0.5, std::nullopt, false, std::nullopt},
      {5, 0.5, std::nullopt, false, 0.7},
      {8, 0.8, std::nullopt, false, 0.8},
      {6, 0.5, std::nullopt, false, 0.7},
      {32, 0.5, std::nullopt, false, 0.7},
      {17, 0.5, std::nullopt, false, std::nullopt},  // a secret room is no floor map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapId);
    EXPECT_EQ(getMapEntryZoom(c.mapId, c.minZoom), c.entry);
    EXPECT_EQ(hasDefaultEntryZoom(c.mapId), c.isDefault);
    EXPECT_EQ(getMobileZoomFloor(c.mapId, c.minZoom), c.mobileFloor);
  }
}

TEST(MapRegistry, MusicAmbienceBoundsAndResizeZoom) {
  EXPECT_EQ(getMapMusicTrack(3), "castle");
  EXPECT_EQ(getMapMusicTrack(32), "night-ambience");
  EXPECT_EQ(getMapMusicTrack(0), std::nullopt);
  EXPECT_TRUE(getMapAmbience(23).rain && getMapAmbience(23).swamp);
  EXPECT_FALSE(getMapAmbience(0).rain || getMapAmbience(0).swamp);
  EXPECT_EQ(getResizeZoom(22), 1.0);
  EXPECT_EQ(getResizeZoom(0), std::nullopt);
  const auto workshop = getPlayerBounds(31);
  ASSERT_TRUE(workshop);
  EXPECT_EQ(workshop->left, 80);
  EXPECT_EQ(workshop->bottom, 465);
  EXPECT_EQ(getPlayerBounds(0), std::nullopt);
  const auto treasure = getPlayerBounds(26);
  ASSERT_TRUE(treasure);
  // This is 32 short of the room's world height of 1400.
  EXPECT_EQ(treasure->bottom, 1368);
}

// Each station needs 80 of space around a box reaching 240 right and 110 down from its point. The
// left edge becomes -40 - 80 = -120. The top stays at 32, since 500 - 80 = 420 does not reach
// above it.
TEST(MapRegistry, TreasureRoomBoundsGrowAroundStations) {
  const Vec2 stations[] = {{-40, 500}, {900, 1300}};
  const Rect b = computeMineTreasureRoomBounds(stations);
  EXPECT_EQ(b.left, -120);
  EXPECT_EQ(b.right, 900 + 240 + 80);
  EXPECT_EQ(b.top, 32);
  EXPECT_EQ(b.bottom, 1300 + 110 + 80);
}

TEST(MapRegistry, ExpeditionListsAndFloorKeys) {
  for (int m : {32, 6, 7, 10, 11, 12, 13, 23, 27, 28}) {
    EXPECT_TRUE(isExpeditionFloorMap(m)) << m;
    EXPECT_FALSE(isSecretRoomMap(m)) << m;
    EXPECT_TRUE(isExpeditionRunMap(m)) << m;
  }
  for (int m : {17, 18, 19, 20, 21, 25, 26}) {
    EXPECT_TRUE(isSecretRoomMap(m)) << m;
    EXPECT_FALSE(isExpeditionFloorMap(m)) << m;
    EXPECT_TRUE(isExpeditionRunMap(m)) << m;
  }
  for (int m : {0, 5, 8, 29}) EXPECT_FALSE(isExpeditionRunMap(m)) << m;

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Floors 1 to 5 map to rooms 17 to 21, with fractions dropped and values outside clamped to the
  // ends. NaN and the infinities need handling before any conversion to int, which C++ leaves
  // undefined for them; NaN counts as floor 1.
  const std::pair<double, int> secret[] = {{0, 17}, {nan, 17}, {1, 17}, {1.9, 17}, {2, 18},   {3, 19},
                                           {4, 20}, {5, 21},   {9, 21}, {-3, 17},  {inf, 21}, {-inf, 17}};
  for (auto [floor, room] : secret) EXPECT_EQ(getSecretRoomMapForFloor(floor), room) << floor;

  // The flag adds 9, the number of floors, so keys 1 to 9 and 10 to 18 never collide.
  EXPECT_EQ(getFloorKey(3, false), 3);
  EXPECT_EQ(getFloorKey(1, true), 10);
  EXPECT_EQ(getFloorKey(9, true), 18);
}

TEST(MapRegistry, ExpeditionFloors) {
  const auto& floors = EXPEDITION_FLOORS();
  ASSERT_EQ(floors.size(), 9u);
  EXPECT_EQ(floors[0].name, "Garden of Eden Floor 1");
  EXPECT_EQ(floors[0].titleKey, "misc.expeditionFloor1Title");
  EXPECT_EQ(floors[8].mapId, 28);
  EXPECT_EQ(floors[7].enemyCount, 0);
  EXPECT_EQ(floors[2].enemyCount, 16);
  // Bounds are compared by address: a floor must point at the shared constant, and an equal copy
  // would fail.
  EXPECT_EQ(floors[0].bounds, &EXPEDITION_RUN_BOUNDS);
  EXPECT_EQ(floors[1].bounds, &FLOOR_2_RUN_BOUNDS);
  EXPECT_EQ(floors[6].bounds, &FLOOR_7_RUN_BOUNDS);
  EXPECT_EQ(floors[6].bounds->bottom, 3680);
  EXPECT_EQ(floors[4].exitPortal.y, 3630);
}

TEST(MapRegistry, RenderFactsOfEveryMapId) {
  // The renderers' view of each map; ids not listed have the defaults (a black
  // backdrop, a world canvas, no popcorn, dust, butterflies or desert wind).
  struct Facts {
    int mapId;
    std::string_view backdrop;
    std::optional<std::string_view> viewport;
    bool popcornAndDust, butterflies, desertWind;
  };
  const Facts listed[] = {
      {map_id::kEchoField, "#813fa0", std::nullopt, true, false, false},
      {map_id::kMeadow, "#5e9d58", std::nullopt, true, true, false},
      {map_id::kSunflowerField, "#7fa650", std::nullopt, false, false, false},
      {map_id::kBridge, "#62abd4", std::nullopt, false, false, false},
      {map_id::kQwiboutArena, "#62abd4", std::nullopt, false, false, false},
      {map_id::kNest, "#6da03f", std::nullopt, false, false, false},
      {map_id::kDesertMeadow, "#edbe52", std::nullopt, true, true, true},
      {map_id::kTwigNestRoom, "#2b2b2a", std::nullopt, false, false, false},
      {map_id::kTwigNestPlayRoom, "#2b2b2a", std::nullopt, false, false, false},
      {map_id::kSecretRoom1, "#2f2f2e", std::nullopt, false, false, false},
      {map_id::kMineRoom, "#2f2f2e", std::nullopt, false, false, false},
      {map_id::kMineTreasureRoom, "#2f2f2e", std::nullopt, false, false, false},
      {map_id::kCastle, "#070707", std::nullopt, false, false, false},
      {map_id::kSacrificeRoom, "#070707", std::nullopt, false, false, false},
      {map_id::kFloor2, "#000000", "#813fa0", false, true, false},
      {map_id::kFloor3, "#000000", std::nullopt, false, false, true},
      {map_id::kFloor4, "#000000", "#d6ba95", false, false, false},
      {map_id::kFloor5, "#000000", "#6da03f", false, false, false},
      {map_id::kFloor6, "#000000", "#19222f", false, false, false},
      {map_id::kFloor7, "#000000", "#6da03f", false, false, false},
      {map_id::kFloor8, "#000000", "#746a2a", false, false, false},
      {map_id::kFloor9, "#000000", "#d87431", false, false, false},
      {map_id::kFishMarket, "#000000", "#19222f", false, false, false},
      {map_id::kEdenNight, "#000000", "#3f61a0", false, false, false},
  };
  for (int id = -1; id <= 33; ++id) {
    // Starts from the defaults, and a listed entry then replaces the whole struct, so each entry
    // must state all its fields. The range runs one past the registry's ids at both ends, which
    // also covers ids without a row.
    Facts want{id, "#000000", std::nullopt, false, false, false};
    for (const Facts& f : listed) {
      if (f.mapId == id) want = f;
    }
    EXPECT_EQ(getMapBackdropColor(id), want.backdrop) << id;
    EXPECT_EQ(getMapViewportColor(id), want.viewport) << id;
    EXPECT_EQ(mapShowsPopcornAndDust(id), want.popcornAndDust) << id;
    EXPECT_EQ(mapShowsButterflies(id), want.butterflies) << id;
    EXPECT_EQ(mapShowsDesertWind(id), want.desertWind) << id;
  }
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

TEST(MapRegistry, CullingAndAmbientDarknessOfEveryMapId) {
  // Ids not listed: objects culled 150 px past the view, darkness 0.34 on the run's maps, else 0.24.
  struct Facts {
    int mapId;
    double cullMargin;
    bool culls;
    double darkness;
  };
  // The margin and the culling flag are separate facts: kSecretRoom1 has the wide margin of 260
  // but does not cull at all.
  const Facts listed[] = {
      {map_id::kMeadow, 150, true, 0.16},
      {map_id::kDesertMeadow, 150, true, 0.16},
      {map_id::kBridge, 150, true, 0.2},
      {map_id::kMineRoom, 260, true, 0.14},
      {map_id::kExpeditionHub, 150, true, 0.28},
      {map_id::kTwigNestRoom, 260, true, 0.24},
      {map_id::kTwigNestPlayRoom, 260, true, 0.24},
      {map_id::kQwiboutArena, 260, true, 0.24},
      {map_id::kSecretRoom1, 260, false, 0.34},
      {map_id::kSecretRoom2, 260, true, 0.34},
      {map_id::kSecretRoom3, 260, true, 0.34},
      {map_id::kSecretRoom4, 260, true, 0.34},
      {map_id::kSecretRoom5, 260, true, 0.34},
      {map_id::kMineTreasureRoom, 260, true, 0.34},
  };
  for (int id = -1; id <= 33; ++id) {
    Facts want{id, 150, true, isExpeditionRunMap(id) ? 0.34 : 0.24};
    for (const Facts& f : listed) {
      if (f.mapId == id) want = f;
    }
    EXPECT_EQ(getMapCullMargin(id), want.cullMargin) << id;
    EXPECT_EQ(mapCullsObjects(id), want.culls) << id;
    EXPECT_EQ(getMapAmbientDarkness(id), want.darkness) << id;
  }
  // The loop takes its default from isExpeditionRunMap itself, so this line fixes the value for
  // one floor map independently of that function.
  EXPECT_EQ(getMapAmbientDarkness(map_id::kFloor1), 0.34);
}

}  // namespace
}  // namespace qwib
