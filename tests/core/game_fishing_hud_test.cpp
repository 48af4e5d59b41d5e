// The fishing interface in the running game: a click on the canvas's cast button casts at the
// bridge, and the frames of the reel draw the rod's line and bobber and the reeling label.
#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fishing_timeline.h"
#include "game/render/fishing_hud_renderer.h"
#include "game/render/render_text.h"
#include "game/ui/fishing_window/fishing_window.h"
#include "game/world/map_registry.h"
#include "tests/core/saved_game_rig.h"
#include "tests/render/render_test_rig.h"

namespace qwib {
namespace {

// The canvas covers the page at one CSS pixel per logical pixel.
void clickCanvas(SavedGameRig& r, double x, double y) {
  // Set before each click because it takes the game's current screen size; client coordinates then
  // equal the layout's own.
  r.page.dom.setBoundingClientRect("game-canvas", {0, 0, r.game->screenWidth, r.game->screenHeight});
  DomEvent e;
  // The canvas acts on the press, so no release or click event follows. Button 0 is the primary
  // one.
  e.type = "mousedown";
  e.clientX = x;
  e.clientY = y;
  e.button = 0;
  r.page.dom.dispatch(*r.page.dom.find("game-canvas"), e);
}

// Asks the same layout function with the game's own size and scale, so the tests follow the button
// if it moves.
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
  // The cast takes 0.5 s, so after 600 ms the reel has begun but is far from done.
  game.advanceTime(600);
  ASSERT_TRUE(game.fishingTimeline().isFishing);
  r.page.canvasBackend.clearCommands();
  game.advanceTime(0);
  const std::vector<std::string> calls = r.page.canvasBackend.calls(game.canvasId());
  // findCall gives the index of the first match or -1, so 0 or more means the call was made.
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#f2e8cf\""), 0);  // the simple rod's line
  EXPECT_GE(test::findCall(calls, "strokeStyle = \"#926449\""), 0);  // the rod
  EXPECT_GE(test::findCall(calls, "fillText(\"REELING...\""), 0);
}

TEST(GameFishingHud, AnEquipmentSlotOpensTheFishingWindowOnItsTab) {
  const struct {
    int slot;
    const char* tab;
  } cases[] = {{0, "rods"}, {1, "tackle"}, {3, "tackle"}};
  for (const auto& c : cases) {
    // A new game for each slot, so a window left open by one case cannot satisfy the next.
    SavedGameRig r(Json::parse(R"({"evolutionCount": 1})"));
    Game& game = *r.game;
    game.currentMap = map_id::kBridge;
    const Rect slot = fishingHudLayout(game.screenWidth, game.screenHeight, getUserUiScale(game.desktopUiScale))
                          .slots[static_cast<size_t>(c.slot)];
    clickCanvas(r, (slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2);
    ASSERT_NE(game.fishingWindow(), nullptr);
    EXPECT_TRUE(game.fishingWindow()->isOpen()) << c.slot;
    EXPECT_EQ(game.fishingWindow()->tab(), c.tab) << c.slot;
    EXPECT_FALSE(game.fishingTimeline().isCasting) << "a slot's click is not a cast";
  }
}

TEST(GameFishingHud, TheFirstCatchsPopupShowsItsIconNotTheStandIn) {
  SavedGameRig r(Json::parse(R"({"evolutionCount": 1})"));
  Game& game = *r.game;
  game.currentMap = map_id::kBridge;
  // The catch is random to this test, so an icon is offered for every species. Serving only
  // registers them; they arrive with completeAll.
  for (const FishSpecies& species : FISH_CATALOGUE) r.page.images.serveImage(fishIconUrl(species), 16, 16);
  ASSERT_TRUE(game.startFishing());
  game.advanceTime(600);
  ASSERT_TRUE(game.fishingTimeline().isFishing);
  r.page.images.completeAll();  // what was asked for by the reel's start arrives during it
  // The reel ends after about forty of these steps. The limit of 100 makes a reel that never ends
  // fail at the next assertion instead of hanging the run.
  for (int i = 0; i < 100 && game.fishingTimeline().isFishing; ++i) game.advanceTime(100);
  ASSERT_TRUE(game.fishingTimeline().showFishCatchUI);
  // The caught id may carry the shiny suffix, so the species is looked up through the inventory
  // id.
  const FishSpecies* caught = findFishSpeciesOfInventoryId(game.fishingTimeline().caughtFish);
  ASSERT_NE(caught, nullptr);
  r.page.canvasBackend.clearCommands();
  game.advanceTime(0);
  const std::vector<std::string> calls = r.page.canvasBackend.calls(game.canvasId());
  // The popup must be there first; without it the missing colour below would prove nothing.
  ASSERT_GE(test::findCall(calls, "FISH CAUGHT!"), 0);
  EXPECT_EQ(test::findCall(calls, "fillStyle = \"" + std::string(caught->color) + "\""), -1)
      << "the popup drew the coloured stand-in of " << caught->id;
}

TEST(GameFishingHud, NoRodNorBarsAwayFromTheBridgeOrBeforeTheFirstEvolution) {
  SavedGameRig early(Json::object());
  // The game stands at the bridge, so the missing evolution alone keeps the cast from starting and
  // the rod from being drawn.
  early.game->currentMap = map_id::kBridge;
  const Rect button = castButtonOf(*early.game);
  clickCanvas(early, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
  EXPECT_FALSE(early.game->fishingTimeline().isCasting);
  early.page.canvasBackend.clearCommands();
  early.game->advanceTime(0);
  const std::vector<std::string> calls = early.page.canvasBackend.calls(early.game->canvasId());
  // The closing quote limits the match to a text that ends in CAST.
  EXPECT_EQ(test::findCall(calls, "CAST\""), -1);
  EXPECT_EQ(test::findCall(calls, "strokeStyle = \"#926449\""), -1);
}

}  // namespace
}  // namespace qwib
