#pragma once
// Big decimal numbers for amounts that outgrow a double: a double mantissa with
// |m| in [1, 10) (or 0) times a base-10 exponent. Exponents above EXP_LIMIT
// become infinite, below -EXP_LIMIT zero. Precision is that of the mantissa, so
// adding numbers more than MAX_SIGNIFICANT_DIGITS orders apart keeps the larger.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace qwib {

class DecimalParseError : public std::runtime_error {
 public:
  explicit DecimalParseError(std::string_view text);
};

class Decimal {
 public:
  static constexpr double EXP_LIMIT = 9e15;
  static constexpr int MAX_SIGNIFICANT_DIGITS = 17;

  Decimal() = default;
  Decimal(double value);  // NOLINT: implicit, so numbers mix freely with decimals
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  Decimal(T value) : Decimal(static_cast<double>(value)) {}  // NOLINT
  // Throws DecimalParseError on text that is not a number.
  explicit Decimal(std::string_view text) : Decimal(parse(text)) {}
  explicit Decimal(const char* text) : Decimal(parse(text)) {}
  explicit Decimal(const std::string& text) : Decimal(parse(text)) {}

  // Decimal text with optional sign, fraction and exponent ("1.5e+25", "-2.5E-3"),
  // or "Infinity", "-Infinity", "NaN"; surrounding whitespace is ignored.
  static Decimal parse(std::string_view text);
  // An exponent with a fraction moves that fraction into the mantissa.
  static Decimal fromMantissaExponent(double mantissa, double exponent);
  static Decimal pow10(double power);

  double mantissa() const { return m_; }
  int64_t exponent() const { return e_; }

  bool isFinite() const { return __builtin_isfinite(m_); }
  bool isNaN() const { return m_ != m_; }
  int sign() const { return m_ > 0 ? 1 : (m_ < 0 ? -1 : 0); }

  // The double this stands for: +-Infinity beyond double range, 0 below it.
  // A double or text of up to 15 significant digits comes back as itself, and
  // so does every integer up to 2^53 whose mantissa differs from its neighbours'.
  double toNumber() const;

  Decimal add(const Decimal& other) const;
  Decimal sub(const Decimal& other) const { return add(other.neg()); }
  Decimal mul(const Decimal& other) const;
  Decimal div(const Decimal& other) const;
  Decimal neg() const;
  Decimal abs() const;

  Decimal pow(double power) const;
  Decimal exp() const;
  Decimal sqrt() const;
  // Logarithms come back as doubles: even the largest value has a log10 below 1e16.
  double log10() const;
  double ln() const;
  double log(double base) const;

  Decimal floor() const;
  Decimal ceil() const;
  Decimal round() const;  // halves toward +Infinity
  Decimal trunc() const;

  // -1, 0 or 1; 0 when either side is NaN.
  int cmp(const Decimal& other) const;
  static Decimal min(const Decimal& a, const Decimal& b) { return b.lessThan(a) ? b : a; }
  static Decimal max(const Decimal& a, const Decimal& b) { return a.lessThan(b) ? b : a; }

  // Plain number text while -7 < exponent < 21, else mantissa "e+"/"e-" exponent.
  std::string toString() const;
  std::string toFixed(int places) const;
  std::string toExponential(int places) const;

  // Total price of numItems more items when each costs priceRatio times the last.
  static Decimal sumGeometricSeries(const Decimal& numItems, const Decimal& priceStart, const Decimal& priceRatio,
                                    const Decimal& currentOwned);
  // How many more such items the resources buy.
  static Decimal affordGeometricSeries(const Decimal& resources, const Decimal& priceStart, const Decimal& priceRatio,
                                       const Decimal& currentOwned);
  // Total price of numItems more items when each costs priceAdd more than the last.
  static Decimal sumArithmeticSeries(const Decimal& numItems, const Decimal& priceStart, const Decimal& priceAdd,
                                     const Decimal& currentOwned);
  static Decimal affordArithmeticSeries(const Decimal& resources, const Decimal& priceStart, const Decimal& priceAdd,
                                        const Decimal& currentOwned);

  bool equals(const Decimal& other) const;
  bool lessThan(const Decimal& other) const;

  Decimal& operator+=(const Decimal& o) { return *this = add(o); }
  Decimal& operator-=(const Decimal& o) { return *this = sub(o); }
  Decimal& operator*=(const Decimal& o) { return *this = mul(o); }
  Decimal& operator/=(const Decimal& o) { return *this = div(o); }

 private:
  static constexpr int64_t kExpLimit = 9000000000000000;
  // The exact powers 10^0 … 10^MAX_SIGNIFICANT_DIGITS that align an addend.
  static constexpr double kAlign[MAX_SIGNIFICANT_DIGITS + 1] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                                                1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  // The paths the inline operations leave for the rare operands.
  int cmpNonFinite(const Decimal& other) const;
  double log10Other() const;
  // Already normalised parts.
  static Decimal raw(double mantissa, int64_t exponent) {
    Decimal d;
    d.m_ = mantissa;
    d.e_ = exponent;
    return d;
  }
  // Brings a finite mantissa back into [1, 10) and applies the exponent limits.
  static Decimal normalize(double mantissa, int64_t exponent);
  // normalize for a sum or product, inline where it is cheap: in range, or ten times
  // too large (with splitFrom's short-decimal rule).
  static Decimal settle(double mantissa, int64_t exponent) {
    const double size = __builtin_fabs(mantissa);
    if (size >= 1 && size < 10 && exponent <= kExpLimit && exponent >= -kExpLimit) return raw(mantissa, exponent);
    if (size >= 10 && size < 100 && exponent < kExpLimit && exponent >= -kExpLimit) {
      const double m = mantissa / 10;
      if (__builtin_fabs(m) < 10) {
        // The short-decimal rule, inline. Its result depends only on whether the mantissa is
        // the double nearest some D·10^-13 (D an integer below 10^15), and if so on D; one whose
        // scaled value lies farther than shortReach from its digits is no such decimal. Scaling
        // the mantissa itself, not m, keeps the division off that path.
        const double scaled = mantissa * 1e13;
        const double digits = roundHalfAway(scaled);
        if (__builtin_fabs(scaled - digits) > shortReach(mantissa, scaled)) return raw(m, exponent + 1);
        if (digits / 1e13 != mantissa) return raw(m, exponent + 1);
        const double nice = digits / 1e14;
        if (nice == m) return raw(m, exponent + 1);
        if (__builtin_fabs(nice) < 10) return raw(nice, exponent + 1);
      }
    }
    return normalize(mantissa, exponent);
  }
  // How far scaled = mantissa·10^13 can lie from D when the mantissa is the double nearest
  // D·10^-13: half an ulp of the mantissa (times 10^13) and half an ulp of scaled, read from
  // the powers of two of their binades, and a little more for this bound's own rounding.
  static double shortReach(double mantissa, double scaled) {
    constexpr uint64_t kExponentBits = 0x7ff0000000000000;
    const double binadeM = __builtin_bit_cast(double, __builtin_bit_cast(uint64_t, mantissa) & kExponentBits);
    const double binadeS = __builtin_bit_cast(double, __builtin_bit_cast(uint64_t, scaled) & kExponentBits);
    return (binadeM * 1e13 + binadeS) * (0x1p-53 * 1.01);
  }
  // settle for a product of two mantissas, which lands in [1, 100). Whether it is ten times too
  // large is a coin toss on varied data, so both answers are made and one is picked with
  // integer masks, not a branch (in WebAssembly a select of doubles may still become one);
  // anything rarer goes to settle.
  static Decimal settleProduct(double product, int64_t exponent) {
    const double size = __builtin_fabs(product);
    const double down = product / 10;
    const double scaled = product * 1e13;
    const bool big = size >= 10;
    const bool maybeShort = big & !(__builtin_fabs(scaled - roundHalfAway(scaled)) > shortReach(product, scaled));
    const bool rare = (size < 1) | (size >= 100) | maybeShort | (exponent >= kExpLimit) | (exponent < -kExpLimit) |
                      (big & !(__builtin_fabs(down) < 10));
    if (rare) return settle(product, exponent);
    const uint64_t pick = 0 - static_cast<uint64_t>(big);
    const uint64_t bits =
        (__builtin_bit_cast(uint64_t, product) & ~pick) | (__builtin_bit_cast(uint64_t, down) & pick);
    return raw(__builtin_bit_cast(double, bits), exponent + static_cast<int64_t>(big));
  }
  // Nearest integer, halves away from zero, for |v| below 2^62, without a library call.
  static double roundHalfAway(double v) {
#if defined(__wasm__)
    return __builtin_trunc(v + __builtin_copysign(0.5, v));
#else
    return static_cast<double>(static_cast<int64_t>(v + __builtin_copysign(0.5, v)));
#endif
  }

  double m_ = 0;  // +-Infinity or NaN for the non-finite values, with e_ = 0
  int64_t e_ = 0;
};

// The common cases inline: a call per operation costs as much as the arithmetic.
inline Decimal Decimal::add(const Decimal& other) const {
  if (!isFinite() || !other.isFinite()) return raw(m_ + other.m_, 0);
  if (m_ == 0) return other;
  if (other.m_ == 0) return *this;
  const Decimal& big = e_ >= other.e_ ? *this : other;
  const Decimal& small = e_ >= other.e_ ? other : *this;
  const int64_t gap = big.e_ - small.e_;
  if (gap > MAX_SIGNIFICANT_DIGITS) return big;
  // Equal exponents are common (like amounts) and need no division to align.
  return settle(big.m_ + (gap == 0 ? small.m_ : small.m_ / kAlign[gap]), big.e_);
}

inline Decimal Decimal::mul(const Decimal& other) const {
  if (!isFinite() || !other.isFinite()) return raw(m_ * other.m_, 0);
  if (m_ == 0 || other.m_ == 0) return Decimal();
  return settleProduct(m_ * other.m_, e_ + other.e_);
}

inline double Decimal::log10() const {
  if (m_ > 0 && isFinite()) return static_cast<double>(e_) + __builtin_log10(m_);
  return log10Other();
}

inline int Decimal::cmp(const Decimal& other) const {
  if (!isFinite() || !other.isFinite()) return cmpNonFinite(other);
  const int sa = sign();
  const int sb = other.sign();
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  if (e_ != other.e_) return (e_ > other.e_) == (sa > 0) ? 1 : -1;
  return m_ < other.m_ ? -1 : (m_ > other.m_ ? 1 : 0);
}

inline bool Decimal::equals(const Decimal& other) const { return !isNaN() && m_ == other.m_ && e_ == other.e_; }

inline bool Decimal::lessThan(const Decimal& other) const { return !isNaN() && !other.isNaN() && cmp(other) < 0; }

inline Decimal operator+(const Decimal& a, const Decimal& b) { return a.add(b); }
inline Decimal operator-(const Decimal& a, const Decimal& b) { return a.sub(b); }
inline Decimal operator*(const Decimal& a, const Decimal& b) { return a.mul(b); }
inline Decimal operator/(const Decimal& a, const Decimal& b) { return a.div(b); }
inline Decimal operator-(const Decimal& a) { return a.neg(); }
inline bool operator==(const Decimal& a, const Decimal& b) { return a.equals(b); }
inline bool operator!=(const Decimal& a, const Decimal& b) { return !a.equals(b); }
inline bool operator<(const Decimal& a, const Decimal& b) { return a.lessThan(b); }
inline bool operator>(const Decimal& a, const Decimal& b) { return b.lessThan(a); }
inline bool operator<=(const Decimal& a, const Decimal& b) { return a.lessThan(b) || a.equals(b); }
inline bool operator>=(const Decimal& a, const Decimal& b) { return b.lessThan(a) || a.equals(b); }

}  // namespace qwib
