#include "game/field/station_pipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/station_families.h"
#include "game/field/station_table.h"
#include "game/field/sunflower_stations.h"

namespace qwib {
namespace {

std::string route(const std::vector<Vec2>& points) {
  std::string s;
  for (const Vec2& p : points) s += "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
  return s;
}

// root at the left; a right of it and higher; b below the root; both parents of c;
// lone has no parent; d_fish_frenzy has none either and stays alone; the archivist
// unlock hangs below a and off its axis.
const std::vector<UpgradeStation> kFixture = {
    {"root", 100, 500, 200, 100},
    {"a", 400, 300, 200, 100},
    {"b", 102, 800, 200, 100},
    {"c", 700, 500, 200, 100},
    {"lone", 100, 1200, 200, 100},
    {"d_fish_frenzy", 400, 1200, 200, 100},
    {"d_unlock_archivist_tree", 700, 900, 248, 104},
    {"ghost", 1000, 1000, 200, 100},  // no catalogue row: no pipe
};
const std::map<std::string, std::vector<std::string>> kParents = {
    {"a", {"root"}},     {"b", {"root"}}, {"c", {"a", "b", "a"}}, {"d_unlock_archivist_tree", {"a", "missing"}},
    {"ghost", {"root"}},
};

std::vector<PipeConnection> fixturePipes() {
  return buildPipeConnections(
      kFixture, [](std::string_view id) { return id != "ghost"; },
      [](std::string_view id) {
        auto it = kParents.find(std::string(id));
        return it == kParents.end() ? std::vector<std::string>{} : it->second;
      });
}

TEST(StationPipes, EachChildJoinsEachParentWithAStationOnce) {
  std::vector<std::string> pairs;
  for (const PipeConnection& c : fixturePipes()) pairs.push_back(c.parentId + ">" + c.childId);
  EXPECT_EQ(pairs,
            (std::vector<std::string>{"root>a", "root>b", "a>c", "b>c", "root>lone", "a>d_unlock_archivist_tree"}));
}

TEST(StationPipes, RoutesRunAtRightAnglesBetweenFacingEdges) {
  std::map<std::string, std::string> routes;
  for (const PipeConnection& c : fixturePipes()) routes[c.parentId + ">" + c.childId] = route(c.points);
  const struct {
    const char* pair;
    const char* route;
  } cases[] = {
      // Right and up: out of root's right edge, to the middle x, up, into a's left edge.
      {"root>a", "(300,550)(350,550)(350,350)(400,350)"},
      // Centres 2 px apart: straight down from root's bottom to b's top, the middle height between.
      {"root>b", "(200,600)(200,700)(202,700)(202,800)"},
      // Right and down from b, into c's left edge.
      {"b>c", "(302,850)(501,850)(501,550)(700,550)"},
      // The archivist unlock: down from a's bottom to its centre height, into its near (left) side.
      {"a>d_unlock_archivist_tree", "(500,400)(500,952)(700,952)"},
  };
  for (const auto& c : cases) EXPECT_EQ(routes[c.pair], c.route) << c.pair;
}

TEST(StationPipes, BoundsAreTheRouteWidenedByFourteen) {
  const std::vector<PipeConnection> pipes = fixturePipes();
  const PipeConnection& rootA = pipes[0];
  EXPECT_EQ(rootA.minX, 300 - 14);
  EXPECT_EQ(rootA.maxX, 400 + 14);
  EXPECT_EQ(rootA.minY, 350 - 14);
  EXPECT_EQ(rootA.maxY, 550 + 14);
}

TEST(StationPipes, TheSpiritChainJoinsInLine) {
  const std::vector<UpgradeStation> stations = {{"d_desert_core_mockup", 0, 0, 200, 100},
                                                {"d_spirit_scouting", 300, 200, 200, 100},
                                                {"d_spirit_shell", 600, 200, 200, 100},
                                                {"d_spirit_momentum", 900, 200, 200, 100}};
  std::vector<std::string> pairs;
  for (const PipeConnection& c : buildPipeConnections(
           stations, [](std::string_view) { return true; },
           [](std::string_view) { return std::vector<std::string>{"d_desert_core_mockup"}; }))
    pairs.push_back(c.parentId + ">" + c.childId);
  EXPECT_EQ(pairs, (std::vector<std::string>{"d_desert_core_mockup>d_spirit_scouting",
                                             "d_spirit_scouting>d_spirit_shell", "d_spirit_shell>d_spirit_momentum"}));
}

// The archivist view's pipes, from the real station list and the catalogue's parents.
std::vector<PipeConnection> archivistPipes(std::vector<UpgradeStation>& archivist) {
  for (const UpgradeStation& s : SunflowerStations::initSunflowerUpgradeStations())
    if (sunflowerStationView(s.id) == "archivist") archivist.push_back(s);
  return buildPipeConnections(
      archivist, [](std::string_view id) { return findSunflowerUpgrade(id) != nullptr; },
      [](std::string_view id) { return UpgradeManager::computeSunflowerParentIds(id); });
}

TEST(EchoPipes, EveryEchoParentIsJoinedButFlockMemoryToTheLastGroveNode) {
  std::vector<UpgradeStation> archivist;
  std::set<std::string> pairs;
  for (const PipeConnection& c : archivistPipes(archivist)) pairs.insert(c.parentId + ">" + c.childId);
  std::set<std::string> expected;
  for (const UpgradeStation& s : archivist)
    for (const std::string& parent : UpgradeManager::computeSunflowerParentIds(s.id))
      if (sunflowerStationView(parent) == "archivist") expected.insert(parent + ">" + s.id);
  ASSERT_EQ(expected.erase("d_archivist_echo_flock_memory>d_archivist_echo_forever"), 1u);
  EXPECT_EQ(pairs, expected);
}

TEST(EchoPipes, NoPipeCrossesACardItDoesNotJoin) {
  std::vector<UpgradeStation> archivist;
  const std::vector<PipeConnection> pipes = archivistPipes(archivist);
  constexpr double kHalfPipe = 8;
  for (const PipeConnection& c : pipes) {
    for (size_t i = 1; i < c.points.size(); ++i) {
      const Vec2 a = c.points[i - 1], b = c.points[i];
      ASSERT_TRUE(a.x == b.x || a.y == b.y) << c.parentId << ">" << c.childId << " bends at an angle";
      const double left = std::min(a.x, b.x) - kHalfPipe, right = std::max(a.x, b.x) + kHalfPipe;
      const double top = std::min(a.y, b.y) - kHalfPipe, bottom = std::max(a.y, b.y) + kHalfPipe;
      for (const UpgradeStation& s : archivist) {
        if (s.id == c.parentId || s.id == c.childId) continue;
        const bool crosses = left < s.x + s.width && s.x < right && top < s.y + s.height && s.y < bottom;
        EXPECT_FALSE(crosses) << c.parentId << ">" << c.childId << " runs through " << s.id;
      }
    }
  }
}

TEST(EchoPipes, TheFourFixedRoutesJoinTheirCardEdges) {
  std::vector<UpgradeStation> archivist;
  std::map<std::string, std::string> routes;
  for (const PipeConnection& c : archivistPipes(archivist)) routes[c.parentId + ">" + c.childId] = route(c.points);
  const struct {
    const char* pair;
    const char* route;
  } cases[] = {
      // E3 to R3: down the gap beside E4, under the E row, into R3's top.
      {"d_archivist_echo_chance>d_archivist_echo_tuning", "(1210,608)(1235,608)(1235,686)(1375,686)(1375,712)"},
      // E4 to R6: across above R4 and R5, down into R6's top.
      {"d_archivist_echo_value_milestones>d_archivist_echo_harvest", "(1490,608)(2215,608)(2215,712)"},
      // V3 to V6: across above V5, down into V6's top.
      {"d_archivist_echo_veil>d_archivist_echo_deep_memory", "(1770,128)(2215,128)(2215,232)"},
      // R1 to A1: out of R1's bottom, into A1's left side.
      {"d_archivist_echo_near_response>d_archivist_echo_mycelium", "(815,824)(815,928)(980,928)"},
      // A plain one for contrast: R1 to R2 side by side.
      {"d_archivist_echo_near_response>d_archivist_echo_duet", "(930,768)(955,768)(955,768)(980,768)"},
  };
  for (const auto& c : cases) EXPECT_EQ(routes[c.pair], c.route) << c.pair;
}

TEST(StationFamilies, FamiliesFollowTheirRules) {
  const struct {
    const char* id;
    StationFamily family;
  } cases[] = {
      {"d_sunflower_machine", StationFamily::DarkSparrow},
      {"d_unlock_archivist_tree", StationFamily::DarkSparrow},
      {"d_fish_frenzy", StationFamily::Fishing},
      {"d_patrol_network", StationFamily::Fishing},
      {"d_desert_bloom_netting", StationFamily::Fishing},  // priced in a fish species
      {"d_sparrow_mitosis", StationFamily::Sparrow},
      {"d_hive_mind", StationFamily::Sparrow},
      {"d_spirit_shell", StationFamily::SpiritAura},
      {"d_desert_golden_emblem", StationFamily::SpiritAura},
      {"d_popcorn_cap", StationFamily::Plain},
      {"d_desert_core_mockup", StationFamily::Plain},
  };
  for (const auto& c : cases) EXPECT_EQ(stationFamily(c.id), c.family) << c.id;
  EXPECT_TRUE(isPermanentStation("d_unlock_evolve"));
  EXPECT_TRUE(isPermanentStation("d_desert_core_mockup"));
  EXPECT_TRUE(isPermanentStation("d_spirit_shell"));  // marked permanent in the catalogue
  EXPECT_FALSE(isPermanentStation("d_popcorn_cap"));
}

}  // namespace
}  // namespace qwib
