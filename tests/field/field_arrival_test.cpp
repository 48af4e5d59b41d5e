#include "game/field/field_arrival.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game/field/sunflower_stations.h"

namespace qwib {
namespace {

// A small base-view fixture: the levels, the unlocked and the hidden nodes set per case.
struct Fixture {
  std::vector<UpgradeStation> stations;
  std::map<std::string, double> levels;
  std::map<std::string, double> maxima;
  std::set<std::string> locked, hidden;
  double w = 4000, h = 2000;

  std::optional<Vec2> arrive() const {
    FieldArrivalFacts f;
    f.visible = [this](std::string_view id) { return !hidden.count(std::string(id)); };
    f.unlocked = [this](std::string_view id) { return !locked.count(std::string(id)); };
    f.level = [this](std::string_view id) {
      auto it = levels.find(std::string(id));
      return it == levels.end() ? 0.0 : it->second;
    };
    f.maxLevel = [this](std::string_view id) {
      auto it = maxima.find(std::string(id));
      return it == maxima.end() ? 1.0 : it->second;
    };
    f.worldWidth = w;
    f.worldHeight = h;
    return getSunflowerFieldArrivalPosition(stations, f);
  }
};

UpgradeStation card(const char* id, double x, double y) { return {id, x, y, 220, 92}; }

TEST(FieldArrival, LandsRightOfTheLeftmostClusterOfFreshUnlockedNodes) {
  Fixture f;
  // a and b form the cluster (centres 100 apart vertically); c is far right.
  f.stations = {card("d_a", 400, 500), card("d_b", 420, 600), card("d_c", 1400, 600)};
  const std::optional<Vec2> p = f.arrive();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 640 + 72);         // right edge of the box (420 + 220) + 72
  EXPECT_EQ(p->y, std::round(596));  // mean centre y of a and b: (546 + 646) / 2
}

TEST(FieldArrival, PrefersUnlockedThenUnboughtCandidates) {
  const struct {
    const char* name;
    std::set<std::string> locked;
    std::map<std::string, double> levels;
    double expectX;  // the anchor's right edge + 72
  } cases[] = {
      // Both unlocked and fresh: the leftmost, d_left.
      {"leftmost", {}, {}, 100 + 220 + 72},
      // The leftmost is locked: the unlocked one wins.
      {"unlocked first", {"d_left"}, {}, 1000 + 220 + 72},
      // The leftmost is half bought (level 1 of 3): the fresh one wins.
      {"fresh first", {}, {{"d_left", 1}}, 1000 + 220 + 72},
      // Both locked: all candidates count again.
      {"all locked", {"d_left", "d_right"}, {}, 100 + 220 + 72},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.stations = {card("d_left", 100, 600), card("d_right", 1000, 600)};
    f.maxima = {{"d_left", 3}, {"d_right", 3}};
    f.locked = c.locked;
    f.levels = c.levels;
    const std::optional<Vec2> p = f.arrive();
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(p->x, c.expectX) << c.name;
  }
}

TEST(FieldArrival, AnchorTiesGoToTheCardNearestTheMiddleHeight) {
  Fixture f;
  // Same x; the lower one's centre (654) is nearer 650 than the upper one's (254).
  f.stations = {card("d_up", 500, 208), card("d_down", 500, 608)};
  const std::optional<Vec2> p = f.arrive();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->y, 654);
}

TEST(FieldArrival, TriesRightLeftBelowAboveAtGrowingOffsetsAndClamps) {
  const struct {
    const char* name;
    std::vector<UpgradeStation> extra;  // cards that block spots (bought, still visible)
    double w;
    Vec2 expect;
  } cases[] = {
      {"right free", {}, 4000, {1000 + 220 + 72, 646}},
      // A bought card right of the anchor blocks the right spot; the left one is free.
      {"left", {card("d_block_r", 1300, 600)}, 4000, {1000 - 72, 646}},
      // Right and left blocked: below, under the centre.
      {"below", {card("d_block_r", 1300, 600), card("d_block_l", 700, 600)}, 4000, {1110, 692 + 72}},
      // Right, left and below blocked at 72: above at 72.
      {"above",
       {card("d_block_r", 1300, 600), card("d_block_l", 700, 600), card("d_block_d", 1000, 780)},
       4000,
       {1110, 600 - 72}},
      // The world's right edge clamps the right spot (to width − 32) into the card: left wins.
      {"clamped", {}, 1250, {1000 - 72, 646}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.w = c.w;
    f.stations = {card("d_anchor", 1000, 600)};
    for (const UpgradeStation& s : c.extra) {
      f.stations.push_back(s);
      f.levels[s.id] = 1;  // bought: no candidate, still an obstacle
    }
    const std::optional<Vec2> p = f.arrive();
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(p->x, c.expect.x) << c.name;
    EXPECT_EQ(p->y, c.expect.y) << c.name;
  }
}

TEST(FieldArrival, FallsBackToRightWhenEverySpotIsTaken) {
  Fixture f;
  // Bought cards cover every spot around the anchor at every offset.
  f.stations = {card("d_anchor", 1000, 600),
                {"d_big_r", 1240, 0, 1000, 2000},
                {"d_big_l", 0, 0, 980, 2000},
                {"d_big_d", 980, 712, 260, 1288},
                {"d_big_u", 980, 0, 260, 580}};
  for (const char* id : {"d_big_r", "d_big_l", "d_big_d", "d_big_u"}) f.levels[id] = 1;
  const std::optional<Vec2> p = f.arrive();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 1000 + 220 + 72);
  EXPECT_EQ(p->y, 646);
}

TEST(FieldArrival, NoSpecialPositionWhenNothingIsLeftToBuy) {
  Fixture f;
  f.stations = {card("d_a", 400, 500), card("d_b", 900, 500), card("d_desert_x", 100, 100)};
  f.levels = {{"d_a", 1}, {"d_b", 1}};
  EXPECT_FALSE(f.arrive());  // the desert card is not a base candidate
  f.levels["d_b"] = 0;
  f.hidden = {"d_b"};
  EXPECT_FALSE(f.arrive());  // hidden nodes are no candidates either
  f.hidden.clear();
  f.levels["d_b"] = NAN;  // a NaN level counts as not bought
  EXPECT_TRUE(f.arrive());
}

TEST(FieldArrival, ANewGameLandsBesideTheMachine) {
  Fixture f;
  f.stations = SunflowerStations::initSunflowerUpgradeStations();
  // Only the machine is visible in a new game.
  std::set<std::string> hidden;
  for (const UpgradeStation& s : f.stations)
    if (s.id != "d_sunflower_machine") hidden.insert(s.id);
  f.hidden = hidden;
  const std::optional<Vec2> p = f.arrive();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 125 + 220 + 72);
  EXPECT_EQ(p->y, 650);
}

}  // namespace
}  // namespace qwib
