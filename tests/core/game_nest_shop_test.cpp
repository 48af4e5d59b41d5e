// The nest tab inside the running game: its button follows the map arrows'
// record, and opening it fills the shop's content with the nest shop.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/headless/fake_page.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/ui/hud/hud.h"
#include "game/ui/nest_shop/nest_shop_window.h"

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
  // Until the nest's managers answer, nothing is offered and nothing can be bought.
  EXPECT_FALSE(page.dom.exists("nest-shop-item-twig-value"));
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

}  // namespace
}  // namespace qwib
