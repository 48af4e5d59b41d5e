// The mine inside the running game: an imported save is normalised through the load
// hook, the shop prices the mine rows by the mine's rules, the gold nodes spend gold
// ore all-or-nothing, and ores mined pay brute ore.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/headless/fake_page.h"
#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/upgrades/shop_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/mine/mine_state.h"

namespace qwib {
namespace {

struct MineGameRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  MineGameRig() { page.serveSheets(); }
  Game& running() {
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 11;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
    return *game;
  }
};

TEST(GameMine, AnImportedSaveIsNormalisedAndPricesTheMineRows) {
  MineGameRig rig;
  Game& game = rig.running();
  game.applyLoadedState(Json::parse(R"({"evolutionCount": 6,
      "resources": {"bruteOre": 100, "oreBars": 1},
      "upgrades": {"m_pickaxe": 3, "m_mining_power": 1},
      "sunflowerUpgrades": {"d_mine_work_perch": 1, "d_mine_precise_peck": 1},
      "mine": {"highestArea": "5", "collapseLevel": 2, "goldOre": -4,
               "campaign": {"version": 2, "areaDamage": {"01": 3, "2": 7}}}})"),
                        true);
  const MineState& mine = game.state().mine;
  EXPECT_EQ(mine.highestArea, 2);  // a text area is no area: the old counter answers
  EXPECT_EQ(mineGoldOre(mine), 0);
  EXPECT_EQ(toJson(*mine.campaign)["areaDamage"], Json::parse(R"({"2": 7})"));
  EXPECT_FALSE(game.state().upgrades.has("m_pickaxe"));
  // Without a migration marker it is a save from before the cores: two of them, then bars and cores
  // are paid in brute ore.
  EXPECT_EQ(compareAmounts(game.state().resources.bruteOre, 100 + 500 + 2 * 50000), 0);
  UpgradeManager& upgrades = game.upgradeManager();
  EXPECT_EQ(upgrades.getUpgradeCost(*findShopUpgrade("m_mining_power"), 1), Decimal(240));
  EXPECT_EQ(upgrades.getUpgradeCost(*findShopUpgrade("m_ore_value"), 1), Decimal(180));
  EXPECT_EQ(upgrades.getUpgradeCost(*findShopUpgrade("m_charged_strike"), 2), Decimal(4800 * 24));
  EXPECT_TRUE(upgrades.mayBuy("m_charged_strike"));
  EXPECT_FALSE(upgrades.mayBuy("m_rupture"));
  // Area 2 opens the nodes of area 2, not those of area 3.
  EXPECT_TRUE(upgrades.isSunflowerUpgradeUnlocked("d_mine_impact_transfer"));
  EXPECT_FALSE(upgrades.isSunflowerUpgradeUnlocked("d_mine_deep_survey"));
}

TEST(GameMine, GoldNodesSpendGoldOreAllOrNothing) {
  MineGameRig rig;
  Game& game = rig.running();
  game.applyLoadedState(Json::parse(R"({"evolutionCount": 6,
      "sunflowerUpgrades": {"d_mine_work_perch": 1, "d_mine_rich_vein": 1, "d_mine_deep_survey": 1,
                            "d_mine_clean_extraction": 1},
      "mine": {"highestArea": 5, "journeyVersion": 1, "goldOre": 1199}})"),
                        true);
  UpgradeManager& upgrades = game.upgradeManager();
  EXPECT_FALSE(upgrades.purchaseSunflowerUpgrade("d_mine_gold_beacon", true));
  EXPECT_EQ(mineGoldOre(game.state().mine), 1199);
  addMineGoldOre(game.state().mine, 1);
  EXPECT_TRUE(upgrades.purchaseSunflowerUpgrade("d_mine_gold_beacon", true));
  EXPECT_EQ(mineGoldOre(game.state().mine), 0);
  EXPECT_EQ(game.state().sunflowerUpgrades.level("d_mine_gold_beacon"), 1);
}

TEST(GameMine, TheCrowMinesOresThatPayBruteOre) {
  MineGameRig rig;
  Game& game = rig.running();
  game.applyLoadedState(
      Json::parse(R"({"floorOneMineEntranceOpened": true, "mine": {"highestArea": 1, "journeyVersion": 1}})"), true);
  for (int i = 0; i < 600; ++i) game.updateMineOreSystem(0.05);
  const double brute = readAmount(game.state().resources.bruteOre).toNumber();
  EXPECT_GT(brute, 0);
  EXPECT_EQ(compareAmounts(game.state().mine.runBruteOreEarned, game.state().resources.bruteOre), 0);
  EXPECT_GT(game.state().mine.campaign->normalBreaks, 0);
  // The giant of area 1 won: area 2 opens, its first gold is paid once.
  EXPECT_TRUE(game.handleMineGiantDefeated(1));
  EXPECT_EQ(game.state().mine.highestArea, 2);
  EXPECT_EQ(game.state().hatUnlockProgress["mineHighestArea"], 2);
  EXPECT_FALSE(game.handleMineGiantDefeated(1));
}

}  // namespace
}  // namespace qwib
