#include "tools/soundbuild/mp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/soundbuild/score.h"
#include "tools/soundbuild/synth.h"

namespace soundbuild {

namespace {

struct LameDeleter {
  void operator()(lame_global_flags* gf) const { lame_close(gf); }
};
struct HipDeleter {
  void operator()(hip_global_flags* hip) const { hip_decode_exit(hip); }
};

}  // namespace

std::vector<uint8_t> encodeMp3(const std::vector<float>& samples) {
  std::unique_ptr<lame_global_flags, LameDeleter> gf(lame_init());
  if (!gf) throw ScoreError{"LAME could not start"};
  lame_set_in_samplerate(gf.get(), kSampleRate);
  lame_set_out_samplerate(gf.get(), kSampleRate);
  lame_set_num_channels(gf.get(), 1);
  lame_set_mode(gf.get(), MONO);
  lame_set_brate(gf.get(), kMp3Kbps);
  lame_set_quality(gf.get(), 2);
  // The Info frame up front tells a player the exact length at once (GStreamer otherwise
  // reports 0 until it has scanned the stream) and the codec's delay and padding.
  lame_set_bWriteVbrTag(gf.get(), 1);
  lame_set_write_id3tag_automatic(gf.get(), 0);
  if (lame_init_params(gf.get()) < 0) throw ScoreError{"LAME refused its settings"};
  // LAME's own bound for a buffer of n samples, plus what the flush may add.
  std::vector<uint8_t> out(samples.size() * 5 / 4 + 7200 + 7200);
  const int written = lame_encode_buffer_ieee_float(gf.get(), samples.data(), nullptr, static_cast<int>(samples.size()),
                                                    out.data(), static_cast<int>(out.size()));
  if (written < 0) throw ScoreError{"LAME failed to encode"};
  const int flushed = lame_encode_flush(gf.get(), out.data() + written, static_cast<int>(out.size()) - written);
  if (flushed < 0) throw ScoreError{"LAME failed to finish"};
  out.resize(static_cast<size_t>(written + flushed));
  // The first frame was written as a placeholder for the tag, now known.
  unsigned char tag[4096];
  const size_t tagSize = lame_get_lametag_frame(gf.get(), tag, sizeof tag);
  if (tagSize == 0 || tagSize > sizeof tag || tagSize > out.size()) throw ScoreError{"LAME wrote no Info frame"};
  std::copy(tag, tag + tagSize, out.begin());
  return out;
}

std::vector<float> decodeMp3(const std::vector<uint8_t>& mp3) {
  std::unique_ptr<hip_global_flags, HipDeleter> hip(hip_decode_init());
  if (!hip) throw ScoreError{"LAME's decoder could not start"};
  std::vector<float> out;
  std::vector<unsigned char> in(mp3.begin(), mp3.end());
  // One frame of mono MPEG-2 is 576 samples; a frame of MPEG-1, 1152.
  short left[1152 * 4], right[1152 * 4];
  size_t fed = 0;
  for (;;) {
    // Feed in small pieces: hip_decode1 returns at most one frame per call.
    const size_t chunk = fed < in.size() ? std::min<size_t>(in.size() - fed, 1024) : 0;
    int n = hip_decode1(hip.get(), in.data() + fed, chunk, left, right);
    fed += chunk;
    if (n < 0) throw ScoreError{"LAME could not decode the stream"};
    for (int i = 0; i < n; ++i) out.push_back(left[i] / 32768.0f);
    if (n == 0 && chunk == 0) break;
  }
  return out;
}

double loopEdgeLevel(const std::vector<float>& decoded) {
  const size_t edge = std::min(decoded.size(), static_cast<size_t>(kSampleRate / 100));
  double peak = 0;
  for (size_t i = 0; i < edge; ++i)
    peak = std::max({peak, static_cast<double>(std::fabs(decoded[i])),
                     static_cast<double>(std::fabs(decoded[decoded.size() - 1 - i]))});
  return peak;
}

}  // namespace soundbuild
