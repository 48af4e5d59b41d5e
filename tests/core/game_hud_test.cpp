// The HUD in the running game on the fake page: the interface creates it, the
// logic tick's rate sampling and heartbeat keep it current (not while the page is
// hidden), and fast travel and settings are the utility bar's connected buttons.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

struct Rig : SavedGameRig {
  explicit Rig(const Json& save) : SavedGameRig(save) {}
  std::string text(const char* id) { return page.dom.find(id) ? page.dom.find(id)->textContent() : "<missing>"; }
  std::string display(const char* id) {
    FakeDom::Node* n = page.dom.find(id);
    return n ? n->style["display"] : "<missing>";
  }
};

TEST(GameHud, TheTickKeepsTheBadgesCurrentWhileThePageIsVisible) {
  Rig r({{"resources", {{"popcorn", 40}}}, {"rebirthCount", 1}, {"hasUnlockedEvolve", true}});
  ASSERT_TRUE(r.page.dom.exists("currency-hud"));
  ASSERT_TRUE(r.page.dom.exists("tab-bar"));
  ASSERT_TRUE(r.page.dom.exists("shop-footer"));
  r.game->advanceTime(1000);
  EXPECT_EQ(r.text("val-popcorn"), "40");
  EXPECT_EQ(r.display("badge-popcorn"), "");
  EXPECT_EQ(r.display("badge-seeds"), "none");

  r.game->state().resources.popcorn = 90;
  r.game->advanceTime(1000);
  EXPECT_EQ(r.text("val-popcorn"), "90");
  EXPECT_EQ(r.text("rate-popcorn").substr(0, 1), "+");  // the gain was sampled

  r.page.media.setHidden(true);
  r.game->state().resources.popcorn = 120;
  r.game->advanceTime(2000);
  EXPECT_EQ(r.text("val-popcorn"), "90");
  r.page.media.setHidden(false);
  r.game->advanceTime(1000);
  EXPECT_EQ(r.text("val-popcorn"), "120");
}

// A replaced state (an import, or any load of a state) starts the rates afresh: what it
// brings is no income. Income after it counts, and reads in the state's number format.
TEST(GameHud, RatesStartAgainWithAReplacedStateAndFollowItsNumberFormat) {
  struct PlainAfter {
    ~PlainAfter() { setScientificNotation(false); }  // the format is the page's, not the game's
  } plainAfter;
  for (const bool imported : {true, false}) {
    SCOPED_TRACE(imported ? "an import" : "a load");
    Rig r(Json{{"resources", {{"popcorn", 40}}}});
    r.game->advanceTime(1000);
    ASSERT_EQ(r.text("rate-popcorn"), "0/s");
    r.game->applyLoadedState(Json{{"resources", {{"popcorn", 6157520}}},
                                  {"settings", {{"useScientific", true}, {"currencyRateDisplay", "minute"}}}},
                             imported);
    r.game->advanceTime(1000);
    EXPECT_EQ(r.text("val-popcorn"), "6.158e+6");
    EXPECT_EQ(r.text("rate-popcorn"), "0/m");

    r.game->state().resources.popcorn = 6157520 + 2e7;
    r.game->advanceTime(1000);
    const std::string rate = r.text("rate-popcorn");
    EXPECT_TRUE(std::regex_match(rate, std::regex(R"(\+[1-9]\.[0-9]{3}e\+[0-9]+/m)"))) << rate;
  }
}

TEST(GameHud, FastTravelAndSettingsAreTheConnectedButtonsOfTheBar) {
  Rig r({{"rebirthCount", 1}, {"hasUnlockedEvolve", true}, {"hasEnteredDungeon", true}});
  r.game->advanceTime(1000);
  r.page.timers.advance(500);
  EXPECT_EQ(r.display("hud-settings-btn"), "flex");
  for (const char* id : {"hud-chat-btn", "hud-arcade-btn", "hud-fishing-inventory-btn", "hud-leave-expedition-btn",
                         "expedition-floor-reset-btn"}) {
    EXPECT_EQ(r.display(id), "none") << id;
  }
  ASSERT_EQ(r.display("hud-fast-travel-btn"), "flex");
  r.page.dom.click("hud-fast-travel-btn");
  EXPECT_TRUE(r.game->isFastTravelPanelOpen());
  EXPECT_TRUE(r.page.dom.hasClass("hud-fast-travel-btn", "is-active"));
  r.page.dom.click("hud-fast-travel-btn");
  EXPECT_FALSE(r.game->isFastTravelPanelOpen());
}

}  // namespace
}  // namespace qwib
