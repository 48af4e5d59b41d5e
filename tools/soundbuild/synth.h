#pragma once
// Renders a score on the shared chip (assets/sounds/chip.orc, played by Csound) to mono
// samples in -1..1, and measures them.
#include <string>
#include <vector>

#include "tools/soundbuild/score.h"

namespace soundbuild {

constexpr int kSampleRate = 22050;
constexpr double kMusicPeak = 0.7;   // -3 dBFS
constexpr double kEffectRms = 0.18;  // one loudness for every effect
constexpr double kEffectPeak = 0.95;

struct Stats {
  double seconds = 0;
  double peak = 0;
  double rms = 0;
};

// The chip's orchestra text, and a directory without plugin libraries so that Csound
// loads only its built-in opcodes (every one the chip uses), quickly and the same
// everywhere.
struct Chip {
  std::string orchestra;
  std::string pluginDir;
};

// Music (looping scores) is scaled to kMusicPeak; effects to kEffectRms, their peak held
// under kEffectPeak. Loops are exactly their bars long. Both ends are at zero level.
// Throws ScoreError with Csound's own messages when the orchestra does not compile.
std::vector<float> render(const Score& score, const Chip& chip);
Stats measure(const std::vector<float>& samples);

}  // namespace soundbuild
