/*
 * Exercises the sale side of fishing: the price of one fish, manual sales, the bulk sale of fish
 * nobody still needs, and aquarium donation checks. The fixture connects an inventory, the buffs
 * and the seller to one fake host, so a test writes state into the host, calls the seller, and
 * reads the outcome back from the host's saved inventory, granted seeds and floating texts. Seeds
 * and floats accumulate within a test, so later expectations include what earlier calls left
 * there.
 */
#include <gtest/gtest.h>

#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_selling.h"
#include "tests/fishing/fish_test_host.h"

namespace qwib {
namespace {

struct FishSellingTest : ::testing::Test {
  // Members are constructed in declaration order and each later one is handed the earlier ones, so
  // host has to stay first and selling last.
  FishTestHost host;
  FishInventory inventory{host};
  FishBuffs buffs{host, inventory};
  FishSelling selling{host, inventory, buffs};

  // Both kinds of sale are refused without this node, so each test starts with it; a test of the
  // refusal has to clear it.
  FishSellingTest() { host.sunflowers.insert("d_fish_seeds"); }
  // Gives "" while nothing was logged, since back() on an empty vector is undefined; a missing
  // message then shows up as a failed comparison.
  std::string lastFloat() const { return host.floats.empty() ? "" : host.floats.back().first; }
};

TEST_F(FishSellingTest, SaleValues) {
  struct Case {
    const char* id;
    const char* nodes;  // space-separated sunflower nodes
    const char* records;
    double moneta;
    double value;
  };
  // Prices come out whole: 10 x 1.005 = 10.05 gives 10. A 9 kg record of the same species doubles
  // the price, while the huchen record has no effect on silver. With d_leviathan_mastery 3 kg is
  // enough for that doubling. A weight stored as text or below zero is ignored, and an unknown id
  // or a doubled shiny suffix is worth 0.
  const Case cases[] = {
      {"fish_silver", "", "[]", 0, 10},  // 10 x 1.005 (fishing level 1)
      {"fish_silver__shiny", "", "[]", 0, 100},
      {"fish_silver", "", R"([{"fishId": "fish_silver", "weightKg": 9}, {"fishId": "huchen", "weightKg": 99}])", 0, 20},
      {"fish_silver", "d_leviathan_mastery", R"([{"fishId": "fish_silver", "weightKg": 3}])", 0, 20},
      {"fish_silver", "", R"([{"fishId": "fish_silver", "weightKg": "9"}, {"fishId": "fish_silver", "weightKg": -2}])",
       0, 10},
      {"fish_silver", "d_fish_value", "[]", 0, 20},
      {"fish_silver", "d_seed_market", "[]", 9000, 50},  // 1 + 4 log10(1 + 9)
      {"dead_fish", "", "[]", 0, 1},
      {"gone_fish", "", "[]", 0, 0},
      {"fish_silver__shiny__shiny", "", "[]", 0, 0},
  };
  // Nodes, records and moneta are set afresh for each row, but fishing.monetaWealthPeak is not, so
  // a new row that depends on a low peak belongs before the 9000 one.
  for (const Case& c : cases) {
    host.sunflowers.clear();
    for (std::string node : {std::string(c.nodes)})
      if (!node.empty()) host.sunflowers.insert(node);
    host.state.fishWeightRecords = Json::parse(c.records);
    host.moneta = c.moneta;
    EXPECT_EQ(selling.getFishSellValue(c.id), c.value) << c.id << " " << c.nodes << " " << c.records;
  }
}

TEST_F(FishSellingTest, TheWealthPeakOnlyRises) {
  host.moneta = 5000;
  // Reading the peak is also what stores it: assigning host.moneta notifies nobody, so without
  // this call at 5000 the later read at 100 would have nothing higher to return.
  EXPECT_EQ(selling.getMonetaWealthPeak().toNumber(), 5000);
  host.moneta = 100;
  EXPECT_EQ(selling.getMonetaWealthPeak().toNumber(), 5000);
  EXPECT_EQ(host.state.fishing.monetaWealthPeak, 5000);
}

TEST_F(FishSellingTest, SellingNeedsFishSeeds) {
  host.sunflowers.clear();
  host.setInventory(R"([{"fishId": "fish_silver", "count": 3}])");
  EXPECT_FALSE(selling.sellFish("fish_silver"));
  EXPECT_FALSE(selling.sellSafeFish());
  // The parentheses pick the count-and-value constructor: two equal entries, one refusal from each
  // of the two calls above.
  EXPECT_EQ(host.floats, (std::vector<std::pair<std::string, std::string>>(
                             2, {"REQUIRES FISH SEEDS TO SELL", "#facc15"})));
  EXPECT_EQ(inventory.getFishEntryCount("fish_silver"), 3);
  EXPECT_EQ(host.seedsGranted.toNumber(), 0);
}

TEST_F(FishSellingTest, AManualSalePaysTenTimesForAShinyAndIgnoresLocks) {
  host.setInventory(R"([{"fishId": "fish_silver__shiny", "count": 3}])");
  inventory.toggleFishLock("fish_silver__shiny");
  // The lock set above does not stop a sale by hand: 2 shinies x 100 = 200 seeds.
  EXPECT_TRUE(selling.sellFish("fish_silver__shiny", 2));
  EXPECT_EQ(lastFloat(), "SOLD 2x Silver Fish SHINY (+200 Seeds)");
  EXPECT_EQ(host.seedsGranted.toNumber(), 200);
  EXPECT_EQ(inventory.getFishEntryCount("fish_silver__shiny"), 1);
  // Asking for 2 with 1 left refuses the whole sale instead of selling the remaining one, so the
  // seeds stay at 200.
  EXPECT_FALSE(selling.sellFish("fish_silver__shiny", 2));
  EXPECT_EQ(lastFloat(), "Not enough fish!");
  EXPECT_EQ(host.seedsGranted.toNumber(), 200);
}

TEST_F(FishSellingTest, SafeSellKeepsWhatIsStillNeeded) {
  host.sunflowers.insert("d_bulk_bonus");
  host.contractSpecies.insert("perch_gold");
  // fish_silver: 10 still needed for the second rod; dead_fish: 1 for the Cursed Hook.
  host.setInventory(R"([{"fishId": "fish_silver", "count": 12}, {"fishId": "perch_gold", "count": 30},
      {"fishId": "huchen", "count": 4}, {"fishId": "huchen__shiny", "count": 2},
      {"fishId": "catfish_brown", "count": 5}, {"fishId": "dead_fish", "count": 2}])");
  inventory.toggleFishLock("huchen");
  EXPECT_EQ(selling.getFishReservedCountForPendingUnlocks("fish_silver"), 10);
  EXPECT_EQ(selling.getFishReservedCountForPendingUnlocks("fish_silver__shiny"), 0);
  // Partly reserved stacks are absent here although 2 silver and 1 dead_fish can be sold;
  // perch_gold is held by the contract, huchen by its lock, and the shiny by being shiny.
  EXPECT_EQ(selling.getSafeFishIdSet(), (std::set<std::string>{"catfish_brown"}));
  // 2 x 10 + 5 x 80 + 1 x 1, and the wholesale bonus.
  EXPECT_EQ(selling.getSafeFishSellTotal(), 505);

  ASSERT_TRUE(selling.sellSafeFish());
  // 20 + 400 + 1 = 421, and 421 x 1.2 = 505.2 is rounded down to 505.
  EXPECT_EQ(host.seedsGranted.toNumber(), 505);
  // The bonus text comes before the sale summary, hence the second to last entry.
  EXPECT_EQ(host.floats[host.floats.size() - 2].first, "WHOLESALE BONUS!");
  EXPECT_EQ(host.floats.back(), (std::pair<std::string, std::string>{"SOLD 8 fish (+505 Seeds)", "#ffd700"}));
  EXPECT_EQ(host.sounds, std::vector<std::string>{"purchase"});
  // Reserved stacks shrink exactly to their reserve, and the emptied catfish_brown entry
  // disappears from the list.
  EXPECT_EQ(host.state.fishInventory, Json::parse(R"([{"fishId": "fish_silver", "count": 10},
      {"fishId": "perch_gold", "count": 30}, {"fishId": "huchen", "count": 4}, {"fishId": "huchen__shiny", "count": 2},
      {"fishId": "dead_fish", "count": 1}])"));
  EXPECT_EQ(selling.getSafeFishSellTotal(), 0);
  EXPECT_FALSE(selling.sellSafeFish());
  EXPECT_EQ(lastFloat(), "No safe fish to sell!");

  // Once the rod is owned its price is free again; the sunflower nodes reserve through the game.
  host.state.fishing.ownedRods.push_back("rod_normal");
  // The host answers this reserve for every species: 6 of the 10 silver become free, while the
  // single dead_fish stays held back.
  host.sunflowerReserve = 4;
  EXPECT_EQ(selling.getFishSafeSellCount(Json::parse(R"({"fishId": "fish_silver", "count": 10})")), 6);
  EXPECT_EQ(selling.getSafeFishSellTotal(), 72);  // floor(6 x 10 x 1.2)
}

TEST_F(FishSellingTest, AShinyCountsForTheSpeciesButIsNeverSafeSold) {
  host.setInventory(R"([{"fishId": "fish_silver", "count": 5}, {"fishId": "fish_silver__shiny", "count": 10}])");
  // The second rod still needs 10 silver. The 10 shinies cover that, so all 5 normal fish are
  // free; if shinies did not count, none would be.
  EXPECT_EQ(selling.getFishSafeSellCount(host.state.fishInventory[0]), 5);
  EXPECT_EQ(selling.getFishSafeSellCount(host.state.fishInventory[1]), 0);
  ASSERT_TRUE(selling.sellSafeFish());
  EXPECT_EQ(host.state.fishInventory, Json::parse(R"([{"fishId": "fish_silver__shiny", "count": 10}])"));
}

TEST_F(FishSellingTest, AGoldenSalePaysTenfoldAboutOnceInTen) {
  host.sunflowers.insert("d_profit_surge");
  host.setInventory(R"([{"fishId": "fish_silver", "count": 400}])");
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(selling.sellFish("fish_silver"));
  const auto golden = std::count_if(host.floats.begin(), host.floats.end(),
                                    [](const auto& f) { return f.first == "GOLDEN SALE!" && f.second == "#ffd700"; });
  // With about 40 golden sales expected in 400, the bounds are wide; the host's fixed random seed
  // keeps the count the same from run to run.
  EXPECT_GT(golden, 15);
  EXPECT_LT(golden, 70);
  // Ties the payout to the logged texts: 40 golden sales, for example, would give 360 x 10 + 40 x
  // 100 = 7600 seeds.
  EXPECT_NEAR(host.seedsGranted.toNumber(), 10.0 * (400 - golden) + 100.0 * golden, 1e-6);
}

TEST_F(FishSellingTest, AquariumDonations) {
  EXPECT_FALSE(selling.isFishNeededForAquariumDonation("huchen"));  // the aquarium is locked
  host.aquariumOpen = true;
  host.housed.insert("loach");
  EXPECT_TRUE(selling.isFishNeededForAquariumDonation("huchen"));
  // Three separate reasons for a no: already housed, a shiny id, and an id outside the catalogue.
  for (const char* id : {"loach", "huchen__shiny", "gone_fish"}) EXPECT_FALSE(selling.isFishNeededForAquariumDonation(id)) << id;
}

}  // namespace
}  // namespace qwib
