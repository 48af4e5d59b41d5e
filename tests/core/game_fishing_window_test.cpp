// The fishing window in the running game: the key F and the HUD button from evolution 1 on,
// a catch redrawing the open window, and the grid's scroll kept in the save.
#include <gtest/gtest.h>

#include "game/core/game.h"
#include "game/data/fish_ids.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_inventory.h"
#include "game/ui/fishing_window/fishing_window.h"
#include "game/ui/hud/hud_utility_bar.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

// Starts a game from a JSON save, drives it by key, HUD click or direct call, and reads the result
// from the fake page's DOM or from the game's state. open() judges the window by the presence of
// its root element alone, not by any style. The second test depends on its order: the window opens
// before the catch, a frame runs before the grid is read, and the scroll event follows the new
// offset.
struct FishingWindowGameRig : SavedGameRig {
  explicit FishingWindowGameRig(const Json& save) : SavedGameRig(save, {true, 1000}) {}
  bool open() { return page.dom.exists(FishingWindow::kWindowId); }
};

TEST(GameFishingWindow, KeyFAndTheHudButtonOpenItFromTheFirstEvolution) {
  FishingWindowGameRig before(Json::object());
  before.key("KeyF", "f");
  EXPECT_FALSE(before.open());

  FishingWindowGameRig r(Json::parse(R"({"evolutionCount": 1})"));
  r.key("KeyF", "f");
  ASSERT_TRUE(r.open());
  EXPECT_TRUE(r.page.dom.hasClass(HudUtilityBar::kFishingInventoryId, "is-active"));
  r.key("KeyF", "f");
  EXPECT_FALSE(r.open());
  EXPECT_FALSE(r.page.dom.hasClass(HudUtilityBar::kFishingInventoryId, "is-active"));
  r.page.dom.click(HudUtilityBar::kFishingInventoryId);
  EXPECT_TRUE(r.open());
}

TEST(GameFishingWindow, ACatchRedrawsTheOpenWindowAndTheScrollIsSaved) {
  FishingWindowGameRig r(Json::parse(R"({"evolutionCount": 1, "fishInventoryScroll": 0})"));
  r.game->toggleFishInventory();
  ASSERT_TRUE(r.open());
  const std::string id = FISH_CATALOGUE[0].id;
  ASSERT_TRUE(r.game->fishInventory().addFishToInventory(id, false));
  r.page.timers.runFrame();
  const FakeDom::Node* grid = r.page.dom.find(FishingWindow::kGridInnerId);
  ASSERT_NE(grid, nullptr);
  EXPECT_NE(FakeDom::serialize(*grid).find("data-id=\"" + id + "\""), std::string::npos);

  r.page.dom.setScrollTop(FishingWindow::kGridId, 182);
  DomEvent scroll;
  scroll.type = "scroll";
  // The event is dispatched by hand once the offset is in place, so the handler finds 182. The
  // state is checked before the save, which tells a scroll that was not picked up from one that
  // was not written.
  r.page.dom.dispatch(*r.page.dom.find(FishingWindow::kGridId), scroll);
  EXPECT_EQ(r.game->state().fishInventoryScroll, 182);
  r.game->save(true);
  EXPECT_EQ(r.storedSave()["fishInventoryScroll"], 182);
}

}  // namespace
}  // namespace qwib
