// soundbuild ASSETS OUT: plays every assets/sounds/*.score on the chip (assets/sounds/chip.orc)
// and writes OUT/sounds/<name>.mp3, printing each file's duration, peak, RMS and size. A
// score error names file and line and fails the build, as does a loop whose decoded file
// does not start and end at zero level.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/soundbuild/mp3.h"
#include "tools/soundbuild/score.h"
#include "tools/soundbuild/synth.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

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
  // Files of an earlier format would otherwise linger in dist/.
  for (const auto& entry : fs::directory_iterator(out))
    if (entry.path().extension() == ".wav") fs::remove(entry.path());
  const soundbuild::Chip chip{readText(in / "chip.orc"), in.string()};
  if (chip.orchestra.empty()) {
    std::fprintf(stderr, "%s: missing or empty\n", (in / "chip.orc").string().c_str());
    return 1;
  }
  for (const fs::path& path : scores) {
    soundbuild::Score score;
    try {
      score = soundbuild::parseScore(readText(path), path.string());
    } catch (const soundbuild::ScoreError& e) {
      std::fprintf(stderr, "%s\n", e.message.c_str());  // it names file and line
      return 1;
    }
    try {
      std::vector<float> samples = soundbuild::render(score, chip);
      std::vector<uint8_t> mp3 = soundbuild::encodeMp3(samples);
      if (score.loop) {
        const double edge = soundbuild::loopEdgeLevel(soundbuild::decodeMp3(mp3));
        if (edge > soundbuild::kLoopEdgeLimit)
          throw soundbuild::ScoreError{"the decoded loop does not start and end at zero level (peak " +
                                       std::to_string(edge) + " within 10 ms of an end)"};
      }
      const fs::path target = out / (path.stem().string() + ".mp3");
      std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), mp3.size());
      soundbuild::Stats s = soundbuild::measure(samples);
      std::printf("%-24s %6.2f s  peak %.3f  rms %.3f  %7zu bytes\n", path.stem().string().c_str(), s.seconds, s.peak,
                  s.rms, mp3.size());
    } catch (const soundbuild::ScoreError& e) {
      std::fprintf(stderr, "%s: %s\n", path.string().c_str(), e.message.c_str());
      return 1;
    }
  }
  return 0;
}
