// The sound build: every score plays on the chip to its bar length without clipping, music
// at or under -3 dBFS, loops at zero level at both ends of the decoded MP3, effects at one
// loudness, the same bytes every time; a bad score names its file and line, a broken chip
// says what Csound said.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/soundbuild/mp3.h"
#include "tools/soundbuild/score.h"
#include "tools/soundbuild/synth.h"

namespace soundbuild {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const Chip& chip() {
  static const Chip c{readText(fs::path(QWIB_SOURCE_DIR) / "assets/sounds/chip.orc"),
                      (fs::path(QWIB_SOURCE_DIR) / "assets/sounds").string()};
  return c;
}

double loopSeconds(const Score& score) {
  double beats = 0;
  for (const Voice& v : score.voices) {
    double b = 0;
    for (const Note& n : v.notes) b += n.beats;
    beats = std::max(beats, b);
  }
  return beats * 60 / score.tempo;
}

TEST(Soundbuild, EveryScoreRendersCleanly) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QWIB_SOURCE_DIR) / "assets/sounds")) {
    if (entry.path().extension() != ".score") continue;
    SCOPED_TRACE(entry.path().filename().string());
    count++;
    Score score = parseScore(readText(entry.path()), entry.path().string());
    std::vector<float> samples = render(score, chip());
    Stats s = measure(samples);
    EXPECT_LT(s.peak, 1.0);  // no clipping
    EXPECT_GT(s.rms, 0.01);  // not silent
    if (score.loop) {
      EXPECT_NEAR(s.seconds, loopSeconds(score), 1.0 / kSampleRate + 1e-9);
      EXPECT_LE(s.peak, kMusicPeak + 1e-6);
      EXPECT_EQ(samples.front(), 0.0f);
      EXPECT_LT(std::fabs(samples.back()), 0.01);
    } else {
      EXPECT_LT(s.seconds, 4.0);  // the longest, the arena countdown, is 3 s of beeps and a "go"
      EXPECT_NEAR(s.rms, kEffectRms, 0.05);
    }
    std::vector<uint8_t> mp3 = encodeMp3(samples);
    std::vector<float> decoded = decodeMp3(mp3);
    // The codec adds its delay and pads the last frame; the sound itself comes through.
    EXPECT_GE(decoded.size(), samples.size());
    EXPECT_LT(decoded.size(), samples.size() + 3 * 1152 + 2000);
    auto energy = [](const std::vector<float>& x) { return std::pow(measure(x).rms, 2) * x.size(); };
    EXPECT_NEAR(energy(decoded), energy(samples), 0.2 * energy(samples));
    if (score.loop) EXPECT_LE(loopEdgeLevel(decoded), kLoopEdgeLimit);
    EXPECT_EQ(mp3, encodeMp3(render(score, chip())));  // same score, same bytes
  }
  EXPECT_GT(count, 0);
}

TEST(Soundbuild, ScoreErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"tempo 120\nvoice saw 0.3 1 1 1 1\n", "x.score:2: unknown wave"},
      {"voice pulse50 0.3 1 1 0.5 1\n| C5\n", "x.score:2: note without a length"},
      {"voice pulse50 0.3 1 1 0.5 1\n\n| H5:1\n", "x.score:3: unknown note"},
      {"voice pulse50 0.3 1 1 0.5 1\n| C5:-1\n", "x.score:2: bad length"},
      {"| C5:1\n", "x.score:1: notes before any voice"},
      {"tempo fast\n", "x.score:1: tempo"},
      {"voice pulse50 2 1 1 0.5 1\n", "x.score:1: level and sustain"},
      {"# nothing\n", "x.score:1: no voices"},
      {"voice noise 0.3 1 1 0.5 1 lowpass\n", "x.score:1: lowpass needs a frequency"},
      {"voice noise 0.3 1 1 0.5 1 highpass 20000\n", "x.score:1: highpass needs a frequency"},
      {"voice noise 0.3 1 1 0.5 1 bandpass 300\n", "x.score:1: unknown voice option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseScore(c.text, "x.score");
      ADD_FAILURE() << "accepted";
    } catch (const ScoreError& e) {
      EXPECT_EQ(e.message.rfind(c.message, 0), 0u) << e.message;
    }
  }
}

TEST(Soundbuild, NoteNamesAndGlides) {
  EXPECT_DOUBLE_EQ(noteHz("A4"), 440);
  EXPECT_NEAR(noteHz("C4"), 261.626, 0.001);
  EXPECT_NEAR(noteHz("C#5"), noteHz("Db5"), 1e-9);
  EXPECT_EQ(noteHz("A"), 0);
  Score s = parseScore("voice noise 0.5 1 1 0.5 1\n| C5>C6:0.5 r:1 *2\n", "g.score");
  ASSERT_EQ(s.voices[0].notes.size(), 4u);
  EXPECT_NEAR(s.voices[0].notes[0].endHz, 2 * s.voices[0].notes[0].startHz, 1e-9);
  EXPECT_EQ(s.voices[0].notes[1].startHz, 0);
}

TEST(Soundbuild, FiltersShapeTheNoise) {
  // How much of the noise lies in its highs: the level of its sample-to-sample steps
  // against its own level (about 1.4 for white noise), whatever the gain.
  auto brightness = [](const char* options) {
    Score s = parseScore(std::string("voice noise 0.5 1 1 1 1 ") + options + "\n| A7:2\n", "f.score");
    std::vector<float> x = render(s, chip());
    std::vector<float> steps(x.size() - 1);
    for (size_t i = 0; i + 1 < x.size(); ++i) steps[i] = x[i + 1] - x[i];
    return measure(steps).rms / measure(x).rms;
  };
  const double plain = brightness("");
  EXPECT_LT(brightness("lowpass 300"), 0.3 * plain);
  EXPECT_GT(brightness("highpass 3000"), 1.1 * plain);
}

TEST(Soundbuild, ABrokenChipSaysWhatCsoundSaid) {
  Score s = parseScore("voice pulse50 0.3 1 1 0.5 1\n| C5:1\n", "b.score");
  try {
    render(s, Chip{"instr 1\n  asig nosuchopcode 1\n  out asig\nendin\n", chip().pluginDir});
    ADD_FAILURE() << "rendered";
  } catch (const ScoreError& e) {
    EXPECT_NE(e.message.find("nosuchopcode"), std::string::npos) << e.message;
  }
}

}  // namespace
}  // namespace soundbuild
