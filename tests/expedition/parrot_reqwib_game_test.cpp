// The parrot's Reqwib played in the game: from the ready button to the room on floor 3, the
// room's button, the ritual, the reset and the way back to the hub.
#include <gtest/gtest.h>

#include <string>

#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "game/parrot/parrot_forge.h"
#include "game/parrot/sacrifice_altar.h"
#include "game/parrot/parrot_reqwib.h"
#include "game/render/render_context.h"
#include "tests/core/saved_game_rig.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// Gives the reset something to sort: two stacks of the same key, a locked book and an equipped,
// unlocked fang.
const char* kReqwibReadySave = R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 4, "hasMetMonsterInExpedition": true,
  "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 3},
  "parrot": {"unlocked": true, "level": 20, "skillPoints": 250,
             "skills": {"hp": 1000000, "damage": 10000000, "lifeRegen": 0},
             "artifactInventory": [
               {"instanceId": "k1", "name": "Strange Key", "count": 1},
               {"instanceId": "k2", "name": "Strange Key", "count": 2},
               {"instanceId": "book", "name": "Archivist's Book", "count": 1, "locked": true},
               {"instanceId": "fang", "name": "Veil Fang"}],
             "equippedArtifacts": ["fang", null, null]}})";

// The maps are loaded on the first call and stay owned by the static pointer, so callers only
// borrow them and the rigs in this program share one copy.
InitialMapData* reqwibShippedMaps() {
  static std::unique_ptr<InitialMapData> maps = test::preloadedMapData(test::compiledAssetMapData());
  return maps.get();
}

struct ReqwibGameRig : SavedGameRig {
  explicit ReqwibGameRig(const char* save = kReqwibReadySave)
      : SavedGameRig(Json::parse(save), Start{.randomSeed = 5, .mapData = reqwibShippedMaps()}) {
    // With both elements at the origin and as large as the canvas, client coordinates equal canvas
    // coordinates, which clickWorld relies on.
    page.dom.setBoundingClientRect("game-canvas", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    page.dom.setBoundingClientRect("game-area", {0, 0, FakePage::kCanvasWidth, FakePage::kCanvasHeight});
    game->startMapTransition(1, ExpeditionManager::HUB_MAP_ID);
    slide();
    game->advanceTime(50);
  }
  // The result of find is dereferenced unchecked, so the target must already exist in the fake
  // page.
  DomEvent send(std::string_view target, DomEvent e) { return page.dom.dispatch(*page.dom.find(target), std::move(e)); }
  // Turns a world point into a client point by taking off the camera and scaling by the zoom: with
  // the camera at 100 and a zoom of 2, x 528 becomes 856. The frame advanced first lets the camera
  // settle before it is read.
  void clickWorld(double x, double y) {
    game->advanceTime(16);
    const Json camera = Json::parse(game->renderGameToText())["camera"];
    const double zoom = camera["zoom"].get<double>();
    DomEvent e;
    e.type = "mousedown";
    e.button = 0;
    e.clientX = (x - game->cameraX) * zoom;
    e.clientY = (y - game->cameraY) * zoom;
    send("game-canvas", e);
    DomEvent up;
    up.type = "mouseup";
    send("game-canvas", up);
  }
  // Into the floor-3 secret room: by the ready button from a run on floor 1, or through floor 3.
  void enterReqwibRoom(bool byButton = true) {
    // A failed ASSERT leaves only this helper and the calling test runs on, so the first failure
    // reported is the one to look at.
    ASSERT_TRUE(game->startExpeditionWithTransition(byButton ? 1 : 3));
    page.timers.advance(500);
    slide();
    page.timers.advance(2600);
    if (byButton) {
      ASSERT_TRUE(readyButtonShown());
      press("parrot-reqwib-ready-btn");
      page.timers.advance(500);
    } else {
      ASSERT_TRUE(game->expeditionManager().enterCurrentFloorSecretRoom());
    }
    slide();
    game->advanceTime(50);
    slide();
    page.timers.advance(2600);
    ASSERT_EQ(game->currentMap, PARROT_REQWIB_ROOM_MAP_ID);
    ASSERT_TRUE(game->expeditionManager().isInRun());
  }
  // Not a passive query: it moves the game by 100 ms and the page's timers by 600 ms, so calling
  // it shifts later timing. A button that is not in the page counts as not shown.
  bool readyButtonShown() {
    game->advanceTime(100);
    page.timers.advance(600);  // the stack's fades
    FakeDom::Node* node = page.dom.find("parrot-reqwib-ready-btn");
    return node && node->style["display"] == "flex";
  }
};

TEST(ParrotReqwibGame, TheRoomButtonPerformsTheFirstReqwibAndReturnsToTheHub) {
  ReqwibGameRig r;
  r.enterReqwibRoom();
  EXPECT_TRUE(r.game->isInParrotReqwibRoom());
  EXPECT_TRUE(r.game->canPerformParrotReqwibOne());
  EXPECT_TRUE(r.readyButtonShown());

  // A fusion slot chosen and the altar's page turned: both start over with the reset.
  r.game->parrotForge().fusionSlotInstanceIds[0] = "fang";
  ASSERT_NE(r.game->sacrificeAltar(), nullptr);
  r.game->sacrificeAltar()->setPage(1);

  r.clickWorld(528, 650);
  ASSERT_TRUE(r.game->isParrotReqwibCinematicActive());
  // The target is fixed when the ritual starts, while the parrot's own count stays 0 until the
  // ritual ends.
  EXPECT_EQ(r.game->parrotReqwibCinematic()->targetReqwibCount, 1);
  r.clickWorld(940, 690);  // the way back is taken while the ritual plays
  r.page.timers.advance(600);
  EXPECT_EQ(r.game->currentMap, PARROT_REQWIB_ROOM_MAP_ID);
  EXPECT_TRUE(r.game->isParrotReqwibCinematicActive());
  r.game->advanceTime(7000);
  EXPECT_NEAR(r.game->state().player.x, 424, 1);  // held at the table
  EXPECT_NEAR(r.game->state().player.y, 320, 1);
  EXPECT_EQ(r.game->state().parrot.reqwibCount, 0);

  // The ritual has run a little over 7000 ms with the count still 0; the reset has to fall within
  // these next 1200 ms.
  r.game->advanceTime(1200);
  const ParrotState& parrot = r.game->state().parrot;
  EXPECT_EQ(parrot.reqwibCount, 1);
  EXPECT_EQ(parrot.level, 1);
  EXPECT_EQ(parrot.skillPoints, 0);
  // Four stacks become two: the locked book stays, the keys merge into 1 + 2 = 3, and the fang
  // goes although it was equipped.
  ASSERT_EQ(parrot.artifactInventory.size(), 2u);
  EXPECT_EQ(parrot.artifactInventory[0].instanceId, "book");
  EXPECT_EQ(parrot.artifactInventory[1].count, 3);
  // The save had three artifact slots; the first Reqwib brings a fourth.
  EXPECT_EQ(parrot.equippedArtifacts.size(), 4u);
  EXPECT_EQ(r.game->expeditionManager().getProgress().level, 1);
  EXPECT_FALSE(r.game->expeditionManager().isInRun());
  EXPECT_EQ(r.game->parrotForge().fusionSlotInstanceIds[0], "");
  EXPECT_EQ(r.game->sacrificeAltar()->page(), 0);

  // The reset is already done while the overlay still covers the page; the map change and the
  // overlay's removal follow in the steps below.
  EXPECT_TRUE(r.page.dom.exists("parrot-reqwib-transition-overlay"));
  r.page.timers.advance(450);
  r.slide();
  r.page.timers.advance(700);
  EXPECT_EQ(r.game->currentMap, ExpeditionManager::HUB_MAP_ID);
  EXPECT_FALSE(r.game->isParrotReqwibCinematicActive());
  EXPECT_FALSE(r.page.dom.exists("parrot-reqwib-transition-overlay"));
  EXPECT_FALSE(r.game->canPerformParrotReqwib());

  // What was saved is the reset parrot.
  r.game->save(true);
  const Json saved = r.storedSave();
  EXPECT_EQ(saved["parrot"]["reqwibCount"], 1);
  EXPECT_EQ(saved["parrot"]["level"], 1);
  // A second game is built from the stored text, so a reset that lived only in memory would show
  // here. The string from dump lasts until the constructor is done, and the rig parses it there.
  ReqwibGameRig again(saved.dump().c_str());
  EXPECT_EQ(again.game->state().parrot.reqwibCount, 1);
  EXPECT_EQ(again.game->state().parrot.artifactInventory.size(), 2u);
  EXPECT_FALSE(again.game->canPerformParrotReqwib());
}

TEST(ParrotReqwibGame, WithoutTheConditionTheRoomAnswersAndNothingChanges) {
  // Level and skills match the ready save, but one Reqwib is already done, and for the next one
  // they do not suffice.
  ReqwibGameRig r(R"({"hasSeenExpeditionFloor1Tutorial": true, "evolutionCount": 4, "hasMetMonsterInExpedition": true,
    "expedition": {"saveVersion": 3, "unlocked": true, "highestFloorReached": 3},
    "parrot": {"unlocked": true, "reqwibCount": 1, "level": 20,
               "skills": {"hp": 1000000, "damage": 10000000, "lifeRegen": 0}}})");
  // The ready button is not offered here, so the room is entered through floor 3.
  r.enterReqwibRoom(false);
  EXPECT_FALSE(r.readyButtonShown());
  r.clickWorld(528, 650);
  EXPECT_FALSE(r.game->isParrotReqwibCinematicActive());
  // Longer than the ritual took in the test above, so one that had started unnoticed would have
  // changed the count by now.
  r.game->advanceTime(9000);
  EXPECT_EQ(r.game->state().parrot.reqwibCount, 1);
  EXPECT_EQ(r.game->currentMap, PARROT_REQWIB_ROOM_MAP_ID);
}

}  // namespace
}  // namespace qwib
