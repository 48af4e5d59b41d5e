#pragma once
// Decimal::toString against String() of the double the Decimal names, over random
// values with exponents -6..15 (the plain-text range) of the kinds a game holds: raw
// mantissas, parsed short and long texts, converted doubles, sums and products, and
// mantissas at the edges of [1, 10). The native tests and the browser's WebAssembly
// fixture run the same check, so both builds are held to the same bytes.
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/base/decimal.h"
#include "game/base/js_text.h"

namespace qwib::decimal_check {

inline Decimal randomPlainRangeDecimal(std::mt19937_64& rng) {
  auto below = [&](uint64_t n) { return static_cast<int64_t>(rng() % n); };
  auto unit = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
  auto exponent = [&] { return below(22) - 6; };
  auto digitsText = [&](int count) {
    std::string text(1, static_cast<char>('1' + below(9)));
    text += '.';
    for (int i = 1; i < count; ++i) text += static_cast<char>('0' + below(10));
    return text + "e" + std::to_string(exponent());
  };
  auto shortText = [&] { return Decimal(digitsText(1 + static_cast<int>(below(15)))); };
  static const double kEdges[] = {
      1,    0x1.0000000000001p0, 0x1.3ffffffffffffp3, 9.99999999999999, 9.999999999999995, 9.5, 2.5, 1.000000000000001,
      4.35, 0x1.fffffffffffffp0};
  Decimal value;
  switch (below(7)) {
    case 0:
      value = Decimal::fromMantissaExponent(1 + 9 * unit(), static_cast<double>(exponent()));
      break;
    case 1:
      value = shortText();
      break;
    case 2:
      value = Decimal(digitsText(16 + static_cast<int>(below(6))));
      break;
    case 3:
      value = Decimal((1 + 9 * unit()) * std::pow(10.0, static_cast<double>(exponent())));
      break;
    case 4:
      value = shortText().add(shortText());
      break;
    case 5:
      value = shortText().mul(Decimal(digitsText(1 + static_cast<int>(below(4)))));
      break;
    default:
      value = Decimal::fromMantissaExponent(kEdges[below(sizeof kEdges / sizeof kEdges[0])],
                                            static_cast<double>(exponent()));
  }
  return below(4) == 0 ? value.neg() : value;
}

struct PlainTextCheck {
  int checked = 0;                 // values with an exponent in -6..15
  int mismatched = 0;              // of those, texts that differ
  std::vector<std::string> shown;  // the first few of them
};

inline PlainTextCheck checkPlainText(uint64_t seed, int count, size_t shown = 8) {
  std::mt19937_64 rng(seed);
  PlainTextCheck result;
  for (int i = 0; i < count; ++i) {
    const Decimal value = randomPlainRangeDecimal(rng);
    if (value.exponent() < -6 || value.exponent() > 15 || value.sign() == 0) continue;
    ++result.checked;
    const std::string text = value.toString();
    const std::string expected = js::numberToString(value.toNumber());
    if (text == expected) continue;
    ++result.mismatched;
    if (result.shown.size() < shown) {
      char mantissa[32];
      result.shown.push_back("mantissa " + std::string(mantissa, js::writeNumberTo(mantissa, value.mantissa())) +
                             " exponent " + std::to_string(value.exponent()) + ": \"" + text + "\", String() gives \"" +
                             expected + "\"");
    }
  }
  return result;
}

}  // namespace qwib::decimal_check
