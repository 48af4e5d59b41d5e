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

// Whether the positive double of these bits is the double nearest D·10^-n for an integer D,
// for x·10^n in [10^14, 10^15), n from 0 to 22 and five = 5^n. With x = M·2^q (M its 53-bit
// significand), x·10^n = M·5^n / 2^s for s = -(q + n) (from 3 to 57 here), and x is that
// double exactly when M·5^n lies within 5^n/2 (half an ulp of x, scaled alike) of a multiple
// of 2^s. Only M·5^n modulo 2^s matters, which a wrapping 64-bit product keeps.
inline bool isShortDecimal(uint64_t bits, int64_t n, uint64_t five) {
  const int64_t s = 1075 - static_cast<int64_t>(bits >> 52) - n;
  const uint64_t significand = (bits & 0xfffffffffffff) | 0x10000000000000;
  return ((significand * five + five / 2) & ((uint64_t{1} << s) - 1)) <= five - 1;
}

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
  // normalize for a sum or product of two normalised finite mantissas, inline where the
  // value lies in [1, 100) and the exponent within the limits; rare() gives the result
  // otherwise. Above 10 the result is the value over 10, or, where the value is the double
  // nearest a 15-digit decimal D·10^-13, the double nearest D·10^-14 (normalize's
  // short-decimal rule). The common quotient does not wait for that test.
  template <class Rare>
  __attribute__((always_inline)) static Decimal settle(double value, int64_t exponent, Rare rare) {
    // Positive doubles order as their bit patterns: one unsigned compare takes [1, 100).
    const uint64_t bits = __builtin_bit_cast(uint64_t, value) & kAbsBits;
    const bool outside = static_cast<uint64_t>(exponent + kExpLimit) >= static_cast<uint64_t>(2 * kExpLimit);
    if ((bits - kOneBits >= kHundredBits - kOneBits) | outside) return rare();
    const bool big = bits >= kTenBits;
    if (__builtin_expect(big & isShortDecimal(bits, 13, kFivePow13), 0)) {
      const double scaled = value * 1e13;
      return raw(((scaled + 0x1.8p52) - 0x1.8p52) / 1e14, exponent + 1);  // nearest integer: |scaled| < 2^51
    }
    return raw(value / (big ? 10.0 : 1.0), exponent + static_cast<int64_t>(big));
  }
  static constexpr uint64_t kAbsBits = 0x7fffffffffffffff, kOneBits = 0x3ff0000000000000, kTenBits = 0x4024000000000000,
                            kHundredBits = 0x4059000000000000, kFivePow13 = 1220703125;

  // The operations in full, out of line. Their operands come as values, not references:
  // V8 then keeps the inline path's registers across the call.
  __attribute__((noinline)) static Decimal mulRare(double ma, int64_t ea, double mb, int64_t eb);
  __attribute__((noinline)) static Decimal addRare(double ma, int64_t ea, double mb, int64_t eb);

  double m_ = 0;  // +-Infinity or NaN for the non-finite values, with e_ = 0
  int64_t e_ = 0;
};

// The common cases inline: a call per operation costs as much as the arithmetic.
inline Decimal Decimal::add(const Decimal& other) const {
  const bool first = e_ >= other.e_;
  const Decimal& big = first ? *this : other;
  const Decimal& small = first ? other : *this;
  const int64_t gap = big.e_ - small.e_;
  if (gap > MAX_SIGNIFICANT_DIGITS) {
    // The smaller is lost when both are ordinary values; a zero or a non-finite value (its
    // exponent is 0) takes the full path.
    const uint64_t aBits = __builtin_bit_cast(uint64_t, m_) & kAbsBits;
    const uint64_t bBits = __builtin_bit_cast(uint64_t, other.m_) & kAbsBits;
    if ((aBits - kOneBits < kTenBits - kOneBits) & (bBits - kOneBits < kTenBits - kOneBits)) return big;
    return addRare(m_, e_, other.m_, other.e_);
  }
  // Equal exponents are common (like amounts) and need no division to align. A zero or
  // non-finite operand leaves the sum outside [1, 100), or is a zero the sum ignores.
  const double sum = big.m_ + (gap == 0 ? small.m_ : small.m_ / kAlign[gap]);
  return settle(sum, big.e_, [&] { return addRare(m_, e_, other.m_, other.e_); });
}

// Normalised mantissas multiply to below 100 (the largest squared rounds below it); a zero,
// an infinity or NaN leaves the product outside [1, 100).
inline Decimal Decimal::mul(const Decimal& other) const {
  return settle(m_ * other.m_, e_ + other.e_, [&] { return mulRare(m_, e_, other.m_, other.e_); });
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
