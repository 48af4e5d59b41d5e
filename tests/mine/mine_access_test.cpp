// The way into the mine: entrance rules, the legacy flag, the rooms' zoom reset and
// its hold, the treasure room's view on screens of every size, arrivals and its lock.
#include "game/mine/mine_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/economy/resources_state.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/mine/mine_state.h"
#include "game/mine/mine_treasure_view.h"

namespace qwib {
namespace {

// Checks when the mine's entrance can break, which saves already show mine progress, when the
// treasure room opens, and how zoom and camera behave in the mine's rooms. The access rules take
// plain facts, or records filled from JSON, and answer yes or no. The treasure view is tested
// twice: a small hand-made station list gives exact numbers, and the built-in nodes are held to
// bounds on many screen sizes. The built-in seats are also compared with the upgrade catalogue.
// The zoom hold keeps its remaining time between calls, so the order of its steps matters.
EquipmentStep step(std::string_view rarity, double level) { return normalizeEquipmentStep(rarity, level); }

TEST(MineEntrance, BreaksOnlyClosedWithTwoReqwibsAndEveryPieceEpicFiveOrLegendary) {
  struct Case {
    const char* name;
    bool opened;
    // NaN must refuse. A test for at least 2 does so by itself, because comparisons with NaN are
    // false, but a test that only rejects counts under 2 would let it through.
    double reqwibs;
    // All three pieces have to pass. Each refused row breaks a single condition while the others
    // hold, so a failing name points to one rule.
    std::array<EquipmentStep, 3> gear;
    bool breakable;
  };
  const EquipmentStep epic5 = step("epic", 5), epic4 = step("epic", 4), legendary1 = step("legendary", 1);
  const Case cases[] = {
      {"all epic V, two reqwibs", false, 2, {epic5, epic5, epic5}, true},
      {"legendary pieces count", false, 3, {legendary1, epic5, legendary1}, true},
      {"one piece epic IV", false, 2, {epic5, epic4, epic5}, false},
      {"one reqwib short", false, 1, {epic5, epic5, epic5}, false},
      {"reqwibs not a number", false, std::nan(""), {epic5, epic5, epic5}, false},
      {"already open", true, 5, {legendary1, legendary1, legendary1}, false},
      {"rare V is not enough", false, 2, {epic5, step("rare", 5), epic5}, false},
  };
  for (const Case& c : cases) {
    MineEntranceFacts f{c.opened, c.reqwibs, c.gear};
    EXPECT_EQ(canBreakFloorOneMineEntrance(f), c.breakable) << c.name;
  }
}

TEST(MineEntrance, OldSavesWithAnyMineProgressShowIt) {
  using Levels = std::vector<std::pair<std::string, double>>;
  // One sign of progress is enough, so each true row sets just one. The false rows mark the
  // limits: a mine shop row still at level 1, and shop rows or nodes that do not belong to the
  // mine.
  struct Case {
    const char* name;
    const char* mine;
    const char* resources;
    Levels shop, nodes;
    bool progress;
  };
  const Case cases[] = {
      {"a fresh state", "{}", "{}", {}, {}, false},
      {"brute ore", "{}", R"({"bruteOre": 3})", {}, {}, true},
      {"old ore bars", "{}", R"({"oreBars": 1})", {}, {}, true},
      {"old deep cores", "{}", R"({"deepCores": 2})", {}, {}, true},
      {"earned ore", R"({"runBruteOreEarned": 12})", "{}", {}, {}, true},
      {"an area", R"({"highestArea": 1})", "{}", {}, {}, true},
      {"an old collapse level", R"({"collapseLevel": 2})", "{}", {}, {}, true},
      {"a crow track", R"({"crowRegenXp": 4})", "{}", {}, {}, true},
      {"crow level 2", R"({"crowLevel": 2})", "{}", {}, {}, true},
      {"crow XP", R"({"crowXp": 1})", "{}", {}, {}, true},
      {"crow reqwibs", R"({"crowReqwibCount": 1})", "{}", {}, {}, true},
      {"a mine shop row at 2", "{}", "{}", {{"m_ore_value", 2}}, {}, true},
      {"a mine shop row at 1", "{}", "{}", {{"m_mining_power", 1}}, {}, false},
      {"another shop row", "{}", "{}", {{"p_value", 40}}, {}, false},
      {"a mine node", "{}", "{}", {}, {{"d_mine_work_perch", 1}}, true},
      {"a field node", "{}", "{}", {}, {{"d_seed_feeder", 1}}, false},
  };
  for (const Case& c : cases) {
    MineState mine;
    ResourcesState resources;
    ASSERT_TRUE(readValue(Json::parse(c.mine), mine)) << c.name;
    readValue(Json::parse(c.resources), resources);
    EXPECT_EQ(mineShowsProgress(mine, resources, c.shop, c.nodes), c.progress) << c.name;
  }
}

TEST(MineTreasureRoom, OpensWithTheEntranceAndTheFirstGiant) {
  // Both conditions are needed: three giants do not help while the entrance is closed, and an open
  // entrance is not enough without a giant.
  EXPECT_FALSE(isMineTreasureRoomUnlocked(false, 3));
  EXPECT_FALSE(isMineTreasureRoomUnlocked(true, 0));
  EXPECT_TRUE(isMineTreasureRoomUnlocked(true, 1));
}

TEST(MineRoomZoom, MovesThatReset) {
  struct Case {
    int from, to;
    bool resets;
  };
  // Entering 25 or 26 resets the zoom, even from map 0. Entering 17 resets it only when coming
  // from one of those two, and leaving for another map does not.
  const Case cases[] = {{17, 25, true}, {17, 26, true}, {25, 17, true}, {26, 17, true},
                        {6, 17, false}, {25, 6, false}, {17, 6, false}, {0, 25, true}};
  for (const Case& c : cases) EXPECT_EQ(mineMoveResetsZoom(c.from, c.to), c.resets) << c.from << " -> " << c.to;
}

TEST(MineRoomZoom, ResetTargetsByRoomAndScreen) {
  struct Case {
    int map;
    // For the secret room the zoom is the smaller of w / 1248 and h / 864, floored to 0.001 and
    // kept between 0.1 and 1. At 1280 x 720 that is 720 / 864 = 0.833; 2560 x 1440 would give
    // 1.666 and is capped at 1; 60 x 40 would give 0.046 and is raised to 0.1.
    double w, h, zoom, clampMin;
    bool setsMin, dropsPan;
  };
  // The treasure room's wanted values come from its own view, so this test ties the reset to that
  // view and leaves the numbers to the view's tests.
  const MineTreasureRoomView desk = getMineTreasureRoomView(1280, 720);
  const Case cases[] = {
      {25, 1280, 720, 1.5, 1, true, false},
      {25, 360, 640, 1.5, 1, true, false},
      // The secret room fits 1248 x 864 and never goes under 0.1 for the reset.
      {17, 1280, 720, 0.833, 0.1, false, false},
      {17, 2560, 1440, 1, 0.1, false, false},
      {17, 60, 40, 0.1, 0.1, false, false},
      {26, 1280, 720, desk.zoom, desk.minZoom, true, true},
  };
  for (const Case& c : cases) {
    const auto r = mineRoomZoomReset(c.map, c.w, c.h);
    ASSERT_TRUE(r) << c.map;
    EXPECT_DOUBLE_EQ(r->zoom, c.zoom) << c.map << " " << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(r->clampMin, c.clampMin) << c.map;
    EXPECT_EQ(r->setsMinZoom, c.setsMin) << c.map;
    EXPECT_EQ(r->dropsPan, c.dropsPan) << c.map;
  }
  // Maps outside the mine's rooms have no reset of their own, and the empty result says so.
  EXPECT_FALSE(mineRoomZoomReset(0, 1280, 720));
}

TEST(MineRoomZoom, TheHoldLastsItsTimeOnTheMineRoomsAndEndsElsewhere) {
  MineRoomZoomHold hold;
  // A hold that was never begun is not active, even on a mine room.
  EXPECT_FALSE(hold.step(16, 25));
  hold.begin(kMineRoomZoomHoldMs);
  EXPECT_TRUE(hold.step(400, 25));
  EXPECT_TRUE(hold.step(299, 17)) << "the secret room keeps it";
  // 400 + 299 + 1 uses up exactly 700 ms. The step that reaches zero still counts as held; the
  // next one does not.
  EXPECT_TRUE(hold.step(1, 26)) << "the last step of the 700 ms";
  EXPECT_FALSE(hold.step(16, 25)) << "ended";
  hold.begin(kMineRoomZoomHoldMs);
  EXPECT_FALSE(hold.step(16, 0)) << "another map ends it at once";
  // Only 16 of the 700 ms had passed, yet coming back to a mine room does not revive the hold.
  EXPECT_FALSE(hold.step(16, 26));
  hold.begin(kMineRoomZoomHoldMs);
  // Subtracting NaN would leave the remaining time NaN for good, so such a step must leave it
  // untouched.
  EXPECT_TRUE(hold.step(std::nan(""), 25));
  EXPECT_TRUE(hold.active()) << "a step without time uses none";
}

TEST(MineTreasureView, FramesTheAreaOneNodesOnEveryScreen) {
  struct Case {
    double w, h;
  };
  for (const Case& c : {Case{1280, 720}, Case{1920, 1080}, Case{390, 844}, Case{844, 390}, Case{320, 200},
                        Case{5000, 3000}, Case{0, -5}}) {
    const MineTreasureRoomView v = getMineTreasureRoomView(c.w, c.h);
    // Sizes of zero or less are treated as one pixel, as the last case needs; the bounds below are
    // worked out from the same corrected size.
    const double w = c.w > 0 ? c.w : 1, h = c.h > 0 ? c.h : 1;
    EXPECT_GE(v.zoom, 0.001);
    EXPECT_LE(v.zoom, 1.5);
    // The small addition is needed because a zoom such as 1.194 times 1000 may land just under the
    // whole number, and floor would then drop a full step.
    EXPECT_DOUBLE_EQ(v.zoom * 1000, std::floor(v.zoom * 1000 + 1e-6)) << "a multiple of 0.001";
    EXPECT_LE(v.minZoom, v.zoom);
    EXPECT_LE(v.minZoom, 0.25);
    EXPECT_GE(v.minZoom, 0.001);
    // The frame fits inside the screen less its margins (unless the 1-pixel floor holds).
    const double side = std::min(32.0, 0.08 * w), top = std::min(140.0, 0.28 * h), bottom = std::min(88.0, 0.2 * h);
    // On a tiny screen the margins leave no room, and the fit cannot be asked for there.
    if (w - 2 * side > 1 && h - top - bottom > 1) {
      EXPECT_LE(v.frame.width() * v.zoom, w - 2 * side + 1e-6) << w << "x" << h;
      EXPECT_LE(v.frame.height() * v.zoom, h - top - bottom + 1e-6) << w << "x" << h;
    }
    // This is the middle of the space between the top and bottom margins. At a height of 720 it
    // lies between 140 and 632, so at 386.
    EXPECT_DOUBLE_EQ(v.screenY, (h + top - bottom) / 2);
  }
}

TEST(MineTreasureView, FrameAndPanFromASmallTree) {
  // Two area-1 nodes and one deep node: the frame keeps its 10..410 band, the pan takes all.
  const MineStationRect stations[] = {
      {"d_mine_work_perch", 400, 100, 240, 110},
      {"d_mine_rich_vein", 100, 300, 240, 110},
      {"d_mine_deep_mine", 700, 900, 240, 110},
  };
  const MineTreasureRoomView v = getMineTreasureRoomView(stations, 1280, 720);
  // The deep node, spanning x 700 to 940, does not widen the frame: the right edge is the first
  // node's 640 plus 12. The bottom is 410 plus 12, and the top stays at the band's 10 although the
  // highest node starts at 100.
  EXPECT_DOUBLE_EQ(v.frame.left, 96);
  EXPECT_DOUBLE_EQ(v.frame.right, 652);
  EXPECT_DOUBLE_EQ(v.frame.top, 10);
  EXPECT_DOUBLE_EQ(v.frame.bottom, 422);
  // The pan is the outer box of all three nodes with 24 added left, right and below, and 68 above:
  // 100 - 24 = 76, 100 - 68 = 32, 940 + 24 = 964, 1010 + 24 = 1034.
  EXPECT_DOUBLE_EQ(v.pan.left, 76);
  EXPECT_DOUBLE_EQ(v.pan.top, 32);
  EXPECT_DOUBLE_EQ(v.pan.right, 964);
  EXPECT_DOUBLE_EQ(v.pan.bottom, 1034);
  // 1280 x 720: margins 32, 140, 88; zoom = min(1.5, 1216 / 556, 492 / 412) floored to 0.001.
  EXPECT_DOUBLE_EQ(v.zoom, 1.194);
  // The minimum is half the zoom but at most 0.25; half of 1.194 is 0.597, so the cap holds.
  EXPECT_DOUBLE_EQ(v.minZoom, 0.25);
  // The centre is that of the frame, not of the pan: (96 + 652) / 2 = 374 and (10 + 422) / 2 =
  // 216.
  EXPECT_DOUBLE_EQ(v.centerX, 374);
  EXPECT_DOUBLE_EQ(v.centerY, 216);
  // A small screen: margins 16, 84, 60; zoom 168 / 556 = 0.302; the minimum is half of it.
  const MineTreasureRoomView small = getMineTreasureRoomView(stations, 200, 300);
  EXPECT_DOUBLE_EQ(small.zoom, 0.302);
  EXPECT_DOUBLE_EQ(small.minZoom, 0.151);
}

TEST(MineTreasureView, ThePanKeepsTheViewsCentreInsideEveryNode) {
  const MineTreasureRoomView v = getMineTreasureRoomView(1280, 720);
  const double zoom = 1;
  const MineTreasureCamera far = clampMineTreasurePan(v, 1280, 720, zoom, -1e6, 1e6);
  // The camera is the view's top left corner, so half the screen is added to get its centre. At
  // zoom 1 that is 640 by 360 world units, and it is this centre that stops at the pan's edges.
  EXPECT_DOUBLE_EQ(far.x + 640, v.pan.left);
  EXPECT_DOUBLE_EQ(far.y + 360, v.pan.bottom);
  const MineTreasureCamera bad = clampMineTreasurePan(v, 1280, 720, zoom, std::nan(""), 0);
  // std::clamp returns NaN unchanged, so a broken camera position needs handling of its own.
  EXPECT_TRUE(std::isfinite(bad.x));
}

TEST(MineTreasureStations, EveryMineNodeHasASeatInsideTheRoomWithoutOverlap) {
  std::vector<std::string_view> catalogue;
  for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows())
    if (std::string_view(row.id).starts_with("d_mine_")) catalogue.push_back(row.id);
  ASSERT_FALSE(catalogue.empty());
  const auto stations = mineTreasureStations();
  // With distinct ids, equal counts and every catalogue id found together mean that no station
  // lacks a catalogue row.
  EXPECT_EQ(stations.size(), catalogue.size());
  for (std::string_view id : catalogue) EXPECT_NE(findMineTreasureStation(id), nullptr) << id;
  for (size_t i = 0; i < stations.size(); ++i) {
    const MineStationRect& a = stations[i];
    EXPECT_GE(a.x, 0) << a.id;
    EXPECT_LE(a.x + a.width, 1056) << a.id;
    EXPECT_GE(a.y - 68, 0) << a.id << ": its title needs the room above it";
    EXPECT_LE(a.y + a.height, 1400) << a.id;
    for (size_t j = i + 1; j < stations.size(); ++j) {
      const MineStationRect& b = stations[j];
      // Two rectangles are apart when one ends before the other begins on either axis; touching
      // edges are allowed.
      const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << a.id << " overlaps " << b.id;
    }
  }
  // The tree hangs down: every node stands below its parent; the area-1 nodes are on top.
  for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows()) {
    if (!std::string_view(row.id).starts_with("d_mine_") || !row.parent) continue;
    // Equal heights pass, so a node may stand beside its parent but not above it.
    EXPECT_GE(findMineTreasureStation(row.id)->y, findMineTreasureStation(row.parent)->y) << row.id;
    // 410 is the lower end of the area-1 band, so nodes of later areas must start below it.
    if (row.mineAreaRequired > 1) EXPECT_GT(findMineTreasureStation(row.id)->y, 410) << row.id;
  }
}

TEST(MineTreasureArrival, BetweenTheAbyssalNodesOnceEverythingElseIsOwned) {
  std::vector<std::string_view> owned;
  for (const MineStationRect& s : mineTreasureStations())
    if (s.id != "d_mine_abyssal_forge" && s.id != "d_mine_abyssal_treasure" && s.id != "d_mine_fine_cut")
      owned.push_back(s.id);
  // The list is captured by reference, so the node added below is seen by the same function on the
  // second call.
  const auto owns = [&](std::string_view id) { return std::find(owned.begin(), owned.end(), id) != owned.end(); };
  EXPECT_FALSE(mineTreasureArrival(owns)) << "one node still to buy";
  owned.push_back("d_mine_fine_cut");
  const auto spot = mineTreasureArrival(owns);
  ASSERT_TRUE(spot);
  const MineStationRect* f = findMineTreasureStation("d_mine_abyssal_forge");
  const MineStationRect* t = findMineTreasureStation("d_mine_abyssal_treasure");
  // Halfway between the forge's left edge and the treasure's right edge, taking a node as 240
  // wide; the 55 below is half of a height of 110.
  EXPECT_DOUBLE_EQ(spot->first, (f->x + t->x + 240) / 2);
  EXPECT_DOUBLE_EQ(spot->second, f->y + 55);
}

}  // namespace
}  // namespace qwib
