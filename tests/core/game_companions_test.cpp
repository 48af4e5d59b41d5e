// The companions in the running game on the fake page: keys 1 and 4 and the companions drop-down
// open the sparrow's and Dave's windows, Escape closes them before it would open the settings, and
// the flock eats meadow kernels while the bird is elsewhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/companions/dave_window.h"
#include "game/companions/sparrow_flock.h"
#include "game/companions/sparrow_window.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "game/ui/hud/companions_menu.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

struct CompanionsRig : SavedGameRig {
  explicit CompanionsRig(const Json& save) : SavedGameRig(save, {true, 1000}) {}
  bool windowOpen() { return page.dom.exists(SparrowWindow::kId); }
  bool settingsOpen() { return page.dom.exists("settings-modal"); }
};

const Json kFlockSave = Json::parse(R"({"evolutionCount": 1, "sparrow": {"unlocked": true}})");

TEST(GameCompanions, KeyOneAndEscapeOpenAndCloseTheSparrowWindowFirst) {
  CompanionsRig locked(Json::object());
  locked.key("Digit1", "1");
  EXPECT_FALSE(locked.windowOpen());  // no sparrow yet

  CompanionsRig r(kFlockSave);
  r.key("Digit1", "1");
  ASSERT_TRUE(r.windowOpen());
  r.key("Escape", "Escape");
  EXPECT_FALSE(r.windowOpen());
  EXPECT_FALSE(r.settingsOpen());
  r.key("Escape", "Escape");  // nothing else open: the settings
  EXPECT_TRUE(r.settingsOpen());
  r.key("Escape", "Escape");
  r.key("Numpad1", "1");
  EXPECT_TRUE(r.windowOpen());
  r.key("Digit1", "1");
  EXPECT_FALSE(r.windowOpen());
}

TEST(GameCompanions, TheDropDownListsTheSparrowAndOpensItsWindow) {
  CompanionsRig none(Json::object());
  EXPECT_FALSE(none.game->companionsMenu().anyShown());

  CompanionsRig r(kFlockSave);
  EXPECT_TRUE(r.game->companionsMenu().anyShown());
  r.key("Tab", "Tab");
  ASSERT_TRUE(r.game->companionsMenu().isOpen());
  ASSERT_TRUE(r.page.dom.exists("companions-menu-option-sparrow"));
  r.page.dom.click("companions-menu-option-sparrow");
  EXPECT_TRUE(r.windowOpen());
  EXPECT_FALSE(r.game->companionsMenu().isOpen());  // choosing closes the drop-down first
}

// Dave plugs into the same key registry, Escape order and drop-down as the sparrow.
TEST(GameCompanions, KeyFourTheDropDownAndEscapeServeDavesWindow) {
  const auto daveOpen = [](CompanionsRig& r) { return r.page.dom.exists(DaveWindow::kWindowId); };
  CompanionsRig locked(Json::object());
  locked.key("Digit4", "4");
  EXPECT_FALSE(daveOpen(locked));  // no Dave yet

  CompanionsRig r(Json::parse(R"({"sunflowerUpgrades": {"d_unlock_desert_tree": 1, "d_desert_collared_dove": 1}})"));
  r.key("Digit4", "4");
  ASSERT_TRUE(daveOpen(r));
  r.key("Escape", "Escape");
  EXPECT_FALSE(daveOpen(r));
  EXPECT_FALSE(r.settingsOpen());
  r.key("Tab", "Tab");
  ASSERT_TRUE(r.page.dom.exists("companions-menu-option-dave"));
  EXPECT_FALSE(r.page.dom.exists("companions-menu-option-sparrow"));
  r.page.dom.click("companions-menu-option-dave");
  EXPECT_TRUE(daveOpen(r));
  r.key("Digit4", "4");
  EXPECT_FALSE(daveOpen(r));
}

TEST(GameCompanions, TheFlockEatsTheMeadowWhileTheBirdIsOnTheCastle) {
  CompanionsRig r(kFlockSave);
  r.game->currentMap = 3;
  const double before = r.game->state().sparrow.xp + r.game->state().sparrow.level * 1000;
  r.game->advanceTime(60000);
  EXPECT_GT(r.game->state().sparrow.xp + r.game->state().sparrow.level * 1000, before);
  EXPECT_EQ(r.game->sparrowFlock().activeSparrows().size(), 1u);
}

}  // namespace
}  // namespace qwib
