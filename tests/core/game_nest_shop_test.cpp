// The nest tab inside the running game: its button follows the map arrows' record, and
// from a prepared save its buttons buy through the nest manager, the sawmill and the
// breeding lake, patching the tab in place; the sawmill's and the lake's records reach
// the nest's economy through the nest's host.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/headless/fake_page.h"
#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/nest/carpentry_state.h"
#include "game/nest/nest_manager.h"
#include "game/nest/nest_state.h"
#include "game/nest/sawmill_manager.h"
#include "game/nest/sawmill_rules.h"
#include "game/ui/hud/hud.h"
#include "game/ui/nest_breeding/fish_breeding_panel.h"
#include "game/ui/nest_shop/nest_shop_window.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

TEST(GameNestShop, TheTabShowsOnceTheNestWasVisitedAndOpensTheNestShop) {
  FakePage page;
  page.serveSheets();
  Profiler profiler;
  GameOptions options;
  options.profiler = &profiler;
  options.randomSeed = 7;
  Game game(page.browser, std::move(options));
  game.start();
  ASSERT_TRUE(page.finishLoading(game));
  const auto tabShown = [&] { return page.dom.inlineStyle("tab-btn-n", "display") != "none"; };

  game.applyLoadedState(Json::parse(R"({"clickedMapArrows": {"visited_map4": true}})"), true);
  EXPECT_TRUE(tabShown());
  page.dom.click("tab-btn-n");
  page.timers.advance(ShopPanelFrame::kSlideOutMs + ShopPanelFrame::kSlideInMs);
  ASSERT_EQ(game.hud().shop().currentTab(), "N");
  EXPECT_TRUE(page.dom.containsElement("tab-content", "nest-shop-root"));
  EXPECT_FALSE(page.dom.exists("upgrade-tree"));
  EXPECT_FALSE(game.finalizeNestShopPurchase(false));

  page.dom.click("tab-btn-p");
  page.timers.advance(ShopPanelFrame::kSlideOutMs + ShopPanelFrame::kSlideInMs);
  EXPECT_TRUE(page.dom.exists("upgrade-tree"));
  EXPECT_FALSE(page.dom.exists("nest-shop-root"));

  // A save of a nest never visited hides the tab and takes the shop off it.
  page.dom.click("tab-btn-n");
  page.timers.advance(ShopPanelFrame::kSlideOutMs + ShopPanelFrame::kSlideInMs);
  game.applyLoadedState(Json::parse(R"({"clickedMapArrows": {}})"), true);
  EXPECT_FALSE(tabShown());
  EXPECT_EQ(game.hud().shop().currentTab(), "P");
}

constexpr double kNestShopRigNow = 1.7e12;

// A late nest: tier 3 at evolution 6 (the riverside open), twigs and wood to spend, the
// breeding lake bought, and a sawmill record with `forestry` levels.
Json nestShopSave(double forestry, bool lumberyard) {
  Json save = Json::object();
  save["evolutionCount"] = 6;
  save["clickedMapArrows"] = Json{{"visited_map4", true}};
  Json nest = toJson(createDefaultNestState());
  nest["unlocked"] = true;
  nest["tier"] = 3;
  nest["resources"] = Json{{"twigs", 1e9}, {"wood", 1e6}};
  nest["riverside"]["upgrades"]["lumberyard"] = lumberyard ? 1 : 0;
  nest["carpentry"] = Json{{"version", 4},
                           {"production", Json{{"balanceVersion", 6}, {"upgrades", Json{{"forestry", forestry}}}}},
                           {"workbenchLevel", 1}};
  nest["fishBreeding"] = Json{{"unlocked", true}};
  save["nest"] = nest;
  return save;
}

SavedGameRig::Start nestShopStart() {
  SavedGameRig::Start s;
  s.wallClockMs = kNestShopRigNow;
  return s;
}

void openNestTab(SavedGameRig& r) {
  r.page.dom.click("tab-btn-n");
  r.page.timers.advance(ShopPanelFrame::kSlideOutMs + ShopPanelFrame::kSlideInMs);
  ASSERT_EQ(r.game->hud().shop().currentTab(), "N");
  ASSERT_TRUE(r.page.dom.exists("nest-shop-root"));
}

double nestTwigs(Game& game) { return readAmount(game.state().nest.resources["twigs"]).toNumber(); }

std::string nestShopText(SavedGameRig& r, std::string_view id) {
  FakeDom::Node* n = r.page.dom.find(id);
  return n ? n->textContent() : "<missing>";
}

TEST(GameNestShop, TheTabBuysThroughTheManagersAndPatchesInPlace) {
  SavedGameRig r(nestShopSave(0, false), nestShopStart());
  Game& game = *r.game;
  FakeDom& dom = r.page.dom;
  openNestTab(r);

  // A twig level: the same button, patched; the state, the save and the HUD follow.
  FakeDom::Node* twigButton = dom.find("nest-shop-buy-twig-value");
  ASSERT_NE(twigButton, nullptr);
  EXPECT_EQ(nestShopText(r, "nest-shop-level-twig-value"), "0/999");
  const double twigs = nestTwigs(game);
  ASSERT_TRUE(dom.click("nest-shop-buy-twig-value"));
  EXPECT_EQ(game.nestManager()->getTwigValueUpgradeLevel(), 1);
  EXPECT_EQ(game.state().nest.upgrades.at("n_twig_value"), 1);
  EXPECT_LT(nestTwigs(game), twigs);
  EXPECT_EQ(dom.find("nest-shop-buy-twig-value"), twigButton);
  EXPECT_EQ(nestShopText(r, "nest-shop-level-twig-value"), "1/999");
  game.advanceTime(5000);  // the save was asked for; the throttle writes it
  EXPECT_EQ(readAmount(r.storedSave()["nest"]["upgrades"]["n_twig_value"]).toNumber(), 1);

  // A box, likewise.
  FakeDom::Node* boxButton = dom.find("nest-shop-buy-tree-box");
  ASSERT_TRUE(dom.click("nest-shop-buy-tree-box"));
  EXPECT_EQ(game.state().nest.cultivation.treeBoxes.size(), 1u);
  EXPECT_EQ(dom.find("nest-shop-buy-tree-box"), boxButton);
  EXPECT_EQ(nestShopText(r, "nest-shop-level-tree-box"), "1/16");

  // The lumberyard: the riverside building opens the sawmill's view.
  EXPECT_FALSE(dom.exists("nest-shop-item-sawmill-timber"));
  ASSERT_TRUE(dom.click("nest-shop-buy-riverside-lumberyard"));
  EXPECT_EQ(game.state().nest.riverside.upgrades.lumberyard, 1);
  EXPECT_TRUE(r.page.dom.containsElement("nest-shop-panel-owned", "nest-shop-item-riverside-lumberyard"));

  // A sawmill level, paid in wood.
  ASSERT_TRUE(dom.exists("nest-shop-buy-sawmill-timber"));
  const double wood = readAmount(game.state().nest.resources["wood"]).toNumber();
  ASSERT_TRUE(dom.click("nest-shop-buy-sawmill-timber"));
  EXPECT_EQ(game.state().nest.carpentry["production"]["upgrades"]["timber"], 1);
  EXPECT_LT(readAmount(game.state().nest.resources["wood"]).toNumber(), wood);
  EXPECT_EQ(nestShopText(r, "nest-shop-level-sawmill-timber").substr(0, 2), "1/");
  EXPECT_EQ(r.game->nestShopWindow()->builds(), 1);
}

TEST(GameNestShop, AStaleLevelOrAForgedIdChangesNothing) {
  SavedGameRig r(nestShopSave(0, true), nestShopStart());
  Game& game = *r.game;
  FakeDom& dom = r.page.dom;
  openNestTab(r);
  ASSERT_TRUE(dom.exists("nest-shop-buy-sawmill-timber"));

  // The nest moved on after the tab drew its levels: the click carries the old one.
  ASSERT_TRUE(game.nestManager()->purchaseTwigValueUpgrade());
  game.copyNestIntoState();
  Json before = toJson(game.state().nest);
  dom.click("nest-shop-buy-twig-value");
  EXPECT_EQ(toJson(game.state().nest), before);
  EXPECT_EQ(game.nestManager()->getTwigValueUpgradeLevel(), 1);
  // The refresh after the refusal shows the new level.
  EXPECT_EQ(nestShopText(r, "nest-shop-level-twig-value"), "1/999");
  ASSERT_TRUE(game.sawmillManager().purchaseSawmillUpgrade("timber", 0, false));
  game.copyNestIntoState();
  before = toJson(game.state().nest);
  dom.click("nest-shop-buy-sawmill-timber");
  EXPECT_EQ(toJson(game.state().nest), before);
  EXPECT_EQ(nestShopText(r, "nest-shop-level-sawmill-timber").substr(0, 2), "1/");

  // Buttons relabelled with another row's id or an action the tab does not list.
  dom.setAttribute("nest-shop-buy-riverside-pollinator", "data-nest-riverside-buy", "compost");
  dom.click("nest-shop-buy-riverside-pollinator");
  dom.setAttribute("nest-shop-buy-tree-box", "data-nest-shop-action", "watering-well");
  dom.click("nest-shop-buy-tree-box");
  dom.setAttribute("nest-shop-buy-sawmill-timber", "data-nest-carpentry-buy", "expansion");
  dom.click("nest-shop-buy-sawmill-timber");
  EXPECT_EQ(toJson(game.state().nest), before);
}

TEST(GameNestShop, TheLakeViewShowsTheBreedingPanelOnce) {
  Json save = nestShopSave(0, false);
  save["fishInventory"] = Json::array({Json{{"fishId", "fish_silver"}, {"count", 1}},
                                       Json{{"fishId", "perch_dark_green"}, {"count", 1}}});
  SavedGameRig r(save, nestShopStart());
  FakeDom& dom = r.page.dom;
  openNestTab(r);
  ASSERT_TRUE(dom.click("nest-shop-view-tab-breeding"));
  EXPECT_EQ(r.game->nestShopWindow()->view(), "breeding");
  ASSERT_TRUE(dom.containsElement("nest-shop-panel-breeding", NEST_BREEDING_PANEL_ID));
  EXPECT_EQ(dom.queryIds("[data-nest-breeding-slot=\"1\"]").size(), 1u);
  ASSERT_TRUE(dom.click("nest-breeding-slot-1"));
  EXPECT_EQ(dom.queryIds("#" + std::string(NEST_BREEDING_PICKER_ID)).size(), 1u);
  EXPECT_NE(FakeDom::findFirst(*dom.find(NEST_BREEDING_PICKER_ID),
                               [](FakeDom::Node& n) { return n.attribute("data-nest-breeding-fish") == "fish_silver"; }),
            nullptr);
  // The shop's own refresh keeps the panel as it is (one picker, still open).
  r.game->updateUpgradeTree(true);
  EXPECT_EQ(dom.queryIds("#" + std::string(NEST_BREEDING_PICKER_ID)).size(), 1u);
  // Away to another tab and back: the new container is drawn whole.
  dom.click("tab-btn-p");
  r.page.timers.advance(ShopPanelFrame::kSlideOutMs + ShopPanelFrame::kSlideInMs);
  openNestTab(r);
  dom.click("nest-shop-view-tab-breeding");
  EXPECT_EQ(dom.queryIds("[data-nest-breeding-slot=\"1\"]").size(), 1u);
}

TEST(GameNestShop, TheSawmillsTwigFactorReachesTheNestsMultiplier) {
  SavedGameRig plain(nestShopSave(0, true), nestShopStart());
  SavedGameRig forested(nestShopSave(5, true), nestShopStart());
  const double factor = sawmillTwigFactor(5, 0, 0);
  ASSERT_GT(factor, 1);
  EXPECT_DOUBLE_EQ(forested.game->nestManager()->getResourceMultiplier(),
                   plain.game->nestManager()->getResourceMultiplier() * factor);
}

TEST(GameNestShop, AFelledTreeWithTheLumberyardPaysWoodIntoTheNest) {
  for (bool lumberyard : {false, true}) {
    SavedGameRig r(nestShopSave(0, lumberyard), nestShopStart());
    Game& game = *r.game;
    game.currentMap = map_id::kNest;
    game.worldWidth = 1600;
    game.worldHeight = 2112;
    game.advanceTime(120000);  // the forest grows
    game.currentMap = map_id::kMeadow;
    const double wood = game.nestManager()->getNestWood();
    ASSERT_GT(game.nestManager()->applyBackgroundCompanionDamageHits(1e6), 0);
    game.copyNestIntoState();
    // The wood is the nest's, and the state's copy follows.
    if (lumberyard) {
      EXPECT_GT(game.nestManager()->getNestWood(), wood);
    } else {
      EXPECT_EQ(game.nestManager()->getNestWood(), wood);
    }
    EXPECT_EQ(readAmount(game.state().nest.resources["wood"]).toNumber(), game.nestManager()->getNestWood());
  }
}

TEST(GameNestShop, AnOlderSawmillRecordIsRefundedIntoTheNestOnce) {
  Json save = nestShopSave(0, true);
  save["nest"]["carpentry"] = Json{{"version", 1}, {"sawbenchLevel", 1}, {"toolSupportLevel", 1}};
  SavedGameRig r(save, nestShopStart());
  Game& game = *r.game;
  const double wood = retiredProjectWood(1, 150, 300) + retiredProjectWood(1, 300, 1200);
  ASSERT_GT(wood, 0);
  EXPECT_EQ(game.nestManager()->getNestWood(), 1e6 + wood);
  EXPECT_EQ(game.nestManager()->getNestTwigs(), 1e9 + 5000000);
  EXPECT_EQ(game.state().nest.carpentry["version"], CARPENTRY_VERSION);
  EXPECT_EQ(game.state().nest.carpentry["toolSupportLevel"], 0);
  // The converted record pays nothing more, in this game or the next one loaded from its save.
  game.copyNestIntoState();
  EXPECT_EQ(game.nestManager()->getNestWood(), 1e6 + wood);
  game.save(true);
  SavedGameRig again(r.storedSave(), nestShopStart());
  EXPECT_EQ(again.game->nestManager()->getNestWood(), 1e6 + wood);
}

TEST(GameNestShop, TheNurseryShortensTheEggThatIsForming) {
  Json save = nestShopSave(0, false);
  const double hatchAt = kNestShopRigNow + 400000;
  save["nest"]["fishBreeding"]["incubation"] =
      Json{{"parentAId", "fish_silver"}, {"parentBId", "perch_dark_green"}, {"dominantParentId", "fish_silver"},
           {"resultRarity", "uncommon"}, {"resultShiny", false}, {"startedAt", hatchAt - 1200000},
           {"hatchAt", hatchAt}, {"baseDurationMs", 1200000}, {"monetaCost", 0}};
  SavedGameRig r(save, nestShopStart());
  Game& game = *r.game;
  openNestTab(r);
  const double now = r.page.timers.wallClockMs();
  ASSERT_TRUE(r.page.dom.click("nest-shop-buy-riverside-nursery"));
  EXPECT_EQ(game.state().nest.riverside.upgrades.nursery, 1);
  const Json& egg = game.state().nest.fishBreeding["incubation"];
  EXPECT_DOUBLE_EQ(egg["hatchAt"].get<double>(), now + (hatchAt - now) * 0.75);
  EXPECT_DOUBLE_EQ(egg["baseDurationMs"].get<double>(), 900000);
  EXPECT_DOUBLE_EQ(egg["startedAt"].get<double>(), egg["hatchAt"].get<double>() - 900000);
  // The lake's own copy took the shorter egg: a later change keeps it.
  game.fishBreedingManager().getFishBreedingShopSnapshot();
  EXPECT_DOUBLE_EQ(game.state().nest.fishBreeding["incubation"]["hatchAt"].get<double>(),
                   now + (hatchAt - now) * 0.75);
}

}  // namespace
}  // namespace qwib
