// The qwibsmith crow in the running game: key 5 and the drop-down, its window's live values and
// rebuilds, a reqwib through its confirmation kept by the save, the crow by room, and the first
// meeting played through the dialogue box.
#include <gtest/gtest.h>

#include <string>

#include "game/core/game.h"
#include "game/expedition/expedition_manager.h"
#include "game/mine/mine_state.h"
#include "game/story/dialogue_manager.h"
#include "game/ui/crow_window/crow_window.h"
#include "game/ui/float_texts/float_texts.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/windows/window_layer.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

const Json kMineOpenSave = Json::parse(R"({"evolutionCount": 2, "floorOneMineEntranceOpened": true,
    "hasSeenQwibsmithIntro": true, "hasSeenMineTutorial": true,
    "sunflowerUpgrades": {"d_mine_work_perch": 1},
    "mine": {"crowLevel": 3, "crowXp": 10, "highestArea": 1, "journeyVersion": 1}})");

struct CrowRig : SavedGameRig {
  explicit CrowRig(const Json& save) : SavedGameRig(save, {true, 1000}) {}
  bool open() { return page.dom.exists(CrowWindow::kWindowId); }
  std::string text(std::string_view id) {
    const auto* n = page.dom.find(id);
    return n ? n->textContent() : std::string("(none)");
  }
};

TEST(GameCrow, KeyFiveTheDropDownAndEscape) {
  CrowRig stranger(Json::object());
  stranger.key("Digit5", "5");
  EXPECT_FALSE(stranger.open());
  EXPECT_FALSE(stranger.game->companionsMenu().anyShown());

  // Met but the mine still closed: the key only floats LOCKED.
  CrowRig met(Json::parse(R"({"hasSeenQwibsmithIntro": true})"));
  met.key("Digit5", "5");
  EXPECT_FALSE(met.open());
  met.game->windowLayer().floatTexts().flushBatches();
  EXPECT_NE(met.page.dom.find(Dom::kBody)->textContent().find("LOCKED"), std::string::npos);

  CrowRig r(kMineOpenSave);
  r.key("Digit5", "5");
  ASSERT_TRUE(r.open());
  EXPECT_EQ(r.text(CrowWindow::kLevelId), "LV 3");
  EXPECT_EQ(r.text(CrowWindow::kPeckId), "0.53s");  // 0.55 / 1.03 at training level 3
  r.key("Escape", "Escape");
  EXPECT_FALSE(r.open());
  EXPECT_FALSE(r.page.dom.exists("settings-modal"));
  r.key("Tab", "Tab");
  ASSERT_TRUE(r.page.dom.exists("companions-menu-option-crow"));
  r.page.dom.click("companions-menu-option-crow");
  EXPECT_TRUE(r.open());
}

TEST(GameCrow, LiveValuesInPlaceAndRebuildsOnTheSignature) {
  CrowRig r(kMineOpenSave);
  Game& game = *r.game;
  game.toggleCrowMenu();
  ASSERT_TRUE(r.open());
  EXPECT_EQ(r.text(CrowWindow::kXpTextId), "10 / 329");
  // The reqwib is ready (level 3, one giant): the button is live.
  const auto* button = r.page.dom.find("crow-reqwib-btn");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->attribute("disabled").has_value());

  game.state().mine.crowXp = 200;
  game.advanceTime(150);
  EXPECT_EQ(r.text(CrowWindow::kXpTextId), "200 / 329");
  EXPECT_EQ(r.page.dom.find("crow-reqwib-btn"), button);  // written in place, not rebuilt

  // Two more giants change the signature: the next row is met and the window is rebuilt.
  game.state().mine.crowReqwibCount = 1;
  game.advanceTime(300);
  const auto* again = r.page.dom.find("crow-reqwib-btn");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->attribute("disabled").has_value());  // row 2 needs level 5 and 2 giants
  EXPECT_NE(r.page.dom.find(CrowWindow::kWindowId)->textContent().find("1/8"), std::string::npos);

  // A rise to level 5 alone makes no rebuild by count or area, but readiness follows it once
  // the giants are met too.
  game.state().mine.highestArea = 2;
  game.state().mine.crowLevel = 5;
  game.advanceTime(300);
  ASSERT_NE(r.page.dom.find("crow-reqwib-btn"), nullptr);
  EXPECT_FALSE(r.page.dom.find("crow-reqwib-btn")->attribute("disabled").has_value());
}

TEST(GameCrow, AReqwibThroughItsConfirmationIsSaved) {
  CrowRig r(kMineOpenSave);
  Game& game = *r.game;
  game.toggleCrowMenu();
  r.page.dom.click("crow-reqwib-btn");
  ASSERT_TRUE(r.page.dom.exists("crow-reqwib-confirmation"));
  EXPECT_NE(r.text("crow-reqwib-confirmation").find("from level 3 to 1"), std::string::npos);
  r.page.dom.click("crow-reqwib-confirmation-confirm");
  EXPECT_FALSE(r.page.dom.exists("crow-reqwib-confirmation"));
  const MineState& m = game.state().mine;
  EXPECT_EQ(m.crowReqwibCount, 1);
  EXPECT_EQ(m.crowLevel, 1);
  EXPECT_EQ(m.crowTrainingLevel, 3);
  EXPECT_EQ(r.text(CrowWindow::kLevelId), "LV 1");
  const Json saved = r.storedSave();
  EXPECT_EQ(saved["mine"]["crowReqwibCount"], 1);
  EXPECT_EQ(saved["mine"]["crowTrainingLevel"], 3);
  // A second reqwib is not ready: the button refuses it.
  EXPECT_FALSE(game.canReqwibMineCrow());
  EXPECT_FALSE(game.performMineCrowReqwib());
  EXPECT_EQ(game.state().mine.crowReqwibCount, 1);
}

TEST(GameCrow, CrowByRoomInTheRunningGame) {
  CrowRig r(kMineOpenSave);
  Game& game = *r.game;
  EXPECT_TRUE(Json::parse(game.renderGameToText())["qwibsmith"].is_null());
  game.state().player.x = 500;
  game.state().player.y = 600;
  game.currentMap = ExpeditionManager::MINE_ROOM_MAP_ID;
  game.advanceTime(50);
  const Json crow = Json::parse(game.renderGameToText())["qwibsmith"];
  ASSERT_TRUE(crow.is_object());
  EXPECT_EQ(crow["mapId"], 25);
  // Put 8 px below the bird; the mine's step has it walking to the ore since.
  EXPECT_NEAR(crow["y"].get<double>(), 608, 10);
  game.currentMap = 0;
  game.advanceTime(50);
  EXPECT_TRUE(Json::parse(game.renderGameToText())["qwibsmith"].is_null());
}

TEST(GameCrow, TheFirstMeetingPlaysThroughTheDialogueAndRestoresTheRun) {
  CrowRig r(Json::parse(R"({"evolutionCount": 2, "expedition": {"saveVersion": 3}})"));
  Game& game = *r.game;
  ASSERT_TRUE(game.expeditionManager().startRun({}));
  r.slide();
  game.currentMap = ExpeditionManager::FLOOR_ONE_SECRET_ROOM_MAP_ID;
  game.advanceTime(20);
  ASSERT_TRUE(game.isQwibsmithIntroActive());
  EXPECT_TRUE(game.state().hasSeenQwibsmithIntro);
  EXPECT_TRUE(r.storedSave()["hasSeenQwibsmithIntro"]);
  EXPECT_TRUE(game.expeditionManager().getActiveRun()->isPaused);
  EXPECT_TRUE(r.page.dom.exists("qwibsmith-intro-blocker"));
  EXPECT_EQ(Json::parse(game.renderGameToText())["qwibsmith"]["animation"], "peck");
  game.advanceTime(300);
  EXPECT_EQ(Json::parse(game.renderGameToText())["qwibsmith"]["animation"], "surprised");
  for (int line = 0; line < 3; ++line) {
    game.advanceTime(700);
    ASSERT_TRUE(r.page.dom.exists("dialogue-next-btn")) << line;
    EXPECT_TRUE(r.page.dom.exists("qwibsmith-portrait")) << line;  // the talking portrait beside it
    r.page.dom.click("dialogue-next-btn");  // completes the line
    r.page.dom.click("dialogue-next-btn");  // moves on
    r.page.timers.runDue();
    game.advanceTime(20);
  }
  EXPECT_FALSE(game.isQwibsmithIntroActive());
  EXPECT_FALSE(r.page.dom.exists("qwibsmith-intro-blocker"));
  EXPECT_FALSE(r.page.dom.exists("qwibsmith-portrait"));
  EXPECT_FALSE(game.expeditionManager().getActiveRun()->isPaused);
  const Json crow = Json::parse(game.renderGameToText())["qwibsmith"];
  EXPECT_EQ(crow["x"], 1038);
  EXPECT_EQ(crow["y"], 188);
  EXPECT_EQ(crow["animation"], "idle");
  EXPECT_EQ(crow["facingRight"], false);
}

TEST(GameCrow, TheCaveMusingHoldsTheRunUntilItsBoxGoes) {
  CrowRig r(Json::parse(R"({"evolutionCount": 2, "hasSeenQwibsmithIntro": true, "expedition": {"saveVersion": 3}})"));
  Game& game = *r.game;
  ASSERT_TRUE(game.expeditionManager().startRun({}));
  r.slide();
  game.currentMap = ExpeditionManager::FLOOR_ONE_SECRET_ROOM_MAP_ID;
  game.advanceTime(20);
  ASSERT_FALSE(game.isQwibsmithIntroActive());
  EXPECT_FALSE(game.tryHandleQwibsmithClick(600, 600));  // not on the crow
  ASSERT_TRUE(game.tryHandleQwibsmithClick(1038, 170));
  EXPECT_TRUE(game.expeditionManager().getActiveRun()->isPaused);
  r.page.dom.click("dialogue-next-btn");  // completes the line
  EXPECT_NE(r.text("dialogue-text").find("shadows on a wall"), std::string::npos);
  r.page.dom.click("dialogue-next-btn");
  r.page.timers.runDue();
  EXPECT_FALSE(game.expeditionManager().getActiveRun()->isPaused);

  // Another dialogue taking the box does not leave the run paused.
  ASSERT_TRUE(game.tryHandleQwibsmithClick(1038, 170));
  game.dialogueManager().abort();
  game.advanceTime(20);
  EXPECT_FALSE(game.expeditionManager().getActiveRun()->isPaused);
}

// The stored tracks pay the parrot only for a legendary slot at level 5 with the mine open; the crow's
// reqwibs and its timing reach the mine's damage.
TEST(GameCrow, TracksAndReqwibsFeedTheParrotAndTheMine) {
  Json save = kMineOpenSave;
  save["mine"]["crowArmorLevel"] = 100;
  save["mine"]["crowRegenLevel"] = 100;
  save["parrot"] = Json::parse(R"({"equipmentUpgrades": {"armor": {"rarity": "legendary", "level": 5},
                                                         "aura": {"rarity": "legendary", "level": 4}}})");
  CrowRig r(save);
  Game& game = *r.game;
  EXPECT_NEAR(game.getCrowArmorHpBonus(), 0.5, 1e-12);
  EXPECT_EQ(game.getCrowRegenBonus(), 0);  // the aura is one level short
  EXPECT_EQ(game.getCrowTrackBonus("<script>"), 0);
  EXPECT_NEAR(game.getQuestMerchantExpeditionBonuses().finalHpMult, 0.5, 1e-9);
  EXPECT_EQ(game.getCrowDrainTarget(), "armor");
  EXPECT_FALSE(game.setCrowDrainTarget("<script>"));
  EXPECT_TRUE(game.setCrowDrainTarget("regen"));
  EXPECT_EQ(game.getCrowDrainTarget(), "regen");

  const double before = game.getMineOreDamageBonus();
  game.state().mine.crowReqwibCount = 2;
  EXPECT_NEAR(1 + game.getMineOreDamageBonus(), (1 + before) * 1.5625, 1e-9);
  game.state().floorOneMineEntranceOpened = false;
  EXPECT_EQ(game.getCrowArmorHpBonus(), 0);
}

}  // namespace
}  // namespace qwib
