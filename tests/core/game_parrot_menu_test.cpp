// The parrot's menu in the running game on the fake page: key 3 and the companions drop-down open
// it once expeditions are unlocked, and Escape closes it after the sparrow's window, before it
// would open the settings.
#include <gtest/gtest.h>

#include "game/app/headless/fake_page.h"
#include "game/companions/sparrow_window.h"
#include "game/core/game.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/parrot_menu/parrot_menu.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

struct ParrotMenuGameRig : SavedGameRig {
  explicit ParrotMenuGameRig(const Json& save) : SavedGameRig(save, {true, 1000}) {}
  bool menuOpen() { return page.dom.exists(ParrotMenu::kWindowId); }
};

const Json kUnlockedSave = Json::parse(
    R"({"evolutionCount": 1, "sparrow": {"unlocked": true}, "expedition": {"unlocked": true}})");

TEST(GameParrotMenu, KeyThreeOpensItOnlyOnceExpeditionsAreUnlocked) {
  ParrotMenuGameRig locked(Json::object());
  locked.key("Digit3", "3");
  EXPECT_FALSE(locked.menuOpen());

  ParrotMenuGameRig r(kUnlockedSave);
  r.key("Digit3", "3");
  ASSERT_TRUE(r.menuOpen());
  r.key("Numpad3", "3");
  EXPECT_FALSE(r.menuOpen());
}

TEST(GameParrotMenu, EscapeClosesTheSparrowFirstThenTheParrotThenOpensTheSettings) {
  ParrotMenuGameRig r(kUnlockedSave);
  r.key("Digit3", "3");
  r.key("Digit1", "1");
  ASSERT_TRUE(r.menuOpen());
  ASSERT_TRUE(r.page.dom.exists(SparrowWindow::kId));
  r.key("Escape", "Escape");
  EXPECT_FALSE(r.page.dom.exists(SparrowWindow::kId));
  EXPECT_TRUE(r.menuOpen());
  r.key("Escape", "Escape");
  EXPECT_FALSE(r.menuOpen());
  EXPECT_FALSE(r.page.dom.exists("settings-modal"));
  r.key("Escape", "Escape");
  EXPECT_TRUE(r.page.dom.exists("settings-modal"));
}

TEST(GameParrotMenu, TheDropDownOffersTheParrot) {
  ParrotMenuGameRig r(kUnlockedSave);
  r.key("Tab", "Tab");
  ASSERT_TRUE(r.page.dom.exists("companions-menu-option-parrot"));
  r.page.dom.click("companions-menu-option-parrot");
  EXPECT_TRUE(r.menuOpen());
  EXPECT_FALSE(r.game->companionsMenu().isOpen());
}

}  // namespace
}  // namespace qwib
