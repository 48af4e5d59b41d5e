/*
 * Runs the fish inventory against a fake host and checks what it leaves in the host's state. A
 * test seeds that state or starts empty, makes its calls, then compares the stored JSON and the
 * host's tallies of refreshes, cache clears and save requests. Normal and shiny copies are
 * separate entries, the shiny one under an id ending in __shiny, while species counts and payments
 * join the two. Entries are compared as arrays, so their order counts too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/fishing/fish_inventory.h"
#include "tests/fishing/fish_test_host.h"

namespace qwib {
namespace {

// GoogleTest builds a new fixture for each test, so no state carries over. host must stay declared
// before inventory, because members are built in that order and inventory is given host.
struct FishInventoryTest : ::testing::Test {
  FishTestHost host;
  FishInventory inventory{host};
};

TEST_F(FishInventoryTest, AddingRecordsDiscoveryAndTheLastShiny) {
  EXPECT_TRUE(inventory.addFishToInventory("huchen", false));
  EXPECT_TRUE(inventory.addFishToInventory("huchen", true, kFishNow - 5, "seagull"));
  // Lands in the same shiny entry as the call above: that one asks for shiny by the flag, this one
  // by the id suffix with the flag false.
  EXPECT_TRUE(inventory.addFishToInventory("huchen__shiny", false, kFishNow - 2));
  EXPECT_EQ(host.state.fishInventory, Json::parse(R"([{"fishId": "huchen", "count": 1},
                                                     {"fishId": "huchen__shiny", "count": 2}])"));
  EXPECT_EQ(*host.state.discoveredFish, Json::array({"huchen"}));
  EXPECT_EQ(*host.state.discoveredShinyFish, Json::array({"huchen"}));
  EXPECT_EQ(host.state.lastShinyFishCaughtAt, kFishNow - 2);
  EXPECT_EQ(*host.state.lastShinyFishCaughtId, "huchen");
  EXPECT_EQ(host.state.lastPlayerShinyFishCaughtAt, kFishNow - 2);
  EXPECT_EQ(host.inventoryRefreshes.size(), 3u);
  EXPECT_EQ(inventory.getFishSpeciesCount("huchen"), 3);
  EXPECT_EQ(inventory.getFishSpeciesCount("huchen__shiny"), 3);

  // A grant from elsewhere leaves the player's last shiny alone.
  inventory.addFishToInventory("bullhead", true, kFishNow + 1, "seagull");
  EXPECT_EQ(*host.state.lastShinyFishCaughtId, "bullhead");
  EXPECT_EQ(*host.state.lastPlayerShinyFishCaughtId, "huchen");

  // Nothing that names no species gets in.
  for (const char* id : {"gone_fish", "huchen__shiny__shiny", ""}) EXPECT_FALSE(inventory.addFishToInventory(id, false));
  EXPECT_EQ(host.state.fishInventory.size(), 3u);
}

TEST_F(FishInventoryTest, ADeferredBatchRefreshesOnceAtTheFlush) {
  host.setInventory(R"([{"fishId": "huchen", "count": 4}])");
  host.state.discoveredFish = Json::array({"huchen"});
  inventory.beginDeferredFishInventoryUpdates();
  EXPECT_EQ(host.rollCacheClears, 1);
  // Only the third pass is shiny, so huchen goes from 4 to 6 normal copies plus 1 shiny, the 7
  // counted below.
  for (int i = 0; i < 3; ++i) inventory.addFishToInventory("huchen", i == 2, std::nullopt, "seagull", true);
  inventory.addFishToInventory("bullhead", false, std::nullopt, "seagull", true);
  // Leaves out the deferred argument, yet while a batch is open it causes no refresh of its own
  // either.
  inventory.addFishToInventory("bullhead", false);
  EXPECT_EQ(inventory.getFishSpeciesCount("huchen"), 7);
  EXPECT_EQ(inventory.getFishSpeciesCount("bullhead"), 2);
  EXPECT_TRUE(host.inventoryRefreshes.empty());
  // Paying during the batch keeps the answers right.
  EXPECT_TRUE(inventory.consumeFishSpecies("huchen", 6));
  // The 6 normal copies went first, which removes their entry; the shiny one is left.
  EXPECT_EQ(inventory.getFishSpeciesCount("huchen"), 1);
  inventory.addFishToInventory("huchen", false);
  EXPECT_EQ(inventory.getFishSpeciesCount("huchen"), 2);

  inventory.flushDeferredFishInventoryUpdates();
  ASSERT_EQ(host.inventoryRefreshes.size(), 1u);
  // Six adds give one refresh that names each species once, without the shiny suffix.
  EXPECT_EQ(host.inventoryRefreshes[0], (std::vector<std::string>{"huchen", "bullhead"}));
  EXPECT_EQ(*host.state.discoveredFish, Json::array({"huchen", "bullhead"}));
  // The drained entry went; the last copy came back at the end.
  EXPECT_EQ(host.state.fishInventory, Json::parse(R"([{"fishId": "huchen__shiny", "count": 1},
      {"fishId": "bullhead", "count": 2}, {"fishId": "huchen", "count": 1}])"));
  EXPECT_EQ(inventory.getFishSpeciesCount("huchen"), 2);
  inventory.flushDeferredFishInventoryUpdates();
  EXPECT_EQ(host.inventoryRefreshes.size(), 1u);
}

TEST_F(FishInventoryTest, PayingTakesNormalCopiesFirstAndAllOrNothing) {
  struct Case {
    double count;
    bool paid;
    // Null means the inventory must still equal start, whether the payment was refused or asked
    // for nothing.
    const char* after;
  };
  // Of 6 normal and 5 shiny copies, paying 10 takes all 6 and then 4 shiny, leaving 1; 12 is more
  // than the 11 held, so nothing is taken. A fraction is cut down, 2.9 to 2. Zero and negative
  // counts succeed without taking anything, while NaN and infinity are refused.
  const Case cases[] = {
      {10, true, R"([{"fishId": "fish_silver__shiny", "count": 1}, {"fishId": "huchen", "count": 1}])"},
      {12, false, nullptr},
      {2.9, true, R"([{"fishId": "fish_silver", "count": 4}, {"fishId": "fish_silver__shiny", "count": 5},
                      {"fishId": "huchen", "count": 1}])"},
      {0, true, nullptr},
      {-3, true, nullptr},
      {std::numeric_limits<double>::quiet_NaN(), false, nullptr},
      {std::numeric_limits<double>::infinity(), false, nullptr},
  };
  const char* start = R"([{"fishId": "fish_silver", "count": 6}, {"fishId": "fish_silver__shiny", "count": 5},
                          {"fishId": "huchen", "count": 1}])";
  for (const Case& c : cases) {
    host.setInventory(start);
    EXPECT_EQ(inventory.consumeFishSpecies("fish_silver", c.count), c.paid) << c.count;
    EXPECT_EQ(host.state.fishInventory, Json::parse(c.after ? c.after : start)) << c.count;
  }
}

TEST_F(FishInventoryTest, LocksArePerVariant) {
  // The three toggles lock the shiny, lock the normal and unlock the shiny again, and each asks
  // for a save.
  inventory.toggleFishLock("huchen__shiny");
  EXPECT_TRUE(inventory.isFishLocked("huchen__shiny"));
  EXPECT_FALSE(inventory.isFishLocked("huchen"));
  inventory.toggleFishLock("huchen");
  inventory.toggleFishLock("huchen__shiny");
  EXPECT_EQ(*host.state.lockedFish, Json::array({"huchen"}));
  EXPECT_EQ(host.saveRequests, 3);
  inventory.toggleFishLock("gone_fish");
  EXPECT_EQ(*host.state.lockedFish, Json::array({"huchen"}));
}

TEST_F(FishInventoryTest, AHostileSaveLoadsValid) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  Json entries = Json::array();
  // Even i gives huchen and odd i fish_silver, so the 100000 single entries must merge into two of
  // 50000, in order of first appearance.
  for (int i = 0; i < 100000; ++i) entries.push_back(Json{{"fishId", i % 2 ? "fish_silver" : "huchen"}, {"count", 1}});
  // A NaN, infinite, negative or text count drops the entry, so bullhead vanishes, while loach's
  // 2.5 is cut to 2. Entries with a bad id, or that are no object, go too.
  for (Json bad : {Json{{"fishId", "bullhead"}, {"count", nan}}, Json{{"fishId", "bullhead"}, {"count", inf}},
                   Json{{"fishId", "bullhead"}, {"count", -4}}, Json{{"fishId", "bullhead"}, {"count", "5"}},
                   Json{{"fishId", "loach"}, {"count", 2.5}}, Json{{"fishId", "loach__shiny__shiny"}, {"count", 3}},
                   Json{{"fishId", 7}, {"count", 3}}, Json("fish_silver"), Json()})
    entries.push_back(bad);
  host.state.fishInventory = entries;
  host.state.activeFishIds = Json::array({"huchen__shiny", "huchen__shiny__shiny", "loach__shiny", nan});
  host.state.activeFishBuffs = Json{{"huchen__shiny", {{"activatedAt", kFishNow + 50 * kFishHour}}},
                                    {"loach__shiny", {{"activatedAt", -inf}}}};
  host.state.discoveredFish = Json("not a list");

  RecoverySnapshotList snapshots;
  EXPECT_NO_THROW(inventory.cleanupFishInventory(snapshots, 24 * kFishHour));
  EXPECT_EQ(host.state.fishInventory, Json::parse(R"([{"fishId": "huchen", "count": 50000},
      {"fishId": "fish_silver", "count": 50000}, {"fishId": "loach", "count": 2}])"));
  EXPECT_EQ(host.state.activeFishIds, Json::array({"huchen__shiny", "loach__shiny"}));
  // A start in the future and an unreadable one both start now.
  EXPECT_EQ(host.state.activeFishBuffs["huchen__shiny"]["activatedAt"], kFishNow);
  EXPECT_EQ(host.state.activeFishBuffs["loach__shiny"]["activatedAt"], kFishNow);
  ASSERT_TRUE(snapshots);
  // The snapshot keeps the removed id that is text; the NaN from the same list is left out.
  EXPECT_EQ(snapshots->back()["payload"]["activeFishIds"], Json::array({"huchen__shiny__shiny"}));

  EXPECT_TRUE(inventory.addFishToInventory("loach", false));
  // discoveredFish was text instead of a list, and an add after the cleanup must still end up with
  // a proper one.
  EXPECT_EQ(*host.state.discoveredFish, Json::array({"loach"}));
  EXPECT_EQ(inventory.getFishSpeciesCount("loach"), 3);
}

}  // namespace
}  // namespace qwib
