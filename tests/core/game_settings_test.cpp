// The settings window in the running game on the fake page: the HUD's button and Escape
// open it, the saved interface settings take effect at start and on change, the new bird's
// key hint, and the presence switch rule (host mode and Steam).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "game/ui/settings/settings_window.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

struct GameSettingsRig : SavedGameRig {
  explicit GameSettingsRig(const Json& save, bool hostMode = false, bool steam = false)
      : SavedGameRig(save, Start{.profilePreferences = true, .settleMs = 1000, .hostMode = hostMode, .steam = steam}) {}
  void key(const char* key, bool repeat = false) {
    DomEvent e;
    e.type = "keydown";
    e.key = key;
    e.code = key;
    e.repeat = repeat;
    page.dom.dispatch(page.dom.body(), e);
  }
  bool open() { return page.dom.exists("settings-modal"); }
};

TEST(GameSettings, TheHudButtonAndEscapeToggleTheWindow) {
  GameSettingsRig r(Json::object());
  r.page.timers.advance(500);
  ASSERT_TRUE(r.page.dom.find("hud-settings-btn"));
  EXPECT_EQ(r.page.dom.find("hud-settings-btn")->style["display"], "flex");
  r.page.dom.click("hud-settings-btn");
  EXPECT_TRUE(r.open());
  EXPECT_TRUE(r.page.dom.hasClass("hud-settings-btn", "is-active"));
  r.key("Escape");
  EXPECT_FALSE(r.open());
  r.key("Escape");
  EXPECT_TRUE(r.open());
  r.key("Escape", true);  // a held key does not flicker it
  EXPECT_TRUE(r.open());
  r.key("Escape");
  EXPECT_FALSE(r.open());

  // An open confirmation takes Escape for itself.
  ConfirmationOptions o;
  o.title = "?";
  o.cancelText = "No";
  ASSERT_TRUE(r.game->showGameConfirmation(std::move(o)));
  r.key("Escape");
  EXPECT_FALSE(r.open());
  EXPECT_FALSE(r.page.dom.exists("game-confirmation"));
}

TEST(GameSettings, SavedInterfaceSettingsTakeEffectAndChangesApplyAtOnce) {
  GameSettingsRig r(Json{
      {"settings", {{"uiScale", 1.15}, {"disableCustomCursor", true}, {"gameFont", "classic"}, {"fpsLimit", "60"}}}});
  FakeDom::Node* html = &r.page.dom.documentElement();
  EXPECT_EQ(html->style["--user-ui-scale"], "1.20");
  EXPECT_TRUE(r.page.dom.hasClass(Dom::kBody, "disable-custom-cursor"));
  EXPECT_EQ(html->attribute("data-game-font-mode"), "classic");
  EXPECT_EQ(r.game->state().settings["fpsLimit"], 0);
  EXPECT_EQ(r.game->fpsLimit(), 0);

  r.game->toggleSettings();
  r.page.dom.click("settings-ui-scale-btn");
  EXPECT_EQ(html->style["--user-ui-scale"], "0.80");
  r.page.dom.click("settings-game-btn");
  r.page.dom.click("settings-game-cursor-btn");
  EXPECT_FALSE(r.page.dom.hasClass(Dom::kBody, "disable-custom-cursor"));
  r.page.dom.click("settings-game-font-btn");
  EXPECT_EQ(html->attribute("data-game-font-mode"), "tiny5");
  r.page.dom.click("settings-game-back-btn");
  r.page.dom.click("settings-video-btn");
  r.page.dom.click("fps-30");
  EXPECT_EQ(r.game->fpsLimit(), 30);
}

// The page's layout follows a new scale after the click: the game measures it again two
// frames later and once more 80 ms after that.
TEST(GameSettings, AUiSizeChangeMeasuresThePageAgainOnceTheScaleHasSettled) {
  GameSettingsRig r(Json::object());
  r.game->toggleSettings();
  r.page.dom.click("settings-ui-scale-btn");
  const double atClick = r.game->screenWidth;
  r.page.media.setViewport({1000, 700});
  r.page.timers.runFrame();
  EXPECT_EQ(r.game->screenWidth, atClick) << "one frame is too early";
  r.page.timers.runFrame();
  const double settled = r.game->screenWidth;
  EXPECT_NE(settled, atClick);
  r.page.media.setViewport({900, 650});
  r.page.timers.advance(79);
  EXPECT_EQ(r.game->screenWidth, settled);
  r.page.timers.advance(1);
  EXPECT_NE(r.game->screenWidth, settled);
}

TEST(GameSettings, TheKeyHintShowsInTheGameAreaForANewBirdAndFollowsTheMovementMode) {
  GameSettingsRig r(Json::object());
  FakeDom::Node* hint = r.page.dom.find("onboarding-controls-hint");
  ASSERT_TRUE(hint);
  // Over the world, not in the shop, where it took the room of the upgrade cards.
  ASSERT_TRUE(hint->parent);
  EXPECT_EQ(hint->parent->attribute("id").value_or(""), "game-area");
  EXPECT_FALSE(hint->attribute("hidden").has_value());
  EXPECT_NE(hint->textContent().find("WASD/ARROWS"), std::string::npos);
  // The key is shown apart, its prefix cut from the text.
  EXPECT_NE(FakeDom::serialize(*hint).find(">CHANGE MODE<"), std::string::npos);
  EXPECT_EQ(hint->textContent().find("F"), std::string::npos);  // no fish inventory before evolution 1
  r.key("KeyC");
  EXPECT_NE(hint->textContent().find("CURSOR FOLLOW"), std::string::npos);

  GameSettingsRig evolved(Json{{"evolutionCount", 1}});
  EXPECT_TRUE(evolved.page.dom.find("onboarding-controls-hint")->attribute("hidden").has_value());
  // A touch screen has none of these keys.
  GameSettingsRig phone(Json{{"settings", {{"mobileMode", "mobile"}}}});
  ASSERT_TRUE(phone.game->usesMobileLayout());
  EXPECT_TRUE(phone.page.dom.find("onboarding-controls-hint")->attribute("hidden").has_value());
  evolved.game->toggleSettings();
  EXPECT_NE(evolved.page.dom.find("controls-hint")->textContent().find("FISH INVENTORY"), std::string::npos);
}

TEST(GameSettings, ThePresenceSwitchNeedsHostModeAndSteam) {
  struct Case {
    bool hostMode, steam, shown;
  };
  for (const Case& c :
       {Case{false, false, false}, Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
    GameSettingsRig r(Json::object(), c.hostMode, c.steam);
    EXPECT_EQ(r.game->isDiscordPresenceSupported(), c.shown);
    r.game->toggleSettings();
    r.page.dom.click("settings-game-btn");
    EXPECT_EQ(r.page.dom.exists(SettingsWindow::kDiscordButtonId), c.shown) << c.hostMode << c.steam;
  }
}

}  // namespace
}  // namespace qwib
