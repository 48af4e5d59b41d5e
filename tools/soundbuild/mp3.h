#pragma once
// MP3 through LAME: mono at the chip's rate, constant bit rate, an Info frame and no ID3
// tag, so the same samples always give the same bytes; and the decoder that checks them.
#include <cstdint>
#include <vector>

namespace soundbuild {

constexpr int kMp3Kbps = 64;

std::vector<uint8_t> encodeMp3(const std::vector<float>& samples);
// Every decoded sample in -1..1, the encoder's delay and padding included (a looping
// element plays those too). Throws ScoreError on a stream LAME cannot read.
std::vector<float> decodeMp3(const std::vector<uint8_t>& mp3);

// A looping element restarts by seeking to 0, so a loop's decoded file must be silent at
// both ends: the peak within 10 ms of either end, at most kLoopEdgeLimit (-34 dBFS).
constexpr double kLoopEdgeLimit = 0.02;
double loopEdgeLevel(const std::vector<float>& decoded);

}  // namespace soundbuild
