/*
 * Runs the settings dialog as one overlay whose container is redrawn for the current page.
 * Listeners registered in the constructor route events by page_ and element id: a click changes
 * the settings record or calls the host, and the page is then redrawn from the stored values. The
 * ids written by the render methods are therefore what the handlers depend on. Asynchronous
 * answers first check that the window object still exists, and those that redraw the multiplayer
 * page also check generation_, so a late reply does not draw into another visit. A language change
 * waits for the save to be flushed before it reloads.
 */
#include "game/ui/settings/settings_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "game/base/js_text.h"
#include "game/browser/markup.h"
#include "game/browser/web_storage.h"
#include "game/i18n/localization.h"
#include "game/i18n/text_format.h"
#include "game/i18n/translation_bundle.h"
#include "game/platform/room_client.h"
#include "game/ui/settings/room_texts.h"
#include "game/ui/settings_state.h"
#include "game/ui/windows/clipboard_copy.h"

namespace qwib {
namespace {

// Matched by position with SUPPORTED_LANGUAGES: entry i labels language i, so both must keep the
// same order and length.
constexpr const char* kLanguageLabelKeys[] = {"misc.languageEnglish", "misc.languagePortuguese", "misc.languageSpanish",
                                              "misc.languageGerman",  "misc.languageFrench",     "misc.languageRussian",
                                              "misc.languageChinese"};
// Matched by position with kCurrencyBadgeKeys. A key added there without a label here would make
// renderSettingsBadges read past the end of this array.
constexpr const char* kBadgeLabelKeys[] = {
    "misc.currencyBadgePopcorn",        "misc.currencyBadgeGoldenPopcorn", "misc.currencyBadgeEchoPopcorn",
    "misc.currencyBadgeGoldenFeathers", "misc.currencyBadgeSeeds",         "misc.currencyBadgeTwigs",
    "misc.currencyBadgeBruteOre",       "misc.currencyBadgeGoldOre",       "misc.currencyBadgeMonetaFish"};
// The badge key is appended to form a button's id, and onClick cuts the prefix off again:
// "settings-currency-badge-twigs" stands for "twigs".
constexpr const char* kSettingsBadgePrefix = "settings-currency-badge-";

// Changes only a to z. The bytes of accented, Cyrillic or Chinese characters in a UTF-8 text pass
// through untouched, so a translated label stays readable.
std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string onOff(bool on) { return upperAscii(translateText(on ? "ui.on" : "ui.off")); }

// A missing key or a value of another type counts as off: neither the text "true" nor the number 1
// switches a setting on.
bool settingOn(const Json& settings, const char* key) {
  auto it = settings.find(key);
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

// Gives the fallback for a missing or non-text value. The content of a text is not checked, so
// callers must cope with words they do not know.
std::string text(const Json& settings, const char* key, const char* fallback) {
  auto it = settings.find(key);
  return it != settings.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The id is what the click handlers compare, so an id changed in a render method must be changed
// in its handler too.
void button(MarkupBuilder& b, std::string_view id, std::string_view label, std::string_view extraClass = "",
            bool disabled = false) {
  b.open("button").attr("type", "button").attr("id", id);
  b.attr("class", extraClass.empty() ? std::string("qwib-btn") : "qwib-btn " + std::string(extraClass));
  if (disabled) b.attr("disabled");
  b.text(label).close();
}

// Leaves the body div open: each page adds its content and must close it once before building. The
// title's id is the one the container names in aria-labelledby, so a page without this heading
// would leave the dialog unnamed.
void pageStart(MarkupBuilder& b, std::string_view titleKey) {
  b.open("h2").attr("id", "settings-modal-title").attr("class", "qwib-modal-title").text(translateText(titleKey));
  b.close();
  b.open("div").attr("class", "qwib-modal-body");
}

// The ids passed in must end in "-back-btn" and "-close-btn", because onClick recognises them by
// these endings and has no case for each page.
void backAndClose(MarkupBuilder& b, std::string_view backId, std::string_view closeId) {
  b.open("div").attr("class", "qwib-modal-actions");
  button(b, backId, translateText("ui.back"), "secondary");
  button(b, closeId, translateText("ui.close"), "secondary");
  b.close();
}

// NaN and infinities count as 0. The rounding matters because 0.57 * 100 falls just below 57 in
// binary, and the bare cast would give 56.
std::string percent(double volume) {
  return std::to_string(static_cast<int>(js::mathRound((std::isfinite(volume) ? volume : 0) * 100))) + "%";
}

// Anything except "on" and "off" reads as "auto", including a missing key or a modes value that is
// no object. Callers rely on getting one of these three words, since the result completes the
// translation key "ui." + mode.
std::string badgeModeLabel(const Json& modes, std::string_view key) {
  auto it = modes.is_object() ? modes.find(std::string(key)) : modes.end();
  const std::string mode = it != modes.end() && it->is_string() ? it->get<std::string>() : "auto";
  return mode == "on" || mode == "off" ? mode : "auto";
}

double volumeField(const Json& snapshot, const char* key) {
  auto it = snapshot.find(key);
  return it != snapshot.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace

SettingsWindow::SettingsWindow(Dom& dom, SettingsHost host) : dom_(dom), host_(std::move(host)), hint_(dom) {
  // The listeners live as long as this object, not just while the window is open, so the click,
  // input and key handlers test isOpen() themselves.
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) { onInput(e); }));
  listeners_.push_back(dom_.addEventListener("keydown", [this](DomEvent& e) { onKeyDown(e); }));
  listeners_.push_back(dom_.addEventListener("change", [this](DomEvent& e) { onChange(e); }));
}

SettingsWindow::~SettingsWindow() {
  *alive_ = false;
  // The listeners captured this, so they have to be removed before the object goes, or the next
  // event would call into freed memory.
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
}

// Only the stored text "false" turns it off, so a browser in which nothing was stored yet counts
// as on.
bool SettingsWindow::isDiscordPresenceEnabled() { return getLocalItem(kDiscordStorageKey) != "false"; }

// Works in bands, so a value need not match a step exactly: 0.8 and below is compact, 1.2 and
// above is large, and what lies between is normal.
std::string SettingsWindow::getUiScaleSettingLabel(double value) {
  if (value <= 0.8) return translateText("misc.uiScaleCompact");
  if (value >= 1.2) return translateText("misc.uiScaleLarge");
  return translateText("misc.uiScaleNormal");
}

// An unknown mode is labelled as auto, and getLocalizedMobileModeLabel treats its modes the same
// way.
std::string SettingsWindow::getGameFontSettingLabel(std::string_view mode) {
  if (mode == "classic") return translateText("misc.gameFontClassic");
  if (mode == "tiny5") return translateText("misc.gameFontTiny5");
  return translateText("misc.gameFontAuto");
}

std::string SettingsWindow::getLocalizedMobileModeLabel(std::string_view mode) {
  if (mode == "mobile") return translateText("misc.mobileModeMobile");
  if (mode == "desktop") return translateText("misc.mobileModeDesktop");
  return translateText("misc.mobileModeAuto");
}

// A host callback that is not set leaves the field's default. With no evolution count and no
// profile flag, the hints omit the fish inventory and profile rows.
ControlsHintFacts SettingsWindow::controlsHintFacts() const {
  ControlsHintFacts facts;
  if (host_.movementMode) facts.movementMode = host_.movementMode();
  if (host_.evolutionCount) facts.evolutionCount = host_.evolutionCount();
  if (host_.profileEnabled) facts.profileEnabled = host_.profileEnabled();
  return facts;
}

void SettingsWindow::toggleSettings() {
  if (isOpen()) {
    close();
    return;
  }
  // A new generation makes answers from an earlier opening stale, and the two flags below go back
  // to their state for a fresh window.
  ++generation_;
  overlayCloses_ = false;
  roomsLoading_ = false;
  // The order matters: the overlay element comes first, then the empty container inside it, and
  // only then can showPage fill that container.
  if (dom_.createElement(Dom::kBody, "div", kModalId)) {
    dom_.setAttribute(kModalId, "class", "qwib-modal-overlay");
    MarkupBuilder b;
    b.open("div").attr("id", kContainerId).attr("class", "qwib-modal-container").attr("role", "dialog");
    b.attr("aria-modal", "true").attr("aria-labelledby", "settings-modal-title").close();
    dom_.setMarkup(kModalId, b.build());
    showPage(Page::Main);
  }
  if (host_.refreshHud) host_.refreshHud();
}

void SettingsWindow::close() {
  // Raised on closing as well, so an answer still under way finds a different generation and draws
  // nothing.
  ++generation_;
  hint_.forget("controls-hint");
  if (dom_.exists(kModalId)) dom_.removeElement(kModalId);
  if (host_.refreshHud) host_.refreshHud();
}

// Draws a page even when it is already the current one, which is how the handlers refresh their
// labels after a change. Does nothing while the window is closed.
void SettingsWindow::showPage(Page page) {
  if (!isOpen()) return;
  // Only a real change of page raises the generation. Redrawing the same page keeps pending
  // answers valid, so a room search survives a redraw of the multiplayer page.
  if (page != page_) ++generation_;
  page_ = page;
  // Leaving the multiplayer page abandons a running search. Its answer will be stale and will not
  // clear the flag, so the flag is cleared here; otherwise the browse button would be disabled on
  // return.
  if (page != Page::Multiplayer) roomsLoading_ = false;
  switch (page) {
    case Page::Main:
      renderSettingsMain();
      break;
    case Page::Language:
      renderSettingsLanguage();
      break;
    case Page::Game:
      renderSettingsGame();
      break;
    case Page::Badges:
      renderSettingsBadges();
      break;
    case Page::Video:
      // From here until the window is next opened, a click on the overlay itself closes it, also
      // after moving on to another page.
      overlayCloses_ = true;
      renderSettingsVideo();
      break;
    case Page::Audio:
      renderSettingsAudio();
      break;
    case Page::Multiplayer:
      renderSettingsMultiplayer();
      break;
  }
}

// Redrawing replaces the button that was clicked, and keyboard focus is lost with it. Handlers
// pass the id here after showPage to focus the new button.
void SettingsWindow::refocus(const std::string& id) {
  if (!id.empty() && dom_.exists(id)) dom_.focus(id);
}

// --- pages ---

void SettingsWindow::renderSettingsMain() {
  const Json& settings = host_.settings();
  MarkupBuilder b;
  pageStart(b, "misc.hudSettings");
  button(b, "settings-multi-btn", translateText("ui.multiplayerMenu"));
  button(b, "settings-audio-btn", translateText("ui.audioSettings"));
  button(b, "settings-video-btn", translateText("ui.videoSettings"));
  button(b, "settings-lang-btn", translateText("settings_menu.language"));
  button(b, "settings-game-btn", translateText("settings_menu.game"));
  button(b, "settings-ui-scale-btn",
         translateText("misc.settingsUiSizePrefix") + ": " +
             getUiScaleSettingLabel(normalizeUiScaleSetting(settings.value("uiScale", Json(1)))));
  button(b, "settings-export-btn", translateText("ui.exportSave"));
  // A label opens its file input without a script click, which some browsers refuse.
  b.open("label").attr("id", "settings-import-btn").attr("class", "qwib-btn").attr("for", kImportInputId);
  b.attr("role", "button").attr("tabindex", "0").text(translateText("ui.importSave")).close();
  b.open("input").attr("type", "file").attr("id", kImportInputId).attr("accept", ".json,.qwib").attr("hidden");
  b.close();
  // An unset callback hides the button just as a false answer does.
  if (host_.startScreenAvailable && host_.startScreenAvailable())
    button(b, "settings-exit-btn", translateText("ui.exitToTitle"), "danger");
  button(b, "settings-close-main-btn", translateText("ui.close"), "secondary");
  b.open("div").attr("id", "controls-hint").attr("class", "controls-hint").close();
  b.close();
  dom_.setMarkup(kContainerId, b.build());
  // The container was just rebuilt and its hint element is empty. With the old entry kept, going
  // from Main to Audio and back would produce the same markup and the list would not be written
  // again.
  hint_.forget("controls-hint");
  hint_.updateControlsHint("controls-hint", controlsHintFacts());
}

void SettingsWindow::renderSettingsLanguage() {
  MarkupBuilder b;
  pageStart(b, "settings_menu.language");
  b.open("div").attr("class", "settings-language-grid");
  for (std::size_t i = 0; i < SUPPORTED_LANGUAGES.size(); ++i) {
    const std::string code(SUPPORTED_LANGUAGES[i]);
    // The current language is marked by the "primary" class; its button still works like the
    // others.
    button(b, "lang-" + code, translateText(kLanguageLabelKeys[i]), code == getLanguage() ? "primary" : "");
  }
  b.close();
  backAndClose(b, "settings-lang-back-btn", "settings-lang-close-btn");
  b.close();
  dom_.setMarkup(kContainerId, b.build());
}

void SettingsWindow::renderSettingsGame() {
  const Json& s = host_.settings();
  MarkupBuilder b;
  pageStart(b, "settings_menu.game");
  // The record stores "disable" flags while the label tells whether the feature is on, hence the
  // negation: disableChat set to true reads as off.
  button(b, "settings-game-chat-btn", translateText("ui.disableChat") + ": " + onOff(!settingOn(s, "disableChat")));
  button(b, "settings-game-cursor-btn",
         translateText("ui.disableCustomCursor") + ": " + onOff(!settingOn(s, "disableCustomCursor")));
  button(b, "settings-game-float-text-btn",
         translateText("ui.floatTextNotifications") + ": " + onOff(!settingOn(s, "disableFloatTextNotifications")));
  button(b, "settings-game-scientific-btn",
         formatText("misc.scientificMode", {{"status", onOff(settingOn(s, "useScientific"))}}).text);
  // Any stored value other than "minute" is shown as "/s", matching the toggle in onGameClick.
  button(b, "settings-game-rate-display-btn",
         translateText("misc.settingsCurrencyRatePrefix") + ": " +
             (text(s, "currencyRateDisplay", "second") == "minute" ? "/m" : "/s"));
  button(b, "settings-game-currency-badges-btn", translateText("misc.currencyBadges"));
  button(b, "settings-game-font-btn",
         translateText("misc.settingsFontPrefix") + ": " +
             getGameFontSettingLabel(normalizeGameFontMode(s.value("gameFont", Json("auto")))));
  if (host_.discordPresenceSupported && host_.discordPresenceSupported()) {
    const bool on = isDiscordPresenceEnabled();
    // This label stays English in every language.
    b.open("button").attr("type", "button").attr("id", kDiscordButtonId).attr("class", "qwib-btn primary");
    b.attr("aria-pressed", on ? "true" : "false")
        .text("Discord Rich Presence: " + translateText(on ? "ui.on" : "ui.off"));
    b.close();
  }
  backAndClose(b, "settings-game-back-btn", "settings-game-close-btn");
  b.close();
  dom_.setMarkup(kContainerId, b.build());
}

void SettingsWindow::renderSettingsBadges() {
  const Json& s = host_.settings();
  const Json modes = s.value("currencyBadgeModes", Json::object());
  const CurrencyBadgeFacts facts = host_.badgeFacts ? host_.badgeFacts() : CurrencyBadgeFacts{};
  MarkupBuilder b;
  pageStart(b, "misc.currencyBadges");
  b.open("div").attr("class", "settings-currency-badge-list");
  for (std::size_t i = 0; i < kCurrencyBadgeKeys.size(); ++i) {
    const std::string_view key = kCurrencyBadgeKeys[i];
    // Badges still locked get no row, but i counts them all the same, which keeps the labels
    // aligned with the keys.
    if (!isCurrencyBadgeUnlocked(key, facts)) continue;
    std::string label = translateText(kBadgeLabelKeys[i]);
    // Once wood is unlocked as well, the one twigs row names both currencies; its mode is still
    // stored under "twigs".
    if (key == "twigs" && isCurrencyBadgeUnlocked("wood", facts))
      label = translateText("currencies.twigs") + " / " + translateText("currencies.wood");
    const std::string mode = badgeModeLabel(modes, key);
    b.open("div").attr("class", "settings-currency-badge-row");
    b.open("span").attr("class", "settings-currency-badge-label").text(upperAscii(label)).close();
    button(b, kSettingsBadgePrefix + std::string(key), upperAscii(translateText("ui." + mode)),
           mode == "auto" ? "secondary" : "primary");
    b.close();
  }
  b.close();
  backAndClose(b, "settings-badges-back-btn", "settings-badges-close-btn");
  b.close();
  dom_.setMarkup(kContainerId, b.build());
}

void SettingsWindow::renderSettingsVideo() {
  const Json& s = host_.settings();
  const Json& fps = s.contains("fpsLimit") ? s["fpsLimit"] : Json(0);
  // A missing or non-numeric limit reads as 0, which is unlimited. A number other than 0, 60 and
  // 30 highlights none of the buttons.
  const double limit = fps.is_number() ? fps.get<double>() : 0;
  MarkupBuilder b;
  pageStart(b, "ui.videoSettings");
  b.element("h3", translateText("ui.fpsLimit"));
  b.open("div").attr("class", "settings-choice-row");
  button(b, "fps-unlimited", translateText("ui.fpsUnlimited"), limit == 0 ? "primary" : "");
  button(b, "fps-60", translateText("ui.fps60"), limit == 60 ? "primary" : "");
  button(b, "fps-30", translateText("ui.fps30"), limit == 30 ? "primary" : "");
  b.close();
  b.element("h3", translateText("misc.mobileView"));
  button(b, "settings-mobile-mode-btn",
         formatText("misc.modeLabel", {{"mode", getLocalizedMobileModeLabel(text(s, "mobileMode", "auto"))}}).text);
  backAndClose(b, "settings-video-back-btn", "settings-video-close-btn");
  b.close();
  dom_.setMarkup(kContainerId, b.build());
}

void SettingsWindow::renderSettingsAudio() {
  // Shows the sound manager's own record and not settings["audio"], so the page reflects what is
  // applied now. Defaults stand in when no callback is set.
  const Json snapshot = host_.soundSnapshot ? host_.soundSnapshot() : defaultAudioSettings();
  MarkupBuilder b;
  pageStart(b, "ui.audioSettings");
  struct Row {
    const char* prefix;
    const char* labelKey;
    const char* volumeKey;
    const char* enabledKey;
  };
  // Both rows share one layout. The prefix forms ids such as "music-vol", "music-vol-val" and
  // "music-toggle", which onInput and onAudioClick compare literally.
  for (const Row& row :
       {Row{"music", "ui.music", "musicVolume", "musicEnabled"}, Row{"sfx", "ui.sfx", "sfxVolume", "sfxEnabled"}}) {
    const double volume = volumeField(snapshot, row.volumeKey);
    const bool on = snapshot.value(row.enabledKey, true);
    const std::string p = row.prefix;
    b.open("div").attr("class", "settings-audio-row");
    b.open("label").attr("for", p + "-vol").attr("class", "settings-audio-label").text(translateText(row.labelKey));
    b.close();
    b.open("input").attr("type", "range").attr("id", p + "-vol").attr("min", "0").attr("max", "1");
    b.attr("step", "0.1").attr("value", js::numberToString(volume)).close();
    b.open("span").attr("id", p + "-vol-val").attr("class", "settings-audio-value").text(percent(volume)).close();
    b.open("button").attr("type", "button").attr("id", p + "-toggle");
    b.attr("class", on ? "qwib-btn primary" : "qwib-btn").attr("aria-pressed", on ? "true" : "false");
    b.text(onOff(on)).close();
    b.close();
  }
  backAndClose(b, "settings-audio-back-btn", "settings-audio-close-btn");
  b.close();
  dom_.setMarkup(kContainerId, b.build());
}

void SettingsWindow::renderSettingsMultiplayer() {
  // The status text is picked in a fixed order: no client, no room, a matchmaking room, a room
  // still connecting, and last a connected room with its players and multiplier.
  RoomClient* client = host_.roomClient ? host_.roomClient() : nullptr;
  std::optional<std::string> code;
  std::optional<RoomSessionInfo> session;
  bool connected = false;
  std::string status;
  if (!client) {
    status = translateText("multiplayer.notInitialized");
  } else {
    code = client->getRoomCode();
    session = client->getSessionInfo();
    connected = client->isConnected();
    const std::string players =
        std::to_string(client->getPlayerCount()) + "/" + std::to_string(client->getMaxPlayers());
    // An empty code means the same as none. It is reset so that the copy and leave buttons, drawn
    // whenever code holds a value, do not appear without a room.
    if (!code || code->empty()) {
      code.reset();
      status = translateText("multiplayer.statusSolo");
    } else if (session && session->mode == "matchmaking") {
      status = translateText("matchmaking.settingsStatusPrefix") + ": ";
      // A public matchmaking room is named by a general label without its code. Any other shows
      // its display code, or the room code when the display code is empty.
      status += session->visibility == "public" ? translateText("matchmaking.randomRoomLabel")
                                                : translateText("matchmaking.codeLabel") + ": " +
                                                      (session->displayCode.empty() ? *code : session->displayCode);
      status += " | " + players;
      if (!connected) status += " | " + translateText("matchmaking.connectingLabel");
    } else if (!connected) {
      status = formatText("multiplayer.statusConnecting", {{"code", *code}}).text;
    } else {
      // With code ABCDEF, 3 of 8 players and a multiplier of 1.5, the middle of the line reads
      // "ABCDEF | 3/8 | x1.5".
      status = translateText("multiplayer.room") + ": " + *code + " | " + players + " | " +
               formatRoomMultiplier(host_.roomMultiplier ? host_.roomMultiplier() : 1) + " " +
               translateText("multiplayer.bonus");
    }
  }
  // Without a client the page is still drawn, with its create, join and browse controls disabled.
  const bool disabled = client == nullptr;
  MarkupBuilder b;
  pageStart(b, "multiplayer.title");
  b.open("p").attr("id", "mp-room-status").attr("class", "settings-mp-status").text(status).close();
  if (code) {
    b.open("div").attr("class", "settings-choice-row");
    button(b, "mp-copy-btn", translateText("ui.copyInviteCode"));
    button(b, "mp-leave-btn", translateText("ui.leaveRoom"), "danger");
    b.close();
  }
  if (session && session->mode == "matchmaking") {
    b.open("p").attr("class", "settings-mp-notice").text(translateText("matchmaking.switchFromStandardNotice"));
    b.close();
  }
  button(b, "mp-create-room-btn", translateText("ui.createPrivateRoom"), "", disabled);
  b.open("div").attr("class", "settings-choice-row");
  b.open("input").attr("type", "text").attr("id", "mp-join-code").attr("maxlength", "6");
  b.attr("placeholder", translateText("ui.roomCode")).attr("autocomplete", "off").attr("spellcheck", "false");
  if (disabled) b.attr("disabled");
  b.close();
  button(b, "mp-join-btn", translateText("ui.join"), "", disabled);
  b.close();
  // A redraw during a search must look like a search still running, since it replaces the disabled
  // state and the loading text that browsePublicRooms set directly in the DOM.
  button(b, "mp-browse-rooms-btn", translateText("ui.browsePublicRooms"), "", disabled || roomsLoading_);
  b.open("div").attr("id", "mp-public-rooms").attr("class", "settings-public-room-list");
  if (roomsLoading_) b.text(translateText("multiplayer.loading"));
  b.close();
  backAndClose(b, "settings-mp-back-btn", "settings-mp-close-btn");
  b.close();
  dom_.setMarkup(kContainerId, b.build());
}

// Replaces only the room list and not the whole page, so a code being typed in the join field is
// kept. Rows that are not an array end in the text for no public rooms.
void SettingsWindow::fillPublicRooms(const Json& rows) {
  MarkupBuilder b;
  int shown = 0;
  if (rows.is_array()) {
    for (const Json& raw : rows) {
      if (shown >= 50) break;  // a page of rows; a server that sends more is not believed
      const PublicRoomRow row = readPublicRoomRow(raw);
      if (!row.valid) continue;
      // Counts rows drawn, so invalid rows do not use up places in the limit of 50.
      ++shown;
      b.open("div").attr("class", row.full ? "settings-public-room-row is-full" : "settings-public-room-row is-open");
      b.open("span").attr("class", "settings-public-room-name");
      b.text(formatText("multiplayer.publicLobbyName", {{"number", publicLobbyNumber(row.code)}}).text).close();
      b.open("span").attr("class", "settings-public-room-count").text(row.players + "/" + row.maxPlayers).close();
      b.open("span").attr("class", "settings-public-room-meter");
      char width[32];
      // The fill lies within 0 to 1, so the longest text is "width: 100%" and fits the buffer; 3
      // of 4 players gives "width: 75%".
      std::snprintf(width, sizeof width, "width: %.0f%%", row.fill * 100);
      b.open("span").attr("class", "settings-public-room-fill").attr("style", width).close();
      b.close();
      b.open("button").attr("type", "button").attr("class", "qwib-btn settings-public-room-join");
      // These buttons repeat for each room and have no id. The action tells onMultiplayerClick
      // what was clicked, and the data attribute carries the code to join, as the visible name
      // shows only the lobby number.
      b.attr("data-action", "join-public-room").attr("data-room-code", row.code);
      if (row.full) b.attr("disabled");
      b.text(translateText("ui.join")).close();
      b.close();
    }
  }
  if (shown == 0) b.element("p", translateText("multiplayer.noPublicRooms"));
  dom_.setMarkup("mp-public-rooms", b.build());
}

// --- events ---

void SettingsWindow::onClick(DomEvent& e) {
  if (!isOpen()) return;
  const std::string id = e.targetId;
  // The overlay's own id means that the click did not land on an element inside the dialog. Such a
  // click closes the window only if overlayCloses_ is set, and it plays no click sound.
  if (id == kModalId) {
    if (overlayCloses_) close();
    return;
  }
  // Join buttons in the room list have an action but no id, so only a click with neither is
  // dropped.
  if (id.empty() && e.action().empty()) return;
  const Page before = page_;
  bool handled = false;
  switch (page_) {
    case Page::Main:
      handled = onMainClick(id);
      break;
    case Page::Language:
      // Five characters of prefix and a two-letter code, as in "lang-de", make 7. A language code
      // of another length would not pass this test.
      if (id.rfind("lang-", 0) == 0 && id.size() == 7) {
        chooseLanguage(id.substr(5));
        handled = true;
      }
      break;
    case Page::Game:
      handled = onGameClick(id);
      break;
    case Page::Badges:
      if (id.rfind(kSettingsBadgePrefix, 0) == 0) {
        const std::string key = id.substr(std::string_view(kSettingsBadgePrefix).size());
        Json& modes = host_.settings()["currencyBadgeModes"];
        // A missing or malformed record becomes an empty object before a mode is written into it.
        if (!modes.is_object()) modes = Json::object();
        const std::string mode = badgeModeLabel(modes, key);
        // The cycle is auto, off, on and back to auto. Auto is stored by erasing the key, which
        // badgeModeLabel reads back as "auto".
        if (mode == "auto")
          modes[key] = "off";
        else if (mode == "off")
          modes[key] = "on";
        else
          modes.erase(key);
        if (host_.updateCurrencyHud) host_.updateCurrencyHud();
        host_.save();
        showPage(Page::Badges);
        refocus(id);
        handled = true;
      }
      break;
    case Page::Video:
      handled = onVideoClick(id);
      break;
    case Page::Audio:
      handled = onAudioClick(id);
      break;
    case Page::Multiplayer:
      handled = onMultiplayerClick(id, e);
      break;
  }
  // Reached only when the page's handler did not claim the id. Badges is opened from the Game page
  // and goes back there; the other pages go back to Main.
  if (!handled) {
    if (id.size() > 9 && id.compare(id.size() - 9, 9, "-back-btn") == 0) {
      showPage(before == Page::Badges ? Page::Game : Page::Main);
      handled = true;
    } else if (id.size() > 10 && id.compare(id.size() - 10, 10, "-close-btn") == 0) {
      close();
      handled = true;
    }
  }
  // The sound follows the action and is kept to handled clicks, so a click on plain text in the
  // dialog is silent.
  if (handled && host_.playClick) host_.playClick();
}

// Returns false for an id it does not know, which lets onClick go on to the shared back and close
// endings.
bool SettingsWindow::onMainClick(const std::string& id) {
  if (id == "settings-multi-btn") {
    showPage(Page::Multiplayer);
  } else if (id == "settings-audio-btn") {
    showPage(Page::Audio);
  } else if (id == "settings-video-btn") {
    showPage(Page::Video);
  } else if (id == "settings-lang-btn") {
    showPage(Page::Language);
  } else if (id == "settings-game-btn") {
    showPage(Page::Game);
  } else if (id == "settings-ui-scale-btn") {
    Json& s = host_.settings();
    const double scale = normalizeUiScaleSetting(s.value("uiScale", Json(1)));
    // Steps from 1 to 1.2, then 0.8, then 1 again. The bands match those of
    // getUiScaleSettingLabel, so each click changes the label.
    s["uiScale"] = scale <= 0.8 ? 1.0 : scale <= 1 ? 1.2 : 0.8;
    if (host_.applyUserInterfaceSettings) host_.applyUserInterfaceSettings();
    // Only the label is rewritten. The page is not redrawn, so the button stays in place and needs
    // no refocus.
    dom_.setText(
        id, translateText("misc.settingsUiSizePrefix") + ": " + getUiScaleSettingLabel(s["uiScale"].get<double>()));
    host_.save();
  } else if (id == "settings-export-btn") {
    if (host_.exportSave) host_.exportSave();
  } else if (id == "settings-exit-btn") {
    // The window is taken down before the host leaves the game for the title.
    close();
    if (host_.exitToTitle) host_.exitToTitle();
  } else if (id == "settings-close-main-btn") {
    close();
  } else {
    return false;
  }
  return true;
}

void SettingsWindow::flipSetting(const char* key) {
  Json& s = host_.settings();
  // Stores a real boolean whatever was there before: a missing or malformed value counts as off
  // and so becomes true.
  s[key] = !settingOn(s, key);
}

bool SettingsWindow::onGameClick(const std::string& id) {
  Json& s = host_.settings();
  if (id == "settings-game-chat-btn") {
    flipSetting("disableChat");
    // Read after the flip, so chatDisabled runs only when chat was just turned off and not when it
    // is turned on again.
    if (settingOn(s, "disableChat") && host_.chatDisabled) host_.chatDisabled();
    if (host_.refreshHud) host_.refreshHud();
  } else if (id == "settings-game-cursor-btn") {
    flipSetting("disableCustomCursor");
    if (host_.applyUserInterfaceSettings) host_.applyUserInterfaceSettings();
  } else if (id == "settings-game-float-text-btn") {
    const bool hide = !settingOn(s, "disableFloatTextNotifications");
    // With a host callback set, the new value is handed over and nothing is written here; without
    // one the flag goes straight into the record. The scientific branch works the same way.
    if (host_.setFloatTextHidden)
      host_.setFloatTextHidden(hide);
    else
      s["disableFloatTextNotifications"] = hide;
  } else if (id == "settings-game-scientific-btn") {
    const bool on = !settingOn(s, "useScientific");
    if (host_.setScientific)
      host_.setScientific(on);
    else
      s["useScientific"] = on;
  } else if (id == "settings-game-rate-display-btn") {
    s["currencyRateDisplay"] = text(s, "currencyRateDisplay", "second") == "minute" ? "second" : "minute";
    if (host_.updateCurrencyHud) host_.updateCurrencyHud();
  } else if (id == "settings-game-currency-badges-btn") {
    // Returns at once, because the shared ending below would draw the Game page over the badge
    // list.
    showPage(Page::Badges);
    return true;
  } else if (id == "settings-game-font-btn") {
    const std::string font = normalizeGameFontMode(s.value("gameFont", Json("auto")));
    // Steps through auto, classic, tiny5 and back to auto. The value is normalised first, so the
    // step starts from a mode the label can show.
    s["gameFont"] = font == "auto" ? "classic" : font == "classic" ? "tiny5" : "auto";
    if (host_.applyUserInterfaceSettings) host_.applyUserInterfaceSettings();
  } else if (id == kDiscordButtonId) {
    if (!host_.discordPresenceSupported || !host_.discordPresenceSupported()) return false;
    // This preference lives in local storage and not in the settings record, so the branch skips
    // host_.save(). It is stored before the event is sent, so a listener that reads it finds the
    // new value.
    setLocalItem(kDiscordStorageKey, isDiscordPresenceEnabled() ? "false" : "true");
    if (host_.dispatchDiscordPreference) host_.dispatchDiscordPreference();
    showPage(Page::Game);
    refocus(id);
    return true;
  } else {
    return false;
  }
  // Shared ending of the branches that changed a setting: save, redraw so that the label shows the
  // new value, and give focus back to the button.
  host_.save();
  showPage(Page::Game);
  refocus(id);
  return true;
}

bool SettingsWindow::onVideoClick(const std::string& id) {
  Json& s = host_.settings();
  if (id == "fps-unlimited" || id == "fps-60" || id == "fps-30") {
    // 0 stands for no limit, the value renderSettingsVideo marks as unlimited.
    s["fpsLimit"] = id == "fps-60" ? 60 : id == "fps-30" ? 30 : 0;
  } else if (id == "settings-mobile-mode-btn") {
    const std::string mode = text(s, "mobileMode", "auto");
    // Steps through auto, mobile, desktop and back to auto. The mode is in the record before
    // applyMobileMode is called, so the host can read the new one there.
    s["mobileMode"] = mode == "auto" ? "mobile" : mode == "mobile" ? "desktop" : "auto";
    host_.save();
    if (host_.applyMobileMode) host_.applyMobileMode();
    showPage(Page::Video);
    refocus(id);
    return true;
  } else {
    return false;
  }
  host_.save();
  showPage(Page::Video);
  refocus(id);
  return true;
}

// Copies the sound manager's record back into the settings after applySound, so what is saved is
// what the manager holds and not merely what was asked of it. Calling it before applySound would
// store the old values.
void SettingsWindow::storeSoundSnapshot() {
  if (host_.soundSnapshot) host_.settings()["audio"] = host_.soundSnapshot();
  host_.requestSave();
}

bool SettingsWindow::onAudioClick(const std::string& id) {
  if (id != "music-toggle" && id != "sfx-toggle") return false;
  Json record = host_.soundSnapshot ? host_.soundSnapshot() : defaultAudioSettings();
  const char* key = id == "music-toggle" ? "musicEnabled" : "sfxEnabled";
  // A missing flag counts as on, as it does in renderSettingsAudio, so the first click turns the
  // sound off.
  record[key] = !record.value(key, true);
  if (host_.applySound) host_.applySound(record);
  storeSoundSnapshot();
  showPage(Page::Audio);
  refocus(id);
  return true;
}

// Handles the volume sliders while they move. It updates only the percentage text: redrawing the
// page would replace the slider under the player's pointer.
void SettingsWindow::onInput(DomEvent& e) {
  if (!isOpen() || page_ != Page::Audio) return;
  if (e.targetId != "music-vol" && e.targetId != "sfx-vol") return;
  const std::optional<std::string> raw = dom_.inputValue(e.targetId);
  if (!raw) return;
  char* end = nullptr;
  const double volume = std::strtod(raw->c_str(), &end);
  // An end pointer still at the start means that no number was read. Such a text, or a value that
  // is not finite, leaves the volume as it was.
  if (end == raw->c_str() || !std::isfinite(volume)) return;
  Json record = host_.soundSnapshot ? host_.soundSnapshot() : defaultAudioSettings();
  const bool music = e.targetId == "music-vol";
  record[music ? "musicVolume" : "sfxVolume"] = volume;
  if (host_.applySound) host_.applySound(record);
  storeSoundSnapshot();
  // Read back from the sound manager, so the percentage shows the volume it kept, even if that
  // differs from the slider's value.
  const Json after = host_.soundSnapshot ? host_.soundSnapshot() : record;
  dom_.setText(music ? "music-vol-val" : "sfx-vol-val",
               percent(volumeField(after, music ? "musicVolume" : "sfxVolume")));
}

void SettingsWindow::onKeyDown(DomEvent& e) {
  if (e.key != "Enter" || e.targetId != "mp-join-code" || !isOpen() || page_ != Page::Multiplayer) return;
  // Enter in the code field does the same as the join button, so the browser's own reaction to the
  // key is suppressed.
  e.preventDefault();
  joinRoom(dom_.inputValue("mp-join-code").value_or(""));
}

void SettingsWindow::onChange(DomEvent& e) {
  if (e.targetId != kImportInputId || !host_.importFromInput) return;
  std::weak_ptr<bool> alive = alive_;
  host_.importFromInput(kImportInputId).onSettled([this, alive](const Pending<std::optional<ImportResult>>& r) {
    // The import may settle after this object is destroyed. The weak pointer is tested before
    // anything is reached through this.
    if (!alive.lock()) return;
    // The window closes only after an import that delivered an ok result; a rejected, empty or
    // failed one leaves it open.
    if (r.isResolved() && r.value() && r.value()->ok && isOpen()) close();
  });
}

// --- the language change ---

void SettingsWindow::chooseLanguage(const std::string& code) {
  // The code was cut from an element id, so only its length has been checked so far; an
  // unsupported one stops here before it reaches the settings.
  if (std::find(SUPPORTED_LANGUAGES.begin(), SUPPORTED_LANGUAGES.end(), code) == SUPPORTED_LANGUAGES.end()) return;
  host_.settings()["language"] = code;
  host_.save();
  std::weak_ptr<bool> alive = alive_;
  // The switch ends in a reload, which drops whatever exists only in memory, so it waits until the
  // flush has settled. A rejected flush is passed on as a default FlushResult.
  host_.flushSave().onSettled([this, alive, code](const Pending<FlushResult>& r) {
    if (!alive.lock()) return;
    FlushResult result;
    if (r.isResolved()) result = r.value();
    finishLanguageChange(code, result);
  });
}

void SettingsWindow::finishLanguageChange(const std::string& code, const FlushResult& result) {
  if (result.ok) {
    switchLanguageAndReload(code);
    return;
  }
  // What was not saved would be lost with the reload: the player decides.
  ConfirmationOptions o;
  o.id = "settings-language-save-failed";
  o.title = translateText("settings_menu.languageSaveFailedTitle");
  o.lines = {ConfirmationLine{translateText("settings_menu.languageSaveFailed"), std::nullopt, "warning", true}};
  // The count of pending writes is added only when there are some, as a save can fail with none
  // waiting.
  if (result.pendingWrites > 0)
    o.lines.push_back(ConfirmationLine{
        formatText("settings_menu.languagePendingWrites", {{"count", std::to_string(result.pendingWrites)}}).text});
  o.cancelText = translateText("settings_menu.languageRetrySave");
  o.cancelTone = "success";
  o.confirmText = translateText("settings_menu.languageChangeAnyway");
  o.confirmTone = "danger";
  std::weak_ptr<bool> alive = alive_;
  // The cancel button is the retry: it runs the whole save and flush again and may lead back to
  // this same question. The confirm button switches without another attempt to save.
  o.onCancel = [this, alive, code] {
    if (alive.lock()) chooseLanguage(code);
  };
  o.onConfirm = [this, alive, code] {
    if (alive.lock()) switchLanguageAndReload(code);
  };
  if (!host_.showConfirmation || !host_.showConfirmation(std::move(o))) {
    // Nowhere to ask: the progress is worth more than the language.
    return;
  }
}

void SettingsWindow::switchLanguageAndReload(const std::string& code) {
  // The language has to be stored before the reload, since the restarted page knows only what was
  // stored.
  host_.setLanguage(code);
  host_.reload();
}

// --- the multiplayer page ---

bool SettingsWindow::onMultiplayerClick(const std::string& id, const DomEvent& e) {
  RoomClient* client = host_.roomClient ? host_.roomClient() : nullptr;
  const bool action = id == "mp-copy-btn" || id == "mp-leave-btn" || id == "mp-create-room-btn" ||
                      id == "mp-join-btn" || id == "mp-browse-rooms-btn" || e.action() == "join-public-room";
  if (!action) return false;
  // The click belongs to this page, so it counts as handled although there is no client to act on
  // it.
  if (!client) return true;
  std::weak_ptr<bool> alive = alive_;
  const int generation = generation_;
  // Redraws only within the same visit to the page. If the player left and came back meanwhile,
  // generation_ has moved on and the old answer draws nothing.
  auto redraw = [this, alive, generation] {
    if (alive.lock() && generation == generation_ && isOpen() && page_ == Page::Multiplayer)
      renderSettingsMultiplayer();
  };
  if (id == "mp-copy-btn") {
    const std::string code = client->getRoomCode().value_or("");
    // The result arrives through a callback, so the message waits for it and appears only if the
    // copy succeeded.
    copyTextToClipboard(dom_, code, [this, alive](bool copied) {
      if (alive.lock() && copied) host_.showMultiplayerMessage(translateText("multiplayer.codeCopied"));
    });
  } else if (id == "mp-leave-btn") {
    client->disconnect();
    if (host_.forgetOtherPlayers) host_.forgetOtherPlayers();
    host_.showMultiplayerMessage(translateText("multiplayer.leftRoom"));
  } else if (id == "mp-create-room-btn") {
    // The message needs only the window object and appears even if the dialog was closed
    // meanwhile. The redraw follows success and failure alike, but only within the same visit.
    client->createRoom("standard").onSettled([this, alive, redraw](const Pending<std::string>& r) {
      if (!alive.lock()) return;
      if (r.isResolved())
        host_.showMultiplayerMessage(formatText("multiplayer.createdRoom", {{"code", r.value()}}).text);
      redraw();
    });
  } else if (id == "mp-join-btn") {
    // Returns before the common redraw, because joinRoom redraws the page itself once the request
    // is under way.
    joinRoom(dom_.inputValue("mp-join-code").value_or(""));
    return true;
  } else if (id == "mp-browse-rooms-btn") {
    // Returns before the common redraw, as the search changes the button and the list in place.
    browsePublicRooms();
    return true;
  } else {
    joinRoom(e.dataValue("roomCode").value_or(""));
    return true;
  }
  // For a new room this draws the state right after the request was sent; the callback above draws
  // again when it settles.
  redraw();
  return true;
}

void SettingsWindow::joinRoom(const std::string& rawCode) {
  RoomClient* client = host_.roomClient ? host_.roomClient() : nullptr;
  if (!client) return;
  // No room code is longer than this; a longer text is not worth scanning.
  const std::string code = normalizeJoinCode(std::string_view(rawCode).substr(0, 64));
  // The client decides what a valid code is. A code from the public list passes the same test as a
  // typed one.
  if (code.empty() || !client->isValidRoomCode(code, "standard")) {
    host_.showMultiplayerMessage(translateText("multiplayer.enterValidCode"));
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  const int generation = generation_;
  host_.showMultiplayerMessage(formatText("multiplayer.joiningRoom", {{"code", code}}).text);
  // The outcome is not looked at: success or failure, the redraw reads the client's state again
  // and the status line tells the rest.
  client->joinRoom(code, "standard").onSettled([this, alive, generation](const Pending<std::string>&) {
    if (alive.lock() && generation == generation_ && isOpen() && page_ == Page::Multiplayer)
      renderSettingsMultiplayer();
  });
  // Redrawn at once as well, since starting to join may already have changed the code or the
  // connection state the client reports.
  if (isOpen() && page_ == Page::Multiplayer) renderSettingsMultiplayer();
}

void SettingsWindow::browsePublicRooms() {
  RoomClient* client = host_.roomClient ? host_.roomClient() : nullptr;
  // One search at a time: a second click while rooms are loading sends no new request.
  if (!client || roomsLoading_) return;
  roomsLoading_ = true;
  // Set directly on the elements instead of redrawing the page, which would empty the join field.
  dom_.setAttribute("mp-browse-rooms-btn", "disabled", "");
  dom_.setText("mp-public-rooms", translateText("multiplayer.loading"));
  std::weak_ptr<bool> alive = alive_;
  const int generation = generation_;
  client->listPublicRooms("standard").onSettled([this, alive, generation](const Pending<Json>& r) {
    // A stale answer returns without touching roomsLoading_. The page change or reopening has
    // reset that flag already, and by now it may belong to a newer search.
    if (!alive.lock() || generation != generation_) return;
    roomsLoading_ = false;
    dom_.removeAttribute("mp-browse-rooms-btn", "disabled");
    if (!dom_.exists("mp-public-rooms")) return;
    // A rejected request is shown like an empty answer, with the text for no public rooms.
    fillPublicRooms(r.isResolved() ? r.value() : Json::array());
  });
}

}  // namespace qwib
