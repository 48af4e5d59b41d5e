// The sound build: every score renders to its bar length without clipping, music at
// or under -3 dBFS, loops at zero level at both ends, effects at one loudness, the same
// bytes every time; a bad score names its file and line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    std::vector<float> samples = render(score);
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
    std::vector<uint8_t> wav = encodeWav(samples);
    ASSERT_EQ(wav.size(), 44 + samples.size());
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(wav, encodeWav(render(score)));  // same score, same bytes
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

}  // namespace
}  // namespace soundbuild
