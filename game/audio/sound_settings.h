#pragma once
// The four sound settings, as "qwib_sound_settings" and the saved `audio` record hold them.
#include "game/base/json.h"

namespace qwib {

struct SoundSettings {
  bool musicEnabled = true;
  bool sfxEnabled = true;
  double musicVolume = 0.1;
  double sfxVolume = 0.3;

  Json toJson() const;
  // Each well-typed field of `record` over these; a bad field keeps its value; volumes are clamped to 0..1.
  void merge(const Json& record);
};

}  // namespace qwib
