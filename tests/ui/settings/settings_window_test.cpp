// The settings window on the fake page against a recording host: each page's controls and
// what they change, the language change with a flush that works and one that fails, the
// multiplayer page with and without a room client in both modes, and the presence switch.
#include "game/ui/settings/settings_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/headless/fake_page.h"
#include "game/browser/web_storage.h"
#include "game/ui/settings_state.h"
#include "game/ui/windows/game_confirmation.h"
#include "tests/ui/settings/fake_room_client.h"

namespace qwib {
namespace {

// A settings window over a fake page, with a host that writes each effect into the rig. The host's
// lambdas capture this, so the rig must not be copied or moved. The window is declared last and so
// destroyed before everything those lambdas refer to.
struct SettingsRig {
  FakePage page;
  // Built on the page's browser, hence declared after the page.
  GameConfirmation confirmations{page.browser};
  Json settings = createDefaultSettingsState("en", Json());
  Json sound = defaultAudioSettings();
  std::vector<std::string> log;
  // saves counts direct saves and requests the deferred ones; the two are kept apart because the
  // audio page uses the second kind.
  int saves = 0, requests = 0, uiApplied = 0, reloads = 0;
  // The latest flush handed to the window. A test resolves or rejects it here to decide how the
  // save ended.
  Pending<FlushResult> flush;
  FakeRoomClient room;
  bool withRoom = false;
  bool discord = false;
  CurrencyBadgeFacts facts;
  std::unique_ptr<SettingsWindow> window;

  SettingsRig() {
    SettingsHost h;
    // Returns a reference, so the window edits the rig's own record and a test can read the result
    // there.
    h.settings = [this]() -> Json& { return settings; };
    h.save = [this] { ++saves; };
    h.requestSave = [this] { ++requests; };
    h.applyUserInterfaceSettings = [this] { ++uiApplied; };
    h.setScientific = [this](bool on) { settings["useScientific"] = on; };
    h.chatDisabled = [this] { log.push_back("chat-closed"); };
    h.badgeFacts = [this] { return facts; };
    h.applyMobileMode = [this] { log.push_back("mobile:" + settings.value("mobileMode", std::string())); };
    h.soundSnapshot = [this] { return sound; };
    // Acts as the sound manager: a volume is taken only if it is a number, and clamped, so 5 is
    // stored as 1. The two switches are copied as they come. The record must hold all four keys,
    // since reading a const Json does not create missing ones.
    h.applySound = [this](const Json& record) {
      for (const char* key : {"musicVolume", "sfxVolume"})
        if (record[key].is_number()) sound[key] = std::clamp(record[key].get<double>(), 0.0, 1.0);
      for (const char* key : {"musicEnabled", "sfxEnabled"}) sound[key] = record[key];
    };
    h.flushSave = [this] {
      log.push_back("flush");
      // Each flush gets a fresh pending result, so a retry waits for its own answer and not for
      // one already settled. The returned copy shares its state with the member.
      flush = Pending<FlushResult>();
      return flush;
    };
    h.setLanguage = [this](const std::string& code) { log.push_back("language:" + code); };
    h.reload = [this] {
      log.push_back("reload");
      ++reloads;
    };
    // The real confirmation dialog on the same page, so tests answer it by clicking its buttons.
    h.showConfirmation = [this](ConfirmationOptions o) { return confirmations.showGameConfirmation(std::move(o)); };
    h.exportSave = [this] { log.push_back("export"); };
    // Decided on each call, so a test can switch the room client on after the rig has already
    // opened its window.
    h.roomClient = [this]() -> RoomClient* { return withRoom ? &room : nullptr; };
    h.roomMultiplier = [] { return 1.5; };
    h.showMultiplayerMessage = [this](const std::string& text) { log.push_back("msg:" + text); };
    h.forgetOtherPlayers = [this] { log.push_back("forget"); };
    h.discordPresenceSupported = [this] { return discord; };
    h.dispatchDiscordPreference = [this] { page.windows.dispatchEvent(SettingsWindow::kDiscordEvent); };
    window = std::make_unique<SettingsWindow>(page.dom, std::move(h));
    // Every test starts with the window open on its main page; one more toggle closes it.
    window->toggleSettings();
  }
  // A missing element gives a readable marker instead of a null dereference, so a failed
  // comparison shows what went wrong.
  std::string text(std::string_view id) {
    FakeDom::Node* n = page.dom.find(id);
    return n ? n->textContent() : "<missing>";
  }
  bool has(std::string_view id) { return page.dom.exists(id); }
  std::string attr(std::string_view id, std::string_view name) {
    FakeDom::Node* n = page.dom.find(id);
    return n ? n->attribute(name).value_or("<none>") : "<missing>";
  }
  // The assertion returns from this helper only; after a missed click the test itself goes on.
  void click(std::string_view id) { ASSERT_TRUE(page.dom.click(id)) << id; }
  std::string html() { return FakeDom::serialize(*page.dom.find(SettingsWindow::kModalId)); }
  // Stands for dragging a slider: the new value is in place before the input event is sent.
  void input(std::string_view id, std::string value) {
    page.dom.find(id)->setAttribute("value", value);
    DomEvent e;
    e.type = "input";
    page.dom.dispatch(*page.dom.find(id), e);
  }
  bool logged(const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

TEST(SettingsWindow, TheMainPageOpensTheOthersAndTheWindowToggles) {
  SettingsRig r;
  ASSERT_TRUE(r.has("settings-modal"));
  EXPECT_EQ(r.attr("settings-modal", "class"), "qwib-modal-overlay");
  for (const char* id : {"settings-multi-btn", "settings-audio-btn", "settings-video-btn", "settings-lang-btn",
                         "settings-game-btn", "settings-ui-scale-btn", "settings-export-btn", "settings-import-btn",
                         "settings-close-main-btn", "controls-hint"})
    EXPECT_TRUE(r.has(id)) << id;
  // No start screen to go back to.
  EXPECT_FALSE(r.has("settings-exit-btn"));
  EXPECT_EQ(r.attr(SettingsWindow::kImportInputId, "accept"), ".json,.qwib");

  // A button of the main page, the page it leads to, an id found on that page and the button that
  // leads back.
  struct Case {
    const char* button;
    SettingsWindow::Page page;
    const char* shows;
    const char* back;
  };
  for (const Case& c :
       {Case{"settings-multi-btn", SettingsWindow::Page::Multiplayer, "mp-room-status", "settings-mp-back-btn"},
        Case{"settings-audio-btn", SettingsWindow::Page::Audio, "music-vol", "settings-audio-back-btn"},
        Case{"settings-video-btn", SettingsWindow::Page::Video, "fps-60", "settings-video-back-btn"},
        Case{"settings-lang-btn", SettingsWindow::Page::Language, "lang-zh", "settings-lang-back-btn"},
        Case{"settings-game-btn", SettingsWindow::Page::Game, "settings-game-font-btn", "settings-game-back-btn"}}) {
    r.click(c.button);
    EXPECT_EQ(r.window->page(), c.page) << c.button;
    EXPECT_TRUE(r.has(c.shows)) << c.button;
    // This button belongs to the main page; its absence shows that the page was replaced and not
    // added to.
    EXPECT_FALSE(r.has("settings-ui-scale-btn"));
    r.click(c.back);
    EXPECT_EQ(r.window->page(), SettingsWindow::Page::Main);
  }
  r.click("settings-export-btn");
  EXPECT_TRUE(r.logged("export"));
  r.click("settings-close-main-btn");
  EXPECT_FALSE(r.has("settings-modal"));
  // Toggling must work from either state, also after the window was closed by its own button.
  r.window->toggleSettings();
  EXPECT_TRUE(r.has("settings-modal"));
  r.window->toggleSettings();
  EXPECT_FALSE(r.has("settings-modal"));
}

TEST(SettingsWindow, UiSizeCyclesThroughItsThreeStepsAndSaves) {
  SettingsRig r;
  r.settings["uiScale"] = 0.9;  // an odd saved value reads as its step (0.8)
  // The open window was drawn before the edit, so it is closed and opened again to read the odd
  // value.
  r.window->toggleSettings();
  r.window->toggleSettings();
  EXPECT_EQ(r.text("settings-ui-scale-btn"), "UI SIZE: COMPACT");
  // From COMPACT the cycle goes up and wraps around. Clicking starts from the step that 0.9 was
  // read as, so the first click gives 1.
  const std::vector<std::pair<double, std::string>> steps{{1, "NORMAL"}, {1.2, "LARGE"}, {0.8, "COMPACT"}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    r.click("settings-ui-scale-btn");
    EXPECT_DOUBLE_EQ(r.settings["uiScale"].get<double>(), steps[i].first);
    EXPECT_EQ(r.text("settings-ui-scale-btn"), "UI SIZE: " + steps[i].second);
    EXPECT_EQ(r.uiApplied, static_cast<int>(i + 1));
    EXPECT_EQ(r.saves, static_cast<int>(i + 1));
  }
}

TEST(SettingsWindow, EachGameToggleFlipsItsSettingRelabelsAndSaves) {
  struct Case {
    const char* button;
    const char* key;
    // Kept as Json because two of the settings hold words where the others hold a boolean.
    Json after;
    const char* label;
    int uiApplied;
  };
  // The "disable" settings are stored the other way round from their labels: true reads as OFF.
  // The cursor and the font are the two that need the interface settings applied again.
  const Case cases[] = {
      {"settings-game-chat-btn", "disableChat", true, "CHAT: OFF", 0},
      {"settings-game-cursor-btn", "disableCustomCursor", true, "CUSTOM CURSOR: OFF", 1},
      {"settings-game-float-text-btn", "disableFloatTextNotifications", true, "FLOAT TEXT: OFF", 0},
      {"settings-game-scientific-btn", "useScientific", true, "SCIENTIFIC: ON", 0},
      {"settings-game-rate-display-btn", "currencyRateDisplay", "minute", "CURRENCY RATE: /m", 0},
      {"settings-game-font-btn", "gameFont", "classic", "FONT: CLASSIC", 1},
  };
  for (const Case& c : cases) {
    // A new rig per button, so the counters show the effect of a single click.
    SettingsRig r;
    r.click("settings-game-btn");
    r.click(c.button);
    EXPECT_EQ(r.settings[c.key], c.after) << c.button;
    EXPECT_EQ(r.text(c.button), c.label);
    EXPECT_EQ(r.saves, 1) << c.button;
    EXPECT_EQ(r.uiApplied, c.uiApplied) << c.button;
    EXPECT_EQ(r.page.dom.activeElementId(), c.button);  // the rebuilt page keeps the focus
  }
  SettingsRig r;
  r.click("settings-game-btn");
  r.click("settings-game-chat-btn");
  EXPECT_TRUE(r.logged("chat-closed"));
  // The second click proves that the button flips its setting instead of merely switching chat
  // off.
  r.click("settings-game-chat-btn");
  EXPECT_EQ(r.text("settings-game-chat-btn"), "CHAT: ON");
  for (const char* font : {"FONT: CLASSIC", "FONT: TINY5", "FONT: AUTO"}) {
    r.click("settings-game-font-btn");
    EXPECT_EQ(r.text("settings-game-font-btn"), font);
  }
}

TEST(SettingsWindow, ThePresenceSwitchShowsOnlyInHostModeWithSteam) {
  for (bool supported : {false, true}) {
    SettingsRig r;
    // Set before the game page is built, because the page decides while drawing whether to include
    // the button.
    r.discord = supported;
    r.click("settings-game-btn");
    EXPECT_EQ(r.has(SettingsWindow::kDiscordButtonId), supported);
    if (!supported) continue;
    // Right after the font button, English in every language.
    const std::vector<std::string> ids = r.page.dom.queryIds("button");
    auto font = std::find(ids.begin(), ids.end(), "settings-game-font-btn");
    // Stops here when the font button is missing, because the next line reads the element after
    // it.
    ASSERT_NE(font, ids.end());
    EXPECT_EQ(*(font + 1), SettingsWindow::kDiscordButtonId);
    EXPECT_EQ(r.text(SettingsWindow::kDiscordButtonId), "Discord Rich Presence: ON");
    EXPECT_EQ(r.attr(SettingsWindow::kDiscordButtonId, "aria-pressed"), "true");
    r.click(SettingsWindow::kDiscordButtonId);
    // The switch lives in the browser's local storage and not in the settings record, so it is
    // read back from there.
    EXPECT_EQ(getLocalItem(SettingsWindow::kDiscordStorageKey), "false");
    EXPECT_EQ(r.text(SettingsWindow::kDiscordButtonId), "Discord Rich Presence: OFF");
    // One click, one event: whoever listens for the change is told without polling the storage.
    EXPECT_EQ(r.page.windows.dispatched(), std::vector<std::string>{std::string(SettingsWindow::kDiscordEvent)});
    r.click(SettingsWindow::kDiscordButtonId);
    EXPECT_EQ(getLocalItem(SettingsWindow::kDiscordStorageKey), "true");
    // Anything but "false" leaves it on.
    setLocalItem(SettingsWindow::kDiscordStorageKey, "garbage");
    EXPECT_TRUE(SettingsWindow::isDiscordPresenceEnabled());
  }
}

TEST(SettingsWindow, BadgeRowsFollowTheUnlocksAndCycleAutoOffOn) {
  SettingsRig r;
  r.click("settings-game-btn");
  r.click("settings-game-currency-badges-btn");
  // Popcorn and feathers are always unlocked; nothing else is yet.
  EXPECT_TRUE(r.has("settings-currency-badge-popcorn"));
  EXPECT_TRUE(r.has("settings-currency-badge-feathers"));
  EXPECT_FALSE(r.has("settings-currency-badge-seeds"));
  EXPECT_EQ(r.text("settings-currency-badge-popcorn"), "AUTO");
  EXPECT_NE(r.attr("settings-currency-badge-popcorn", "class").find("secondary"), std::string::npos);
  // The empty string stands for AUTO, which is stored by removing the key. A currency without an
  // entry and one set back to AUTO are therefore the same.
  for (const char* expected : {"off", "on", ""}) {
    r.click("settings-currency-badge-popcorn");
    if (*expected)
      EXPECT_EQ(r.settings["currencyBadgeModes"]["popcorn"], expected);
    else
      EXPECT_FALSE(r.settings["currencyBadgeModes"].contains("popcorn"));
  }
  EXPECT_EQ(r.saves, 3);

  // The facts are read when the page is built, so the test leaves the badge page and enters it
  // again to see the new row.
  r.facts.evolutionCount = 3;
  r.facts.wood = 5;
  r.click("settings-badges-back-btn");
  // The badge page was opened from the game page, so its back button leads there and not to the
  // main page.
  EXPECT_EQ(r.window->page(), SettingsWindow::Page::Game);
  r.click("settings-game-currency-badges-btn");
  EXPECT_NE(r.html().find("TWIGS / WOOD"), std::string::npos);
}

TEST(SettingsWindow, TheVideoPageSetsTheFrameCapAndTheMobileMode) {
  SettingsRig r;
  r.click("settings-video-btn");
  // Unlimited is the default and is stored as a cap of 0; the highlighted button has to follow the
  // stored number.
  EXPECT_NE(r.attr("fps-unlimited", "class").find("primary"), std::string::npos);
  for (const auto& [id, cap] :
       std::vector<std::pair<std::string, int>>{{"fps-60", 60}, {"fps-30", 30}, {"fps-unlimited", 0}}) {
    r.click(id);
    EXPECT_EQ(r.settings["fpsLimit"], cap);
    EXPECT_NE(r.attr(id, "class").find("primary"), std::string::npos) << id;
  }
  // The mode starts at auto, so the first click gives mobile and the third one closes the cycle.
  for (const char* mode : {"mobile", "desktop", "auto"}) {
    r.click("settings-mobile-mode-btn");
    EXPECT_EQ(r.settings["mobileMode"], mode);
    // The host logs the mode it finds in the settings, so this also shows that the setting was
    // written before it was applied.
    EXPECT_TRUE(r.logged(std::string("mobile:") + mode));
  }
  EXPECT_EQ(r.text("settings-mobile-mode-btn"), "MODE: AUTO");
}

TEST(SettingsWindow, TheOverlayClosesTheWindowOnlyOnceTheVideoPageWasShown) {
  SettingsRig r;
  r.click("settings-modal");
  EXPECT_TRUE(r.has("settings-modal"));
  // Showing the video page once is enough; the overlay stays able to close the window after the
  // return to the main page.
  r.click("settings-video-btn");
  r.click("settings-video-back-btn");
  r.click("settings-modal-container");  // inside the container: not the overlay
  EXPECT_TRUE(r.has("settings-modal"));
  r.click("settings-modal");
  EXPECT_FALSE(r.has("settings-modal"));
  // The permission belongs to one opening of the window and starts over with the next.
  r.window->toggleSettings();  // a new window starts without it
  r.click("settings-modal");
  EXPECT_TRUE(r.has("settings-modal"));
}

TEST(SettingsWindow, AudioControlsGoToTheSoundManagerAndIntoTheSettings) {
  SettingsRig r;
  r.click("settings-audio-btn");
  EXPECT_EQ(r.text("music-vol-val"), "10%");
  r.input("music-vol", "0.7");
  // The volume has to reach both places: the manager for what is heard now, and the settings for
  // what is saved.
  EXPECT_DOUBLE_EQ(r.sound["musicVolume"].get<double>(), 0.7);
  EXPECT_DOUBLE_EQ(r.settings["audio"]["musicVolume"].get<double>(), 0.7);
  EXPECT_EQ(r.text("music-vol-val"), "70%");
  // What a slider never sends, and a text that is no number, change nothing.
  for (const char* bad : {"abc", "", "NaN", "Infinity"}) {
    // Each text must be refused before it is applied, leaving the default of 0.3. "NaN" and
    // "Infinity" count as bad because the number has to be finite.
    r.input("sfx-vol", bad);
    EXPECT_DOUBLE_EQ(r.sound["sfxVolume"].get<double>(), 0.3) << bad;
  }
  r.input("sfx-vol", "5");  // clamped by the manager
  // The label shows what the manager accepted, not what was typed: 5 became 1, which reads 100%.
  EXPECT_EQ(r.text("sfx-vol-val"), "100%");
  r.click("music-toggle");
  EXPECT_EQ(r.sound["musicEnabled"], false);
  EXPECT_EQ(r.settings["audio"]["musicEnabled"], false);
  EXPECT_EQ(r.text("music-toggle"), "OFF");
  EXPECT_EQ(r.attr("music-toggle", "aria-pressed"), "false");
  // Three changes were accepted, the two volumes and the switch, and each has to ask for a save.
  EXPECT_GE(r.requests, 3);
}

TEST(SettingsWindow, ALanguageChangeFlushesThenSwitchesAndReloads) {
  SettingsRig r;
  r.click("settings-lang-btn");
  EXPECT_NE(r.attr("lang-en", "class").find("primary"), std::string::npos);
  r.click("lang-de");
  // The new language is stored and saved first, so that the flush that follows carries it to
  // storage before the reload.
  EXPECT_EQ(r.settings["language"], "de");
  EXPECT_EQ(r.saves, 1);
  EXPECT_EQ(r.log, std::vector<std::string>{"flush"});  // nothing switches before the flush settles
  FlushResult ok;
  ok.ok = true;
  // Settling the result runs the window's continuation at once, so the order can be checked on the
  // next line.
  r.flush.resolve(ok);
  EXPECT_EQ(r.log, (std::vector<std::string>{"flush", "language:de", "reload"}));
}

TEST(SettingsWindow, AFailedFlushAsksBeforeReloadingAndRetryCanSucceed) {
  // A flush can end badly in two ways, with a result that is not ok or with an exception. Both
  // must lead to the same question; "reject" then goes on through the retry button.
  for (const char* choice : {"retry", "change", "reject"}) {
    SettingsRig r;
    r.click("settings-lang-btn");
    r.click("lang-fr");
    FlushResult failed;
    // ok is left at its default, so two writes still pending make this a failed flush.
    failed.pendingWrites = 2;
    if (std::string(choice) == "reject")
      r.flush.reject(std::make_exception_ptr(std::runtime_error("storage gone")));
    else
      r.flush.resolve(failed);
    EXPECT_EQ(r.reloads, 0) << choice;
    ASSERT_TRUE(r.has("settings-language-save-failed")) << choice;
    // The dialog's cancel button is the retry and its confirm button the risky choice, so keep
    // that mapping in mind when changing either text.
    EXPECT_EQ(r.text("settings-language-save-failed-cancel"), "RETRY SAVE");
    EXPECT_EQ(r.text("settings-language-save-failed-confirm"), "CHANGE ANYWAY");
    if (std::string(choice) == "change") {
      r.click("settings-language-save-failed-confirm");
      // Going ahead anyway does not flush a second time.
      EXPECT_EQ(r.log, (std::vector<std::string>{"flush", "language:fr", "reload"}));
      continue;
    }
    r.click("settings-language-save-failed-cancel");
    // A retry flushes again and leaves the language alone until that flush has settled.
    EXPECT_EQ(r.log, (std::vector<std::string>{"flush", "flush"})) << choice;
    FlushResult ok;
    ok.ok = true;
    // r.flush now holds the second flush, since the host replaced it when the retry was clicked.
    r.flush.resolve(ok);
    EXPECT_EQ(r.log.back(), "reload");
    EXPECT_EQ(r.reloads, 1);
  }
}

TEST(SettingsWindow, WithoutARoomClientTheMultiplayerPageSaysSoAndItsControlsAreOff) {
  SettingsRig r;
  r.click("settings-multi-btn");
  EXPECT_EQ(r.text("mp-room-status"), "Multiplayer not initialized");
  // The controls stay on the page but carry the disabled attribute, while the copy button, which
  // needs a code, is left out.
  for (const char* id : {"mp-create-room-btn", "mp-join-btn", "mp-browse-rooms-btn", "mp-join-code"})
    EXPECT_NE(r.attr(id, "disabled"), "<none>") << id;
  EXPECT_FALSE(r.has("mp-copy-btn"));
}

TEST(SettingsWindow, TheRoomStatusLineFollowsTheClientInBothModes) {
  struct Case {
    const char* name;
    std::optional<std::string> code;
    bool connected;
    std::optional<RoomSessionInfo> session;
    const char* status;
    bool notice;
  };
  // The session's mode picks the wording. A public matchmaking room hides its code behind RANDOM,
  // a private one shows the session's XY99ZZ and not the client's MM0001. The bonus appears in the
  // connected standard room alone, taken from the host's 1.5.
  const Case cases[] = {
      {"solo", std::nullopt, false, std::nullopt, "Not in a room (Playing Solo)", false},
      {"connecting", "AB12CD", false, RoomSessionInfo{"standard", "private", "AB12CD", 8}, "Connecting to AB12CD...",
       false},
      {"standard", "AB12CD", true, RoomSessionInfo{"standard", "private", "AB12CD", 8},
       "Room: AB12CD | 3/8 | x1.5 Bonus", false},
      {"random", "P_04", true, RoomSessionInfo{"matchmaking", "public", "", 8}, "Play Room: RANDOM | 3/8", true},
      {"code, connecting", "MM0001", false, RoomSessionInfo{"matchmaking", "private", "XY99ZZ", 8},
       "Play Room: CODE: XY99ZZ | 3/8 | CONNECTING", true},
  };
  for (const Case& c : cases) {
    SettingsRig r;
    r.withRoom = true;
    // The client is filled in before the page opens, because the status line is composed while the
    // page is drawn.
    r.room.code = c.code;
    r.room.connected = c.connected;
    r.room.session = c.session;
    r.room.players = 3;
    r.click("settings-multi-btn");
    EXPECT_EQ(r.text("mp-room-status"), c.status) << c.name;
    // The copy button depends on there being a code, not on being connected, so it is there while
    // still connecting.
    EXPECT_EQ(r.has("mp-copy-btn"), c.code.has_value()) << c.name;
    // The notice belongs to matchmaking sessions; in a standard room or alone it would make no
    // sense.
    EXPECT_EQ(r.html().find("Creating or joining a private room") != std::string::npos, c.notice) << c.name;
  }
}

TEST(SettingsWindow, RoomActionsReportAndRedraw) {
  SettingsRig r;
  r.withRoom = true;
  r.room.code = "AB12CD";
  r.room.connected = true;
  r.click("settings-multi-btn");
  r.click("mp-copy-btn");
  EXPECT_EQ(r.page.dom.clipboardText(), "AB12CD");
  EXPECT_TRUE(r.logged("msg:Room code copied!"));
  r.click("mp-leave-btn");
  EXPECT_EQ(r.room.calls.back(), "disconnect");
  EXPECT_TRUE(r.logged("forget"));
  EXPECT_TRUE(r.logged("msg:Left the room"));
  // The fake client drops its code on disconnect, so this line proves that the page was redrawn
  // after leaving and not before.
  EXPECT_EQ(r.text("mp-room-status"), "Not in a room (Playing Solo)");
  r.click("mp-create-room-btn");
  EXPECT_EQ(r.room.calls.back(), "create:standard");
  // Set before the answer is settled: the redraw that follows reads the code and the connection
  // from the client, not from the answer.
  r.room.code = "NEW123";
  r.room.connected = false;
  r.room.created.resolve("NEW123");
  EXPECT_TRUE(r.logged("msg:Created room: NEW123"));
  EXPECT_EQ(r.text("mp-room-status"), "Connecting to NEW123...");
}

TEST(SettingsWindow, JoinCodesAreTrimmedUpperCasedAndCheckedBeforeJoining) {
  struct Case {
    const char* typed;
    const char* joined;  // null: refused
  };
  // Only outer spaces are removed: "AB 12CD" keeps its inner one, is seven characters long and is
  // refused. The 50-letter text must be refused as a whole and not cut down to a valid six.
  const Case cases[] = {
      {"  ab12cd ", "AB12CD"},
      {"<b>x</b>", nullptr},
      {"AB 12CD", nullptr},
      {"", nullptr},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWX", nullptr},
  };
  for (const Case& c : cases) {
    // The button and the Enter key have to run the same check, so every text is tried both ways.
    for (bool enter : {false, true}) {
      SettingsRig r;
      r.withRoom = true;
      r.click("settings-multi-btn");
      r.page.dom.find("mp-join-code")->setAttribute("value", c.typed);
      if (enter) {
        DomEvent e;
        e.type = "keydown";
        e.key = "Enter";
        r.page.dom.dispatch(*r.page.dom.find("mp-join-code"), e);
      } else {
        r.click("mp-join-btn");
      }
      if (c.joined) {
        // Compares the whole call log, so a second join or a call with the raw text would fail
        // here.
        EXPECT_EQ(r.room.calls, std::vector<std::string>{"join:" + std::string(c.joined) + ":standard"}) << c.typed;
        EXPECT_TRUE(r.logged("msg:Joining room: " + std::string(c.joined)));
      } else {
        // A refused code must not reach the client at all; the message is the only effect.
        EXPECT_TRUE(r.room.calls.empty()) << c.typed;
        EXPECT_TRUE(r.logged("msg:Enter a valid 6-character code")) << c.typed;
      }
    }
  }
}

TEST(SettingsWindow, PublicRoomsListCheckedRowsAndJoinOpenOnes) {
  SettingsRig r;
  r.withRoom = true;
  r.click("settings-multi-btn");
  r.click("mp-browse-rooms-btn");
  EXPECT_EQ(r.text("mp-public-rooms"), "Loading...");
  EXPECT_NE(r.attr("mp-browse-rooms-btn", "disabled"), "<none>");
  // Clicking while the list is loading must not send a second request.
  r.click("mp-browse-rooms-btn");  // one load at a time
  EXPECT_EQ(std::count(r.room.calls.begin(), r.room.calls.end(), "list:standard"), 1);
  // Records without a text code are dropped: the number 12, the bare string, null and the array.
  // Counts given as text such as "8" are accepted, and odd counts do not cost a record its row.
  r.room.rooms.resolve(Json::parse(R"([
    {"code": "P_07", "playerCount": 3, "maxPlayers": 8},
    {"code": "PABC", "playerCount": "8", "maxPlayers": "8"},
    {"code": "<img src=x onerror=alert(1)>", "playerCount": 1e308, "maxPlayers": -4},
    {"code": 12, "playerCount": 1, "maxPlayers": 8},
    "row", null, [1, 2],
    {"code": "ZZ1234", "playerCount": {"n": 1}, "maxPlayers": null}
  ])"));
  EXPECT_EQ(r.attr("mp-browse-rooms-btn", "disabled"), "<none>");
  const std::string list = FakeDom::serialize(*r.page.dom.find("mp-public-rooms"));
  // The row's name drops the front of the code: "P_07" shows as "Room 07" and "ZZ1234" as "Room
  // 1234".
  EXPECT_NE(list.find("Room 07"), std::string::npos);
  EXPECT_NE(list.find("Room ABC"), std::string::npos);
  EXPECT_NE(list.find("Room 1234"), std::string::npos);
  EXPECT_EQ(list.find("<img"), std::string::npos);
  // The hostile code still gets its row, with its markup escaped into plain text.
  EXPECT_NE(list.find("&lt;img"), std::string::npos);
  const auto count = [&](const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = list.find(needle); at != std::string::npos; at = list.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("settings-public-room-row"), 4u);  // the four records with a text code
  EXPECT_EQ(count("is-full"), 1u);
  // 3 / 8 is 37.5 percent, rounded up to 38.
  EXPECT_NE(list.find("width: 38%"), std::string::npos);  // 3 of 8
  EXPECT_NE(list.find("width: 100%"), std::string::npos);
  // The maximum of -4 must not turn into a negative width.
  EXPECT_EQ(list.find("width: -"), std::string::npos);
  // Counts are brought into a range that fits the row: 1e308 is shown as 9999 and -4 as 0.
  EXPECT_NE(list.find("9999/0"), std::string::npos);

  // A row's join goes through the code check: "P_07" is no standard code.
  FakeDom::Node* list_node = r.page.dom.find("mp-public-rooms");
  // A row's last child is its join button.
  FakeDom::Node* first = list_node->elementChildren().at(0)->elementChildren().back();
  DomEvent e;
  e.type = "click";
  r.page.dom.dispatch(*first, e);
  EXPECT_TRUE(r.logged("msg:Enter a valid 6-character code"));
  // Index 3 is the record "ZZ1234": dropped records leave no empty rows, so the fourth record kept
  // is the fourth row.
  FakeDom::Node* last = list_node->elementChildren().at(3)->elementChildren().back();
  r.page.dom.dispatch(*last, e);
  EXPECT_EQ(r.room.calls.back(), "join:ZZ1234:standard");
}

TEST(SettingsWindow, ARoomListThatLeftThePageIsNotFilled) {
  // Two ways to lose the page that asked: going back within the same window, and closing the
  // window altogether.
  for (bool closeWindow : {false, true}) {
    SettingsRig r;
    r.withRoom = true;
    r.click("settings-multi-btn");
    r.click("mp-browse-rooms-btn");
    if (closeWindow) {
      r.window->close();
      r.window->toggleSettings();
      r.click("settings-multi-btn");
    } else {
      r.click("settings-mp-back-btn");
      r.click("settings-multi-btn");
    }
    // The answer arrives when the page is open again with an element of the same id, so finding
    // that id is not enough; the list has to belong to the visit that asked for it.
    r.room.rooms.resolve(Json::parse(R"([{"code": "AB12CD", "playerCount": 1, "maxPlayers": 8}])"));
    EXPECT_EQ(r.text("mp-public-rooms"), "");
  }
}

}  // namespace
}  // namespace qwib
