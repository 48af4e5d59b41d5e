/*
 * Tests buying at field stations as a press followed by a release. press() picks the station under
 * the point in the current view, and release() buys it unless the pointer was dragged or a fish
 * price cannot be met. activeStationId() reports the station to draw as pressed, which outlasts a
 * buying release for a short time. The rig supplies view, clock, prices and fish, and records
 * purchases and refusals.
 */
#include "game/field/station_clicks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qwib {
namespace {

struct ClickRig {
  SunflowerStations stations;
  std::string view = "base";
  double now = 0;
  std::map<std::string, std::string> currency;  // id -> currency
  std::map<std::string, double> price, fish;
  std::vector<std::string> bought;
  int refusals = 0;
  // Must follow stations and the fields behind host(), since members are built in declaration
  // order. The constructor body calls rebuild() only afterwards, so clicks receives the table
  // before that call.
  StationClicks clicks{stations, host()};

  ClickRig() { stations.rebuild(); }
  StationClickHost host() {
    StationClickHost h;
    h.treeView = [this] { return view; };
    h.visible = [](std::string_view id) { return id != "d_popcorn_cap"; };
    h.costCurrency = [this](std::string_view id) {
      auto it = currency.find(std::string(id));
      return it == currency.end() ? std::string("popcorn") : it->second;
    };
    // Indexing the map adds a missing id with price 0, so tests set a price only where it matters.
    h.costAmount = [this](std::string_view id) { return price[std::string(id)]; };
    h.isFishSpecies = [](std::string_view c) { return c.substr(0, 5) == "fish_"; };
    h.fishCount = [this](std::string_view f) { return fish[std::string(f)]; };
    // Succeeds each time, so a false from release() in these tests comes from the checks before
    // the purchase.
    h.purchase = [this](std::string_view id) {
      bought.emplace_back(id);
      return true;
    };
    h.fishRefusal = [this] { ++refusals; };
    h.nowMs = [this] { return now; };
    return h;
  }
};

TEST(StationClicks, PressShowsThePressedLookAndReleaseBuys) {
  ClickRig rig;
  EXPECT_TRUE(rig.clicks.press(200, 650));  // the machine
  EXPECT_EQ(rig.clicks.activeStationId(), "d_sunflower_machine");
  EXPECT_TRUE(rig.bought.empty());  // nothing on the press
  EXPECT_TRUE(rig.clicks.release(false));
  EXPECT_EQ(rig.bought, std::vector<std::string>{"d_sunflower_machine"});
  rig.now = 149;
  EXPECT_EQ(rig.clicks.activeStationId(), "d_sunflower_machine");
  // The release happened at 0 ms and the look lasts 150 ms from there: still pressed at 149, gone
  // at 150.
  rig.now = 150;
  EXPECT_EQ(rig.clicks.activeStationId(), "");
}

TEST(StationClicks, AHeldPressStaysPressedAndADragBuysNothing) {
  ClickRig rig;
  rig.clicks.press(200, 650);
  rig.now = 1000;
  EXPECT_EQ(rig.clicks.activeStationId(), "d_sunflower_machine");
  // The argument true means the pointer was dragged. It cancels the purchase and ends the pressed
  // look at once, with no 150 ms tail.
  EXPECT_FALSE(rig.clicks.release(true));
  EXPECT_TRUE(rig.bought.empty());
  EXPECT_EQ(rig.clicks.activeStationId(), "");
  // A release without a press on a station buys nothing either.
  EXPECT_FALSE(rig.clicks.release(false));
  EXPECT_TRUE(rig.bought.empty());
}

// The point 200, 650 hits the machine in the base view but nothing in the desert view, so the view
// decides before the position does. The results of press() and release() are ignored because the
// purchase list shows the outcome.
TEST(StationClicks, OnlyVisibleStationsOfTheCurrentViewTakeThePress) {
  const struct {
    const char* view;
    double x, y;
    const char* bought;
  } cases[] = {
      {"base", 450, 650, ""},  // d_popcorn_cap: not visible
      {"desert", 200, 650, ""},
      {"desert", 300, 500, "d_desert_core_mockup"},
      {"archivist", 450, 600, "d_archivist_popcorn_echo"},
      {"nowhere", 200, 650, ""},  // an unknown view holds no station
  };
  for (const auto& c : cases) {
    ClickRig rig;
    rig.view = c.view;
    rig.clicks.press(c.x, c.y);
    rig.clicks.release(false);
    EXPECT_EQ(rig.bought.empty() ? "" : rig.bought[0], c.bought) << c.view << " " << c.x;
  }
}

// Two koi against a price of 3 call fishRefusal once and never reach purchase. Exactly 3 is
// enough, and the refusal count stays at 1.
TEST(StationClicks, AFishPricedNodeWithTooFewFishIsRefused) {
  ClickRig rig;
  rig.currency["d_sunflower_machine"] = "fish_koi";
  rig.price["d_sunflower_machine"] = 3;
  rig.fish["fish_koi"] = 2;
  rig.clicks.press(200, 650);
  EXPECT_FALSE(rig.clicks.release(false));
  EXPECT_EQ(rig.refusals, 1);
  EXPECT_TRUE(rig.bought.empty());
  rig.fish["fish_koi"] = 3;
  rig.clicks.press(200, 650);
  EXPECT_TRUE(rig.clicks.release(false));
  EXPECT_EQ(rig.refusals, 1);
}

}  // namespace
}  // namespace qwib
