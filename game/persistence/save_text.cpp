#include "game/persistence/save_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "game/base/json_browser_read.h"
#include "game/base/utf8.h"
#include "game/persistence/save_error.h"

namespace qwib {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kDecodeTable = makeDecodeTable();

unsigned char keyByte(std::size_t i) { return static_cast<unsigned char>(kSaveKey[i % kSaveKey.size()]); }

// Two base64 characters for each 12-bit value: one lookup per pair of output characters.
struct PairTable {
  std::array<char, 2 * 4096> chars{};
  constexpr PairTable() {
    for (int v = 0; v < 4096; ++v) {
      chars[2 * v] = kAlphabet[v >> 6];
      chars[2 * v + 1] = kAlphabet[v & 63];
    }
  }
};
constexpr PairTable kPairs;

inline char* putQuad(char* o, uint32_t v) {
  std::memcpy(o, &kPairs.chars[2 * (v >> 12)], 2);
  std::memcpy(o + 2, &kPairs.chars[2 * (v & 4095)], 2);
  return o + 4;
}

// base64 of the bytes, each XORed with the save key on the way (no scrambled copy).
// The key is 18 bytes, six whole triples, so each 18-byte block starts at key byte 0
// and its key positions are constants the compiler can fold.
std::string base64EncodeKeyed(std::string_view bytes) {
  static_assert(kSaveKey.size() % 3 == 0);
  constexpr std::size_t kBlock = kSaveKey.size();
  std::string out;
  out.resize((bytes.size() + 2) / 3 * 4);
  char* o = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto key = [](std::size_t j) { return static_cast<uint32_t>(static_cast<unsigned char>(kSaveKey[j])); };
  std::size_t i = 0;
  for (; i + kBlock <= bytes.size(); i += kBlock) {
    for (std::size_t t = 0; t < kBlock; t += 3) {
      const uint32_t v = (in[i + t] ^ key(t)) << 16 | (in[i + t + 1] ^ key(t + 1)) << 8 | (in[i + t + 2] ^ key(t + 2));
      o = putQuad(o, v);
    }
  }
  // The tail starts at key byte 0 too.
  const auto b = [&](std::size_t j) { return static_cast<uint32_t>(in[j] ^ key(j - i)); };
  std::size_t j = i;
  for (; j + 3 <= bytes.size(); j += 3) o = putQuad(o, b(j) << 16 | b(j + 1) << 8 | b(j + 2));
  if (const std::size_t rest = bytes.size() - j; rest > 0) {
    const uint32_t v = b(j) << 16 | (rest == 2 ? b(j + 1) << 8 : 0);
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
  return out;
}

bool isAsciiWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// atob's forgiving base64: white space ignored, padding optional, anything else
// outside the alphabet (or a length that leaves 6 stray bits) is an error.
std::string base64Decode(std::string_view text) {
  std::string clean;
  if (std::any_of(text.begin(), text.end(), isAsciiWhitespace)) {
    clean.reserve(text.size());
    for (char c : text) {
      if (!isAsciiWhitespace(c)) clean.push_back(c);
    }
    text = clean;
  }
  if (text.size() % 4 == 0 && !text.empty() && text.back() == '=') {
    text.remove_suffix(1);
    if (text.back() == '=') text.remove_suffix(1);
  }
  if (text.size() % 4 == 1) throw SaveError("save_text_invalid_base64");
  const auto sextet = [](char c) {
    const int v = kDecodeTable[static_cast<unsigned char>(c)];
    if (v < 0) throw SaveError("save_text_invalid_base64");
    return static_cast<uint32_t>(v);
  };
  std::string out;
  out.resize(text.size() / 4 * 3 + 2);
  std::size_t o = 0;
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    const uint32_t v =
        sextet(text[i]) << 18 | sextet(text[i + 1]) << 12 | sextet(text[i + 2]) << 6 | sextet(text[i + 3]);
    out[o++] = static_cast<char>(v >> 16);
    out[o++] = static_cast<char>((v >> 8) & 0xFF);
    out[o++] = static_cast<char>(v & 0xFF);
  }
  if (const std::size_t rest = text.size() - i; rest >= 2) {
    const uint32_t v = sextet(text[i]) << 18 | sextet(text[i + 1]) << 12 | (rest == 3 ? sextet(text[i + 2]) << 6 : 0);
    out[o++] = static_cast<char>(v >> 16);
    if (rest == 3) out[o++] = static_cast<char>((v >> 8) & 0xFF);
  }
  out.resize(o);
  return out;
}

// Depth of the deepest nesting of objects and arrays, stopping once past `limit`.
int jsonDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) break;
      }
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a \uXXXX escape starting at text[i] (the backslash), or -1.
int escapedUnitAt(std::string_view text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const int h = hexValue(text[k]);
    if (h < 0) return -1;
    unit = unit * 16 + h;
  }
  return unit;
}

// A browser writes a string holding a lone surrogate as a \udXXX escape, which
// this parser refuses. Such a save is still ours: those escapes become U+FFFD
// (same length), everything else is left alone. False when there were none.
bool replaceLoneSurrogateEscapes(std::string& text) {
  bool changed = false;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inString) {
      inString = c == '"';
      continue;
    }
    if (c == '"') {
      inString = false;
      continue;
    }
    if (c != '\\') continue;
    const int unit = escapedUnitAt(text, i);
    if (unit < 0xD800 || unit > 0xDFFF) {
      ++i;  // any other escape: skip the escaped character
      continue;
    }
    const int next = escapedUnitAt(text, i + 6);
    if (unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      i += 11;
      continue;
    }
    text.replace(i + 2, 4, "fffd");
    changed = true;
    i += 5;
  }
  return changed;
}

Json parseJsonText(std::string_view json) {
  // nlohmann's parser is iterative, but the walks after it (audit, writer) are not.
  if (jsonDepth(json, kMaxSaveDepth) > kMaxSaveDepth) throw SaveError("save_json_too_deep");
  Json value = parseJsonReadingOverflow(json);
  if (value.is_discarded()) {
    std::string mended(json);
    if (replaceLoneSurrogateEscapes(mended)) value = parseJsonReadingOverflow(mended);
  }
  if (value.is_discarded()) throw SaveError("save_json_invalid");
  return value;
}

}  // namespace

bool fitsSaveText(std::string_view json, std::size_t headroom) {
  std::size_t bytes = json.size();
  if (!decodeUtf8(json, nullptr)) {
    std::string mended;
    decodeUtf8(json, &mended);
    bytes = mended.size();
  }
  return (bytes + 2) / 3 * 4 + headroom <= kMaxSaveTextBytes;
}

std::string encodeSaveText(std::string_view json) {
  if (decodeUtf8(json, nullptr)) return base64EncodeKeyed(json);
  std::string mended;
  mended.reserve(json.size());
  decodeUtf8(json, &mended);
  return base64EncodeKeyed(mended);
}

std::string decodeSaveText(std::string_view saveText) {
  if (saveText.size() > kMaxSaveTextBytes) throw SaveError("save_text_too_large");
  std::string bytes = base64Decode(saveText);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ keyByte(i));
  }
  if (decodeUtf8(bytes, nullptr)) return bytes;
  // Legacy form: each unscrambled byte was one UTF-16 code unit below U+0100.
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char b : bytes) appendUtf8(text, static_cast<unsigned char>(b));
  return text;
}

Json parseSaveJson(std::string_view storedText) {
  if (storedText.size() > kMaxSaveTextBytes) throw SaveError("save_text_too_large");
  std::string decoded;
  try {
    decoded = decodeSaveText(storedText);
  } catch (const SaveError&) {
    return parseJsonText(storedText);
  }
  if (!decoded.empty() && decoded.front() == '{') return parseJsonText(decoded);
  return parseJsonText(storedText);
}

}  // namespace qwib
