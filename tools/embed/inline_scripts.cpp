/*
 * Finds the scripts written directly into an HTML page and turns a script's text into the hash
 * source that a Content-Security-Policy lists for it. inlineScripts scans the page and drops
 * script tags that have a src attribute; cspHash runs a text through sha256 and base64. The hash
 * covers the exact bytes between the tags, so the text must reach it without trimming or changed
 * line ends. Nothing is kept between calls.
 */
#include "tools/embed/inline_scripts.h"

#include <cctype>

namespace qwib::embed {
namespace {

// Entry i belongs to round i of compress, so the order matters as much as the values.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie between 1 and 31, as a shift by 32 is undefined.
uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one block of exactly 64 bytes into h. The result is the starting state for the next block,
// so blocks must come in message order.
void compress(uint32_t h[8], const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Building the word byte by byte, highest first, gives the same value on any host and needs no
    // alignment.
    w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 | uint32_t(block[i * 4 + 2]) << 8 |
           uint32_t(block[i * 4 + 3]);
  }
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // Each word needs those 2, 7, 15 and 16 places before it, hence the rising order. The sums are
    // meant to wrap at 32 bits.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The values move along from the last to the first; in another order one would be overwritten
    // before it was passed on. t1 and t2 are taken beforehand because they need the old values.
    k = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  h[5] += f;
  h[6] += g;
  h[7] += k;
}

// Only s is lowered, so word must be given in lower case.
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
  }
  return true;
}

std::size_t findNoCase(std::string_view s, std::size_t from, std::string_view word) {
  // When from is at or past the end the loop does not run and the result is npos, as for a page
  // that ends right after a start tag.
  for (std::size_t i = from; i + word.size() <= s.size(); ++i) {
    if (startsWithNoCase(s, i, word)) return i;
  }
  return std::string_view::npos;
}

// True when the attribute list of a start tag names `src`.
bool hasSrcAttribute(std::string_view attrs) {
  // Values are stepped over as a whole and names compared in full, so neither data-src nor a value
  // that contains src counts.
  std::size_t i = 0;
  while (i < attrs.size()) {
    while (i < attrs.size() && (std::isspace(static_cast<unsigned char>(attrs[i])) || attrs[i] == '/')) ++i;
    std::size_t nameStart = i;
    while (i < attrs.size() && !std::isspace(static_cast<unsigned char>(attrs[i])) && attrs[i] != '=' &&
           attrs[i] != '/')
      ++i;
    std::string name(attrs.substr(nameStart, i - nameStart));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "src") return true;
    while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i]))) ++i;
    if (i < attrs.size() && attrs[i] == '=') {
      ++i;
      while (i < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[i]))) ++i;
      if (i < attrs.size() && (attrs[i] == '"' || attrs[i] == '\'')) {
        char quote = attrs[i++];
        while (i < attrs.size() && attrs[i] != quote) ++i;
        // Skips the closing quote. If it is missing, i ends up one past the end, which the loop
        // conditions allow for.
        ++i;
      } else {
        while (i < attrs.size() && !std::isspace(static_cast<unsigned char>(attrs[i]))) ++i;
      }
    }
    if (i == nameStart) ++i;
  }
  return false;
}

}  // namespace

std::array<uint8_t, 32> sha256(std::string_view data) {
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::size_t full = data.size() / 64;
  // Whole blocks are read in place; only the remainder is copied for padding.
  for (std::size_t i = 0; i < full; ++i) compress(h, reinterpret_cast<const uint8_t*>(data.data()) + i * 64);
  uint8_t tail[128] = {};
  std::size_t rest = data.size() - full * 64;
  for (std::size_t i = 0; i < rest; ++i) tail[i] = static_cast<uint8_t>(data[full * 64 + i]);
  tail[rest] = 0x80;
  // The remainder, the 0x80 byte and the 8 length bytes must fit: 55 left over bytes fill one
  // block exactly, 56 need a second.
  std::size_t tailLen = rest + 1 + 8 <= 64 ? 64 : 128;
  uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
  // The length goes into the last 8 bytes in bits, highest byte first.
  for (int i = 0; i < 8; ++i) tail[tailLen - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  compress(h, tail);
  if (tailLen == 128) compress(h, tail + 64);
  std::array<uint8_t, 32> out;
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<uint8_t>(h[i] >> (24 - 8 * k));
  }
  return out;
}

std::string base64(const uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Three bytes become four digits, and a short last group is filled with '='. A 32 byte digest
  // has ten full groups and two bytes over, so it gives 44 characters with one '=' at the end.
  for (std::size_t i = 0; i < size; i += 3) {
    uint32_t v = uint32_t(data[i]) << 16;
    if (i + 1 < size) v |= uint32_t(data[i + 1]) << 8;
    if (i + 2 < size) v |= data[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < size ? kDigits[v & 63] : '=';
  }
  return out;
}

std::vector<std::string> inlineScripts(std::string_view html) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = findNoCase(html, pos, "<script")) != std::string_view::npos) {
    std::size_t nameEnd = pos + 7;
    if (nameEnd >= html.size()) break;
    char next = html[nameEnd];
    // The tag name must end here, otherwise a longer name such as <scripts> would match too.
    if (next != '>' && next != '/' && !std::isspace(static_cast<unsigned char>(next))) {
      pos = nameEnd;
      continue;
    }
    std::size_t tagEnd = html.find('>', nameEnd);
    if (tagEnd == std::string_view::npos) break;
    bool external = hasSrcAttribute(html.substr(nameEnd, tagEnd - nameEnd));
    std::size_t close = findNoCase(html, tagEnd + 1, "</script");
    if (close == std::string_view::npos) break;
    // An empty script is kept as an empty string.
    if (!external) out.emplace_back(html.substr(tagEnd + 1, close - tagEnd - 1));
    // Moves past the 8 characters of "</script".
    pos = close + 8;
  }
  return out;
}

std::string cspHash(std::string_view script) {
  auto digest = sha256(script);
  // The single quotes are part of the policy's syntax.
  return "'sha256-" + base64(digest.data(), digest.size()) + "'";
}

}  // namespace qwib::embed
