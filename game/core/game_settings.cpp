// The settings window's composition: its host from the game's fields, and the settings
// taking effect (interface, saved profile preferences, float texts, the controls hint).
#include <cstdio>

#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/windows.h"
#include "game/core/game.h"
#include "game/i18n/localization.h"
#include "game/persistence/save_file_transfer.h"
#include "game/persistence/save_manager.h"
#include "game/platform/invoke_shell.h"
#include "game/render/render_system.h"
#include "game/state/saved_state.h"
#include "game/ui/float_texts/float_texts.h"
#include "game/ui/game_messages.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/hud_utility_bar.h"
#include "game/ui/settings/settings_window.h"
#include "game/ui/settings/ui_scale_refresh.h"
#include "game/ui/settings_state.h"
#include "game/ui/windows/game_confirmation.h"
#include "game/ui/windows/window_layer.h"

namespace qwib {

namespace {

// Reads a switch strictly: the result is true only when settings is an object, the key exists and
// its value is the JSON boolean true. A stored 1 or "true" counts as off, and so does a missing
// key.
bool settingsFlag(const Json& settings, const char* key) {
  if (!settings.is_object()) return false;
  auto it = settings.find(key);
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// Each callback captures this and looks its managers up when called, not here. The sound manager
// is tested on every use and may be missing; the HUD must already exist, because its utility bar
// is connected at the end.
void Game::createSettingsWindow() {
  SettingsHost h;
  h.settings = [this]() -> Json& {
    // The window gets a reference to the live settings, so whatever it writes lands straight in
    // state_. A value that is not an object is first passed through ensureSettingsState, because
    // the window works with keys.
    if (!state_.settings.is_object()) ensureSettingsState(state_.settings, getLanguage(), Json());
    return state_.settings;
  };
  h.save = [this] { save(); };
  h.requestSave = [this] { requestSave(); };
  h.playClick = [this] {
    if (soundManager_) soundManager_->playClick();
  };
  h.refreshHud = [this] {
    hud_->utilityBar().updateHudUtilityBar();
    refreshFloatingButtonLayout();
  };
  h.applyUserInterfaceSettings = [this] { applyUserInterfaceSettings(); };
  h.setScientific = [this](bool on) { setScientificNotationSetting(on); };
  h.setFloatTextHidden = [this](bool hidden) { setFloatTextNotificationHidden(hidden); };
  // The chats come with the online features: the chat button follows the setting.
  h.chatDisabled = [this] { refreshFloatingButtonLayout(); };
  h.updateCurrencyHud = [this] { updateCurrencyHUD(); };
  h.badgeFacts = [this] { return currencyBadgeFacts(); };
  h.applyMobileMode = [this] { pageInput_.applyMobileMode(); };
  h.soundSnapshot = [this] {
    return soundManager_ ? soundManager_->getSettingsSnapshot().toJson() : defaultAudioSettings();
  };
  h.applySound = [this](const Json& record) {
    if (soundManager_) soundManager_->applySettings(record);
  };
  // The live state is handed to the save manager before the flush, so the flush covers changes
  // made since the last save. The flush's result goes back to the window.
  h.flushSave = [this] {
    saveManager_->save(liveSaveState());
    return saveManager_->flushAsync(true);
  };
  h.setLanguage = [](const std::string& code) { setLanguage(code); };
  h.reload = [this] { browser_.windows->reload(); };
  h.showConfirmation = [this](ConfirmationOptions o) { return showGameConfirmation(std::move(o)); };
  h.exportSave = [this] { saveFiles_->exportCurrentSave(); };
  h.importFromInput = [this](std::string_view inputId) { return saveFiles_->importSaveFile(inputId); };
  h.roomClient = [this] { return roomClient_; };
  h.roomMultiplier = [this] { return getRoomMultiplier(); };
  h.showMultiplayerMessage = [this](const std::string& text) { messages_->add(text); };
  h.forgetOtherPlayers = [] {};
  h.discordPresenceSupported = [this] { return isDiscordPresenceSupported(); };
  h.dispatchDiscordPreference = [this] { browser_.windows->dispatchEvent(SettingsWindow::kDiscordEvent); };
  h.movementMode = [this] { return input_.movementMode(); };
  h.evolutionCount = [this] { return state_.evolutionCount; };
  h.profileEnabled = [] { return false; };
  // No start screen yet: "EXIT TO TITLE" stays hidden.
  h.startScreenAvailable = [] { return false; };
  settingsWindow_ = std::make_unique<SettingsWindow>(*browser_.dom, std::move(h));
  // Two callbacks for the delayed half of a scale change: one lays out the game area, the other
  // rebuilds the views that depend on the scale. applyUserInterfaceSettings schedules it.
  uiScaleRefresh_ = std::make_unique<UiScaleRefresh>(
      *browser_.timers,
      UiScaleRefreshHost{[this] { browser_.dom->layout("game-area"); }, [this] { refreshUiScaleSensitiveViews(); }});

  HudButtonRule rule;
  rule.show = [this] { return !isStartScreenOpen(); };
  rule.active = [this] { return settingsWindow_->isOpen(); };
  rule.click = [this] { toggleSettings(); };
  hud_->utilityBar().connect(HudUtilityBar::kSettingsId, std::move(rule));
}

void Game::toggleSettings() { settingsWindow_->toggleSettings(); }

// Returns true when the key was used here. It toggles, so Escape opens the window as well as
// closing it; while the start screen is open the key is left alone.
bool Game::handleEscapeForSettings() {
  if (isStartScreenOpen()) return false;
  // An open confirmation takes Escape itself.
  if (!windowLayer_->confirmations().topmost().empty()) return false;
  toggleSettings();
  return true;
}

bool Game::isDiscordPresenceSupported() { return isHostMode(browser_) && options_.steamEnabled; }

// Works in two stages. The CSS variable, font and cursor class need only the page, so they are
// applied even during startup; resizing and redrawing wait until both the HUD and the loop exist.
void Game::applyUserInterfaceSettings() {
  Dom& dom = *browser_.dom;
  const Json& settings = state_.settings;
  // value() throws on anything but an object, hence the test before it. Asking for a Json rather
  // than a number lets a wrongly typed uiScale reach normalizeUiScaleSetting instead of throwing
  // here.
  const double scale = normalizeUiScaleSetting(settings.is_object() ? settings.value("uiScale", Json(1)) : Json(1));
  char value[16];
  // Two decimals are always written, so a scale of 1 becomes "1.00" and 1.25 stays "1.25".
  std::snprintf(value, sizeof value, "%.2f", scale);
  dom.setCssVariable(Dom::kDocumentElement, "user-ui-scale", value);
  applyGameFont();
  dom.setClass(Dom::kBody, "disable-custom-cursor", settingsFlag(settings, "disableCustomCursor"));
  if (!hud_ || !loop_) return;
  // The canvas and floating buttons follow at once, while the costlier view rebuild goes through
  // the scheduler. The scheduler is tested because it exists only after createSettingsWindow.
  startUiLayoutResizeTransition();
  if (uiScaleRefresh_) uiScaleRefresh_->scheduleUiScaleRefresh();
}

// The frame is drawn last so that it shows the new size and button layout. A stopped loop is not
// drawn.
void Game::startUiLayoutResizeTransition() {
  resize();
  refreshFloatingButtonLayout();
  if (loop_ && loop_->isRunning()) loop_->drawFrame();
}

void Game::refreshUiScaleSensitiveViews() {
  // resize() skips an unchanged size; the interface caches still hold the old scale.
  if (RenderSystem* renderer = renderSystem()) renderer->invalidateUiCaches();
  resize();
  updateUpgradeTree(true);
  forceUpdateCurrencyHUD();
  renderCrowMenu();
  if (loop_ && loop_->isRunning()) loop_->drawFrame();
}

// Brings the running game in line with the loaded settings: movement mode, then sound, then
// language. The callback done is either handed to setLanguage or called at the end, and may be
// empty in the second case.
void Game::applySavedProfilePreferences(std::function<void()> done) {
  ensureSettingsState(state_.settings, getLanguage(),
                      soundManager_ ? soundManager_->getSettingsSnapshot().toJson() : Json());
  const Json& settings = state_.settings;
  input_.setMovementMode(parseMovementMode(settings.value("movementMode", std::string("wasd"))));
  // The const operator[] offers no fallback for a missing key, so "audio" must be present by now.
  // This is one reason ensureSettingsState has to run first.
  if (soundManager_) soundManager_->applySettings(settings["audio"]);
  // With no stored language the fallback is the current one, so the comparison below finds them
  // equal and no switch happens.
  const std::string language = settings.value("language", getLanguage());
  if (language != getLanguage()) {
    setLanguage(language, std::move(done));
    // Leaving here keeps done from being run a second time after setLanguage has taken it over.
    return;
  }
  if (done) done();
}

void Game::setFloatTextNotificationHidden(bool hidden) {
  // Writing by key needs an object; other stored types, such as a number or an array, would make
  // the assignment below throw.
  if (!state_.settings.is_object()) state_.settings = Json::object();
  state_.settings["disableFloatTextNotifications"] = hidden;
  // Hiding also clears the texts already on screen. Showing them again brings none back; only
  // later texts appear.
  if (hidden) windowLayer_->floatTexts().releaseAll();
  save();
}

// Keeps two hints up to date: an onboarding one, created on demand, and the regular
// "controls-hint". Does nothing until the settings window exists, because that window owns the
// hint renderer and its facts.
void Game::updateControlsHint() {
  if (!settingsWindow_) return;
  Dom& dom = *browser_.dom;
  constexpr std::string_view kOnboarding = "onboarding-controls-hint";
  // The element is created once and starts hidden, so it cannot appear empty. If creation fails,
  // the exists test below skips this hint and the regular one is still updated.
  if (!dom.exists(kOnboarding) && dom.createElement("game-area", "div", kOnboarding)) {
    dom.setAttribute(kOnboarding, "class", "onboarding-controls-hint");
    dom.setAttribute(kOnboarding, "hidden", "");
  }
  if (dom.exists(kOnboarding)) {
    // With an evolutionCount of 0 on a desktop layout the hint shows; a count of 1 or a mobile
    // layout hides it.
    const bool shown = state_.evolutionCount < 1 && !usesMobileLayout();
    if (shown) {
      // The text is filled in before the hidden attribute is removed, so the hint never shows
      // outdated controls.
      settingsWindow_->controlsHint().updateControlsHint(kOnboarding, settingsWindow_->controlsHintFacts());
      dom.removeAttribute(kOnboarding, "hidden");
    } else {
      dom.setAttribute(kOnboarding, "hidden", "");
    }
  }
  settingsWindow_->controlsHint().updateControlsHint("controls-hint", settingsWindow_->controlsHintFacts());
}

}  // namespace qwib
