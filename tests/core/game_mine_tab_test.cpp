// The mine tab and the treasure room inside the running game: tab M shows with the
// mine, is marked new until clicked, refuses a click while hidden, opens on arrival
// in the mine from the secret room, and buys "m_mining_power" with brute ore; the
// treasure room's cards are drawn there only and bought on release.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/headless/fake_page.h"
#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/mine_stations.h"
#include "game/mine/mine_state.h"
#include "game/render/render_context.h"
#include "game/ui/hud/hud.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

struct MineTabGameRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  MineTabGameRig() { page.serveSheets(); }
  Game& running() {
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 5;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
    return *game;
  }
  bool tabShown() { return game->mineShopTabVisible(); }
  bool badgeShown() { return !page.dom.getAttribute("tab-badge-m", "hidden").has_value(); }
  void settle() { page.timers.advance(ShopPanelFrame::kSlideOutMs + ShopPanelFrame::kSlideInMs); }
};

TEST(GameMineTab, TheTabShowsWithTheMineIsNewUntilClickedAndBuysMiningPower) {
  MineTabGameRig rig;
  Game& game = rig.running();
  game.advanceTime(300);
  EXPECT_FALSE(rig.tabShown());
  // Hidden, its button takes no click, forged or not.
  rig.page.dom.click("tab-btn-m");
  EXPECT_EQ(game.hud().shop().currentTab(), "P");
  EXPECT_FALSE(game.state().hasSeenMineTab);

  game.applyLoadedState(Json::parse(R"({"resources": {"bruteOre": 1000}})"), true);
  game.advanceTime(300);
  EXPECT_TRUE(rig.tabShown());
  EXPECT_TRUE(rig.page.dom.hasClass("tab-btn-m", "tab-unlock"));
  EXPECT_TRUE(rig.badgeShown());

  rig.page.dom.click("tab-btn-m");
  rig.settle();
  EXPECT_EQ(game.hud().shop().currentTab(), "M");
  EXPECT_TRUE(game.state().hasSeenMineTab);
  EXPECT_FALSE(rig.page.dom.hasClass("tab-btn-m", "tab-unlock"));
  EXPECT_FALSE(rig.badgeShown());
  ASSERT_TRUE(rig.page.dom.exists("upgrade-node-m_mining_power"));
  EXPECT_FALSE(rig.page.dom.exists("upgrade-node-m_rupture"));

  // The mine's own price: 240 brute ore for the second level.
  const double held = readAmount(game.state().resources.bruteOre).toNumber();  // the crow mines meanwhile
  rig.page.dom.click("upgrade-buy-m_mining_power");
  EXPECT_EQ(game.state().upgrades.level("m_mining_power"), 2);
  EXPECT_DOUBLE_EQ(held - readAmount(game.state().resources.bruteOre).toNumber(), 240);
  // The effect column shows the crow's peck at the mine's figures: 1 → 1.1.
  const auto* effect = rig.page.dom.find("upgrade-effect-m_mining_power");
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->textContent(), "1.1 \u2192 1.2");

  // Precise Peck reveals the charged strike: the tab is new again until opened.
  rig.page.dom.click("tab-btn-p");
  game.state().mine.highestArea = 1;
  game.state().sunflowerUpgrades.set("d_mine_work_perch", 1);
  game.state().resources.bruteOre = 20000;
  ASSERT_TRUE(game.upgradeManager().purchaseSunflowerUpgrade("d_mine_precise_peck", true));
  EXPECT_TRUE(rig.badgeShown());
  rig.page.dom.click("tab-btn-m");
  rig.settle();
  EXPECT_FALSE(rig.badgeShown());
  EXPECT_TRUE(rig.page.dom.exists("upgrade-node-m_charged_strike"));
}

TEST(GameMineTab, ArrivingInTheMineFromTheSecretRoomOpensTheTab) {
  MineTabGameRig rig;
  Game& game = rig.running();
  game.applyLoadedState(Json::parse(R"({"floorOneMineEntranceOpened": true, "isShopMinimized": true})"), true);
  game.currentMap = map_id::kSecretRoom1;
  game.advanceTime(50);
  EXPECT_NE(game.hud().shop().currentTab(), "M");
  game.currentMap = map_id::kMineRoom;
  game.advanceTime(50);
  EXPECT_EQ(game.hud().shop().currentTab(), "M");
  EXPECT_TRUE(game.state().hasSeenMineTab);
  EXPECT_FALSE(game.hud().shop().openShopTab().empty()) << "the minimised shop reopens";
  EXPECT_TRUE(rig.tabShown());

  // Back and forth through other rooms does not force the tab again.
  game.hud().shop().switchShopTab("P");
  game.currentMap = map_id::kMineTreasureRoom;
  game.advanceTime(50);
  game.currentMap = map_id::kMineRoom;
  game.advanceTime(50);
  EXPECT_EQ(game.hud().shop().currentTab(), "P");
}

TEST(GameMineTab, TheTreasureRoomShowsTheMineCardsAndBuysTheFreeRootOnRelease) {
  MineTabGameRig rig;
  Game& game = rig.running();
  game.applyLoadedState(Json::parse(R"({"floorOneMineEntranceOpened": true,
      "mine": {"highestArea": 1, "journeyVersion": 1}})"),
                        true);
  RenderContext c;
  game.fillMineTreasureStationsContext(c);
  EXPECT_EQ(c.mineStations, nullptr) << "only in the treasure room";
  game.currentMap = map_id::kMineTreasureRoom;
  game.fillMineTreasureStationsContext(c);
  ASSERT_NE(c.mineStations, nullptr);
  EXPECT_EQ(c.mineStations->freeChoiceCaption, "Your first treasure is free!");
  EXPECT_EQ(c.mineStations->card("d_mine_work_perch", true).status, "FREE");

  MineStations* stations = game.mineTreasureStations();
  ASSERT_NE(stations, nullptr);
  const UpgradeStation* root = stations->find("d_mine_work_perch");
  ASSERT_NE(root, nullptr);
  // A press that became a drag buys nothing; a plain release does.
  ASSERT_TRUE(game.pressMineStation(root->centreX(), root->centreY()));
  game.releaseMineStation(true);
  EXPECT_EQ(game.state().sunflowerUpgrades.level("d_mine_work_perch"), 0);
  ASSERT_TRUE(game.pressMineStation(root->centreX(), root->centreY()));
  game.releaseMineStation(false);
  EXPECT_EQ(game.state().sunflowerUpgrades.level("d_mine_work_perch"), 1);
  EXPECT_TRUE(game.state().mine.campaign->freeTreasureClaimed);
  game.fillMineTreasureStationsContext(c);
  EXPECT_TRUE(c.mineStations->freeChoiceCaption.empty());

  // A card still hidden takes no press; off the treasure room no card does.
  const UpgradeStation* hidden = stations->find("d_mine_impact_transfer");
  EXPECT_FALSE(game.pressMineStation(hidden->centreX(), hidden->centreY()));
  game.currentMap = map_id::kMineRoom;
  const UpgradeStation* peck = stations->find("d_mine_precise_peck");
  EXPECT_FALSE(game.pressMineStation(peck->centreX(), peck->centreY()));
}

}  // namespace
}  // namespace qwib
