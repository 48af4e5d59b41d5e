// The seagull fleet in the running game on the fake page: the first meeting on the bridge,
// catches on game time into the inventory, the key "2", the companions option and Escape.
#include <gtest/gtest.h>

#include "game/companions/seagull_fleet.h"
#include "game/companions/seagull_window.h"
#include "game/core/game.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fishing_timeline.h"
#include "game/story/dialogue_manager.h"
#include "game/ui/hud/companions_menu.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Runs the gull's life in the game from first meeting to managed fleet, using saves that place it
// at the wanted stage. This one holds a met gull on the bridge route, 9 seconds into its catch, so
// a short advance lands the fish. Game time moves the meeting's walk and the catches, while
// dialogue also needs page clicks and due page timers. Results are read from game state, the
// inventory and the page's elements.
const Json kMetFleet = Json::parse(R"({"evolutionCount": 3, "hasMetSeagull": true,
    "seagull": {"discovered": true, "gulls": [{"routeId": "bridge", "doctrine": "balanced",
                                               "equippedRodId": "current", "progressSeconds": 9}]}})");

TEST(GameSeagull, TheFirstMeetingOnTheBridge) {
  SavedGameRig r(Json::parse(R"({"evolutionCount": 3})"));
  Game& game = *r.game;
  game.advanceTime(500);
  EXPECT_FALSE(game.isSeagullIntroRunning()) << "the meadow has no gull";
  // Assigning the map does not start the meeting by itself; the following update sees the bridge
  // and begins it.
  game.currentMap = map_id::kBridge;
  game.advanceTime(100);
  ASSERT_TRUE(game.isSeagullIntroRunning());
  game.advanceTime(2000);  // 60 steps of 30 ms
  ASSERT_TRUE(game.dialogueManager().active());
  // The guard limits the loop to 20 rounds, so a dialogue that never closes fails the assertion
  // below instead of hanging the test.
  for (int guard = 0; guard < 20 && game.dialogueManager().active(); ++guard) {
    r.page.dom.click("dialogue-next-btn");  // completes the line
    r.page.dom.click("dialogue-next-btn");  // moves on
    r.page.timers.runDue();
  }
  ASSERT_FALSE(game.dialogueManager().active());
  EXPECT_FALSE(game.state().hasMetSeagull.value_or(false)) << "it walks back first";
  game.advanceTime(2000);
  EXPECT_FALSE(game.isSeagullIntroRunning());
  EXPECT_EQ(game.state().hasMetSeagull, true);
  EXPECT_TRUE(game.state().seagull.discovered);
  // The test never asks for a save, so finding the flag in storage shows that finishing the
  // meeting writes one.
  EXPECT_EQ(r.storedSave()["hasMetSeagull"], true);
}

TEST(GameSeagull, CatchesOnGameTimeWhileTheGameRuns) {
  SavedGameRig r(kMetFleet);
  Game& game = *r.game;
  game.currentMap = map_id::kBridge;
  EXPECT_EQ(game.state().totalFishCaught, 0);
  game.advanceTime(1500);  // 9 s of progress saved, 9.9 s to catch
  // The saved 9 s plus 1.5 s make 10.5 s, past the 9.9 s needed, and the 0.6 s left over is far
  // too short for a second fish.
  EXPECT_EQ(game.state().totalFishCaught, 1);
  const Json summary = game.state().seagull.lastCatchSummary;
  ASSERT_TRUE(summary.is_object());
  // The species name comes from the catch summary, so the check holds whichever fish was caught.
  EXPECT_EQ(game.fishInventory().getFishSpeciesCount(summary["name"].get<std::string>()), 1);
  EXPECT_EQ(summary["routeId"], "bridge");
  // The catch leaps out of the water ahead of the gull.
  ASSERT_EQ(game.bridgeFishJumpEvents().size(), 1u);
  EXPECT_EQ(game.bridgeFishJumpEvents()[0].owner, "seagull");
  EXPECT_EQ(game.bridgeFishJumpEvents()[0].seagullIndex, 0);
  EXPECT_EQ(game.seagullBridgeX(0), 800);
}

// A long update's catches go into the inventory as one batch: every fish counted, the batch closed
// after it, and a batch the caller holds open left open.
TEST(GameSeagull, ALongUpdateCatchesIntoOneInventoryBatch) {
  // The first pass lets the update open and close its own batch. The second opens one beforehand,
  // which the update must join without closing, because closing it belongs to the caller.
  for (bool outer : {false, true}) {
    SavedGameRig r(kMetFleet);
    Game& game = *r.game;
    game.currentMap = map_id::kBridge;
    FishInventory& inventory = game.fishInventory();
    if (outer) inventory.beginDeferredFishInventoryUpdates();
    game.updateSeagull(3600);
    // The update is long enough to reach the limit on catches, so the total equals that limit. It
    // is already complete while the outer batch is still open.
    EXPECT_EQ(game.state().totalFishCaught, kSeagullMaxCatchesPerUpdate) << outer;
    EXPECT_EQ(inventory.isDeferringFishInventoryUpdates(), outer);
    // In the outer case the fish may still be pending, so the batch is flushed before the
    // inventory is summed.
    inventory.flushDeferredFishInventoryUpdates();
    double held = 0;
    // One entry can stand for several fish, so the counts are added up instead of counting
    // entries.
    for (const Json& entry : game.state().fishInventory) held += FishInventory::entryCount(entry);
    EXPECT_EQ(held, kSeagullMaxCatchesPerUpdate) << outer;
  }
}

TEST(GameSeagull, KeyTwoTheCompanionsOptionAndEscape) {
  // Before the meeting the key must do nothing, so a separate game without a met gull is tried
  // first.
  SavedGameRig unmet(Json::parse(R"({"evolutionCount": 3})"));
  unmet.key("Digit2", "2");
  EXPECT_FALSE(unmet.page.dom.exists(SeagullWindow::kWindowId));

  SavedGameRig r(kMetFleet);
  r.key("Digit2", "2");
  EXPECT_TRUE(r.page.dom.exists(SeagullWindow::kWindowId));
  EXPECT_TRUE(r.page.dom.exists("seagull-summary"));
  // Closing the window here matters for the end of the test: when it exists again, the companions
  // option must have opened it.
  r.key("Escape", "Escape");
  EXPECT_FALSE(r.page.dom.exists(SeagullWindow::kWindowId));

  r.game->companionsMenu().openPanel();
  FakeDom::Node* option = FakeDom::findFirst(r.page.dom.body(), [](FakeDom::Node& n) {
    return n.attribute("data-companion") == "seagull";
  });
  ASSERT_NE(option, nullptr);
  DomEvent click;
  click.type = "click";
  r.page.dom.dispatch(*option, click);
  EXPECT_TRUE(r.page.dom.exists(SeagullWindow::kWindowId));
}

TEST(GameSeagull, TheFishdexShowsEachGullAndPreparesTheFleet) {
  Json save = kMetFleet;
  save["fishing"] = Json::parse(R"({"ownedRods": ["rod_simple", "rod_normal"], "equippedRodId": "rod_simple"})");
  SavedGameRig r(save, {true, 1000});
  const FishSpecies* bridgeFish = nullptr;
  // Picks the first ordinary fish available at tier 1 or below, so the test is not tied to a
  // particular catalogue id.
  for (const FishSpecies& f : FISH_CATALOGUE)
    if (!f.isExpedition() && f.minTier <= 1) {
      bridgeFish = &f;
      break;
    }
  ASSERT_NE(bridgeFish, nullptr);
  r.game->openFishdexEntry(bridgeFish->id, "normal");
  r.page.timers.runFrame();
  FakeDom::Node* line = FakeDom::findFirst(r.page.dom.body(), [](FakeDom::Node& n) {
    return n.attribute("class") == "fishdex-chance__gull";
  });
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->attribute("data-gull"), "0");
  FakeDom::Node* prepare = FakeDom::findFirst(r.page.dom.body(), [](FakeDom::Node& n) {
    return n.attribute("data-action") == "fishing-prepare-fleet";
  });
  ASSERT_NE(prepare, nullptr);
  DomEvent click;
  click.type = "click";
  r.page.dom.dispatch(*prepare, click);
  // The gull starts on "current" and two rods are owned. Only the move away from "current" is
  // checked, not which rod is chosen.
  EXPECT_NE(r.game->state().seagull.gulls[0].equippedRodId, "current") << "the gull takes a rod of its own";
}

}  // namespace
}  // namespace qwib
