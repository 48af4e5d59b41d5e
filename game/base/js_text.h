#pragma once
// JavaScript-compatible text: the one place that turns numbers and JSON values
// into the exact text a browser's String(), toFixed(), Math.round() and
// JSON.stringify() would give. Saves, fingerprints and automation texts are
// compared against browser output, so nothing else in the project formats numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib::js {

// String(x): shortest round-trip digits; exponent form below 1e-6 and from 1e21.
std::string numberToString(double x);

// The same text written at out, which has room for 32 characters; returns its end.
char* writeNumberTo(char* out, double x);
// The decimal digits of v at out (room for 20); returns their end.
char* writeUnsignedTo(char* out, uint64_t v);

// Number.prototype.toFixed(digits), digits 0..100 (clamped). |x| >= 1e21 gives String(x).
// Ties on the exact binary value round away from zero, as browsers do.
std::string toFixed(double x, int digits);

// Number.prototype.toExponential(digits), digits 0..100 (clamped).
std::string toExponential(double x, int digits);

// Math.round: nearest integer, halves toward +Infinity; keeps -0 for [-0.5, -0].
double mathRound(double x);
// Math.round(x * 10^decimals) / 10^decimals, decimals 0..6: the usual rounding to a few places.
double mathRoundTo(double x, int decimals);

// Number(text): trims JS whitespace; "" is 0; decimal, Infinity, 0x/0o/0b forms; else NaN.
double stringToNumber(std::string_view text);

// ECMAScript ToInt32 / ToUint32 and the integer operators the hashes use.
int32_t toInt32(double x);
uint32_t toUint32(double x);
int32_t imul(int32_t a, int32_t b);
uint32_t unsignedShiftRight(int32_t a, unsigned bits);  // a >>> bits

// A key that JS orders before other keys: a canonical array index ("0".."4294967294").
bool isArrayIndexKey(std::string_view key);

// JSON.stringify(value) or JSON.stringify(value, null, indent). Strings are
// UTF-8; lone surrogates encoded as 3-byte sequences (WTF-8) are written as
// \udXXX escapes, as well-formed JSON.stringify does, and a high and a low half
// in two such sequences are joined into one character. Other invalid bytes
// become U+FFFD, as a UTF-8 decoder would give. NaN and infinities are null;
// integers print as the double they would be in JS. Indent is clamped to 10.
std::string stringify(const Json& value, int indent = 0);

// The quoted, escaped JSON form of one string.
std::string quoteString(std::string_view text);

// String(x) and quoteString(text), appended to `out` (no temporary text).
void appendNumberText(std::string& out, double x);
void appendQuotedText(std::string& out, std::string_view text);

// Room quoteString's text of `size` bytes can need: no byte becomes more than six characters.
constexpr std::size_t quotedTextBound(std::size_t size) { return 6 * size + 2; }
// quoteString(text) written at out, which has room for quotedTextBound(text.size()); returns its end.
char* writeQuotedText(char* out, std::string_view text);

}  // namespace qwib::js
