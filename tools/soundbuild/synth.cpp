#include "tools/soundbuild/synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace soundbuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

double envelope(const Voice& v, double t, double held) {
  const double a = v.attackMs / 1000, d = v.decayMs / 1000, r = v.releaseMs / 1000;
  double level;
  if (t < a)
    level = t / a;
  else if (t < a + d)
    level = 1 - (1 - v.sustain) * (t - a) / d;
  else
    level = v.sustain;
  if (t > held) {
    double fall = (t - held) / std::max(r, 1e-6);
    level *= std::max(0.0, 1 - fall);
  }
  return level;
}

// One voice mixed into `out`; the noise register is seeded the same every time.
void renderVoice(const Voice& v, double tempo, std::vector<float>& out) {
  const double beatSeconds = 60 / tempo;
  double at = 0;
  double phase = 0;
  uint16_t lfsr = 1;
  double noiseClock = 0;
  double noiseValue = 1;
  for (const Note& n : v.notes) {
    const double held = n.beats * beatSeconds;
    const size_t first = static_cast<size_t>(at * kSampleRate);
    at += held;
    if (n.startHz <= 0) continue;
    const double total = held + v.releaseMs / 1000;
    const size_t count = static_cast<size_t>(total * kSampleRate);
    if (out.size() < first + count) out.resize(first + count, 0);
    for (size_t i = 0; i < count; ++i) {
      double t = static_cast<double>(i) / kSampleRate;
      double hz = n.startHz * std::pow(n.endHz / n.startHz, std::min(1.0, t / held));
      double sample;
      if (v.wave == Wave::Noise) {
        noiseClock += hz * 8 / kSampleRate;
        while (noiseClock >= 1) {
          noiseClock -= 1;
          uint16_t bit = ((lfsr >> 0) ^ (lfsr >> 1)) & 1;
          lfsr = static_cast<uint16_t>((lfsr >> 1) | (bit << 14));
          noiseValue = (lfsr & 1) ? 1 : -1;
        }
        sample = noiseValue;
      } else {
        phase += hz / kSampleRate;
        phase -= std::floor(phase);
        if (v.wave == Wave::Triangle) {
          double tri = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
          sample = std::round(tri * 7.5) / 7.5;  // the chip's 16 steps
        } else {
          double duty = v.wave == Wave::Pulse12 ? 0.125 : v.wave == Wave::Pulse25 ? 0.25 : 0.5;
          sample = phase < duty ? 1 : -1;
        }
      }
      out[first + i] += static_cast<float>(sample * v.level * envelope(v, t, held));
    }
  }
  const size_t end = static_cast<size_t>(at * kSampleRate);
  if (out.size() < end) out.resize(end, 0);
}

}  // namespace

Stats measure(const std::vector<float>& samples) {
  Stats s;
  s.seconds = static_cast<double>(samples.size()) / kSampleRate;
  double sum = 0;
  for (float x : samples) {
    s.peak = std::max(s.peak, static_cast<double>(std::fabs(x)));
    sum += static_cast<double>(x) * x;
  }
  s.rms = samples.empty() ? 0 : std::sqrt(sum / samples.size());
  return s;
}

std::vector<float> render(const Score& score) {
  std::vector<float> out;
  size_t loopLength = 0;
  for (const Voice& v : score.voices) {
    renderVoice(v, score.tempo, out);
    double beats = 0;
    for (const Note& n : v.notes) beats += n.beats;
    loopLength = std::max(loopLength, static_cast<size_t>(beats * 60 / score.tempo * kSampleRate));
  }
  // A loop is exactly its bars long; release tails past the end would break the join.
  if (score.loop) out.resize(loopLength, 0);
  // A gentle one-pole low-pass takes the edge off the raw steps.
  float prev = 0;
  for (float& x : out) x = prev = prev + 0.6f * (x - prev);
  Stats s = measure(out);
  double gain = 1;
  if (score.loop) {
    gain = s.peak > 0 ? kMusicPeak / s.peak : 1;
  } else if (s.rms > 0) {
    gain = std::min(kEffectRms / s.rms, kEffectPeak / s.peak);
  }
  for (float& x : out) x = static_cast<float>(x * gain);
  // Both ends at zero level: 10 ms ramps.
  const size_t ramp = std::min(out.size() / 2, static_cast<size_t>(kSampleRate / 100));
  for (size_t i = 0; i < ramp; ++i) {
    float k = static_cast<float>(i) / ramp;
    out[i] *= k;
    out[out.size() - 1 - i] *= k;
  }
  return out;
}

std::vector<uint8_t> encodeWav(const std::vector<float>& samples) {
  std::vector<uint8_t> out(44 + samples.size());
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
  std::memcpy(&out[0], "RIFF", 4);
  put32(4, static_cast<uint32_t>(36 + samples.size()));
  std::memcpy(&out[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 1);  // mono
  put32(24, kSampleRate);
  put32(28, kSampleRate);  // bytes per second
  put16(32, 1);
  put16(34, 8);
  std::memcpy(&out[36], "data", 4);
  put32(40, static_cast<uint32_t>(samples.size()));
  for (size_t i = 0; i < samples.size(); ++i) {
    double v = std::clamp(static_cast<double>(samples[i]), -1.0, 1.0);
    out[44 + i] = static_cast<uint8_t>(std::lround(128 + v * 127));
  }
  return out;
}

}  // namespace soundbuild
