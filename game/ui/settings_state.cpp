#include "game/ui/settings_state.h"

namespace qwib {

Json defaultAudioSettings() {
  Json audio = Json::object();
  audio["musicEnabled"] = true;
  audio["sfxEnabled"] = true;
  audio["musicVolume"] = 0.1;
  audio["sfxVolume"] = 0.3;
  return audio;
}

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

}  // namespace qwib
