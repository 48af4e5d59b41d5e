#pragma once
// The settings window "settings-modal": its pages (main, language, game, currency badges,
// video, audio, multiplayer), each rebuilt from the current settings when shown, and
// what each control changes. The window exists only while open.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/ui/settings/controls_hint.h"
#include "game/ui/settings/settings_host.h"

namespace qwib {

class Dom;

class SettingsWindow {
 public:
  static constexpr std::string_view kModalId = "settings-modal";
  static constexpr std::string_view kContainerId = "settings-modal-container";
  static constexpr std::string_view kImportInputId = "settings-import-file";
  static constexpr std::string_view kDiscordButtonId = "settings-game-discord-btn";
  static constexpr std::string_view kDiscordStorageKey = "qwib_discord_rich_presence_enabled";
  static constexpr std::string_view kDiscordEvent = "qwib:discord-presence-preference";

  enum class Page { Main, Language, Game, Badges, Video, Audio, Multiplayer };

  SettingsWindow(Dom& dom, SettingsHost host);
  ~SettingsWindow();
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // Opens on the main page, or closes; either way the HUD is refreshed.
  void toggleSettings();
  void close();
  bool isOpen() { return dom_.exists(kModalId); }
  Page page() const { return page_; }
  void showPage(Page page);
  ControlsHint& controlsHint() { return hint_; }
  ControlsHintFacts controlsHintFacts() const;

  // The stored presence switch: only "false" turns it off.
  static bool isDiscordPresenceEnabled();
  // The labels of the settings' values.
  static std::string getUiScaleSettingLabel(double value);
  static std::string getGameFontSettingLabel(std::string_view mode);
  static std::string getLocalizedMobileModeLabel(std::string_view mode);

 private:
  void renderSettingsMain();
  void renderSettingsLanguage();
  void renderSettingsGame();
  void renderSettingsBadges();
  void renderSettingsVideo();
  void renderSettingsAudio();
  void renderSettingsMultiplayer();
  void fillPublicRooms(const Json& rows);
  void refocus(const std::string& id);

  void onClick(DomEvent& e);
  void onInput(DomEvent& e);
  void onKeyDown(DomEvent& e);
  void onChange(DomEvent& e);
  bool onMainClick(const std::string& id);
  bool onGameClick(const std::string& id);
  bool onVideoClick(const std::string& id);
  bool onAudioClick(const std::string& id);
  bool onMultiplayerClick(const std::string& id, const DomEvent& e);

  void chooseLanguage(const std::string& code);
  void finishLanguageChange(const std::string& code, const FlushResult& result);
  void switchLanguageAndReload(const std::string& code);
  void joinRoom(const std::string& rawCode);
  void browsePublicRooms();
  void storeSoundSnapshot();
  void flipSetting(const char* key);

  Dom& dom_;
  SettingsHost host_;
  ControlsHint hint_;
  Page page_ = Page::Main;
  bool overlayCloses_ = false;
  bool roomsLoading_ = false;
  int generation_ = 0;  // a new window or page: late answers of the old one are dropped
  std::vector<Dom::ListenerId> listeners_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
