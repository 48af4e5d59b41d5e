/*
 * Gives the field's shop unknown ids, broken stored levels and an unknown view, and checks that
 * nothing is bought or paid for by mistake. FieldRig joins a real UpgradeManager over a fake host
 * with the stations and their click handling. A click is a press followed by a release, and the
 * release makes the purchase through the manager, so the levels and currencies in the fake host
 * show the outcome.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/field_arrival.h"
#include "game/field/station_clicks.h"
#include "game/field/sunflower_stations.h"
#include "tests/economy/fake_upgrade_host.h"

namespace qwib {
namespace {

// Stations wired to the real manager, as the game wires them.
struct FieldRig {
  FakeUpgradeHost host;
  UpgradeManager manager{host};
  SunflowerStations stations;
  std::string view = "base";
  // Declared last because it is built from stations. Its callbacks hold the rig's address, so a
  // rig must stay where it was made.
  StationClicks clicks{stations, clickHost()};

  // The station list has to be filled before a press can find a card.
  FieldRig() { stations.rebuild(); }
  StationClickHost clickHost() {
    StationClickHost h;
    h.treeView = [this] { return view; };
    h.visible = [this](std::string_view id) { return manager.isSunflowerUpgradeVisible(id); };
    h.costCurrency = [](std::string_view) { return std::string("goldenFeathers"); };
    h.costAmount = [](std::string_view) { return 100.0; };
    h.isFishSpecies = [](std::string_view) { return false; };
    h.purchase = [this](std::string_view id) { return manager.purchaseSunflowerUpgrade(id); };
    return h;
  }
};

TEST(FieldBadInput, AnIdOutsideTheCatalogueIsRefusedAndChangesNothing) {
  FieldRig rig;
  // Plenty is held, so a refusal cannot come from a lack of feathers.
  rig.host.currencies["goldenFeathers"] = Decimal(1000);
  for (const char* id : {"d_no_such_station", "", "d_sunflower_machine\"><script>", "p_value"})
    EXPECT_FALSE(rig.manager.purchaseSunflowerUpgrade(id)) << id;
  EXPECT_TRUE(rig.host.sunflower.empty());
  EXPECT_EQ(rig.host.currencies["goldenFeathers"].toNumber(), 1000);
  EXPECT_EQ(rig.stations.find("d_no_such_station"), nullptr);
}

TEST(FieldBadInput, NaNAndNegativeLevelsCountAsNotBought) {
  for (const double stored : {double(NAN), -3.0, -double(INFINITY)}) {
    FieldRig rig;
    rig.host.sunflower["d_sunflower_machine"] = stored;
    EXPECT_EQ(rig.manager.getSunflowerUpgradeLevel("d_sunflower_machine"), 0) << stored;
    // The machine is still bought by a click, once.
    rig.host.currencies["goldenFeathers"] = Decimal(150);
    // The point lies on the machine's card. The host asks 100, so 150 leaves 50 after one
    // purchase.
    ASSERT_TRUE(rig.clicks.press(200, 650)) << stored;
    EXPECT_TRUE(rig.clicks.release(false)) << stored;
    EXPECT_EQ(rig.manager.getSunflowerUpgradeLevel("d_sunflower_machine"), 1) << stored;
    EXPECT_EQ(rig.host.currencies["goldenFeathers"].toNumber(), 50) << stored;
  }
}

TEST(FieldBadInput, AnUnknownViewShowsNoStationAndBuysNothing) {
  FieldRig rig;
  rig.host.currencies["goldenFeathers"] = Decimal(150);
  rig.view = "nowhere";
  // The same point hits the machine in the base view, so here the view alone is what refuses it.
  EXPECT_FALSE(rig.clicks.press(200, 650));
  EXPECT_FALSE(rig.clicks.release(false));
  EXPECT_TRUE(rig.host.sunflower.empty());
}

}  // namespace
}  // namespace qwib
