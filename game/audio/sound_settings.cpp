/*
 * Writes the four sound settings to a JSON record and overlays such a record on them field by
 * field, under the same key names in both directions.
 */
#include "game/audio/sound_settings.h"

#include <algorithm>
#include <cmath>

namespace qwib {

Json SoundSettings::toJson() const {
  Json out = Json::object();
  out["musicEnabled"] = musicEnabled;
  out["sfxEnabled"] = sfxEnabled;
  out["musicVolume"] = musicVolume;
  out["sfxVolume"] = sfxVolume;
  return out;
}

namespace {

void mergeBool(const Json& record, const char* key, bool& out) {
  auto it = record.find(key);
  if (it != record.end() && it->is_boolean()) out = it->get<bool>();
}

void mergeVolume(const Json& record, const char* key, double& out) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return;
  double v = it->get<double>();
  // The finite test comes first because clamp would hand a NaN straight through; 1.7 is taken as 1
  // and -0.2 as 0.
  if (std::isfinite(v)) out = std::clamp(v, 0.0, 1.0);
}

}  // namespace

void SoundSettings::merge(const Json& record) {
  if (!record.is_object()) return;
  mergeBool(record, "musicEnabled", musicEnabled);
  mergeBool(record, "sfxEnabled", sfxEnabled);
  mergeVolume(record, "musicVolume", musicVolume);
  mergeVolume(record, "sfxVolume", sfxVolume);
}

}  // namespace qwib
