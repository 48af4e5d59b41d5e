#include "game/base/js_text.h"

// {fmt} header-only, so the web build compiles it like any other source.
#define FMT_HEADER_ONLY
// No locale-dependent formats here: without this, {fmt} reaches std::locale, which links every
// facet of the C++ locale library into the page's module.
#define FMT_STATIC_THOUSANDS_SEPARATOR ','
#if defined(__wasm__)
// WebAssembly has no 128-bit product: fmt's own from 32-bit halves inlines, where
// __int128 calls a compiler-rt routine for a full 128 × 128 product on every digit search.
#define FMT_USE_INT128 0
#endif
#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "game/base/stable_order.h"
#include "game/base/utf8.h"

namespace qwib::js {
namespace {

constexpr double kTwo53 = 9007199254740992.0;
constexpr int kMaxDigits = 100;

// Decimal digits of a positive finite double, value = 0.d1d2...dn × 10^(exp10 + 1).
// Room for toExponential(100) plus the tie probe digit.
struct Digits {
  char d[112];
  int count = 0;
  int exp10 = 0;  // exponent of the first digit
};

// Correctly rounded to `precision` significant digits (exact ties to even).
// Both take the digits straight from fmt's digit generator (what its "{:.Ne}" and "{:.Nf}"
// print) and lay them out here: fmt's format-string machinery would otherwise be linked for
// these two calls alone.
void formatScientific(double a, int precision, Digits& out) {
  fmt::basic_memory_buffer<char, 160> buf;
  fmt::detail::float_specs specs{};
  specs.format = fmt::detail::float_format::exp;
  specs.showpoint = true;  // keeps the trailing zeros: exactly `precision` digits
  const int exp = fmt::detail::format_float(a, precision, specs, buf);
  out.count = static_cast<int>(buf.size());
  std::memcpy(out.d, buf.data(), buf.size());
  out.exp10 = exp + out.count - 1;
}

void stripTrailingZeros(Digits& g) {
  while (g.count > 1 && g.d[g.count - 1] == '0') --g.count;
}

// Adds one unit in the last place; returns true when it carried out of the
// first digit (the digits became 1000…, one longer).
bool incrementDigits(char* d, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (d[i] != '9') {
      ++d[i];
      return false;
    }
    d[i] = '0';
  }
  return true;
}

uint64_t bitsOf(double x) { return __builtin_bit_cast(uint64_t, x); }

// x = mantissa × 2^exponent with an odd mantissa (x positive, finite, non-zero).
void decompose(double a, uint64_t& mantissa, int& exponent) {
  const uint64_t bits = bitsOf(a);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (field == 0) {
    exponent = -1074;
  } else {
    mantissa |= uint64_t{1} << 52;
    exponent = field - 1075;
  }
  const int zeros = __builtin_ctzll(mantissa);
  mantissa >>= zeros;
  exponent += zeros;
}

// The writers below fill a small buffer and append it once: std::string's
// per-character calls are not inlined in the WebAssembly build. Digits come from
// 32-bit arithmetic, eight at a time: a 64-bit division is a slow instruction
// there, and one per digit cost most of a number's text.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* writeFourDigits(char* p, uint32_t v) {
  std::memcpy(p, kDigitPairs + 2 * (v / 100), 2);
  std::memcpy(p + 2, kDigitPairs + 2 * (v % 100), 2);
  return p + 4;
}

char* writeEightDigits(char* p, uint32_t v) { return writeFourDigits(writeFourDigits(p, v / 10000), v % 10000); }

// Two digits a step from the end: the digits of v depend on each other's quotients,
// so half the steps is half the chain.
char* writeUnsigned32(char* p, uint32_t v) {
  const int count = 1 + (v >= 10) + (v >= 100) + (v >= 1000) + (v >= 10000) + (v >= 100000) + (v >= 1000000) +
                    (v >= 10000000) + (v >= 100000000) + (v >= 1000000000);
  char* end = p + count;
  char* at = end;
  while (v >= 100) {
    at -= 2;
    std::memcpy(at, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    std::memcpy(at - 2, kDigitPairs + 2 * v, 2);
  } else {
    at[-1] = static_cast<char>('0' + v);
  }
  return end;
}

constexpr uint32_t kEight = 100000000;

// v / 10^8, its remainder in rest. The quotient comes through a double (off by at most
// one, as the product's error is far below one unit) and is then set right.
uint64_t divideByEightDigits(uint64_t v, uint32_t& rest) {
  // Signed conversions are single instructions; the unsigned ones are not.
  const auto below63 = static_cast<int64_t>(v >> 1);
  uint64_t q = static_cast<uint64_t>(static_cast<int64_t>(static_cast<double>(below63) * 2e-8));
  auto r = static_cast<int64_t>(v - q * kEight);
  if (r < 0) {
    --q;
    r += kEight;
  } else if (r >= kEight) {
    ++q;
    r -= kEight;
  }
  rest = static_cast<uint32_t>(r);
  return q;
}

char* writeUnsigned(char* p, uint64_t v) {
  if (v < kEight) return writeUnsigned32(p, static_cast<uint32_t>(v));
  uint32_t low = 0;
  const uint64_t high = divideByEightDigits(v, low);
  if (high < kEight) {
    p = writeUnsigned32(p, static_cast<uint32_t>(high));
  } else {
    uint32_t middle = 0;
    const uint64_t top = divideByEightDigits(high, middle);
    p = writeUnsigned32(p, static_cast<uint32_t>(top));
    p = writeEightDigits(p, middle);
  }
  return writeEightDigits(p, low);
}

// The shortest digits that read back as `a`, the closest one when several are
// that short: the digits of fmt's plain "{}" form, taken from the routine that
// form prints (Dragonbox) rather than read back out of fmt's own layout.
void shortestDigits(double a, Digits& g) {
  const auto decimal = fmt::detail::dragonbox::to_decimal(a);
  g.count = static_cast<int>(writeUnsigned(g.d, decimal.significand) - g.d);
  g.exp10 = decimal.exponent + g.count - 1;
  stripTrailingZeros(g);
}

void appendUnsigned(std::string& out, uint64_t v) {
  char buf[24];
  out.append(buf, static_cast<size_t>(writeUnsigned(buf, v) - buf));
}

char* writeExponent(char* p, int e) {
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  return writeUnsigned(p, static_cast<uint64_t>(e < 0 ? -static_cast<int64_t>(e) : e));
}

// Copies of fixed sizes, picked by the bits of count (below 32): in WebAssembly a
// memcpy or memset of a variable size is a library call, dearer than these few moves.
char* copy(char* p, const char* from, int count) {
  if (count & 16) {
    std::memcpy(p, from, 16);
    p += 16;
    from += 16;
  }
  if (count & 8) {
    std::memcpy(p, from, 8);
    p += 8;
    from += 8;
  }
  if (count & 4) {
    std::memcpy(p, from, 4);
    p += 4;
    from += 4;
  }
  if (count & 2) {
    std::memcpy(p, from, 2);
    p += 2;
    from += 2;
  }
  if (count & 1) *p++ = *from;
  return p;
}

char* fill(char* p, char c, int count) {
  char source[32];
  std::memset(source, c, sizeof source);
  return copy(p, source, count);
}

// String(x), at most 27 characters ("-0.000001234567890123456789" is the longest).
char* writeNumber(char* p, double x) {
  if (std::isnan(x)) return copy(p, "NaN", 3);
  if (x == 0) {
    *p++ = '0';
    return p;
  }
  if (x < 0) *p++ = '-';
  const double a = std::fabs(x);
  if (std::isinf(a)) return copy(p, "Infinity", 8);
  if (a < kTwo53 && a == std::floor(a)) return writeUnsigned(p, static_cast<uint64_t>(a));
  Digits g;
  shortestDigits(a, g);
  const int k = g.count;
  const int n = g.exp10 + 1;
  if (k <= n && n <= 21) {
    p = copy(p, g.d, k);
    return fill(p, '0', n - k);
  }
  if (0 < n && n <= 21) {
    p = copy(p, g.d, n);
    *p++ = '.';
    return copy(p, g.d + n, k - n);
  }
  if (-6 < n && n <= 0) {
    p = copy(p, "0.", 2);
    p = fill(p, '0', -n);
    return copy(p, g.d, k);
  }
  *p++ = g.d[0];
  if (k > 1) {
    *p++ = '.';
    p = copy(p, g.d + 1, k - 1);
  }
  return writeExponent(p, n - 1);
}

void appendNumber(std::string& out, double x) {
  char buf[32];
  out.append(buf, static_cast<size_t>(writeNumber(buf, x) - buf));
}

// Integer digits and `fraction` fraction digits of a (exact, ties to even).
void formatFixed(double a, int fraction, std::string& whole, std::string& frac) {
  fmt::basic_memory_buffer<char, 160> buf;
  fmt::detail::float_specs specs{};
  specs.format = fmt::detail::float_format::fixed;
  // a = digits × 10^exp
  const int exp = fmt::detail::format_float(a, fraction, specs, buf);
  std::string digits(buf.data(), buf.size());
  if (exp >= 0) {
    whole = digits.append(static_cast<size_t>(exp), '0');
    frac.assign(static_cast<size_t>(fraction), '0');
    return;
  }
  const size_t point = static_cast<size_t>(-exp);
  if (digits.size() <= point) digits.insert(0, point + 1 - digits.size(), '0');
  whole.assign(digits, 0, digits.size() - point);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  frac.assign(digits, digits.size() - point, point);
  // Past `fraction` digits only the zeros of a value that rounded to 0.
  frac.resize(static_cast<size_t>(fraction), '0');
}

// True when a lies exactly halfway between two multiples of 10^-digits: its exact
// expansion then has digits + 1 fraction digits, the last one a 5.
bool isFixedTie(double a, int digits) {
  uint64_t mantissa = 0;
  int exponent = 0;
  decompose(a, mantissa, exponent);
  return exponent < 0 && -exponent == digits + 1;
}

// True when a is exactly halfway between two (digits + 1)-digit decimals, given
// probe = its rounding to digits + 2 significant digits, ending in 5.
bool isExponentialTie(double a, int digits, const Digits& probe) {
  uint64_t mantissa = 0;
  int exponent = 0;
  decompose(a, mantissa, exponent);
  if (exponent < 0) {
    // a = (mantissa × 5^q) × 10^-q; that integer must have exactly digits + 2 digits.
    return probe.exp10 + -exponent + 1 == digits + 2;
  }
  // An integer: a = odd × 5 × 10^k with k = exp10 - (digits + 1).
  const int k = probe.exp10 - (digits + 1);
  if (k < 0 || exponent != k || k + 1 > 22) return false;
  uint64_t power = 1;
  for (int i = 0; i <= k; ++i) power *= 5;
  return mantissa % power == 0;
}

// a's shortest digits S (g, from shortestDigits) rounded to `wanted` significant digits as a
// itself rounds. S lies within half a unit in the last place of a: for a normal double with no
// more digits than wanted and at most 15 of them, S is the nearest; with more, no rounding
// midpoint lies between a and S (it would be a shorter or closer spelling of a), so S rounds
// as a does, unless S is that midpoint. False when neither holds: the exact digits are needed.
// A carry leaves 1 and zeros one place up; wanted <= 0 may round to nothing (count 0).
bool roundShortest(double a, int wanted, Digits& g) {
  if (a < std::numeric_limits<double>::min()) return false;  // subnormal: fewer bits than 15 digits need
  if (wanted < 0) {
    g.count = 0;
    return true;
  }
  if (g.count <= wanted) {
    if (wanted > 15) return false;
    std::memset(g.d + g.count, '0', static_cast<size_t>(wanted - g.count));
    g.count = wanted;
    return true;
  }
  if (g.count == wanted + 1 && g.d[wanted] == '5') return false;
  const bool up = g.d[wanted] >= '5';
  g.count = wanted;
  if (up && incrementDigits(g.d, wanted)) {
    g.d[0] = '1';
    g.count = wanted > 0 ? wanted : 1;
    ++g.exp10;
  }
  return true;
}

// The digits of g laid out down to 10^-fraction, zeros where g has none.
char* writeFixedDigits(char* p, const Digits& g, int fraction) {
  auto digitAt = [&g](int position) {
    const int i = g.exp10 - position;
    return i >= 0 && i < g.count ? g.d[i] : '0';
  };
  if (g.count == 0 || g.exp10 < 0) {
    *p++ = '0';
  } else {
    for (int position = g.exp10; position >= 0; --position) *p++ = digitAt(position);
  }
  if (fraction > 0) {
    *p++ = '.';
    for (int position = -1; position >= -fraction; --position) *p++ = digitAt(position);
  }
  return p;
}

// Byte length of a JS white space or line terminator at text[i], 0 if none.
size_t whitespaceAt(std::string_view t, size_t i) {
  const auto b = [&](size_t j) { return i + j < t.size() ? static_cast<unsigned char>(t[i + j]) : 0u; };
  const unsigned c = b(0);
  if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c == 0xC2 && b(1) == 0xA0) return 2;
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
  if (c == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) {
    return 3;
  }
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
  if (c == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;
  return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 0x / 0o / 0b digits, rounded to nearest like any other literal.
double parseRadix(std::string_view digits, int bitsPerDigit) {
  if (digits.empty()) return kNaN;
  uint64_t top = 0;
  int64_t dropped = 0;  // bits below the 64 kept
  bool sticky = false;
  for (char c : digits) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0 || v >= (1 << bitsPerDigit)) return kNaN;
    for (int bit = bitsPerDigit - 1; bit >= 0; --bit) {
      const uint64_t b = static_cast<uint64_t>(v >> bit) & 1;
      if ((top >> 63) == 0) {
        top = (top << 1) | b;
      } else {
        ++dropped;
        sticky = sticky || b != 0;
      }
    }
  }
  // With all 64 bits kept, bit 0 lies far below the rounding point: folding the
  // dropped bits into it keeps the conversion's rounding exact.
  if (sticky) top |= 1;
  if (dropped > 4096) return kInf;
  return std::ldexp(static_cast<double>(top), static_cast<int>(dropped));
}

// The JavaScript decimal literal grammar is checked here; fast_float, whose own
// grammar differs (it takes "inf", "nan"), only converts what passed.
double parseDecimal(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "Infinity") return negative ? -kInf : kInf;
  size_t i = 0;
  while (i < s.size() && isDigit(s[i])) ++i;
  const size_t wholeLength = i;
  size_t fractionLength = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      ++i;
      ++fractionLength;
    }
  }
  if (wholeLength == 0 && fractionLength == 0) return kNaN;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size() || !isDigit(s[i])) return kNaN;
    while (i < s.size() && isDigit(s[i])) ++i;
  }
  if (i != s.size()) return kNaN;
  double value = 0;
  const auto result = fast_float::from_chars(s.data(), s.data() + s.size(), value);
  if (result.ptr != s.data() + s.size()) return kNaN;
  return negative ? -value : value;
}

// --- JSON strings -------------------------------------------------------------

const char kHex[] = "0123456789abcdef";

char* writeUnicodeEscape(char* p, unsigned unit) {
  p[0] = '\\';
  p[1] = 'u';
  p[2] = kHex[(unit >> 12) & 0xF];
  p[3] = kHex[(unit >> 8) & 0xF];
  p[4] = kHex[(unit >> 4) & 0xF];
  p[5] = kHex[unit & 0xF];
  return p + 6;
}

// A code point from U+10000 up, as its four UTF-8 bytes.
char* writeAstralUtf8(char* p, uint32_t cp) {
  p[0] = static_cast<char>(0xF0 | (cp >> 18));
  p[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  p[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  p[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return p + 4;
}

// The surrogate a 3-byte WTF-8 sequence at s[i] encodes, or 0.
unsigned surrogateAt(std::string_view s, size_t i) {
  if (i + 2 >= s.size()) return 0;
  const auto b0 = static_cast<unsigned char>(s[i]);
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  const auto b2 = static_cast<unsigned char>(s[i + 2]);
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return 0;
  return 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
}

// Length of the well-formed UTF-8 sequence at s[i] (surrogates excluded), or
// 0 with `bad` set to the length of the maximal invalid prefix to replace.
size_t utf8SequenceAt(std::string_view s, size_t i, size_t& bad) {
  const auto b = [&](size_t j) { return i + j < s.size() ? static_cast<unsigned char>(s[i + j]) : 0u; };
  const unsigned c = b(0);
  size_t need = 0;
  unsigned lo = 0x80;
  unsigned hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (size_t j = 1; j <= need; ++j) {
    const unsigned cj = b(j);
    const bool ok = (j == 1) ? (cj >= lo && cj <= hi) : (cj >= 0x80 && cj <= 0xBF);
    if (!ok) {
      bad = j;
      return 0;
    }
  }
  return need + 1;
}

// False when one of the eight bytes of w is outside ASCII, a control character, a quote
// or a backslash (and now and then when none is: the byte loop then decides).
bool plainWord(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v; };
  const uint64_t below20 = (w - kOnes * 0x20) & ~w;
  return ((below20 | zeroByte(w ^ (kOnes * '"')) | zeroByte(w ^ (kOnes * '\\')) | w) & (kOnes * 0x80)) == 0;
}

// p has room for quotedTextBound(s.size()): no byte of s becomes more than six.
char* writeQuoted(char* p, std::string_view s) {
  *p++ = '"';
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      size_t j = i + 1;
      for (uint64_t w; j + 8 <= s.size(); j += 8) {
        std::memcpy(&w, s.data() + j, 8);
        if (!plainWord(w)) break;
      }
      while (j < s.size()) {
        const auto cj = static_cast<unsigned char>(s[j]);
        if (cj < 0x20 || cj >= 0x80 || cj == '"' || cj == '\\') break;
        ++j;
      }
      std::memcpy(p, s.data() + i, j - i);
      p += j - i;
      i = j;
      continue;
    }
    if (c < 0x80) {
      char letter = 0;
      switch (c) {
        case '"':
          letter = '"';
          break;
        case '\\':
          letter = '\\';
          break;
        case '\b':
          letter = 'b';
          break;
        case '\f':
          letter = 'f';
          break;
        case '\n':
          letter = 'n';
          break;
        case '\r':
          letter = 'r';
          break;
        case '\t':
          letter = 't';
          break;
        default:
          break;
      }
      if (letter != 0) {
        p[0] = '\\';
        p[1] = letter;
        p += 2;
      } else {
        p = writeUnicodeEscape(p, c);
      }
      ++i;
      continue;
    }
    if (const unsigned unit = surrogateAt(s, i); unit != 0) {
      // A high half followed by a low half is one character, written as UTF-8.
      const unsigned next = unit < 0xDC00 ? surrogateAt(s, i + 3) : 0;
      if (next >= 0xDC00) {
        p = writeAstralUtf8(p, 0x10000u + ((unit - 0xD800u) << 10) + (next - 0xDC00u));
        i += 6;
      } else {
        p = writeUnicodeEscape(p, unit);
        i += 3;
      }
      continue;
    }
    size_t bad = 0;
    const size_t length = utf8SequenceAt(s, i, bad);
    if (length != 0) {
      std::memcpy(p, s.data() + i, length);
      p += length;
      i += length;
    } else {
      std::memcpy(p, "\xEF\xBF\xBD", 3);
      p += 3;
      i += bad;
    }
  }
  *p++ = '"';
  return p;
}

void appendQuoted(std::string& out, std::string_view s) {
  // Short texts go through the stack; a long one is written in place in room made for it.
  char buf[256];
  if (quotedTextBound(s.size()) <= sizeof buf) {
    out.append(buf, static_cast<size_t>(writeQuoted(buf, s) - buf));
    return;
  }
  const size_t at = out.size();
  out.resize(at + quotedTextBound(s.size()));
  out.resize(static_cast<size_t>(writeQuoted(out.data() + at, s) - out.data()));
}

// --- JSON values --------------------------------------------------------------

void appendInteger(std::string& out, int64_t v) {
  if (v >= -static_cast<int64_t>(kTwo53) && v <= static_cast<int64_t>(kTwo53)) {
    if (v < 0) out.push_back('-');
    appendUnsigned(out, v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v));
  } else {
    appendNumber(out, static_cast<double>(v));
  }
}

// Array index keys come first, ascending; the rest keep insertion order.
uint32_t arrayIndexOf(std::string_view key) {
  uint64_t v = 0;
  for (char c : key) v = v * 10 + static_cast<uint64_t>(c - '0');
  return static_cast<uint32_t>(v);
}

class Writer {
 public:
  Writer(std::string& out, int gap) : out_(out), gap_(gap) {}

  void value(const Json& v) {
    switch (v.type()) {
      case Json::value_t::object:
        object(v);
        break;
      case Json::value_t::array:
        array(v);
        break;
      case Json::value_t::string:
        appendQuoted(out_, v.get_ref<const Json::string_t&>());
        break;
      case Json::value_t::boolean:
        out_ += v.get<bool>() ? "true" : "false";
        break;
      case Json::value_t::number_integer:
        appendInteger(out_, v.get<int64_t>());
        break;
      case Json::value_t::number_unsigned: {
        const auto u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(kTwo53)) {
          appendUnsigned(out_, u);
        } else {
          appendNumber(out_, static_cast<double>(u));
        }
        break;
      }
      case Json::value_t::number_float: {
        const double d = v.get<double>();
        if (std::isfinite(d)) {
          appendNumber(out_, d);
        } else {
          out_ += "null";
        }
        break;
      }
      default:
        out_ += "null";
        break;  // null, binary, discarded
    }
  }

 private:
  void newline() {
    if (gap_ == 0) return;
    out_.push_back('\n');
    out_.append(static_cast<size_t>(depth_ * gap_), ' ');
  }

  void member(const std::string& key, const Json& v, bool& first) {
    if (!first) out_.push_back(',');
    first = false;
    newline();
    appendQuoted(out_, key);
    out_.push_back(':');
    if (gap_ != 0) out_.push_back(' ');
    value(v);
  }

  void object(const Json& v) {
    const auto& members = v.get_ref<const Json::object_t&>();
    if (members.empty()) {
      out_ += "{}";
      return;
    }
    out_.push_back('{');
    ++depth_;
    bool first = true;
    std::vector<std::pair<uint32_t, const Json::object_t::value_type*>> indexed;
    for (const auto& m : members) {
      if (isArrayIndexKey(m.first)) indexed.emplace_back(arrayIndexOf(m.first), &m);
    }
    if (indexed.empty()) {
      for (const auto& m : members) member(m.first, m.second, first);
    } else {
      stableSortBy(indexed, [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [index, m] : indexed) member(m->first, m->second, first);
      for (const auto& m : members) {
        if (!isArrayIndexKey(m.first)) member(m.first, m.second, first);
      }
    }
    --depth_;
    newline();
    out_.push_back('}');
  }

  void array(const Json& v) {
    const auto& items = v.get_ref<const Json::array_t&>();
    if (items.empty()) {
      out_ += "[]";
      return;
    }
    out_.push_back('[');
    ++depth_;
    bool first = true;
    for (const auto& item : items) {
      if (!first) out_.push_back(',');
      first = false;
      newline();
      value(item);
    }
    --depth_;
    newline();
    out_.push_back(']');
  }

  std::string& out_;
  int gap_;
  int depth_ = 0;
};

}  // namespace

std::string numberToString(double x) {
  char buf[32];
  return std::string(buf, writeNumber(buf, x));
}

char* writeNumberTo(char* out, double x) { return writeNumber(out, x); }

char* writeUnsignedTo(char* out, uint64_t v) { return writeUnsigned(out, v); }

std::string toFixed(double x, int digits) {
  const int f = std::clamp(digits, 0, kMaxDigits);
  if (!std::isfinite(x) || std::fabs(x) >= 1e21) return numberToString(x);
  const double a = std::fabs(x);
  if (a != 0) {
    Digits g;
    shortestDigits(a, g);
    if (roundShortest(a, g.exp10 + 1 + f, g)) {
      char text[kMaxDigits + 26];  // sign, 21 integer digits, point
      char* p = text;
      if (x < 0) *p++ = '-';
      return std::string(text, writeFixedDigits(p, g, f));
    }
  }
  std::string out;
  if (x < 0) out.push_back('-');  // -0 is not below zero: it prints unsigned
  std::string whole;
  std::string frac;
  if (a != 0 && isFixedTie(a, f)) {
    // printf breaks exact ties toward even; the larger magnitude is wanted.
    formatFixed(a, f + 1, whole, frac);
    std::string all = whole + frac.substr(0, static_cast<size_t>(f));
    if (incrementDigits(all.data(), static_cast<int>(all.size()))) all.insert(all.begin(), '1');
    whole = all.substr(0, all.size() - static_cast<size_t>(f));
    frac = all.substr(all.size() - static_cast<size_t>(f));
  } else {
    formatFixed(a, f, whole, frac);
  }
  out += whole;
  if (f > 0) {
    out.push_back('.');
    out += frac;
  }
  return out;
}

std::string toExponential(double x, int digits) {
  const int f = std::clamp(digits, 0, kMaxDigits);
  if (!std::isfinite(x)) return numberToString(x);
  const double a = std::fabs(x);
  Digits g;
  if (a == 0) {
    g.count = f + 1;
    std::memset(g.d, '0', static_cast<size_t>(g.count));
    g.exp10 = 0;
  } else {
    shortestDigits(a, g);
    if (!roundShortest(a, f + 1, g)) {
      formatScientific(a, f + 2, g);
      if (g.d[g.count - 1] == '5' && isExponentialTie(a, f, g)) {
        g.count = f + 1;
        if (incrementDigits(g.d, g.count)) {
          g.d[0] = '1';
          ++g.exp10;
        }
      } else {
        formatScientific(a, f + 1, g);
      }
    }
  }
  char text[kMaxDigits + 12];  // sign, point, "e+" and the exponent's digits
  char* p = text;
  if (x < 0) *p++ = '-';
  *p++ = g.d[0];
  if (f > 0) {
    *p++ = '.';
    std::memcpy(p, g.d + 1, static_cast<size_t>(f));
    p += f;
  }
  return std::string(text, writeExponent(p, g.exp10));
}

double mathRoundTo(double x, int decimals) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  const double scale = kScale[std::clamp(decimals, 0, 6)];
  return mathRound(x * scale) / scale;
}

double mathRound(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  if (x > 0 && x < 0.5) return 0.0;  // x + 0.5 would round up to 1 for 0.49999999999999994
  if (x < 0 && x >= -0.5) return -0.0;
  if (std::fabs(x) >= kTwo53 / 2) return x;  // already an integer
  return std::floor(x + 0.5);
}

double stringToNumber(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t w = whitespaceAt(text, begin);
    if (w == 0) break;
    begin += w;
  }
  size_t end = begin;
  for (size_t i = begin; i < text.size();) {
    const size_t w = whitespaceAt(text, i);
    if (w != 0) {
      i += w;
    } else {
      end = ++i;
    }
  }
  const std::string_view s = text.substr(begin, end - begin);
  if (s.empty()) return 0;
  if (s.size() >= 2 && s[0] == '0') {
    switch (s[1]) {
      case 'x':
      case 'X':
        return parseRadix(s.substr(2), 4);
      case 'o':
      case 'O':
        return parseRadix(s.substr(2), 3);
      case 'b':
      case 'B':
        return parseRadix(s.substr(2), 1);
      default:
        break;
    }
  }
  return parseDecimal(s);
}

int32_t toInt32(double x) { return static_cast<int32_t>(toUint32(x)); }

uint32_t toUint32(double x) {
  if (!std::isfinite(x)) return 0;
  double m = std::fmod(std::trunc(x), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

int32_t imul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

uint32_t unsignedShiftRight(int32_t a, unsigned bits) { return static_cast<uint32_t>(a) >> (bits & 31u); }

bool isArrayIndexKey(std::string_view key) {
  if (key.empty() || key.size() > 10) return false;
  if (key.size() > 1 && key[0] == '0') return false;
  for (char c : key) {
    if (!isDigit(c)) return false;
  }
  return key.size() < 10 || key <= "4294967294";
}

std::string stringify(const Json& value, int indent) {
  std::string out;
  Writer(out, std::clamp(indent, 0, 10)).value(value);
  return out;
}

std::string quoteString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendQuoted(out, text);
  return out;
}

void appendNumberText(std::string& out, double x) { appendNumber(out, x); }

void appendQuotedText(std::string& out, std::string_view text) { appendQuoted(out, text); }

char* writeQuotedText(char* out, std::string_view text) { return writeQuoted(out, text); }

}  // namespace qwib::js
