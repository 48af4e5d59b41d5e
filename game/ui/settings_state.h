#pragma once
// `state.settings`: the default record and its normaliser. The record stays JSON: its
// keys are read where they take effect, and keys it does not know are kept.
#include <string>

#include "game/base/json.h"

namespace qwib {

// The sound manager's defaults, as the settings' `audio` record holds them.
Json defaultAudioSettings();
// `audio`: the sound manager's current settings (null: its defaults).
Json createDefaultSettingsState(const std::string& language, const Json& audio);

// Normalises the record in place (a value that is not a record becomes the default):
// every key takes its normal form (`fpsLimit` is 0, 60 or 30, anything else 0) or its default, the old badge key moves into
// `currencyBadgeModes`. `language` is the current language and `audio` the sound
// manager's settings (null: its defaults), for values that are missing or unusable.
// A second call changes nothing.
void ensureSettingsState(Json& settings, const std::string& language, const Json& audio);

// The nearest of 0.8, 1 and 1.2 (the lower one on a tie); a non-number is 1.
double normalizeUiScaleSetting(const Json& value);
// "auto", "classic" or "tiny5"; anything else is "auto".
std::string normalizeGameFontMode(const Json& value);
// Clamped to 0.2..1 in steps of 0.02; an unreadable value is 1.
double normalizeUiOpacity(const Json& value);
// `useScientific` of a settings record: true only when stored as true.
bool usesScientificNotation(const Json& settings);

}  // namespace qwib
