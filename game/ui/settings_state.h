#pragma once
// `state.settings` of a new state. The settings code normalises the record on every
// load; until it is typed there, the state keeps it as JSON.
#include <string>

#include "game/core/json.h"

namespace qwib {

// The sound manager's defaults, as the settings' `audio` record holds them.
Json defaultAudioSettings();
// `audio`: the sound manager's current settings (null: its defaults).
Json createDefaultSettingsState(const std::string& language, const Json& audio);

}  // namespace qwib
