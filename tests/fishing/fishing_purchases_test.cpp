// Rod and tackle purchases over a saved state's resources and fish inventory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/base/amounts.h"
#include "game/fishing/fishing_purchases.h"

namespace qwib {
namespace {

// Carries the state a purchase reads and writes. Each rod() or buy() builds a new StatePurse over
// the same members, so a later purchase in a test sees what earlier ones paid and gained.
struct Shop {
  FishingState fishing;
  Json resources = Json::object();
  Json inventory = Json::array();
  StatePurse::Flags flags;

  // Appends without merging: giving the same id twice would leave two entries, and count() would
  // report just the first.
  void give(const std::string& fishId, double count) {
    inventory.push_back(Json{{"fishId", fishId}, {"count", count}});
  }
  // A missing entry and an entry holding 0 both give 0 here, so tests that care whether an emptied
  // entry was removed ask hasEntry() instead.
  double count(const std::string& inventoryId) const {
    for (const Json& e : inventory)
      if (e["fishId"] == inventoryId) return e["count"].get<double>();
    return 0;
  }
  bool hasEntry(const std::string& inventoryId) const {
    for (const Json& e : inventory)
      if (e["fishId"] == inventoryId) return true;
    return false;
  }
  FishingPurchaseOutcome rod(std::string_view id) {
    StatePurse purse(resources, inventory, flags);
    return handleRodClick(fishing, purse, id);
  }
  FishingPurchaseOutcome buy(std::string_view id, double quantity = 1) {
    StatePurse purse(resources, inventory, flags);
    return buyBait(fishing, purse, id, quantity);
  }
  // Stops before the named rod, so the purchase under test is the next one in line. An id the
  // catalogue lacks never stops the loop and grants every rod. The equipped rod is left as it was.
  void ownRodsBefore(std::string_view id) {
    // The default state already owns rod_simple. Clearing first keeps the loop, which starts at
    // the catalogue's first row, from listing it twice.
    fishing.ownedRods.clear();
    for (const RodDefinition& r : ROD_CATALOGUE) {
      if (id == r.id) break;
      fishing.ownedRods.push_back(r.id);
    }
  }
  // The whole state a refusal must leave alone.
  std::string snapshot() const { return toJson(fishing).dump() + resources.dump() + inventory.dump(); }
};

TEST(RodPurchase, PaysNormalSpecimensFirstThenShinyOnes) {
  Shop shop;
  // The price is 10 fish_silver: the 6 normal ones go first, then 4 of the 5 shiny ones, which
  // leaves 1 shiny.
  shop.give("fish_silver", 6);
  shop.give("fish_silver__shiny", 5);
  shop.give("fish_blue_grey", 10);
  const auto out = shop.rod("rod_normal");
  EXPECT_TRUE(out.ok && out.changed);
  EXPECT_EQ(out.sound, FishingPurchaseSound::purchase);
  EXPECT_EQ(out.floatText, "PURCHASED!: Sturdy !");
  EXPECT_FALSE(shop.hasEntry("fish_silver")) << "an emptied entry is removed";
  EXPECT_EQ(shop.count("fish_silver__shiny"), 1);
  EXPECT_FALSE(shop.hasEntry("fish_blue_grey"));
  EXPECT_EQ(shop.fishing.ownedRods, (std::vector<std::string>{"rod_simple", "rod_normal"}));
  EXPECT_EQ(shop.fishing.equippedRodId, "rod_normal");

  // Owned: a click equips it.
  const auto again = shop.rod("rod_simple");
  EXPECT_TRUE(again.ok);
  // The click sound and the EQUIPPED text tell this path apart from a purchase; both paths return
  // ok and end with the clicked rod equipped.
  EXPECT_EQ(again.sound, FishingPurchaseSound::click);
  EXPECT_EQ(again.floatText, "EQUIPPED: Simple");
  EXPECT_EQ(shop.fishing.equippedRodId, "rod_simple");
}

TEST(RodPurchase, RefusalsLeaveEverythingAsItWas) {
  struct Case {
    const char* name;
    const char* rod;
    const char* ownedBefore;  // own every rod before this one ("" keeps the default)
    int evolution;
    double silver;
    const char* floatText;
  };
  // The last two rows hold the same useless purse and differ in evolution. At 4 the answer is
  // LOCKED although the fish are missing too, so the lock is tested before the price. The second
  // row has 9 of the 10 silver needed.
  const Case cases[] = {
      {"an earlier rod is missing", "rod_reinforced", "", 9, 99, "Buy all previous rods first"},
      {"one fish short", "rod_normal", "", 0, 9, "Not enough fish!"},
      {"divine below evolution 5", "rod_divine", "rod_divine", 4, 0, "LOCKED"},
      {"divine at evolution 5 without its fish", "rod_divine", "rod_divine", 5, 0, "Not enough fish!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop;
    shop.flags.evolutionCount = c.evolution;
    // Without this guard an empty ownedBefore would match no catalogue id, and the helper would
    // hand over the whole catalogue.
    if (c.ownedBefore[0] != '\0') shop.ownRodsBefore(c.ownedBefore);
    // The divine rows add an entry with count 0. The snapshot comparison therefore also shows that
    // a refusal does not tidy up empty entries.
    shop.give("fish_silver", c.silver);
    shop.give("fish_blue_grey", 10);
    // Taken after the setup and before the click, so a difference can come from the click alone.
    const std::string before = shop.snapshot();
    const auto out = shop.rod(c.rod);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(out.sound, FishingPurchaseSound::none);
    EXPECT_EQ(out.floatText, c.floatText);
    EXPECT_EQ(shop.snapshot(), before);
  }
  Shop shop;
  const std::string before = shop.snapshot();
  EXPECT_EQ(shop.rod("rod_missing").floatKey, "") << "an unknown rod does nothing";
  EXPECT_EQ(shop.snapshot(), before);
}

TEST(RodPurchase, DivineNeedsEvolutionFiveAndGoesAgainAfterAReset) {
  Shop shop;
  shop.flags.evolutionCount = 5;
  shop.ownRodsBefore("rod_divine");
  // These counts are the exact price: the inventory is expected to be empty further down, so one
  // fish more in an entry would fail that check.
  shop.give("cosmic_seraph_purple", 100);
  shop.give("dragonfish_black", 2);
  shop.give("cosmic_wraith", 25);
  ASSERT_TRUE(shop.rod("rod_divine").ok);
  EXPECT_EQ(shop.fishing.ownedRods.size(), ROD_COUNT);

  // The return value says whether something was changed. At evolution 5 the divine rod stays and
  // the answer is false; at 4 it is taken away and the answer is true.
  EXPECT_FALSE(validateOwnedRods(shop.fishing, 5));
  EXPECT_TRUE(validateOwnedRods(shop.fishing, 4));
  EXPECT_EQ(shop.fishing.ownedRods.size(), ROD_COUNT - 1);
  // Buying a rod also equips it, so the divine rod was in hand when it was removed and the simple
  // rod has to replace it.
  EXPECT_EQ(shop.fishing.equippedRodId, "rod_simple");
  EXPECT_TRUE(shop.inventory.empty()) << "the fish paid are not returned";

  // The equipped rod stays when it is not the one taken.
  shop.fishing.ownedRods.push_back("rod_divine");
  shop.fishing.equippedRodId = "rod_prism";
  EXPECT_TRUE(validateOwnedRods(shop.fishing, 0));
  EXPECT_EQ(shop.fishing.equippedRodId, "rod_prism");
}

TEST(TacklePurchase, QuantitiesAreFlooredAndCapped) {
  struct Case {
    double quantity;
    bool ok;
    double bought;
  };
  // Flooring comes before the zero test: 0.9 becomes 0 and is refused, 2.9 buys 2. 250000 is cut
  // to 100000, while infinity is refused and not cut to the cap.
  const Case cases[] = {{0, false, 0},
                        {-3, false, 0},
                        {std::nan(""), false, 0},
                        {std::numeric_limits<double>::infinity(), false, 0},
                        {0.9, false, 0},
                        {2.9, true, 2},
                        {250000, true, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    Shop shop;
    shop.flags.evolutionCount = 1;
    // One chum costs 1 moneta, so this purse could pay for 1000000. The 100000 bought in the last
    // row is thus the cap at work and not a lack of money.
    shop.resources["monetariaMoneta"] = 1e6;
    const auto out = shop.buy("bait_coastal_chum", c.quantity);
    EXPECT_EQ(out.ok, c.ok);
    EXPECT_EQ(out.floatKey, "") << "refused silently";
    EXPECT_EQ(baitCount(shop.fishing, "bait_coastal_chum"), c.bought);
    EXPECT_EQ(toClampedNumber(getResource(shop.resources, "monetariaMoneta")), 1e6 - c.bought);
  }
}

TEST(TacklePurchase, RefusalsInTheirOrder) {
  struct Case {
    const char* name;
    const char* item;
    int evolution;
    bool market;
    double popcorn;
    const char* floatText;  // "" for a silent refusal
    bool red;
  };
  // Rows are set up so that one reason answers before others that also hold. No row sets moneta,
  // yet bait_abyssal reports its evolution and not the money, so requirements come before price.
  // The same shiny bait is silent with the market closed and reaches the price check once it is
  // open.
  const Case cases[] = {
      {"unknown item", "bait_nothing", 9, true, 1e9, "", false},
      {"shiny bait before the market", "shiny_bait_coastal", 9, false, 1e9, "", false},
      {"the basic lure is owned from the start", "lure_basic", 9, true, 1e9, "ALREADY OWNED", false},
      {"bronze before the wooden hook", "hook_bronze", 9, true, 1e9, "Buy Wooden Hook first", true},
      {"a bait above the evolution", "bait_abyssal", 2, true, 1e9, "REQUIRES EVO 3", true},
      {"the pro lure without the aquarium", "lure_pro", 9, true, 1e9, "REQUIRES AQUARIUM", true},
      {"wooden hook, one popcorn short", "hook_wood", 0, false, 199, "NOT ENOUGH MONEY", true},
      {"a shiny bait without moneta", "shiny_bait_coastal", 9, true, 1e9, "NOT ENOUGH MONEY", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop;
    shop.flags.evolutionCount = c.evolution;
    shop.flags.fishMarketUnlocked = c.market;
    shop.resources["popcorn"] = c.popcorn;
    const std::string before = shop.snapshot();
    const auto out = shop.buy(c.item);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(out.floatText, c.floatText);
    // Unmet requirements and missing money are shown in red; ALREADY OWNED comes without a colour.
    EXPECT_EQ(out.floatColor, c.red ? "#ef4444" : "");
    EXPECT_EQ(shop.snapshot(), before);
  }
  // A hook listed among the lures counts as owned.
  Shop shop;
  shop.fishing.unlockedLures.push_back("hook_wood");
  // 1000 popcorn covers the hook's price of 200, so the refusal can come from ownership alone.
  shop.resources["popcorn"] = 1000;
  EXPECT_EQ(shop.buy("hook_wood").floatText, "ALREADY OWNED");
}

TEST(TacklePurchase, PaysAndGrantsEachKind) {
  Shop shop;
  shop.flags.evolutionCount = 4;
  shop.flags.fishMarketUnlocked = true;
  shop.resources["popcorn"] = 250;
  shop.resources["monetariaMoneta"] = 5000;
  // The lure takes 3 worms: both normal ones, whose entry then disappears, and 1 of the 2 shiny
  // ones.
  shop.give("bobbit_worm", 2);
  shop.give("bobbit_worm__shiny", 2);

  auto out = shop.buy("hook_wood");
  EXPECT_TRUE(out.ok && out.changed);
  EXPECT_EQ(out.sound, FishingPurchaseSound::purchase);
  EXPECT_EQ(shop.fishing.unlockedHooks, (std::vector<std::string>{"hook_wood"}));
  // 250 popcorn minus the hook's 200.
  EXPECT_EQ(toClampedNumber(getResource(shop.resources, "popcorn")), 50);
  EXPECT_EQ(shop.buy("hook_wood").floatText, "ALREADY OWNED");

  EXPECT_TRUE(shop.buy("lure_master").ok);
  EXPECT_EQ(shop.fishing.unlockedLures.back(), "lure_master");
  EXPECT_FALSE(shop.hasEntry("bobbit_worm"));
  EXPECT_EQ(shop.count("bobbit_worm__shiny"), 1);
  EXPECT_EQ(shop.buy("lure_master", 5).floatText, "ALREADY OWNED") << "a lure is bought once";

  EXPECT_TRUE(shop.buy("shiny_bait_expedition", 3).ok);
  EXPECT_TRUE(shop.buy("shiny_bait_expedition", 4).ok);
  EXPECT_EQ(baitCount(shop.fishing, "shiny_bait_expedition"), 7) << "one entry, counts added";
  EXPECT_EQ(shop.fishing.baitInventory.size(), 1u);
  // The price is 650 for each bait and both orders are charged in full: 5000 − 4550 = 450.
  EXPECT_EQ(toClampedNumber(getResource(shop.resources, "monetariaMoneta")), 5000 - 7 * 650);

  // A purse beyond plain numbers still covers, and pays, a price.
  shop.resources["monetariaMoneta"] = "1e400";
  EXPECT_TRUE(shop.buy("bait_abyssal", 250000).ok);
  EXPECT_EQ(baitCount(shop.fishing, "bait_abyssal"), 100000);
}

TEST(BaitGrant, AddsFlooredRewardsOfBaitsOnly) {
  FishingState fishing;
  // The return value tells whether bait was added. These refused calls pass true for equipping, so
  // they also show that a refusal equips nothing.
  EXPECT_FALSE(grantBait(fishing, "hook_wood", 3, true));
  EXPECT_FALSE(grantBait(fishing, "bait_missing", 3, true));
  EXPECT_FALSE(grantBait(fishing, "bait_crab", 0.5, true));
  EXPECT_FALSE(grantBait(fishing, "bait_crab", -2, true));
  EXPECT_FALSE(grantBait(fishing, "bait_crab", std::nan(""), true));
  EXPECT_TRUE(fishing.baitInventory.empty());
  EXPECT_FALSE(fishing.equippedBaitId.has_value());

  // 2.7 is floored to 2. With the next grant of 3 the same entry holds 5, and the last argument
  // decides whether the bait is also equipped.
  EXPECT_TRUE(grantBait(fishing, "bait_crab", 2.7, false));
  EXPECT_FALSE(fishing.equippedBaitId.has_value());
  EXPECT_TRUE(grantBait(fishing, "bait_crab", 3, true));
  EXPECT_EQ(baitCount(fishing, "bait_crab"), 5);
  EXPECT_EQ(fishing.equippedBaitId, "bait_crab");
  EXPECT_EQ(fishing.baitInventory.dump(), R"([{"baitId":"bait_crab","count":5}])");
}

TEST(LureRules, ALockedEquippedLureIsTakenOff) {
  FishingState fishing;
  fishing.equippedLureId = "lure_pro";
  // Evolution 9 rules out the evolution requirement; the sixth value, the aquarium, is false, and
  // that is what locks lure_pro.
  TackleUnlockContext context{9, fishing.unlockedHooks, fishing.unlockedLures, fishing.ownedRods, 1, false, false};
  EXPECT_TRUE(clearLockedEquippedLure(fishing, context));
  EXPECT_EQ(fishing.equippedLureId, "");
  // The first call left the lure id empty, so a repeated call has nothing to take off and reports
  // no change.
  EXPECT_FALSE(clearLockedEquippedLure(fishing, context)) << "nothing equipped";
  fishing.equippedLureId = "lure_basic";
  EXPECT_FALSE(clearLockedEquippedLure(fishing, context));
  EXPECT_EQ(fishing.equippedLureId, "lure_basic");
}

}  // namespace
}  // namespace qwib
