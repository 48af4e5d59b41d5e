/*
 * Checks the shop and sunflower upgrade rules: levels, caps, prices, purchases, parent links and
 * progress gates. A test writes balances, stored levels and progress straight into a fake host,
 * asks the manager built on that host, and then compares both the answer and what the host
 * recorded, such as remaining currency, texts or saves. Many tests run a table of cases in a loop,
 * and state carries over from one round to the next unless the loop resets it. Two tests work
 * without the manager and check the order of the catalogue and the clean-up of stored levels.
 */
#include "game/economy/upgrades/upgrade_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_levels.h"
#include "tests/economy/fake_upgrade_host.h"

namespace qwib {
namespace {

// GoogleTest builds a new fixture object for each test, so levels, balances and counters set in
// one test do not reach the next.
class UpgradeManagerTest : public ::testing::Test {
 protected:
  // Must stay declared before the manager: members are initialised in declaration order, and the
  // manager is constructed from this host. Later changes to the host are seen by the manager,
  // which the tests rely on when they alter levels between two calls.
  FakeUpgradeHost host;
  UpgradeManager manager{host};

  // Converts to a plain double, so exact comparisons suit balances that a double can hold exactly.
  double held(const char* key) { return host.currency(key).toNumber(); }
  // Owns every ancestor of a node, so that its parents are chain-connected.
  void ownAncestors(std::string_view id) {
    // Walks up the parent links recursively and stops at nodes without parents. The node passed in
    // gets no level itself, and both parents are owned even where one would suffice. An ancestor
    // reached by two paths is simply set to 1 again. Levels are written directly, so no price or
    // gate is applied on the way.
    for (const std::string& parent : UpgradeManager::computeSunflowerParentIds(id)) {
      host.sunflower[parent] = 1;
      ownAncestors(parent);
    }
  }
  // The id must name an existing shop row, because the lookup result is dereferenced without a
  // check.
  double cost(const char* id, double level) { return manager.getUpgradeCost(*findShopUpgrade(id), level).toNumber(); }
};

TEST_F(UpgradeManagerTest, ANewGameReadsTheStartLevels) {
  for (const char* id : {"p_value", "p_speed", "p_capacity", "p_move_speed", "pr_popcorn_mult", "pr_radius_mult",
                         "pr_respawn_mult", "pr_golden_popcorn_mult", "s_more_popcorn", "s_more_feathers",
                         "s_more_seeds", "m_ore_value", "m_rupture", "p_echo_value", "p_echo_capacity"})
    EXPECT_EQ(manager.getUpgradeLevel(id), 1) << id;
  // This row differs from the ones above: it reads 0 until its blueprint node is owned, and then
  // reads 1 without a purchase of the row itself.
  EXPECT_EQ(manager.getUpgradeLevel("p_auric_silo"), 0);
  host.own({"d_desert_auric_blueprints"});
  EXPECT_EQ(manager.getUpgradeLevel("p_auric_silo"), 1);
  // An unknown id yields 0 for level, maximum and effect instead of failing.
  EXPECT_EQ(manager.getUpgradeLevel("no_such_row"), 0);
  EXPECT_EQ(manager.getUpgradeMaxLevel("no_such_row"), 0);
  EXPECT_EQ(manager.getUpgradeEffect("no_such_row"), 0);
}

TEST_F(UpgradeManagerTest, CostsFollowTheRowRules) {
  struct Case {
    const char* id;
    double level;
    double cost;
  };
  // The level is the one currently held, so the price is that of the next step. p_echo_value costs
  // 10 at level 0 as well as at level 1, so a stored 0 is not cheaper. p_value rises by 1 from
  // level 4 to 5 and by 2 from 5 to 6, which pins where its growth changes. m_charged_strike has a
  // price here although purchaseUpgrade refuses it.
  const Case cases[] = {
      {"p_capacity", 1, 3},       {"p_capacity", 2, 5},       {"p_value", 1, 1},
      {"p_value", 4, 4},          {"p_value", 5, 5},          {"p_value", 6, 7},
      {"p_speed", 3, 9},          {"pr_popcorn_mult", 1, 1},  {"pr_popcorn_mult", 3, 12},
      {"p_echo_value", 1, 10},    {"p_echo_value", 0, 10},    {"p_echo_value", 2, 13},
      {"p_echo_capacity", 1, 20}, {"p_echo_capacity", 2, 33}, {"m_charged_strike", 2, 115200},
  };
  for (const Case& c : cases) EXPECT_EQ(cost(c.id, c.level), c.cost) << c.id << " at " << c.level;
  // Beyond the plain number range the price still compares: 1.55^998 is about 10^190.
  const Decimal far = manager.getUpgradeCost(*findShopUpgrade("p_golden_popcorn_value"), 999);
  // Compared by logarithm because a fixed tolerance means nothing for a price near 10^191. The
  // leading 1 is log10 of the base price 10, and the exponent is 998 because level 1 costs the
  // base itself, so level 999 has grown 998 times.
  EXPECT_NEAR(far.log10(), 1 + 998 * std::log10(1.55), 1e-6);
  // Levelled sunflower rows: base × multiplier^level.
  for (double level : {0.0, 1.0, 2.0}) {
    // The exponent here is the owned level itself, not the level minus one as for the shop row
    // above: level 0 costs 130000, level 1 costs 195000 and level 2 costs 292500.
    host.sunflower["d_desert_warpath"] = level;
    EXPECT_EQ(manager.sunflowerPrice(*findSunflowerUpgrade("d_desert_warpath")).cost.toNumber(),
              std::floor(130000 * std::pow(1.5, level)));
  }
}

TEST_F(UpgradeManagerTest, DiscountAndAlternativePrice) {
  const ShopUpgradeRow& golden = *findShopUpgrade("p_golden_popcorn_value");
  EXPECT_EQ(manager.getDiscountedUpgradeCost(golden, 1).toNumber(), 10);
  host.own({"d_desert_auric_bargain"});
  // The bargain node brings the price of 10 down to 7. The same row is asked before and after, so
  // the node alone accounts for the change.
  EXPECT_EQ(manager.getDiscountedUpgradeCost(golden, 1).toNumber(), 7);
  EXPECT_EQ(manager.getDiscountedUpgradeCost(*findShopUpgrade("p_value"), 1).toNumber(), 1);  // popcorn: no discount

  const SunflowerUpgradeRow& milestones = *findSunflowerUpgrade("d_archivist_echo_value_milestones");
  struct Case {
    double echo;
    Decimal popcorn;
    const char* currency;
  };
  // Echo popcorn is preferred: 12000 of it is enough to be chosen even when the popcorn price
  // could be met too. One short, at 11999, the price switches to popcorn if 1e21 is held. With
  // neither affordable it falls back to echo popcorn, so a caller still gets a price to show.
  const Case cases[] = {{12000, Decimal::pow10(22), "echoPopcorn"},
                        {11999, Decimal::pow10(21), "popcorn"},
                        {11999, Decimal(9.99e20), "echoPopcorn"}};
  for (const Case& c : cases) {
    host.currencies["echoPopcorn"] = c.echo;
    host.currencies["popcorn"] = c.popcorn;
    EXPECT_EQ(manager.sunflowerPrice(milestones).currency, c.currency) << c.echo;
  }
}

TEST_F(UpgradeManagerTest, MaximaRiseWithTheirNodes) {
  struct Case {
    const char* id;
    const char* node;
    double before, after;
  };
  const Case cases[] = {{"pr_popcorn_mult", "d_pop_max_lvl", 7, 9},
                        {"p_move_speed", "d_wing_mastery_plus", 20, 30},
                        {"p_capacity", "d_silo_mastery_plus", 40, 50},
                        {"p_echo_capacity", "d_archivist_echo_capacity_expansion", 10, 20}};
  for (const Case& c : cases) {
    // Stored above the starting maximum of each case, so the first read has to cap it. The cap
    // must not be written back: p_capacity reads 40 at first, and after its node raises the
    // maximum to 50 it has to read the stored 45 again.
    host.shop[c.id] = 45;
    EXPECT_EQ(manager.getUpgradeMaxLevel(c.id), c.before) << c.id;
    EXPECT_EQ(manager.getUpgradeLevel(c.id), c.before) << "levels are capped";
    host.own({c.node});
    EXPECT_EQ(manager.getUpgradeMaxLevel(c.id), c.after) << c.id;
    EXPECT_EQ(manager.getUpgradeLevel(c.id), std::min(45.0, c.after));
  }
}

TEST_F(UpgradeManagerTest, EchoLevelsMigrateOnce) {
  host.echoVersion = 0;
  host.shop["p_echo_value"] = 4.7;
  host.shop["p_echo_capacity"] = 10;
  // Reading a level is enough to trigger the migration, and it handles both echo rows at once,
  // although just one is asked for. The stored 4.7 becomes 5, one above its whole part.
  EXPECT_EQ(manager.getUpgradeLevel("p_echo_value"), 5);
  EXPECT_EQ(host.shop["p_echo_capacity"], 10);  // min(max, 10 + 1)
  EXPECT_EQ(host.echoVersion, 1);
  // The version is now 1, so a second read must not raise the level again; a repeated migration
  // would give 6 here.
  EXPECT_EQ(manager.getUpgradeLevel("p_echo_value"), 5);
}

TEST_F(UpgradeManagerTest, PurchaseSpendsTheCostOrRefuses) {
  host.currencies["popcorn"] = 4;
  // The level starts at 1, where the price is 3, so 4 popcorn leaves 1 and the level becomes 2.
  // The refused second attempt below must leave that 1 untouched.
  EXPECT_TRUE(manager.purchaseUpgrade("p_capacity"));
  EXPECT_EQ(host.shop["p_capacity"], 2);
  EXPECT_EQ(held("popcorn"), 1);
  EXPECT_EQ(host.clicks, 1);
  EXPECT_EQ(host.requests, 1);
  EXPECT_FALSE(manager.purchaseUpgrade("p_capacity"));  // 5 needed
  EXPECT_EQ(held("popcorn"), 1);

  // Refusals: forged or unknown ids, rows that may not be bought, a full row.
  host.currencies["popcorn"] = 1e30;
  host.currencies["bruteOre"] = 1e30;
  host.currencies["echoPopcorn"] = 1e30;
  host.currencies["goldenFeathers"] = 1e30;
  host.shop["p_speed"] = 12;
  // The balances are far above the prices, so money is not the reason for these refusals. The list
  // includes a sunflower node id passed to the shop call, rows whose unlocking node is not owned
  // yet, and p_speed at its maximum. The preview has to refuse the same ids, or it would promise a
  // purchase that then fails.
  for (const char* id : {"", "p_value\"><script>", "d_sunflower_machine", "m_pickaxe", "m_rupture", "m_charged_strike",
                         "p_echo_value", "p_speed", "pr_golden_popcorn_mult", "p_auric_silo"}) {
    EXPECT_FALSE(manager.purchaseUpgrade(id)) << id;
    EXPECT_FALSE(manager.calculateMaxUpgradePreview(id)) << id;
  }
  // Looked up with count because indexing the map would create the entry. A refused purchase must
  // not leave a stored level behind.
  EXPECT_EQ(host.shop.count("p_echo_value"), 0u);
  // With their nodes owned, two of the rows refused above can be bought with the same balances.
  host.own({"d_archivist_popcorn_echo", "d_desert_golden_popcorn_mult_unlock"});
  EXPECT_TRUE(manager.purchaseUpgrade("p_echo_value"));
  EXPECT_TRUE(manager.purchaseUpgrade("pr_golden_popcorn_mult"));
}

TEST_F(UpgradeManagerTest, MaxBuysEveryAffordableLevelAndThePreviewAgrees) {
  struct Case {
    double popcorn;
    double level, spentTotal;
  };
  // p_value from level 1 costs 1, 2, 3, 4 ...: a balance equal to a sum buys all of it and ends at 0.
  const Case cases[] = {{10, 5, 10}, {9, 4, 6}, {6, 4, 6}, {0.5, 1, 0}};
  for (const Case& c : cases) {
    // Erasing the stored level puts the row back to its start level of 1; otherwise the next case
    // would continue from the level bought in the previous one.
    host.shop.erase("p_value");
    host.currencies["popcorn"] = c.popcorn;
    // Has to be taken before the purchase, because both work from the current balance and level.
    const auto preview = manager.calculateMaxUpgradePreview("p_value");
    const double bought = manager.purchaseUpgradeMax("p_value");
    EXPECT_EQ(manager.getUpgradeLevel("p_value"), c.level) << c.popcorn;
    EXPECT_EQ(held("popcorn"), c.popcorn - c.spentTotal) << c.popcorn;
    EXPECT_EQ(bought, c.level - 1);
    if (c.level == 1) {
      // When not even one level is affordable the preview is empty rather than a result with zero
      // levels.
      EXPECT_FALSE(preview);
    } else {
      ASSERT_TRUE(preview);
      EXPECT_EQ(preview->totalCost.toNumber(), c.spentTotal);
      EXPECT_EQ(preview->targetLevel, c.level);
      EXPECT_EQ(preview->levelsGained, c.level - 1);
    }
  }
  // The maximum stops the loop.
  host.currencies["goldenFeathers"] = 1e40;
  // The return value counts levels gained: from 1 to the maximum of 7 is 6. The node that raises
  // this maximum to 9 is not owned here.
  EXPECT_EQ(manager.purchaseUpgradeMax("pr_popcorn_mult"), 6);
  EXPECT_EQ(manager.getUpgradeLevel("pr_popcorn_mult"), 7);
}

TEST_F(UpgradeManagerTest, FreeSeedsBuyWithoutSpending) {
  host.currencies["sunflowerSeeds"] = 7;
  host.own({"d_free_seeds"});
  const auto preview = manager.calculateMaxUpgradePreview("s_more_popcorn");
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->totalCost.toNumber(), 0);
  // Each level still needs its price held: 5 × 1.3^k stays at most 7 up to level 3.
  EXPECT_EQ(preview->targetLevel, 3);
  // The prices are 5, then about 6.5, then about 8.45. Since nothing is deducted, the 7 seeds pass
  // the check twice and fail the third time. If the seeds were spent, the 2 left after the first
  // level would end the run at level 2.
  EXPECT_EQ(manager.purchaseUpgradeMax("s_more_popcorn"), 2);
  EXPECT_EQ(held("sunflowerSeeds"), 7);
  host.own({"d_sunflower_machine"});
  host.currencies["sunflowerSeeds"] = 50;
  // The free-seed rule covers sunflower nodes as well as shop rows: the node is gained and the 50
  // seeds stay.
  EXPECT_TRUE(manager.purchaseSunflowerUpgrade("d_popcorn_cap"));
  EXPECT_EQ(held("sunflowerSeeds"), 50);
}

TEST_F(UpgradeManagerTest, ParentsAllOrAny) {
  host.evolution = 6;
  host.currencies["popcorn"] = 1e30;
  // d_gravity_field: either parent suffices (each chain-connected up to its root).
  for (const char* parent : {"d_kernel_polish", "d_quantum_corn"}) {
    // Removes the parent and the d_gravity_field level left by the previous round, so the second
    // parent is tested alone.
    host.sunflower.clear();
    EXPECT_FALSE(manager.isSunflowerUpgradeUnlocked("d_gravity_field"));
    // Supplies the chains below both parents in both rounds, while neither of the two parents is
    // in the list. The one parent added next is therefore what unlocks the node.
    host.own({"d_sunflower_machine", "d_seed_multiplier",   "d_rebirth_playtime", "d_golden_harvest",
              "d_seed_synergy",      "d_butter_bonanza",    "d_pickup_range",     "d_rainbow_aura",
              "d_prism_shine",       "d_silo_mastery_plus", "d_focus_training",   "d_popcorn_cap",
              "d_auto_gen",          "d_faster_seeds",      "d_swift_wings",      "d_seed_multiplier_unlocker",
              "d_pop_max_lvl",       "d_cheese_powder",     "d_platinum_wings",   "d_wing_mastery_plus",
              "d_butter_hose"});
    host.own({parent});
    EXPECT_TRUE(manager.isSunflowerUpgradeUnlocked("d_gravity_field")) << parent;
    EXPECT_TRUE(manager.purchaseSunflowerUpgrade("d_gravity_field")) << parent;
  }
  // d_unlock_archivist_tree needs all three parents.
  const auto& parents = manager.getSunflowerParentIds("d_unlock_archivist_tree");
  ASSERT_EQ(parents.size(), 3u);
  EXPECT_TRUE(UpgradeManager::requiresAllSunflowerParents("d_unlock_archivist_tree"));
  // Pins three shapes of parent list: a single parent, two parents, and none for the root of the
  // tree.
  EXPECT_EQ(manager.getSunflowerParentIds("d_desert_auto_potion"), std::vector<std::string>{"d_desert_sandstorm"});
  EXPECT_EQ(manager.getSunflowerParentIds("d_desert_collared_dove").size(), 2u);
  EXPECT_TRUE(manager.getSunflowerParentIds("d_sunflower_machine").empty());
}

TEST_F(UpgradeManagerTest, ThreeParentsAllNeededForTheArchivistBranch) {
  host.evolution = 6;
  host.mineArea = 9;
  host.items["archivist_book"] = 1;
  const char* parents[] = {"d_desert_golden_reserve", "d_desert_golden_sand", "d_desert_golden_emblem"};
  for (int missing = 0; missing < 3; ++missing) {
    host.sunflower.clear();
    // Owns the other two parents and leaves one out, so that each of the three is missing in one
    // round.
    for (int i = 0; i < 3; ++i)
      if (i != missing) host.sunflower[parents[i]] = 1;
    EXPECT_FALSE(manager.isSunflowerUpgradeUnlocked("d_unlock_archivist_tree")) << parents[missing];
  }
}

TEST_F(UpgradeManagerTest, EchoTreeNodesNeedEveryListedParent) {
  host.evolution = 6;
  host.mineArea = 9;
  // Some nodes in this table also need three parrot Reqwibs; setting them here keeps that gate
  // from locking a node whose parents are complete.
  host.parrotReqwibs = 3;
  const struct {
    const char* id;
    std::vector<std::string> parents;
  } cases[] = {
      {"d_archivist_echo_near_response", {"d_archivist_popcorn_echo"}},
      {"d_archivist_echo_tuning", {"d_archivist_echo_duet", "d_archivist_echo_chance"}},
      {"d_archivist_echo_harvest", {"d_archivist_echo_chord", "d_archivist_echo_value_milestones"}},
      {"d_archivist_echo_mycelium", {"d_archivist_echo_near_response"}},
      {"d_archivist_echo_flock_memory", {"d_archivist_auric_reqwib"}},
      {"d_archivist_echo_deep_memory", {"d_archivist_echo_ancient_roots", "d_archivist_echo_veil"}},
      {"d_archivist_echo_resonant_grove", {"d_archivist_echo_harvest", "d_archivist_echo_route"}},
      {"d_archivist_echo_forever", {"d_archivist_echo_resonant_grove", "d_archivist_echo_flock_memory"}},
  };
  for (const auto& c : cases) {
    // Vector equality compares the order too, so the parents must be listed in the same order as
    // in the catalogue lookup.
    EXPECT_EQ(manager.getSunflowerParentIds(c.id), c.parents) << c.id;
    for (const std::string& missing : c.parents) {
      host.sunflower.clear();
      // Owns the whole ancestry first and then takes away a single parent, so the refusal can be
      // traced to that one link.
      ownAncestors(c.id);
      host.sunflower.erase(missing);
      host.currencies["echoPopcorn"] = 1e12;
      EXPECT_FALSE(manager.isSunflowerUpgradeUnlocked(c.id)) << c.id << " without " << missing;
      // Emptied so that the comparison below sees the texts of this one attempt: exactly one,
      // naming the lock and not the price, as the balance is ample.
      host.texts.clear();
      EXPECT_FALSE(manager.purchaseSunflowerUpgrade(c.id)) << c.id << " without " << missing;
      EXPECT_EQ(host.texts, std::vector<std::string>{"ui.locked"});
    }
    host.sunflower.clear();
    ownAncestors(c.id);
    host.currencies["echoPopcorn"] = 1e12;
    EXPECT_TRUE(manager.purchaseSunflowerUpgrade(c.id)) << c.id;
    // The exact comparison works because whole numbers up to 1e12 fit a double without rounding.
    EXPECT_EQ(held("echoPopcorn"), 1e12 - findSunflowerUpgrade(c.id)->cost) << c.id << " is paid in echo popcorn";
  }
}

TEST_F(UpgradeManagerTest, TheDeepMemoryNodesAlsoNeedThreeParrotReqwibs) {
  const struct {
    const char* id;
    bool gated;
  } cases[] = {{"d_archivist_echo_veil", true},
               {"d_archivist_echo_deep_memory", true},
               {"d_archivist_echo_knowledge", false},
               {"d_archivist_echo_golden_memory", false}};
  host.evolution = 6;
  host.mineArea = 9;
  for (const auto& c : cases) {
    host.sunflower.clear();
    ownAncestors(c.id);
    // 2 and 3 lie on either side of the threshold, and 7 shows that it is a minimum and not an
    // exact match. Nodes without the gate must be unlocked at 0 as well.
    for (double reqwibs : {0.0, 2.0, 3.0, 7.0}) {
      host.parrotReqwibs = reqwibs;
      EXPECT_EQ(manager.isSunflowerUpgradeUnlocked(c.id), !c.gated || reqwibs >= 3) << c.id << " at " << reqwibs;
    }
  }
}

TEST(SunflowerCatalogue, TheEchoTreeLeadsTheCatalogue) {
  const auto rows = sunflowerUpgradeRows();
  // Asserts instead of expecting, because the loop below indexes the first twenty rows and must
  // not run on a shorter catalogue.
  ASSERT_GE(rows.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    const SunflowerUpgradeRow& row = rows[i];
    // The length 15 has to match the length of the literal it is compared with; change both
    // together.
    EXPECT_EQ(std::string_view(row.id).substr(0, 15), "d_archivist_ech") << row.id;
    EXPECT_EQ(std::string_view(row.costCurrency), "echoPopcorn") << row.id;
    EXPECT_EQ(row.maxLevel, 1) << row.id;
    EXPECT_TRUE(row.permanent) << row.id;
  }
  // Pins the first and last row of the echo group and the row that follows it, so inserting or
  // moving a row in this range fails here.
  EXPECT_EQ(std::string_view(rows[0].id), "d_archivist_echo_near_response");
  EXPECT_EQ(std::string_view(rows[19].id), "d_archivist_echo_forever");
  EXPECT_EQ(std::string_view(rows[20].id), "d_desert_tempered_glass");
}

TEST_F(UpgradeManagerTest, AnOrphanedPermanentNodeKeepsItsLevelButHides) {
  // After an evolution reset: d_desert_core_mockup (permanent) stays, its parent is gone.
  host.evolution = 4;
  host.own({"d_sunflower_machine", "d_desert_core_mockup"});
  // Owning a node and being connected are separate questions: the level survives, but with
  // d_unlock_desert_tree missing the node is hidden. Owning that parent again brings it back
  // without buying the node anew.
  EXPECT_TRUE(manager.hasSunflowerUpgrade("d_desert_core_mockup"));
  EXPECT_FALSE(manager.isChainConnected("d_desert_core_mockup"));
  EXPECT_FALSE(manager.isSunflowerUpgradeVisible("d_desert_core_mockup"));
  host.own({"d_unlock_desert_tree"});
  EXPECT_TRUE(manager.isChainConnected("d_desert_core_mockup"));
  EXPECT_TRUE(manager.isSunflowerUpgradeVisible("d_desert_core_mockup"));
  // The archivist branch roots its own chain.
  host.sunflower.clear();
  host.own({"d_unlock_archivist_tree", "d_archivist_popcorn_echo"});
  // Connected although none of its own three parents has a level, so the chain walk stops at this
  // node instead of going further up.
  EXPECT_TRUE(manager.isChainConnected("d_unlock_archivist_tree"));
  EXPECT_TRUE(manager.isChainConnected("d_archivist_popcorn_echo"));
  EXPECT_FALSE(manager.isChainConnected("no_such_node"));
  EXPECT_FALSE(manager.isSunflowerUpgradeVisible("no_such_node"));
}

TEST_F(UpgradeManagerTest, ChainAnswersAreKeptUntilALevelChanges) {
  host.evolution = 4;
  host.own({"d_sunflower_machine", "d_unlock_desert_tree", "d_desert_core_mockup"});
  // This first question walks the chain and fills the kept answers that the next block relies on.
  EXPECT_TRUE(manager.isSunflowerUpgradeVisible("d_desert_core_mockup"));
  // Asked again with the same levels: no level is read for the chain.
  host.sunflowerReads = 0;
  EXPECT_TRUE(manager.isChainConnected("d_desert_core_mockup"));
  EXPECT_TRUE(manager.isChainConnected("d_unlock_desert_tree"));
  EXPECT_EQ(host.sunflowerReads, 0);
  // A level falls and rises again: each answer follows at once.
  host.sunflower["d_unlock_desert_tree"] = 0;
  EXPECT_FALSE(manager.isChainConnected("d_desert_core_mockup"));
  EXPECT_FALSE(manager.isSunflowerUpgradeVisible("d_desert_core_mockup"));
  host.own({"d_unlock_desert_tree"});
  EXPECT_TRUE(manager.isSunflowerUpgradeVisible("d_desert_core_mockup"));
}

TEST_F(UpgradeManagerTest, VisibilityByEvolution) {
  host.own({"d_sunflower_machine", "d_popcorn_cap", "d_auto_gen", "d_faster_seeds"});
  // d_pickup_range (no gate) after d_faster_seeds; d_rainbow_aura (evo 1) after it; d_prism_shine evo 2.
  host.own({"d_pickup_range"});
  EXPECT_TRUE(manager.isSunflowerUpgradeVisible("d_rainbow_aura"));  // one stage above
  // Visible and unlocked differ on purpose here: a node one stage ahead is shown to the player but
  // cannot be bought yet.
  EXPECT_FALSE(manager.isSunflowerUpgradeUnlocked("d_rainbow_aura"));
  host.own({"d_rainbow_aura"});
  EXPECT_FALSE(manager.isSunflowerUpgradeVisible("d_silo_mastery_plus"));  // evo 3, two above
  EXPECT_TRUE(manager.isSunflowerUpgradeVisible("d_sunflower_machine"));
}

TEST_F(UpgradeManagerTest, SunflowerPurchaseRefusalsAndFeedback) {
  host.currencies["goldenFeathers"] = 150;
  EXPECT_FALSE(manager.purchaseSunflowerUpgrade("no_such_node"));
  EXPECT_TRUE(manager.purchaseSunflowerUpgrade("d_sunflower_machine"));
  // The root node costs 100, so 150 golden feathers leave 50, which is too little for the later
  // attempt on d_swift_wings.
  EXPECT_EQ(held("goldenFeathers"), 50);
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(host.purchased, std::vector<std::string>{"d_sunflower_machine"});
  EXPECT_FALSE(manager.purchaseSunflowerUpgrade("d_sunflower_machine"));
  EXPECT_FALSE(manager.purchaseSunflowerUpgrade("d_swift_wings"));    // 5000 needed
  EXPECT_FALSE(manager.purchaseSunflowerUpgrade("d_unlock_evolve"));  // parent missing
  // Same refusal as the line before, but with the second argument set to true it adds no text.
  EXPECT_FALSE(manager.purchaseSunflowerUpgrade("d_unlock_evolve", true));
  // Six attempts give four texts: one for the success and one each for the owned, unaffordable and
  // locked node. The unknown id and the attempt with the extra argument stay silent.
  EXPECT_EQ(host.texts, (std::vector<std::string>{"misc.upgradeUnlocked", "messages.alreadyOwned", "messages.notEnough",
                                                  "ui.locked"}));
  // The sparrow's free level: buying drain power toggles the drain.
  host.sparrow = true;
  // Returns false because nothing is bought, yet the call has an effect: it toggles the drain.
  EXPECT_FALSE(manager.purchaseSunflowerUpgrade("d_sparrow_drain_power"));
  EXPECT_EQ(host.drainToggles, 1);
  // The two getters differ: the first includes the free level granted by the sparrow, the second
  // reports the stored level, which is still 0.
  EXPECT_EQ(manager.getSunflowerUpgradeLevel("d_sparrow_legacy"), 1);
  EXPECT_EQ(manager.getSunflowerLevel("d_sparrow_legacy"), 0);
}

TEST_F(UpgradeManagerTest, SpecialCurrencies) {
  struct Case {
    const char* node;
    const char* kind;  // items, fish or fishCaught
    const char* key;
    double have, left;
    bool bought;
  };
  // The pairs bracket the prices: 30 gold ore leaves 6, so the price is 24 and 23 is refused; 6
  // fish leave 1, so the price is 5 and 4 is refused. A refusal must leave the amount as it was.
  const Case cases[] = {
      {"d_unlock_desert_tree", "items", "strange_key", 1, 0, true},
      {"d_unlock_desert_tree", "items", "strange_key", 0, 0, false},
      {"d_desert_golden_reserve", "items", "gold_ore", 30, 6, true},
      {"d_desert_golden_reserve", "items", "gold_ore", 23, 23, false},
      {"d_spirit_scouting", "items", "spirit_trash", 2, 0, true},
      {"d_double_catch", "fish", "tetra_silver_river", 6, 1, true},
      {"d_double_catch", "fish", "tetra_silver_river", 4, 4, false},
      {"d_unlock_archivist_tree", "items", "archivist_book", 1, 0, true},
      {"d_unlock_archivist_tree", "items", "archivist_book", 0, 0, false},
  };
  for (const Case& c : cases) {
    host.sunflower.clear();
    host.items.clear();
    host.fish.clear();
    host.texts.clear();
    // Progress is set high and the ancestors are owned, so that the special currency decides
    // whether the purchase succeeds.
    host.evolution = 6;
    host.mineArea = 9;
    host.nest = 3;
    ownAncestors(c.node);
    // Must bind by reference: the amount is written into the host's own map and read back from it
    // after the purchase.
    auto& pool = std::string(c.kind) == "fish" ? host.fish : host.items;
    pool[c.key] = c.have;
    EXPECT_EQ(manager.purchaseSunflowerUpgrade(c.node), c.bought) << c.node << " with " << c.have;
    EXPECT_EQ(pool[c.key], c.left) << c.node;
    if (!c.bought) {
      // The book has its own message in place of the general one about not having enough.
      EXPECT_EQ(host.texts.at(0),
                std::string(c.key) == "archivist_book" ? "currencySources.archivistBook" : "messages.notEnough");
    }
  }
}

TEST_F(UpgradeManagerTest, GatesLockNodes) {
  struct Case {
    double evolution, parrot, nest;
    bool unlocked;
  };
  // d_spirit_shell: evo 4, nest tier 3 (the nest tier counts one more); d_desert_field_notes: parrot Reqwib 1.
  host.own({"d_desert_core_mockup", "d_desert_reqwib_parrot_vitality", "d_unlock_desert_tree", "d_sunflower_machine",
            "d_desert_quest_merchant", "d_desert_golden_popcorn_chance", "d_desert_seed_generation_x2",
            "d_desert_fever", "d_desert_expedition_points", "d_desert_reqwib_golden_feathers"});
  // Each failing row misses a single gate by one step: the second falls short in the nest, the
  // third in evolution.
  const Case spirit[] = {{4, 0, 2, true}, {4, 0, 1, false}, {3, 0, 2, false}};
  for (const Case& c : spirit) {
    host.evolution = c.evolution;
    host.nest = c.nest;
    EXPECT_EQ(manager.isSunflowerUpgradeUnlocked("d_spirit_shell"), c.unlocked) << c.evolution << " " << c.nest;
  }
  host.evolution = 5;
  host.parrotReqwibs = 0;
  EXPECT_FALSE(manager.isSunflowerUpgradeUnlocked("d_desert_field_notes"));
  host.parrotReqwibs = 1;
  EXPECT_TRUE(manager.isSunflowerUpgradeUnlocked("d_desert_field_notes"));
  host.mineArea = 1;
  host.own({"d_desert_auto_potion", "d_desert_sandstorm"});
  EXPECT_FALSE(manager.isSunflowerUpgradeUnlocked("d_desert_tempered_glass"));
}

TEST(UpgradeLevels, BadStoredLevelsAreNormalised) {
  struct Case {
    const char* id;
    double stored;
    // Empty means that the id names no known row, which is different from a valid level of 0.
    std::optional<double> level;
  };
  const double nan = std::nan("");
  // No owned nodes are passed in, so the cap is the highest reachable maximum: 70 becomes 50 for
  // p_capacity, not 40, and 99 becomes 9 for pr_popcorn_mult, not 7. Fractions are cut, so 12.9
  // gives 12. NaN, negative and zero levels of p_value become its start level 1, while
  // p_auric_silo may stay at 0.
  const Case cases[] = {
      {"p_value", nan, 1},       {"p_value", -3, 1},
      {"p_value", 0, 1},         {"p_value", 12.9, 12},
      {"p_value", 1e300, 999},   {"p_capacity", 70, 50},
      {"p_auric_silo", 0, 0},    {"pr_popcorn_mult", 99, 9},
      {"p_echo_capacity", 0, 0}, {"no_such_row", -5, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeShopLevel(c.id, c.stored, false), c.level) << c.id << c.stored;
  // The last argument decides the lower bound of an echo row: with false a stored 0 stays 0, with
  // true it is lifted to 1.
  EXPECT_EQ(normalizeShopLevel("p_echo_capacity", 0, true), 1);
  EXPECT_EQ(normalizeSunflowerLevel("d_sunflower_machine", 5), 1);
  EXPECT_EQ(normalizeSunflowerLevel("d_desert_warpath", -1), 0);
  // Sunflower nodes start at 0, so NaN and negative levels fall back to 0 and not to 1 as for
  // p_value.
  EXPECT_EQ(normalizeSunflowerLevel("d_desert_warpath", nan), 0);
  EXPECT_EQ(normalizeSunflowerLevel("d_legacy_thing", 3), std::nullopt);
}

}  // namespace
}  // namespace qwib
