// The giant challenge in the running game on the fake page: the cart starts a ride, a paused run
// holds the giant's clock, the time-out collapses the room (with its class) and puts the party
// back beside the ore; a win opens the next area and a 60 s wait; leaving the mine cancels.
#include <gtest/gtest.h>

#include <cmath>

#include "game/browser/fake/fake_timers.h"
#include "game/core/game.h"
#include "game/core/main_loop.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/expedition_run.h"
#include "game/render/render_context.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

const Json kJourneyMineSave = Json::parse(R"({"evolutionCount": 3, "floorOneMineEntranceOpened": true,
  "hasSeenMineTutorial": true, "hasSeenQwibsmithIntro": true,
  "parrot": {"unlocked": true}, "expedition": {"unlocked": true, "saveVersion": 3},
  "mine": {"highestArea": 1, "journeyVersion": 1}})");

struct MineRoom {
  explicit MineRoom(const Json& save = kJourneyMineSave) : rig(save, {true, 100}), game(*rig.game) {
    EXPECT_TRUE(game.expeditionManager().startRun({}));
    rig.slide();
    game.currentMap = map_id::kMineRoom;
    game.state().player.x = 420;
    game.state().player.y = 540;
    game.advanceTime(200);  // an ore stands
  }
  // Clicks the cart's middle (its line comes from the journey's layout).
  bool clickCart() {
    const MineJourneyLayout& l = game.mineJourney().layout();
    return game.tryHandleMineCartInteraction(MineJourney::kCartX, l.cartY - 10);
  }
  void runUntilBossRoom() {
    for (int i = 0; i < 100 && !(game.mineJourney().isBossRoom() && !game.mineJourney().isTransitioning()); ++i)
      game.advanceTime(100);
  }
  bool collapseClass() { return rig.page.dom.hasClass("game-container", "mine-collapse-active"); }
  SavedGameRig rig;
  Game& game;
};

TEST(GameMineJourney, TheCartRidesToTheGiantAndTheClockHoldsWhilePaused) {
  MineRoom room;
  Game& game = room.game;
  ASSERT_FALSE(game.mineOreSystem().ores.empty());
  const int oreId = game.mineOreSystem().ores.front().id;
  EXPECT_FALSE(game.tryHandleMineCartInteraction(MineJourney::kCartX, 100)) << "a click beside the cart";
  ExpeditionRun* run = game.expeditionManager().getActiveRun();
  ASSERT_NE(run, nullptr);
  run->isPaused = true;
  EXPECT_FALSE(room.clickCart()) << "a paused run leaves the cart alone";
  EXPECT_FALSE(game.isMineChallengeActive());
  run->isPaused = false;
  ASSERT_TRUE(room.clickCart());
  EXPECT_TRUE(game.isMineChallengeActive());
  EXPECT_TRUE(game.isTransitioning);
  EXPECT_TRUE(room.clickCart()) << "a click mid-trip is swallowed";
  // Once the cart rolls, the pigeon is drawn in it while its world position waits at the seat.
  RenderContext view;
  for (int i = 0; i < 200; ++i) {
    game.advanceTime(16);
    game.fillMineJourneyView(view);
    if (view.mineJourney && view.mineJourney->state.cartX > MineJourney::kCartX + 50) break;
  }
  ASSERT_TRUE(view.mineJourney);
  EXPECT_TRUE(view.mineJourney->state.player.seated);
  EXPECT_NEAR(view.playerX - game.state().player.x, view.mineJourney->state.cartX - MineJourney::kCartX, 1e-6);
  EXPECT_TRUE(view.mineJourney->label.empty());
  room.runUntilBossRoom();
  ASSERT_TRUE(game.mineJourney().isBossRoom());
  EXPECT_FALSE(game.isTransitioning);
  ASSERT_EQ(game.mineOreSystem().ores.size(), 1u);
  EXPECT_TRUE(game.mineOreSystem().ores.front().boss);
  EXPECT_GT(game.mineJourney().bossSecondsLeft(), 59);

  // A 5 s page stall reaches the loop as one late tick: it costs the fight at most 0.1 s.
  FakeTimers& timers = room.rig.page.timers;
  game.loop().logicLoop(timers.now());
  const double beforeStall = game.mineJourney().bossSecondsLeft();
  timers.setNow(timers.now() + 5000);
  game.loop().logicLoop(timers.now());
  EXPECT_GT(beforeStall - game.mineJourney().bossSecondsLeft(), 0);
  EXPECT_LE(beforeStall - game.mineJourney().bossSecondsLeft(), 0.1 + 1e-9);
  const double left = game.mineJourney().bossSecondsLeft();

  run->isPaused = true;
  const double hp = game.mineOreSystem().ores.front().hitsRemaining;
  game.advanceTime(5000);
  EXPECT_DOUBLE_EQ(game.mineJourney().bossSecondsLeft(), left) << "a paused run uses none of the 60 s";
  EXPECT_DOUBLE_EQ(game.mineOreSystem().ores.front().hitsRemaining, hp);
  run->isPaused = false;

  // Abandoning rides back to the same ore, with no wait for the next try.
  ASSERT_TRUE(room.clickCart());
  for (int i = 0; i < 100 && game.isMineChallengeActive(); ++i) game.advanceTime(100);
  EXPECT_FALSE(game.isMineChallengeActive());
  EXPECT_FALSE(game.isTransitioning);
  ASSERT_FALSE(game.mineOreSystem().ores.empty());
  EXPECT_EQ(game.mineOreSystem().ores.front().id, oreId);
  EXPECT_EQ(game.state().mine.bossRespawnAt.value_or(0), 0);
  EXPECT_TRUE(room.clickCart());
  EXPECT_TRUE(game.isMineChallengeActive());
}

TEST(GameMineJourney, TheTimeOutCollapsesTheRoomAndReturnsThePartyInTheDark) {
  MineRoom room;
  Game& game = room.game;
  ASSERT_TRUE(room.clickCart());
  room.runUntilBossRoom();
  // The crow cannot beat an area-1 giant alone in a minute.
  for (int i = 0; i < 700 && !game.mineJourney().isCollapsing(); ++i) game.advanceTime(100);
  ASSERT_TRUE(game.mineJourney().isCollapsing());
  EXPECT_TRUE(room.collapseClass());
  EXPECT_TRUE(game.isTransitioning);
  EXPECT_FALSE(game.mineJourney().canDamageBoss());
  EXPECT_TRUE(room.clickCart()) << "swallowed mid-collapse";
  EXPECT_TRUE(game.mineJourney().isCollapsing());
  for (int i = 0; i < 40 && game.mineJourney().isCollapsing(); ++i) game.advanceTime(100);
  EXPECT_FALSE(game.mineJourney().isActive());
  EXPECT_FALSE(room.collapseClass());
  EXPECT_FALSE(game.isTransitioning);
  ASSERT_FALSE(game.mineOreSystem().ores.empty());
  EXPECT_FALSE(game.mineOreSystem().ores.front().boss);
  const MineOreSystem::Box box = MineOreSystem::oreBox(game.mineOreSystem().ores.front());
  EXPECT_LT(game.state().player.x, box.left) << "the pigeon stands beside the ore";
  EXPECT_EQ(game.state().mine.highestArea, 1) << "a time-out opens nothing";
}

TEST(GameMineJourney, AWinOpensTheNextAreaAndAWaitThatHostileSavesCannotStretch) {
  MineRoom room;
  Game& game = room.game;
  ASSERT_TRUE(room.clickCart());
  room.runUntilBossRoom();
  game.mineOreSystem().ores.front().hitsRemaining = 1;  // one peck from the end
  for (int i = 0; i < 40 && game.mineJourney().isBossRoom() && !game.mineJourney().outcome(); ++i)
    game.advanceTime(100);
  EXPECT_EQ(game.state().mine.highestArea, 2);
  ASSERT_TRUE(game.mineJourney().outcome());
  EXPECT_EQ(*game.mineJourney().outcome(), "victory");
  const double now = room.rig.page.timers.wallClockMs();
  EXPECT_NEAR(game.state().mine.bossRespawnAt.value_or(0), now + 60000, 1000);
  for (int i = 0; i < 100 && game.isMineChallengeActive(); ++i) game.advanceTime(100);
  EXPECT_FALSE(room.clickCart() && game.isMineChallengeActive()) << "the giant is not back yet";
  EXPECT_FALSE(game.isMineChallengeActive());

  // A save that puts the wait years ahead is cut to a minute at the next step.
  game.state().mine.bossRespawnAt = now + 3e10;
  game.advanceTime(16);
  EXPECT_LE(game.state().mine.bossRespawnAt.value_or(0), room.rig.page.timers.wallClockMs() + 60000);
}

TEST(GameMineJourney, LeavingTheMineCancelsAndRestoresTheOres) {
  MineRoom room;
  Game& game = room.game;
  const int oreId = game.mineOreSystem().ores.front().id;
  ASSERT_TRUE(room.clickCart());
  room.runUntilBossRoom();
  game.currentMap = map_id::kSecretRoom1;
  game.advanceTime(16);
  EXPECT_FALSE(game.isMineChallengeActive());
  EXPECT_FALSE(game.isTransitioning);
  ASSERT_FALSE(game.mineOreSystem().ores.empty());
  EXPECT_EQ(game.mineOreSystem().ores.front().id, oreId);
}

// A pigeon evolution in the giant's room ends the challenge and gives the game back its input.
TEST(GameMineJourney, AnEvolutionMidChallengeCancelsIt) {
  MineRoom room;
  Game& game = room.game;
  ASSERT_TRUE(room.clickCart());
  room.runUntilBossRoom();
  ASSERT_TRUE(game.mineJourney().isBossRoom());
  game.onEvolutionReset();
  EXPECT_FALSE(game.isMineChallengeActive());
  EXPECT_FALSE(game.isTransitioning);
  EXPECT_FALSE(room.collapseClass());
}

}  // namespace
}  // namespace qwib
