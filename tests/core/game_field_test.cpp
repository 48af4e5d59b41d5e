// The field inside the running game: a replaced state (an import) brings the
// stations and tab "S" up to date at once, without waiting for a purchase; the
// nodes that change a shop tab's rows raise that tab's badge.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/headless/fake_page.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/field/sunflower_field.h"
#include "game/ui/hud/hud.h"

namespace qwib {
namespace {

struct FieldGameRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  FieldGameRig() { page.serveSheets(); }
  Game& running() {
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
    return *game;
  }
};

TEST(GameField, AnImportedStateRefreshesTheStationsAndTheSeedTab) {
  FieldGameRig rig;
  Game& game = rig.running();
  SunflowerField& field = game.sunflowerField();
  EXPECT_FALSE(field.seedTab().visible());
  const int before = field.stations().generation();

  game.applyLoadedState(Json::parse(R"({"resources": {"popcorn": 5}, "rebirthCount": 1,
      "sunflowerUpgrades": {"d_sunflower_machine": 1}})"),
                        true);
  EXPECT_GT(field.stations().generation(), before) << "the renderer lays the stations out again";
  EXPECT_TRUE(field.seedTab().visible());
  game.hud().shop().switchShopTab("S");
  ASSERT_EQ(game.hud().shop().currentTab(), "S");

  // A save without the machine hides the tab, and the shop leaves it.
  game.applyLoadedState(Json::parse(R"({"resources": {"popcorn": 5}, "sunflowerUpgrades": {}})"), true);
  EXPECT_FALSE(field.seedTab().visible());
  EXPECT_EQ(game.hud().shop().currentTab(), "P");
}

TEST(GameField, NodesThatChangeAShopTabsRowsRaiseItsBadgeUntilItIsOpened) {
  FieldGameRig rig;
  Game& game = rig.running();
  game.applyLoadedState(Json::parse(R"({"resources": {"goldenFeathers": 2000000}, "rebirthCount": 1,
      "hasSeenSeedTab": true, "sunflowerUpgrades": {"d_sunflower_machine": 1, "d_swift_wings": 1}})"),
                        true);
  const struct {
    const char* node;
    const char* tab;
    const char* badge;
    const char* level;  // the row the node changed, as its tab then shows it
    const char* text;
  } cases[] = {
      {"d_seed_multiplier_unlocker", "S", "tab-badge-s", "upgrade-level-s_more_seeds", "1/999"},  // revealed
      {"d_pop_max_lvl", "PR", "tab-badge-pr", "upgrade-level-pr_popcorn_mult", "1/9"},            // +2 levels
  };
  const auto badgeShown = [&](const char* id) { return !rig.page.dom.getAttribute(id, "hidden").has_value(); };
  for (const auto& c : cases) {
    EXPECT_FALSE(badgeShown(c.badge)) << c.node;
    ASSERT_TRUE(game.upgradeManager().purchaseSunflowerUpgrade(c.node)) << c.node;
    EXPECT_TRUE(badgeShown(c.badge)) << c.node;
    game.hud().shop().switchShopTab(c.tab);
    rig.page.timers.advance(ShopPanelFrame::kSlideOutMs + ShopPanelFrame::kSlideInMs);
    EXPECT_FALSE(badgeShown(c.badge)) << c.node;
    const auto* level = rig.page.dom.find(c.level);
    ASSERT_TRUE(level) << c.node;
    EXPECT_EQ(level->textContent(), c.text) << c.node;
  }
}

TEST(GameField, TheEchoSpawnEffectPlaysOnTheEchoFieldOnlyAndEndsWithItsFrames) {
  FieldGameRig rig;
  Game& game = rig.running();
  const auto effects = [&] {
    const Json scene = Json::parse(game.renderGameToText())["echoFieldScene"];
    return scene.is_null() ? Json() : scene["spawnEffects"];
  };
  game.playEchoSpawnEffect(400, 300);  // on the meadow: nothing plays
  game.currentMap = 30;
  EXPECT_EQ(effects(), Json::array());
  game.playEchoSpawnEffect(400, 300);
  ASSERT_EQ(effects().size(), 1u);
  EXPECT_EQ(effects()[0]["frame"], 0);
  game.advanceTime(300);  // 18 steps of 0.016 s: the fourth frame
  ASSERT_EQ(effects().size(), 1u);
  EXPECT_EQ(effects()[0]["frame"], 3);
  game.advanceTime(300);  // six frames of 0.08 s are over
  EXPECT_EQ(effects(), Json::array());
}

}  // namespace
}  // namespace qwib
