// The red panda in the running game on the fake page: entering the twig room plays its
// introduction once, then the name window, whose markup stays text and whose name is cleaned
// as the load cleans it; a hostile save loads valid; the room's buttons answer clicks; the nap
// multiplies popcorn and seeds while it chills.
#include <gtest/gtest.h>

#include <string>

#include "game/base/js_text.h"
#include "game/companions/red_panda.h"
#include "game/companions/red_panda_name_window.h"
#include "game/companions/red_panda_state.h"
#include "game/core/game.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/i18n/localization.h"
#include "game/story/dialogue_manager.h"
#include "game/world/map_registry.h"
#include "tests/render/render_test_rig.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

const Json kNestSave = Json::parse(R"({"evolutionCount": 3, "nest": {"tier": 1}})");

struct PandaGameRig : SavedGameRig {
  explicit PandaGameRig(const Json& save = kNestSave, double settleMs = 1000) : SavedGameRig(save, {true, settleMs}) {}

  std::vector<std::string> readDialogue() {
    std::vector<std::string> lines;
    for (int guard = 0; guard < 20 && game->dialogueManager().active(); ++guard) {
      page.dom.click("dialogue-next-btn");
      const auto* text = page.dom.find("dialogue-text");
      lines.push_back(text ? text->textContent() : "");
      page.dom.click("dialogue-next-btn");
      page.timers.runDue();
    }
    return lines;
  }
  void enterTwigRoom() {
    game->currentMap = map_id::kTwigNestRoom;
    game->advanceTime(100);
  }
  bool nameWindowOpen() { return page.dom.exists(RedPandaNameWindow::kWindowId); }
  void typeName(const std::string& name) {
    page.dom.setAttribute(RedPandaNameWindow::kInputId, "value", name);
    DomEvent enter;
    enter.type = "keydown";
    enter.key = "Enter";
    page.dom.userEvent(RedPandaNameWindow::kInputId, enter);
  }
};

TEST(GameRedPanda, TheTwigRoomIntroducesItOnceThenNamesIt) {
  PandaGameRig r;
  r.game->advanceTime(200);
  EXPECT_FALSE(r.game->dialogueManager().active());  // not before the twig room
  r.enterTwigRoom();
  ASSERT_TRUE(r.game->dialogueManager().active());
  const auto lines = r.readDialogue();
  EXPECT_EQ(lines, (std::vector<std::string>{translateText("misc.redPandaIntro1"), translateText("misc.redPandaIntro2"),
                                              translateText("misc.redPandaIntro3")}));
  ASSERT_TRUE(r.nameWindowOpen());
  r.game->advanceTime(500);
  EXPECT_FALSE(r.game->dialogueManager().active());  // the window waits; no second intro

  r.typeName("  <img src=x onerror=alert(1)>  ");
  EXPECT_FALSE(r.nameWindowOpen());
  const RedPandaState& panda = r.game->state().redPanda;
  EXPECT_EQ(panda.name, normalizeRedPandaName("<img src=x onerror=alert(1)>"));
  EXPECT_TRUE(panda.introSeen);
  EXPECT_EQ(panda.mode, "chill");
  r.game->advanceTime(31000);
  EXPECT_EQ(r.storedSave()["redPanda"]["name"], panda.name);
  // Back in the room later: nothing replays.
  r.game->currentMap = map_id::kNest;
  r.game->advanceTime(100);
  r.enterTwigRoom();
  EXPECT_FALSE(r.game->dialogueManager().active());
  // Nothing of the name ever became markup.
  EXPECT_EQ(FakeDom::serialize(r.page.dom.body()).find("onerror"), std::string::npos);
}

TEST(GameRedPanda, AHostileSavedNameLoadsCleanedAndTheRestValid) {
  Json save = kNestSave;
  std::string hostile;
  while (hostile.size() < 10000) hostile += "<script>x</script>";
  save["redPanda"] = {{"name", hostile}, {"named", true},  {"introSeen", true}, {"mode", 7},
                      {"x", "<b>"},      {"y", -1e300},    {"action", "<i>"},   {"playTimer", -3}};
  PandaGameRig r(save, 0);
  const RedPandaState& panda = r.game->state().redPanda;
  EXPECT_EQ(panda.name, hostile.substr(0, 12));
  EXPECT_EQ(panda.mode, "chill");
  EXPECT_EQ(panda.x, RED_PANDA_ROOM_X);
  EXPECT_EQ(panda.y, RED_PANDA_ROOM_Y);
  EXPECT_NE(panda.action, "<i>");
  EXPECT_GE(panda.playTimer, 0);
  EXPECT_EQ(panda.tier, 2);
  r.enterTwigRoom();  // met already: no intro, no window
  EXPECT_FALSE(r.game->dialogueManager().active());
  EXPECT_FALSE(r.nameWindowOpen());
}

TEST(GameRedPanda, TheRoomButtonsSetTheModeAndTheNapPaysWhileChilling) {
  Json save = kNestSave;
  save["redPanda"] = {{"name", "Mochi"}, {"named", true}, {"introSeen", true}, {"mode", "chill"}};
  PandaGameRig r(save);
  r.enterTwigRoom();
  const double chill = r.game->popcorn().rules().getTotalMultiplier();
  // The HELP button, in the screen's top middle.
  Game& g = *r.game;
  const auto controls = redPandaRoomControls(g.screenWidth);
  const double z = g.zoom > 0 ? g.zoom : 1;
  const double worldX = g.cameraX + (controls[0].x + 5) / z, worldY = g.cameraY + (controls[0].y + 5) / z;
  ASSERT_TRUE(g.handleRedPandaPointerDown(worldX, worldY));
  EXPECT_EQ(g.state().redPanda.mode, "assist");
  EXPECT_NEAR(chill / g.popcorn().rules().getTotalMultiplier(), 1.25, 1e-12);
  EXPECT_TRUE(g.isOverRedPanda(worldX, worldY));
  // Elsewhere the room's buttons are not there.
  g.currentMap = map_id::kMeadow;
  EXPECT_FALSE(g.handleRedPandaPointerDown(worldX, worldY));
  EXPECT_FALSE(g.redPandaForestTarget().has_value());
}

TEST(GameRedPanda, WhereItIsDrawnByMapAndMode) {
  struct Case {
    int map;
    bool introSeen;
    const char* mode;
    bool panda, buttons;
  } cases[] = {
      {map_id::kTwigNestRoom, false, "chill", true, false},  // asleep, before the introduction
      {map_id::kTwigNestRoom, true, "chill", true, true},
      {map_id::kTwigNestRoom, true, "assist", false, true},  // out helping: only its buttons
      {map_id::kTwigNestPlayRoom, true, "chill", true, false},
      {map_id::kTwigNestPlayRoom, true, "assist", false, false},
      {map_id::kNest, true, "assist", true, false},
      {map_id::kNest, true, "chill", false, false},
      {map_id::kNest, false, "assist", false, false},
      {map_id::kMeadow, true, "assist", false, false},
  };
  for (const Case& c : cases) {
    Json save = kNestSave;
    save["redPanda"] = {{"name", "Mochi"}, {"named", true}, {"introSeen", c.introSeen}, {"mode", c.mode}};
    PandaGameRig r(save, 0);
    Game& g = *r.game;
    g.currentMap = c.map;
    for (int i = 0; i < 3; ++i) g.advanceTime(16);  // the late sheets load after the first frame
    r.page.images.completeAll();
    r.page.canvasBackend.clearCommands();
    g.advanceTime(0);
    const auto calls = r.page.canvasBackend.calls(g.canvasId());
    // The served sheets are 128 square: cells of 16 × 128/7, drawn 2.5 times with 4 rows cut.
    const std::string frame = ", " + js::numberToString(40) + ", " + js::numberToString((128.0 / 7 - 4) * 2.5) + ")";
    const int button = test::findCall(calls, ", 32, 78, 30)");
    EXPECT_EQ(test::findCall(calls, frame) >= 0, c.panda) << c.map << " " << c.introSeen << " " << c.mode;
    EXPECT_EQ(button >= 0, c.buttons) << c.map << " " << c.introSeen << " " << c.mode;
  }
}

}  // namespace
}  // namespace qwib
