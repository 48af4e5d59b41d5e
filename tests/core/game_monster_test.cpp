// The castle monster's feeding in the running game: the feed button's press and
// hold, what stops it, and the fed counters in the save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/amounts.h"
#include "game/companions/monster_feeding.h"
#include "game/companions/monster_manager.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

struct CastleRig {
  FakePage page;
  Profiler profiler;
  std::unique_ptr<Game> game;

  Game& running() {
    page.serveSheets();
    GameOptions options;
    options.profiler = &profiler;
    options.randomSeed = 7;
    game = std::make_unique<Game>(page.browser, std::move(options));
    game->start();
    EXPECT_TRUE(page.finishLoading(*game));
    return *game;
  }
  // On the castle, talked to, holding `popcorn`.
  Game& castle(double popcorn) {
    Game& g = running();
    g.currentMap = map_id::kCastle;
    g.state().hasTalkedToMonster = true;
    g.state().resources.set("popcorn", toStoredAmount(Decimal(popcorn)));
    return g;
  }
  bool pressFeedButton() {
    const RenderRect b = game->getCastleFeedButtonBounds();
    return game->handleCastlePointerDown(b.x + b.w / 2, b.y + b.h / 2);
  }
  double popcorn() { return readAmount(*game->state().resources.find("popcorn")).toNumber(); }
  double fed() { return readAmount(game->state().monsterPopcornFed).toNumber(); }
  Json storedSave() { return parseSaveJson(page.storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)]); }
};

TEST(MonsterFeeding, APressFeedsOnePercentAndHoldingFeedsTenPercentASecond) {
  CastleRig rig;
  Game& game = rig.castle(5e6);
  EXPECT_TRUE(game.steps().has(UpdateStepId::HoldToFeed));
  ASSERT_TRUE(rig.pressFeedButton());
  EXPECT_TRUE(game.monsterFeeding().isHoldingFeed);
  EXPECT_EQ(rig.fed(), 1e5);  // 1 % of the 10^7 evolution 0 asks
  const double simulated = game.time();
  game.advanceTime(1000);
  const double seconds = game.time() - simulated;
  EXPECT_NEAR(rig.fed(), 1e5 + 1e6 * seconds, 1);
  EXPECT_NEAR(rig.popcorn() + rig.fed(), 5e6, 1);  // moved, not made
  EXPECT_NEAR(game.state().monsterFeedProgress, rig.fed() / 1e5, 1e-6);

  game.releaseHeldActions();
  const double fed = rig.fed();
  game.advanceTime(1000);
  EXPECT_EQ(rig.fed(), fed);

  // Holding on with half the need held fills to that half and stops there.
  ASSERT_TRUE(rig.pressFeedButton());
  game.advanceTime(10000);
  EXPECT_NEAR(rig.fed(), 5e6, 1e-3);
  EXPECT_EQ(rig.popcorn(), 0);
  EXPECT_NEAR(game.state().monsterFeedProgress, 50, 1e-6);
}

TEST(MonsterFeeding, TheCountersAreSavedAndAReloadKeepsThem) {
  CastleRig rig;
  Game& game = rig.castle(2e6);
  ASSERT_TRUE(rig.pressFeedButton());
  game.advanceTime(500);
  game.releaseHeldActions();
  const double fed = rig.fed();
  ASSERT_GT(fed, 1e5);
  game.save(true);
  const Json stored = rig.storedSave();
  EXPECT_NEAR(readAmount(stored["monsterPopcornFed"]).toNumber(), fed, 1e-6);
  EXPECT_NEAR(stored["monsterFeedProgress"].get<double>(), fed / 1e5, 1e-6);

  CastleRig reloaded;
  reloaded.page.storage.area(StorageArea::Local).items = rig.page.storage.area(StorageArea::Local).items;
  Game& again = reloaded.running();
  EXPECT_NEAR(reloaded.fed(), fed, 1e-6);
  EXPECT_NEAR(again.monsterManager().getEvolutionProgress(), fed / 1e5, 1e-6);
}

TEST(MonsterFeeding, NothingIsFedWhereTheButtonDoesNotFeed) {
  struct Case {
    const char* name;
    int map;
    bool talked;
    double evolution;
    double alreadyFed;
  };
  const Case cases[] = {
      {"another map", map_id::kMeadow, true, 0, 0},
      {"before the first talk", map_id::kCastle, false, 0, 0},
      {"evolution 5 needs no feeding", map_id::kCastle, true, 5, 0},
      {"full progress", map_id::kCastle, true, 0, 1e7},
  };
  for (const Case& c : cases) {
    CastleRig rig;
    Game& game = rig.castle(5e6);
    game.currentMap = c.map;
    game.state().hasTalkedToMonster = c.talked;
    game.state().evolutionCount = c.evolution;
    game.state().monsterPopcornFed = c.alreadyFed;
    rig.pressFeedButton();
    game.advanceTime(1000);
    EXPECT_FALSE(game.monsterFeeding().isHoldingFeed) << c.name;
    EXPECT_EQ(rig.popcorn(), 5e6) << c.name;
    EXPECT_EQ(game.state().evolutionCount, c.evolution) << c.name;  // no evolution without d_unlock_evolve
  }
}

TEST(MonsterFeeding, TheFirstClickOnTheMonsterIsTheTalkAndIsSaved) {
  CastleRig rig;
  Game& game = rig.running();
  game.currentMap = map_id::kCastle;
  const RenderRect b = game.getCastleFeedButtonBounds();
  EXPECT_FALSE(game.handleCastlePointerDown(b.x + 1, b.y + 1));  // no button before the talk
  ASSERT_TRUE(game.handleCastlePointerDown(1138, 553));
  EXPECT_TRUE(game.state().hasTalkedToMonster);
  EXPECT_EQ(rig.storedSave()["hasTalkedToMonster"], true);
  EXPECT_FALSE(game.handleCastlePointerDown(1138, 553));  // afterwards the monster's click is not taken
}

}  // namespace
}  // namespace qwib
