/*
 * Reduces a text to 32 hex digits by running four 32-bit lanes of xor and multiply over its UTF-16
 * code units and printing them one after another. UTF-8 is decoded on the way, and ASCII runs take
 * a shortcut that must give the same result as Lanes::add. Changing a start value, a multiplier or
 * a decoding rule changes the fingerprints, so they no longer match earlier ones.
 */
#include "game/persistence/save_fingerprint.h"

#include <cstdint>

namespace qwib {
namespace {

struct Lanes {
  uint32_t h[4] = {2166136261u, 2654435769u, 2246822507u, 3266489909u};
  static constexpr uint32_t kMultiplier[4] = {16777619u, 668265261u, 374761393u, 2654435761u};

  void add(uint32_t unit) {
    // Unsigned products wrap modulo 2^32, which the mixing relies on.
    for (int i = 0; i < 4; ++i) h[i] = (h[i] ^ unit) * kMultiplier[i];
  }
  void addCodePoint(uint32_t cp) {
    if (cp < 0x10000) {
      add(cp);
    } else {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives the units D83D and DE00.
      cp -= 0x10000;
      add(0xD800 + (cp >> 10));
      add(0xDC00 + (cp & 0x3FF));
    }
  }
};

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::string saveFingerprint(std::string_view text) {
  Lanes lanes;
  const std::size_t n = text.size();
  // Reads 0 past the end, which is no continuation byte, so a sequence cut off there counts as
  // malformed.
  const auto at = [&](std::size_t i) { return i < n ? static_cast<unsigned char>(text[i]) : 0u; };
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = at(i);
    if (c < 0x80) {
      // A save text is base64, all ASCII: its runs go through a loop with the lanes in registers.
      uint32_t h0 = lanes.h[0], h1 = lanes.h[1], h2 = lanes.h[2], h3 = lanes.h[3];
      for (; i < n && static_cast<unsigned char>(text[i]) < 0x80; ++i) {
        const uint32_t unit = static_cast<unsigned char>(text[i]);
        h0 = (h0 ^ unit) * Lanes::kMultiplier[0];
        h1 = (h1 ^ unit) * Lanes::kMultiplier[1];
        h2 = (h2 ^ unit) * Lanes::kMultiplier[2];
        h3 = (h3 ^ unit) * Lanes::kMultiplier[3];
      }
      lanes.h[0] = h0;
      lanes.h[1] = h1;
      lanes.h[2] = h2;
      lanes.h[3] = h3;
      continue;
    }
    // Surrogates (ED A0..BF xx) are taken as the unit they spell, as the writer does.
    uint32_t cp = 0;
    std::size_t len = 0;
    if (c >= 0xC2 && c <= 0xDF && isContinuation(at(i + 1))) {
      cp = (c & 0x1Fu) << 6 | (at(i + 1) & 0x3Fu);
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && isContinuation(at(i + 1)) && isContinuation(at(i + 2))) {
      cp = (c & 0x0Fu) << 12 | (at(i + 1) & 0x3Fu) << 6 | (at(i + 2) & 0x3Fu);
      // An overlong form keeps len at 0: E0 80 80 decodes to 0 and is refused.
      if (cp >= 0x800) len = 3;
    } else if (c >= 0xF0 && c <= 0xF4 && isContinuation(at(i + 1)) && isContinuation(at(i + 2)) &&
               isContinuation(at(i + 3))) {
      cp = (c & 0x07u) << 18 | (at(i + 1) & 0x3Fu) << 12 | (at(i + 2) & 0x3Fu) << 6 | (at(i + 3) & 0x3Fu);
      if (cp >= 0x10000 && cp <= 0x10FFFF) len = 4;
    }
    if (len == 0) {
      // Only one byte is skipped, so C3 41 adds FFFD and then 41.
      lanes.add(0xFFFD);
      ++i;
      continue;
    }
    lanes.addCodePoint(cp);
    i += len;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (int lane = 0; lane < 4; ++lane) {
    // The highest four bits come first and leading zeros stay, so each lane fills eight digits.
    for (int d = 0; d < 8; ++d)
      out[static_cast<std::size_t>(lane * 8 + d)] = kHex[(lanes.h[lane] >> (28 - 4 * d)) & 15];
  }
  return out;
}

}  // namespace qwib
