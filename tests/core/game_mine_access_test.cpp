// Reaching the mine in the running game: the entrance breaks under the parrot and opens
// the way down, the mine room resets its zoom and plays its lines once, old saves with
// mine progress find the entrance open, and an evolution resets the mine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/base/amounts.h"
#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "game/mine/mine_state.h"
#include "game/mine/mine_treasure_view.h"
#include "game/story/dialogue_manager.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Follows the way to the mine through a real run: a save is built, a floor-1 run enters the secret
// room, and the entrance is clicked by world coordinates. The save builder patches a fixed
// template, where an "add" on an existing member replaces it, so the beak's rarity and level are
// overwritten while reqwibCount is newly created. Map changes need slide() and advanceTime() in
// turn. The waiting loops are bounded, so a change that never comes fails the assertion behind the
// loop instead of hanging the test.
Json strongParrotSave(double reqwibs, const char* beakRarity, double beakLevel) {
  return Json::parse(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5,
      "hasSeenQwibsmithIntro": true,
      "expedition": {"unlocked": true, "saveVersion": 3},
      "parrot": {"unlocked": true, "equipmentUpgrades": {
          "beak": {"rarity": "epic", "level": 5}, "armor": {"rarity": "legendary", "level": 2},
          "aura": {"rarity": "epic", "level": 5}}}})")
      .patch(Json::array({{{"op", "add"}, {"path", "/parrot/reqwibCount"}, {"value", reqwibs}},
                          {{"op", "add"}, {"path", "/parrot/equipmentUpgrades/beak/rarity"}, {"value", beakRarity}},
                          {{"op", "add"}, {"path", "/parrot/equipmentUpgrades/beak/level"}, {"value", beakLevel}}}));
}

// Starts a floor-1 run and walks into its secret room.
void enterSecretRoom(SavedGameRig& r) {
  Game& game = *r.game;
  // A failed ASSERT here returns from this helper only; the calling test carries on with its own
  // checks.
  ASSERT_TRUE(game.expeditionManager().startRun({}));
  r.slide();
  game.advanceTime(200);
  ASSERT_TRUE(game.expeditionManager().enterCurrentFloorSecretRoom());
  r.slide();
  game.advanceTime(200);
  ASSERT_EQ(game.currentMap, map_id::kSecretRoom1);
}

TEST(GameMineAccess, TheEntranceBreaksUnderTheParrotThenLeadsDownToTheMineAndItsLines) {
  SavedGameRig r(strongParrotSave(2, "epic", 5), {true, 100});
  Game& game = *r.game;
  enterSecretRoom(r);
  EXPECT_FALSE(game.isMineTreasureRoomUnlocked());
  ASSERT_TRUE(game.canBreakFloorOneMineEntrance());
  EXPECT_FALSE(game.tryHandleFloorOneMineEntranceInteraction(200, 300)) << "away from the entrance";
  // The bird stands below the barrier, so the parrot flies within its leash.
  game.state().player.x = 512;
  game.state().player.y = 760;
  // The click lands at y 640, 120 units above the bird at y 760 and on the same x.
  ASSERT_TRUE(game.tryHandleFloorOneMineEntranceInteraction(512, 640));
  // The break takes game time: up to 40 steps of 250 ms, so 10 s at most, ending early once the
  // flag is set.
  for (int i = 0; i < 40 && !game.state().floorOneMineEntranceOpened; ++i) game.advanceTime(250);
  ASSERT_TRUE(game.state().floorOneMineEntranceOpened);
  EXPECT_TRUE(game.state().mine.expeditionCycle) << "the cycle record comes with the open entrance";
  // The test has not called save itself, so the stored flag shows that the game wrote the opening
  // on its own.
  EXPECT_TRUE(r.storedSave()["floorOneMineEntranceOpened"].get<bool>());
  EXPECT_FALSE(game.canBreakFloorOneMineEntrance());

  // Open, the same click goes down to the mine room: the zoom resets and the lines play once.
  ASSERT_TRUE(game.tryHandleFloorOneMineEntranceInteraction(512, 640));
  for (int i = 0; i < 20 && game.currentMap != map_id::kMineRoom; ++i) {
    r.slide();
    game.advanceTime(100);
  }
  ASSERT_EQ(game.currentMap, map_id::kMineRoom);
  r.slide();
  game.advanceTime(100);
  EXPECT_DOUBLE_EQ(game.zoom, 1.5);
  EXPECT_TRUE(game.state().hasSeenMineTutorial);
  EXPECT_TRUE(game.dialogueManager().active());
  // The run must exist before its pause flag is read; the mine's lines hold it paused until the
  // last one is dismissed.
  ASSERT_NE(game.expeditionManager().getActiveRun(), nullptr);
  EXPECT_TRUE(game.expeditionManager().getActiveRun()->isPaused);
  // The hold re-applies the reset while the transition settles, then lets the zoom go.
  game.zoom = 1.2;
  game.advanceTime(50);
  EXPECT_DOUBLE_EQ(game.zoom, 1.5);
  game.advanceTime(1000);
  game.zoom = 1.2;
  game.advanceTime(50);
  EXPECT_DOUBLE_EQ(game.zoom, 1.2);

  // Reading the six lines through resumes the run.
  std::vector<std::string> lines;
  // Each round reads the text between its two clicks, when the line is complete but not yet
  // replaced. The bound of 20 lies well above the six expected lines, so surplus lines would be
  // collected and fail the size check.
  for (int guard = 0; guard < 20 && game.dialogueManager().active(); ++guard) {
    r.page.dom.click("dialogue-next-btn");  // completes the line
    const auto* text = r.page.dom.find("dialogue-text");
    lines.push_back(text ? text->textContent() : "");
    r.page.dom.click("dialogue-next-btn");  // moves on
    r.page.timers.runDue();
  }
  ASSERT_FALSE(game.dialogueManager().active());
  ASSERT_EQ(lines.size(), 6u);
  // rfind with position 0 can match only at the very start, so a result of 0 means the line begins
  // with this text.
  EXPECT_EQ(lines[0].rfind("Crow mines automatically.", 0), 0u) << lines[0];
  EXPECT_NE(lines[4].find("areas 1, 3 and 5"), std::string::npos) << lines[4];
  EXPECT_NE(lines[5].find("costs 3 Gold Ore"), std::string::npos) << lines[5];
  EXPECT_FALSE(game.expeditionManager().getActiveRun()->isPaused);

  // Back up: the bird stands just below the entrance, the secret room's zoom fits the screen.
  ASSERT_TRUE(game.exitFloorOneSecretMineRoomWithTransition());
  for (int i = 0; i < 20 && game.currentMap != map_id::kSecretRoom1; ++i) {
    r.slide();
    game.advanceTime(100);
  }
  ASSERT_EQ(game.currentMap, map_id::kSecretRoom1);
  EXPECT_DOUBLE_EQ(game.state().player.x, 511);
  EXPECT_DOUBLE_EQ(game.state().player.y, 760);
  // The expected zoom is the smaller of the two fits, capped at 1 and rounded to three decimals. A
  // 1000 by 600 screen would give min(1, 0.801, 0.694), so 0.694.
  EXPECT_DOUBLE_EQ(game.zoom, std::round(1000 * std::min({1.0, game.screenWidth / 1248, game.screenHeight / 864})) / 1000);
}

TEST(GameMineAccess, FastTravelReachesTheSecretRoomWhoseTreasureRoomOpensWithTheFirstGiant) {
  Json save = strongParrotSave(2, "epic", 5);
  // With the flag already in the save, this test needs no breaking of the entrance.
  save["floorOneMineEntranceOpened"] = true;
  SavedGameRig r(save, {true, 100});
  Game& game = *r.game;
  game.chooseFastTravelDestination(map_id::kSecretRoom1);
  for (int i = 0; i < 40 && game.currentMap != map_id::kSecretRoom1; ++i) {
    r.slide();
    game.advanceTime(250);
  }
  ASSERT_EQ(game.currentMap, map_id::kSecretRoom1);
  // The test starts no run itself, so the fast trip has to have started one.
  ASSERT_TRUE(game.expeditionManager().isInRun());
  r.slide();
  game.advanceTime(100);
  // Locked: the arrow's click stays here.
  EXPECT_FALSE(game.startMapTransition(-1, map_id::kMineTreasureRoom));
  EXPECT_EQ(game.currentMap, map_id::kSecretRoom1);
  // Setting the area directly takes the place of beating the giant. The same transition refused a
  // moment ago must now succeed, without a reload.
  game.state().mine.highestArea = 1;
  ASSERT_TRUE(game.startMapTransition(-1, map_id::kMineTreasureRoom));
  r.slide();
  game.advanceTime(100);
  ASSERT_EQ(game.currentMap, map_id::kMineTreasureRoom);
  EXPECT_DOUBLE_EQ(game.state().player.x, 528);
  EXPECT_DOUBLE_EQ(game.state().player.y, 320);
  EXPECT_DOUBLE_EQ(game.zoom, getMineTreasureRoomView(game.screenWidth, game.screenHeight).zoom);
}

TEST(GameMineAccess, TheEntranceStaysShutWithoutTheParrotsStrength) {
  // One beak level below the first test's save and otherwise equal, so for an epic beak with 2
  // reqwibs the limit is pinned between levels 4 and 5.
  SavedGameRig r(strongParrotSave(2, "epic", 4), {true, 100});
  Game& game = *r.game;
  enterSecretRoom(r);
  EXPECT_FALSE(game.canBreakFloorOneMineEntrance());
  EXPECT_FALSE(game.tryHandleFloorOneMineEntranceInteraction(512, 640));
  // Five more seconds pass so that a break begun despite the refusal would have time to show.
  game.advanceTime(5000);
  EXPECT_FALSE(game.state().floorOneMineEntranceOpened);
}

TEST(GameMineAccess, OldSavesWithMineProgressFindTheEntranceOpen) {
  struct Case {
    const char* name;
    Json save;
    bool open;
  };
  // None of these saves holds floorOneMineEntranceOpened, so the flag has to be derived from the
  // progress. A single trace is enough in each of the first three, and the empty save proves that
  // the entrance is not opened for everyone.
  const Case cases[] = {
      {"brute ore", Json{{"resources", {{"bruteOre", 40}}}}, true},
      {"a mine node", Json{{"sunflowerUpgrades", {{"d_mine_work_perch", 1}}}}, true},
      {"a crow level", Json{{"mine", {{"crowLevel", 3}}}}, true},
      {"nothing mined", Json::object(), false},
  };
  for (const Case& c : cases) {
    SavedGameRig r(c.save);
    Game& game = *r.game;
    // The rig has already started with this save; loading it again as an import makes the checked
    // state the result of this call.
    game.applyLoadedState(c.save, true);
    EXPECT_EQ(game.state().floorOneMineEntranceOpened, c.open) << c.name;
  }
}

TEST(GameMineAccess, AnEvolutionResetsTheMineAndKeepsItsFlagsAndReqwibs) {
  // The values differ from what a reset leaves, so reset and kept fields can be told apart:
  // crowLevel must drop from 12 to 1, while crowReqwibCount must stay 4.
  const Json save = Json::parse(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 5, "floorOneMineEntranceOpened": true,
      "hasSeenMineTab": true, "hasSeenMineTutorial": true, "hasSeenMineTreasureUnlockTutorial": true,
      "hasSeenCrowMetalworkTutorial": true,
      "resources": {"bruteOre": 5000000},
      "upgrades": {"m_mining_power": 30, "m_ore_value": 12},
      "sunflowerUpgrades": {"d_mine_work_perch": 1, "d_mine_precise_peck": 1},
      "mine": {"highestArea": 3, "goldOre": 40, "crowLevel": 12, "crowXp": 50, "crowReqwibCount": 4,
               "crowReqwibLegacyCount": 2}})");
  SavedGameRig r(save);
  Game& game = *r.game;
  ASSERT_TRUE(game.isMineTreasureRoomUnlocked());
  game.onEvolutionReset();
  const GameState& s = game.state();
  EXPECT_EQ(compareAmounts(s.resources.bruteOre, 0), 0);
  EXPECT_FALSE(s.upgrades.has("m_mining_power"));
  EXPECT_FALSE(s.upgrades.has("m_ore_value"));
  EXPECT_EQ(s.sunflowerUpgrades.level("d_mine_work_perch"), 0);
  EXPECT_EQ(mineGoldOre(s.mine), 0);
  EXPECT_EQ(s.mine.highestArea, 0);
  // The crow starts again at level 1, unlike the area and the gold ore, which go back to 0.
  EXPECT_EQ(s.mine.crowLevel, 1);
  EXPECT_EQ(s.mine.crowReqwibCount, 4);
  EXPECT_EQ(s.mine.crowReqwibLegacyCount, 2);
  EXPECT_TRUE(s.floorOneMineEntranceOpened);
  EXPECT_TRUE(s.hasSeenMineTab);
  EXPECT_TRUE(s.hasSeenMineTutorial);
  EXPECT_EQ(s.hasSeenMineTreasureUnlockTutorial, true);
  EXPECT_TRUE(s.hasSeenCrowMetalworkTutorial);
  // The room was open at highestArea 3 and shuts again at 0, although
  // hasSeenMineTreasureUnlockTutorial is kept: the seen flag does not hold it open.
  EXPECT_FALSE(game.isMineTreasureRoomUnlocked()) << "the first giant is to be beaten again";
}

}  // namespace
}  // namespace qwib
