#include "tools/soundbuild/synth.h"

#include <csound/csound.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace soundbuild {

namespace {

int waveNumber(Wave w) {
  switch (w) {
    case Wave::Pulse12:
      return 0;
    case Wave::Pulse25:
      return 1;
    case Wave::Pulse50:
      return 2;
    case Wave::Triangle:
      return 3;
    case Wave::Noise:
      return 4;
  }
  return 2;
}

// One event per sounding note; returns the score's bar length in seconds.
double scoreEvents(const Score& score, std::string& out) {
  const double beatSeconds = 60 / score.tempo;
  double length = 0;
  int index = 0;
  char line[320];
  for (const Voice& v : score.voices) {
    double at = 0;
    for (const Note& n : v.notes) {
      const double held = n.beats * beatSeconds;
      if (n.startHz > 0) {
        // A golden-ratio walk gives every note its own noise, the same on every build.
        double seed = 0.05 + 0.9 * std::fmod(0.618033988749895 * ++index, 1.0);
        std::snprintf(line, sizeof line, "i 1 %.9g %.9g %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n",
                      at, held + v.releaseMs / 1000, waveNumber(v.wave), v.level, n.startHz, n.endHz, held,
                      v.attackMs / 1000, v.decayMs / 1000, v.sustain, v.releaseMs / 1000, v.lowpassHz, v.highpassHz,
                      seed);
        out += line;
      }
      at += held;
    }
    length = std::max(length, at);
  }
  return length;
}

struct CsoundDeleter {
  void operator()(CSOUND* cs) const { csoundDestroy(cs); }
};

void collectMessage(CSOUND* cs, int, const char* text) {
  static_cast<std::string*>(csoundGetHostData(cs))->append(text);
}

std::vector<float> play(const std::string& orchestra, const std::string& events, const std::string& pluginDir) {
  static const bool initialised = [&] {
    csoundInitialize(CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);
    // Read when each instance starts; one directory for the whole run.
    return csoundSetGlobalEnv("OPCODE6DIR64", pluginDir.c_str()) == 0;
  }();
  (void)initialised;
  std::string messages;
  std::unique_ptr<CSOUND, CsoundDeleter> cs(csoundCreate(&messages));
  if (!cs) throw ScoreError{"Csound could not start"};
  csoundSetMessageStringCallback(cs.get(), collectMessage);
  csoundSetOption(cs.get(), "-n");  // no audio device: the samples are read below
  csoundSetOption(cs.get(), "-d");
  if (csoundCompileOrc(cs.get(), orchestra.c_str()) != 0 || csoundReadScore(cs.get(), events.c_str()) != 0 ||
      csoundStart(cs.get()) != 0)
    throw ScoreError{"the chip's orchestra failed:\n" + messages};
  std::vector<float> out;
  const uint32_t ksmps = csoundGetKsmps(cs.get());
  const MYFLT scale = 1 / csoundGet0dBFS(cs.get());
  while (csoundPerformKsmps(cs.get()) == 0) {
    const MYFLT* spout = csoundGetSpout(cs.get());
    for (uint32_t i = 0; i < ksmps; ++i) out.push_back(static_cast<float>(spout[i] * scale));
  }
  return out;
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

std::vector<float> render(const Score& score, const Chip& chip) {
  std::string events;
  const double length = scoreEvents(score, events);
  std::vector<float> out = play(chip.orchestra, events, chip.pluginDir);
  const size_t bars = static_cast<size_t>(std::llround(length * kSampleRate));
  // A loop is exactly its bars long (release tails past the end would break the join);
  // an effect keeps its release tail.
  if (score.loop || out.size() < bars) out.resize(bars, 0);
  Stats s = measure(out);
  double gain = 1;
  if (score.loop) {
    gain = s.peak > 0 ? kMusicPeak / s.peak : 1;
  } else if (s.rms > 0) {
    gain = std::min(kEffectRms / s.rms, kEffectPeak / s.peak);
  }
  for (float& x : out) x = static_cast<float>(x * gain);
  // Both ends at zero level: 10 ms ramps for an effect; 40 ms for a loop, whose decoded
  // MP3 must still be silent at its ends (the codec smears a frame, 26 ms, either way).
  const size_t ramp = std::min(out.size() / 2, static_cast<size_t>(kSampleRate / (score.loop ? 25 : 100)));
  for (size_t i = 0; i < ramp; ++i) {
    float k = static_cast<float>(i) / ramp;
    out[i] *= k;
    out[out.size() - 1 - i] *= k;
  }
  return out;
}

}  // namespace soundbuild
