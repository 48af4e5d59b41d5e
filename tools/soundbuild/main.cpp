// soundbuild ASSETS OUT: renders every assets/sounds/*.score to OUT/sounds/<name>.wav and
// prints each file's duration, peak, RMS and size. A score error names file and line and
// fails the build.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/soundbuild/score.h"
#include "tools/soundbuild/synth.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soundbuild ASSETS_DIR OUT_DIR\n");
    return 2;
  }
  const fs::path in = fs::path(argv[1]) / "sounds";
  const fs::path out = fs::path(argv[2]) / "sounds";
  std::vector<fs::path> scores;
  for (const auto& entry : fs::directory_iterator(in))
    if (entry.path().extension() == ".score") scores.push_back(entry.path());
  std::sort(scores.begin(), scores.end());
  fs::create_directories(out);
  for (const fs::path& path : scores) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    try {
      soundbuild::Score score = soundbuild::parseScore(text.str(), path.string());
      std::vector<float> samples = soundbuild::render(score);
      std::vector<uint8_t> wav = soundbuild::encodeWav(samples);
      const fs::path target = out / (path.stem().string() + ".wav");
      std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
      soundbuild::Stats s = soundbuild::measure(samples);
      std::printf("%-24s %6.2f s  peak %.3f  rms %.3f  %7zu bytes\n", path.stem().string().c_str(), s.seconds, s.peak,
                  s.rms, wav.size());
    } catch (const soundbuild::ScoreError& e) {
      std::fprintf(stderr, "%s\n", e.message.c_str());
      return 1;
    }
  }
  return 0;
}
