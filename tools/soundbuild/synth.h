#pragma once
// Renders a score to mono samples in -1..1 and measures them.
#include <cstdint>
#include <vector>

#include "tools/soundbuild/score.h"

namespace soundbuild {

constexpr int kSampleRate = 11025;
constexpr double kMusicPeak = 0.7;   // -3 dBFS
constexpr double kEffectRms = 0.18;  // one loudness for every effect
constexpr double kEffectPeak = 0.95;

struct Stats {
  double seconds = 0;
  double peak = 0;
  double rms = 0;
};

// Music (looping scores) is scaled to kMusicPeak; effects to kEffectRms, their peak held
// under kEffectPeak. Loops start and end at zero level.
std::vector<float> render(const Score& score);
Stats measure(const std::vector<float>& samples);
// 8-bit unsigned PCM mono WAV: small, and a chip's own depth.
std::vector<uint8_t> encodeWav(const std::vector<float>& samples);

}  // namespace soundbuild
