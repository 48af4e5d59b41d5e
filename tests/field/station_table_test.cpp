/*
 * Checks where the upgrade stations stand and which view each belongs to. The seat table is
 * compared with the upgrade catalogue in both directions, and sunflowerStationView() decides the
 * view from the id alone. initSunflowerUpgradeStations() turns the seats into cards and appends
 * the archivist ones, and the tests fix their coordinates, bounds and spacing. The last tests
 * cover finding the card under a point, with rebuild() called before the first lookup, and the
 * platform's position.
 */
#include "game/field/station_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/field/sunflower_stations.h"

namespace qwib {
namespace {

TEST(StationTable, HoldsEveryBaseAndDesertNodeOnceAndNothingElse) {
  std::map<std::string, int> rows;
  for (const StationSeat& seat : stationSeats()) ++rows[std::string(seat.id)];
  for (const SunflowerUpgradeRow& node : sunflowerUpgradeRows()) {
    const std::string_view view = sunflowerStationView(node.id);
    if (view == "base" || view == "desert") {
      EXPECT_EQ(rows[node.id], 1) << node.id;
    } else {
      // Archivist nodes land here too: their stations are appended in code, so a table row would
      // give them a second one. count() is used because operator[] would insert the id.
      EXPECT_EQ(rows.count(node.id), 0u) << node.id;
    }
  }
  // The other direction: a seat whose id was misspelt or removed from the catalogue fails here.
  for (const auto& [id, count] : rows) EXPECT_NE(findSunflowerUpgrade(id), nullptr) << id << " is no catalogue node";
}

TEST(StationTable, ViewMembershipFollowsTheIdRules) {
  // The words in an id can mislead: the nodes that unlock the desert and archivist trees belong to
  // the view before the one they open, mine nodes have no view, and an unknown id falls back to
  // base.
  const struct {
    const char* id;
    const char* view;
  } cases[] = {
      {"d_sunflower_machine", "base"},
      {"d_unlock_desert_tree", "base"},
      {"d_unlock_evolve", "base"},
      {"d_desert_core_mockup", "desert"},
      {"d_spirit_shell", "desert"},
      {"d_unlock_archivist_tree", "desert"},
      {"d_archivist_popcorn_echo", "archivist"},
      {"d_mine_deep_reqwib", ""},
      {"d_anything_else", "base"},
  };
  for (const auto& c : cases) EXPECT_EQ(sunflowerStationView(c.id), c.view) << c.id;
  // Every node of the catalogue has a view, and the table agrees with it.
  for (const StationSeat& seat : stationSeats()) EXPECT_EQ(seat.view, sunflowerStationView(seat.id)) << seat.id;
}

TEST(SunflowerStations, WidensEveryCardAroundItsCentreAndAppendsTheArchivistStations) {
  const std::vector<UpgradeStation> list = SunflowerStations::initSunflowerUpgradeStations();
  // A missing id is reported without ending the test, and the default station returned lets the
  // remaining rows still be checked.
  const auto at = [&](std::string_view id) {
    for (const UpgradeStation& s : list)
      if (s.id == id) return s;
    ADD_FAILURE() << id << " has no station";
    return UpgradeStation{};
  };
  // Widening moves a card 15 left and 6 up, which keeps its centre: a 190 x 80 seat at (140, 610)
  // and its 220 x 92 card at (125, 604) both centre on (235, 650). The short pairs from the auto
  // potion on are steps of 260 x 120 from the sandstorm's (1060, 1300), so (−1, 1) is (800, 1420)
  // before widening.
  const struct {
    const char* id;
    double x, y, w, h;
  } cases[] = {
      {"d_sunflower_machine", 125, 604, 220, 92},      // table (140, 610), widened
      {"d_unlock_desert_tree", 125, 484, 220, 92},     // (140, 490)
      {"d_seed_multiplier", 385, 454, 220, 92},        // (400, 460)
      {"d_popcorn_cap", 385, 604, 220, 92},            // (400, 610)
      {"d_swift_wings", 385, 754, 220, 92},            // (400, 760)
      {"d_desert_core_mockup", 265, 454, 220, 92},     // (280, 460)
      {"d_desert_quest_merchant", 525, 454, 220, 92},  // (540, 460)
      {"d_desert_golden_popcorn_chance", 785, 454, 220, 92},
      {"d_desert_gourmet_golden_popcorn", 2865, 1354, 220, 92},      // (1840 + 4·260, 820 + 4.5·120)
      {"d_desert_combat_regen_penalty", 3125, 1594, 220, 92},        // (5, 6.5)
      {"d_desert_sandstorm", 1045, 1294, 220, 92},                   // (1060, 1300)
      {"d_desert_auto_potion", 785, 1414, 220, 92},                  // (−1, 1)
      {"d_desert_golden_emblem", 1305, 1654, 220, 92},               // (1, 3)
      {"d_unlock_archivist_tree", 1031, 1754, 248, 104},             // not widened
      {"d_archivist_popcorn_echo", 420, 556, 230, 104},              // E0
      {"d_archivist_echo_capacity_expansion", 1260, 396, 230, 104},  // E5
  };
  for (const auto& c : cases) {
    const UpgradeStation s = at(c.id);
    EXPECT_EQ(s.x, c.x) << c.id;
    EXPECT_EQ(s.y, c.y) << c.id;
    EXPECT_EQ(s.width, c.w) << c.id;
    EXPECT_EQ(s.height, c.h) << c.id;
  }
  // The archivist stations come after every table row: the six E nodes, then the echo tree.
  EXPECT_EQ(list.size(), stationSeats().size() + 26);
  // Relies on the table rows coming first in the list. The 26 appended stations are the six E
  // nodes and the twenty of the next test.
  for (size_t i = stationSeats().size(); i < list.size(); ++i)
    EXPECT_EQ(sunflowerStationView(list[i].id), "archivist") << list[i].id;
}

TEST(SunflowerStations, TheEchoTreeStandsAtItsPlacesInTheArchivistView) {
  const std::vector<UpgradeStation> list = SunflowerStations::initSunflowerUpgradeStations();
  std::map<std::string, UpgradeStation> byId;
  for (const UpgradeStation& s : list) byId[s.id] = s;
  // Columns are 280 apart and rows 160. The two F cards are 20 wider than the others and start 10
  // further left, at 2370 instead of 2380, so they stay centred on their columns.
  const struct {
    const char* key;
    const char* id;
    double x, y;
  } cases[] = {
      {"R1", "d_archivist_echo_near_response", 700, 712},  {"R2", "d_archivist_echo_duet", 980, 712},
      {"R3", "d_archivist_echo_tuning", 1260, 712},        {"R4", "d_archivist_echo_trail", 1540, 712},
      {"R5", "d_archivist_echo_chord", 1820, 712},         {"R6", "d_archivist_echo_harvest", 2100, 712},
      {"A1", "d_archivist_echo_mycelium", 980, 872},       {"A2", "d_archivist_echo_meeting", 1260, 872},
      {"A3", "d_archivist_echo_network", 1540, 872},       {"A4", "d_archivist_echo_roots", 1820, 872},
      {"A5", "d_archivist_echo_coordination", 2100, 872},  {"A6", "d_archivist_echo_route", 2380, 872},
      {"V1", "d_archivist_echo_flock_memory", 980, 392},   {"V2", "d_archivist_echo_golden_memory", 1260, 232},
      {"V3", "d_archivist_echo_veil", 1540, 72},           {"V4", "d_archivist_echo_knowledge", 1540, 232},
      {"V5", "d_archivist_echo_ancient_roots", 1820, 232}, {"V6", "d_archivist_echo_deep_memory", 2100, 232},
      {"F1", "d_archivist_echo_resonant_grove", 2370, 712}, {"F2", "d_archivist_echo_forever", 2650, 712},
  };
  for (const auto& c : cases) {
    // Stops the test here, since byId[] below would otherwise insert an empty station for a
    // missing id.
    ASSERT_EQ(byId.count(c.id), 1u) << c.key;
    const UpgradeStation& s = byId[c.id];
    const bool grove = c.key[0] == 'F';
    EXPECT_EQ(s.x, c.x) << c.key;
    EXPECT_EQ(s.y, c.y) << c.key;
    EXPECT_EQ(s.width, grove ? 250 : 230) << c.key;
    EXPECT_EQ(s.height, 112) << c.key;
    EXPECT_EQ(sunflowerStationView(c.id), "archivist") << c.key;
  }
  // Every archivist node of the catalogue has its station.
  for (const SunflowerUpgradeRow& node : sunflowerUpgradeRows()) {
    // Driven by the catalogue, so a new archivist node fails until it is given a station.
    if (sunflowerStationView(node.id) == "archivist") {
      EXPECT_EQ(byId.count(node.id), 1u) << node.id;
    }
  }
}

TEST(SunflowerStations, NoTwoCardsOfOneViewOverlapAndAllStayInTheField) {
  const std::vector<UpgradeStation> list = SunflowerStations::initSunflowerUpgradeStations();
  for (size_t i = 0; i < list.size(); ++i) {
    const UpgradeStation& a = list[i];
    EXPECT_GE(a.x, 0) << a.id;
    EXPECT_GE(a.y, 0) << a.id;
    EXPECT_LE(a.x + a.width, 4000) << a.id;
    EXPECT_LE(a.y + a.height, 2000) << a.id;
    for (size_t j = i + 1; j < list.size(); ++j) {
      const UpgradeStation& b = list[j];
      // Cards of different views may share ground: the popcorn echo at (420, 556) covers part of
      // the base view's popcorn cap at (385, 604).
      if (sunflowerStationView(a.id) != sunflowerStationView(b.id)) continue;
      // Strict comparisons let two cards touch: one ending at x 345 and another starting there do
      // not overlap.
      const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
      EXPECT_FALSE(overlap) << a.id << " and " << b.id;
    }
  }
}

TEST(SunflowerStations, AStationIsFoundOnlyWhenVisibleInTheCurrentView) {
  SunflowerStations stations;
  stations.rebuild();
  // The caller decides visibility through this predicate; noMachine hides just the machine, to
  // show that a hidden card cannot be hit.
  const auto all = [](std::string_view) { return true; };
  const auto noMachine = [](std::string_view id) { return id != "d_sunflower_machine"; };
  // The machine's card spans x 125 to 345 and y 604 to 696, so 124 misses by one pixel. At y 500
  // the base cards end at 345 and resume at 385, which leaves 365 in the gap. Points that are not
  // finite find nothing.
  const struct {
    double x, y;
    const char* view;
    bool machineVisible;
    const char* found;
  } cases[] = {
      {200, 650, "base", true, "d_sunflower_machine"},
      {125, 604, "base", true, "d_sunflower_machine"},  // the corner counts
      {124, 650, "base", true, ""},
      {200, 650, "base", false, ""},
      {200, 650, "desert", true, ""},  // no desert card there
      {300, 500, "desert", true, "d_desert_core_mockup"},
      {365, 500, "base", true, ""},  // between two base cards
      {450, 600, "archivist", true, "d_archivist_popcorn_echo"},
      {NAN, 650, "base", true, ""},
      {200, INFINITY, "base", true, ""},
  };
  for (const auto& c : cases) {
    const UpgradeStation* s =
        c.machineVisible ? stations.stationAt(c.x, c.y, c.view, all) : stations.stationAt(c.x, c.y, c.view, noMachine);
    // A miss is a null pointer, written as "" in the table.
    EXPECT_EQ(s ? s->id : "", c.found) << c.x << "," << c.y << " " << c.view;
  }
}

// The x is a quarter of the world width, at least 16, less 480: 2400 gives 600 − 480 = 120, and 10
// gives 16 − 480 = −464, so it may be negative. A width of zero, below zero or NaN is treated as
// 4000, giving 520.
TEST(SunflowerStations, ThePlatformStandsAQuarterAcrossTheField) {
  const struct {
    double worldWidth, x;
  } cases[] = {{4000, 520}, {0, 520}, {NAN, 520}, {-5, 520}, {2400, 120}, {10, 16 - 480}};
  for (const auto& c : cases) {
    const PlatformRect p = SunflowerStations::sunflowerPlatform(c.worldWidth);
    EXPECT_EQ(p.x, c.x) << c.worldWidth;
    EXPECT_EQ(p.y, 280);
    EXPECT_EQ(p.width, 180);
    EXPECT_EQ(p.height, 80);
  }
}

}  // namespace
}  // namespace qwib
