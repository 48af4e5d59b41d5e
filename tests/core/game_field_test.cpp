// The field inside the running game: a replaced state (an import) brings the
// stations and tab "S" up to date at once, without waiting for a purchase.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/headless/fake_page.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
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

}  // namespace
}  // namespace qwib
