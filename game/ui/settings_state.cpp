/*
 * Builds the default settings record and repairs a stored one in place. ensureSettingsState drives
 * the work: it fills absent keys from createDefaultSettingsState, then passes each group of values
 * through a helper that keeps usable input and replaces or drops the rest. The filling has to come
 * first, because the later steps look keys up directly. The normalisers for scale, font and
 * opacity take any JSON value, so they can also be called on their own.
 */
#include "game/ui/settings_state.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "game/base/js_text.h"
#include "game/i18n/translation_bundle.h"

namespace qwib {
namespace {

constexpr const char* kBooleanKeys[] = {"useScientific",
                                        "disableChat",
                                        "disableCustomCursor",
                                        "disableFloatTextNotifications",
                                        "hideFishCaughtNotification",
                                        "hideParrotAggroRadius"};
constexpr const char* kLegacyBadgeKey = "seedTwigCurrencyBadgeMode";

// The type test comes first because taking a string reference from another JSON type throws. The
// match is exact, so "On" is not "on".
bool oneOf(const Json& value, std::initializer_list<const char*> allowed) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return text == a; });
}

bool isLanguage(const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  return std::find(SUPPORTED_LANGUAGES.begin(), SUPPORTED_LANGUAGES.end(), text) != SUPPORTED_LANGUAGES.end();
}

// The settings' text at `key` when it is one of `allowed`, else the fallback.
void keepChoice(Json& settings, const char* key, std::initializer_list<const char*> allowed, const char* fallback) {
  Json& value = settings[key];
  if (!oneOf(value, allowed)) value = fallback;
}

// Works on a copy of the stored record, so audio keys other than these four survive. An unusable
// value falls back to the sound manager's current one, and past that to true for a switch and 0
// for a volume.
Json normalizeAudio(const Json& stored, const Json& current) {
  Json out = stored.is_object() ? stored : Json::object();
  for (const char* key : {"musicEnabled", "sfxEnabled"}) {
    const Json& value = out.contains(key) ? out[key] : Json();
    if (!value.is_boolean()) out[key] = current.contains(key) && current[key].is_boolean() ? current[key] : Json(true);
  }
  for (const char* key : {"musicVolume", "sfxVolume"}) {
    const Json value = out.contains(key) ? out[key] : Json();
    // NAN marks a missing or non-numeric volume, so one finiteness test covers these and stored
    // infinities.
    double volume = value.is_number() ? value.get<double>() : NAN;
    if (!std::isfinite(volume))
      volume = current.contains(key) && current[key].is_number() ? current[key].get<double>() : 0;
    // The fallback may itself not be finite, hence the second test before the clamp. A stored 1.7
    // becomes 1 and -0.5 becomes 0.
    out[key] = std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0);
  }
  return out;
}

// Entries with any other value are dropped, not defaulted, so a missing badge key means that no
// mode was chosen for it.
Json badgeModes(const Json& stored) {
  Json out = Json::object();
  if (!stored.is_object()) return out;
  for (auto it = stored.begin(); it != stored.end(); ++it)
    if (oneOf(*it, {"on", "off", "auto"})) out[it.key()] = *it;
  return out;
}

Json windowOpacities(const Json& stored) {
  Json out = Json::object();
  if (!stored.is_object()) return out;
  for (auto it = stored.begin(); it != stored.end(); ++it) out[it.key()] = normalizeUiOpacity(*it);
  return out;
}

// Walking the supported list instead of the stored one drops unknown codes and duplicates and
// gives the result a fixed order. An empty array stays empty.
Json chatLanguages(const Json& stored) {
  Json out = Json::array();
  for (std::string_view code : SUPPORTED_LANGUAGES)
    if (std::any_of(stored.begin(), stored.end(), [&](const Json& v) { return v.is_string() && v == code; }))
      out.push_back(code);
  return out;
}

}  // namespace

Json defaultAudioSettings() {
  Json audio = Json::object();
  audio["musicEnabled"] = true;
  audio["sfxEnabled"] = true;
  audio["musicVolume"] = 0.1;
  audio["sfxVolume"] = 0.3;
  return audio;
}

// ensureSettingsState fills gaps from this record, so a key that it reads without a contains()
// test must have a default here.
Json createDefaultSettingsState(const std::string& language, const Json& audio) {
  Json settings = Json::object();
  settings["fpsLimit"] = 0;
  settings["movementMode"] = "wasd";
  settings["language"] = language;
  settings["audio"] = audio.is_object() ? audio : defaultAudioSettings();
  settings["useScientific"] = false;
  settings["disableChat"] = false;
  settings["disableCustomCursor"] = false;
  settings["disableFloatTextNotifications"] = false;
  settings["bridgeQuality"] = "balanced";
  settings["uiScale"] = 1;
  settings["gameFont"] = "auto";
  settings["currencyRateDisplay"] = "second";
  settings["currencyBadgeModes"] = Json::object();
  settings["hideFishCaughtNotification"] = false;
  settings["fishingUiOpacity"] = 1;
  settings["windowUiOpacity"] = Json::object();
  settings["hideParrotAggroRadius"] = false;
  return settings;
}

double normalizeUiScaleSetting(const Json& value) {
  if (!value.is_number()) return 1;
  const double scale = value.get<double>();
  if (!std::isfinite(scale)) return 1;
  // Only a strictly smaller distance replaces the best so far. For 1.15 the distances are 0.35,
  // 0.15 and 0.05, so the result is 1.2.
  double best = 0.8;
  for (double step : {1.0, 1.2})
    if (std::fabs(scale - step) < std::fabs(scale - best)) best = step;
  return best;
}

std::string normalizeGameFontMode(const Json& value) {
  return oneOf(value, {"auto", "classic", "tiny5"}) ? value.get<std::string>() : "auto";
}

double normalizeUiOpacity(const Json& value) {
  const double raw = value.is_number() ? value.get<double>() : 1;
  const double clamped = std::clamp(std::isfinite(raw) ? raw : 1.0, 0.2, 1.0);
  // Halving the percentage before rounding gives even percentages: 0.333 is 33.3, half is 16.65,
  // which rounds to 17 and comes back as 0.34.
  return 2 * js::mathRound(100 * clamped / 2) / 100;
}

bool usesScientificNotation(const Json& settings) {
  if (!settings.is_object()) return false;
  auto it = settings.find("useScientific");
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

void ensureSettingsState(Json& settings, const std::string& language, const Json& audio) {
  const Json current = audio.is_object() ? audio : defaultAudioSettings();
  if (!settings.is_object()) {
    settings = createDefaultSettingsState(language, current);
    return;
  }
  // Absent keys take their defaults after the stored ones, in the default order.
  const Json defaults = createDefaultSettingsState(language, current);
  // From here on every default key exists, so the settings[key] lookups on those keys find a value
  // and insert nothing.
  for (auto it = defaults.begin(); it != defaults.end(); ++it)
    if (!settings.contains(it.key())) settings[it.key()] = it.value();

  // The render loop reads it every frame: only the three caps it offers.
  const Json& fps = settings["fpsLimit"];
  // No rounding to the nearest cap: 144 becomes 0, not 60.
  if (!fps.is_number() || (fps != 0 && fps != 60 && fps != 30)) settings["fpsLimit"] = 0;
  keepChoice(settings, "movementMode", {"wasd", "cursor", "click"}, "wasd");
  if (!isLanguage(settings["language"])) settings["language"] = language;
  settings["audio"] = normalizeAudio(settings["audio"], current);
  for (const char* key : kBooleanKeys)
    if (!settings[key].is_boolean()) settings[key] = false;
  const Json& quality = settings["bridgeQuality"];
  // Any non-empty text is kept, since no list of qualities is checked here.
  if (!quality.is_string() || quality.get_ref<const std::string&>().empty()) settings["bridgeQuality"] = "balanced";
  settings["uiScale"] = normalizeUiScaleSetting(settings["uiScale"]);
  settings["gameFont"] = normalizeGameFontMode(settings["gameFont"]);
  keepChoice(settings, "currencyRateDisplay", {"minute", "second"}, "second");

  Json badges = badgeModes(settings["currencyBadgeModes"]);
  if (settings.contains(kLegacyBadgeKey)) {
    const Json legacy = settings[kLegacyBadgeKey];
    // The old single mode is copied to both badges only if neither has its own, so a newer choice
    // wins. An old "auto" is not copied. The old key is erased in each case, so this runs once per
    // record.
    if (oneOf(legacy, {"on", "off"}) && !badges.contains("seeds") && !badges.contains("twigs")) {
      badges["seeds"] = legacy;
      badges["twigs"] = legacy;
    }
    settings.erase(kLegacyBadgeKey);
  }
  settings["currencyBadgeModes"] = std::move(badges);
  settings["fishingUiOpacity"] = normalizeUiOpacity(settings["fishingUiOpacity"]);
  settings["windowUiOpacity"] = windowOpacities(settings["windowUiOpacity"]);

  // This key and the chat languages have no default: absence is a valid state, so an unusable
  // value is erased rather than replaced.
  if (settings.contains("mobileMode") && !oneOf(settings["mobileMode"], {"auto", "mobile", "desktop"}))
    settings.erase("mobileMode");
  if (settings.contains("enabledChatLanguages")) {
    if (settings["enabledChatLanguages"].is_array())
      settings["enabledChatLanguages"] = chatLanguages(settings["enabledChatLanguages"]);
    else
      settings.erase("enabledChatLanguages");
  }
}

}  // namespace qwib
