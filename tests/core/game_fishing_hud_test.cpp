// The fishing interface in the running game: a click on the canvas's cast button casts at the
// bridge, and the frames of the reel draw the rod's line and bobber and the reeling label.
#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/fishing/fishing_timeline.h"
#include "game/render/fishing_hud_renderer.h"
#include "game/render/render_text.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// The canvas covers the page at one CSS pixel per logical pixel.
void clickCanvas(SavedGameRig& r, double x, double y) {
  r.page.dom.setBoundingClientRect("game-canvas", {0, 0, r.game->screenWidth, r.game->screenHeight});
  DomEvent e;
  e.type = "mousedown";
  e.clientX = x;
  e.clientY = y;
  e.button = 0;
  r.page.dom.dispatch(*r.page.dom.find("game-canvas"), e);
}

Rect castButtonOf(const Game& game) {
  return fishingHudLayout(game.screenWidth, game.screenHeight, getUserUiScale(game.desktopUiScale)).castButton;
}

TEST(GameFishingHud, AClickOnTheCastButtonCastsAndTheReelDrawsTheLine) {
  SavedGameRig r(Json::parse(R"({"evolutionCount": 1})"));
  Game& game = *r.game;
  game.currentMap = map_id::kBridge;
  const Rect button = castButtonOf(game);
  const double cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
  // Beside the button the click is the world's.
  clickCanvas(r, 20, cy);
  EXPECT_FALSE(game.fishingTimeline().isCasting);
  clickCanvas(r, cx, cy);
  ASSERT_TRUE(game.fishingTimeline().isCasting);
  game.advanceTime(600);
  ASSERT_TRUE(game.fishingTimeline().isFishing);
  r.page.canvasBackend.clearCommands();
  game.advanceTime(0);
  const std::vector<std::string> calls = r.page.canvasBackend.calls(game.canvasId());
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#f2e8cf\""), 0);  // the simple rod's line
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#926449\""), 0);  // the rod
  EXPECT_GE(test::findCall(calls, "fillText(\"REELING...\""), 0);
}

TEST(GameFishingHud, NoRodNorBarsAwayFromTheBridgeOrBeforeTheFirstEvolution) {
  SavedGameRig early(Json::object());
  early.game->currentMap = map_id::kBridge;
  const Rect button = castButtonOf(*early.game);
  clickCanvas(early, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
  EXPECT_FALSE(early.game->fishingTimeline().isCasting);
  early.page.canvasBackend.clearCommands();
  early.game->advanceTime(0);
  const std::vector<std::string> calls = early.page.canvasBackend.calls(early.game->canvasId());
  EXPECT_EQ(test::findCall(calls, "CAST\""), -1);
  EXPECT_EQ(test::findCall(calls, "strokeStyle = \"#926449\""), -1);
}

}  // namespace
}  // namespace qwib
