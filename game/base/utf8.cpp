/*
 * Converts between code points and UTF-8 bytes, and copies or validates whole texts. The encoder
 * appends one code point, and the scalar decoder steps through text one position at a time. The
 * whole-text decoder never builds code points: it checks byte ranges and copies the well-formed
 * runs as they are. None of them keeps state between calls.
 */
#include "game/base/utf8.h"

#include <cstring>

namespace qwib {

// The length follows from the size of the value: 0x20AC is below 0x10000, so it becomes E2 82 AC.
// The caller passes a scalar value of at most 0x10FFFF, since the range is not checked here.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t decodeUtf8Scalar(std::string_view s, std::size_t i, uint32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) {
    cp = 0xFFFD;
    return 1;
  }
  uint32_t value = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      cp = 0xFFFD;
      return 1;
    }
    value = (value << 6) | (b & 0x3F);
  }
  // The bits alone do not show a wrong length. E0 80 AF decodes to 0x2F, which fits one byte, so
  // it counts as overlong and only its first byte is consumed.
  bool overlong = (len == 3 && value < 0x800) || (len == 4 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    cp = 0xFFFD;
    return 1;
  }
  cp = value;
  return len;
}

bool decodeUtf8(std::string_view in, std::string* out) {
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      std::size_t j = i + 1;
      // Eight bytes at a time while none has its top bit set.
      for (uint64_t w; j + 8 <= n; j += 8) {
        std::memcpy(&w, in.data() + j, 8);
        if (w & 0x8080808080808080ull) break;
      }
      while (j < n && static_cast<unsigned char>(in[j]) < 0x80) ++j;
      if (out) out->append(in.data() + i, j - i);
      i = j;
      continue;
    }
    int need = 0;
    // These bounds apply to the second byte only and go back to 80..BF after it. The narrowed ones
    // exclude overlong forms (E0, F0), surrogates (ED) and values above 0x10FFFF (F4).
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2;
      if (c == 0xE0) lower = 0xA0;
      if (c == 0xED) upper = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3;
      if (c == 0xF0) lower = 0x90;
      if (c == 0xF4) upper = 0x8F;
    }
    std::size_t j = i + 1;
    int seen = 0;
    if (need > 0) {
      while (seen < need && j < n) {
        const auto d = static_cast<unsigned char>(in[j]);
        if (d < lower || d > upper) break;
        lower = 0x80;
        upper = 0xBF;
        ++seen;
        ++j;
      }
    }
    // On a mismatch j stands at the offending byte, which is then read afresh: E2 82 41 gives one
    // U+FFFD and then "A", while ED A0 80 gives three.
    if (need > 0 && seen == need) {
      if (out) out->append(in.data() + i, j - i);
    } else {
      if (!out) return false;
      *out += "\xEF\xBF\xBD";
    }
    i = j;
  }
  return true;
}

}  // namespace qwib
