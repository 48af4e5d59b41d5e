/*
 * Checks Decimal, which holds a number as a double mantissa and a whole power of ten, from parsing
 * through arithmetic, powers, logarithms and rounding to text and price series. Tables cover the
 * chosen edge cases; where a rule must hold over a whole range, random values are compared with
 * strtod, with the general normalisation or with String() of the double. The tests share no state,
 * and the random ones use fixed seeds except the plain-text check, which reports the seed it drew.
 * Much of the checking depends on one invariant: a finite nonzero value has a mantissa whose size
 * is at least 1 and below 10, so equal values have equal parts.
 */
#include "game/base/decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/base/decimal_plain_text_check.h"

namespace qwib {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Goes through the text constructor, which makes values beyond double range reachable; a literal
// such as 1e1000 could not be passed as a double.
Decimal d(const char* text) { return Decimal(text); }

TEST(DecimalParse, ReadsNumbersInEveryForm) {
  struct Case {
    const char* text;
    double mantissa;
    int64_t exponent;
  };
  // The exponent comes from the place of the first nonzero digit, whatever zeros surround it:
  // 00012.50 is 1.25e1, and in 0.000000123 that digit is the seventh decimal, giving -7. Zero has
  // the single form 0, 0, even when written as 0.000e5 or -0.
  const Case cases[] = {
      {"123", 1.23, 2},
      {"1.5e+25", 1.5, 25},
      {"1e1000", 1, 1000},
      {"-2.5E-3", -2.5, -3},
      {" 42 ", 4.2, 1},
      {"\t7\n", 7, 0},
      {"+7", 7, 0},
      {".5", 5, -1},
      {"5.", 5, 0},
      {"00012.50", 1.25, 1},
      {"0.000000123", 1.23, -7},
      {"1e-1000", 1, -1000},
      {"-0", 0, 0},
      {"0.000e5", 0, 0},
      {"9.99e+9000000000000000", 9.99, 9000000000000000},
      // More digits than a double holds: rounded, the exponent still exact.
      {"123456789012345678901234567890", 1.2345678901234568, 29},
      {"0.000000000000000000000000000123456789012345678901", 1.2345678901234568, -28},
  };
  for (const Case& c : cases) {
    Decimal value = Decimal::parse(c.text);
    // The mantissa may be off by a few units in the last place, since long texts are rounded; the
    // exponent has to match exactly.
    EXPECT_DOUBLE_EQ(value.mantissa(), c.mantissa) << c.text;
    EXPECT_EQ(value.exponent(), c.exponent) << c.text;
  }
}

TEST(DecimalParse, ReadsTheNonFiniteNamesAndExponentsPastTheLimit) {
  EXPECT_EQ(d("Infinity").toString(), "Infinity");
  EXPECT_EQ(d("-Infinity").toString(), "-Infinity");
  EXPECT_TRUE(d("NaN").isNaN());
  EXPECT_EQ(d("1e9000000000000001").toString(), "Infinity");
  EXPECT_EQ(d("-1e9000000000000001").toString(), "-Infinity");
  // This exponent does not fit in int64_t, so reading it must saturate and not wrap around. Past
  // the limit, large exponents give Infinity with the sign kept and large negative ones give zero.
  EXPECT_EQ(d("1e99999999999999999999999999").toString(), "Infinity");
  EXPECT_EQ(d("1e-9000000000000001").sign(), 0);
  EXPECT_EQ(d("1e-99999999999999999999999999").sign(), 0);
}

TEST(DecimalParse, RejectsTextThatIsNoNumberAndNamesIt) {
  // strtod would accept several of these, among them "Inf", "infinity" and "0x10", or stop early
  // in "1x" and "1,000". The parser has to be stricter and take the text as a whole.
  const char* bad[] = {"",   "   ", "abc", "1e",       "1e+",  "--1", "+-1",   "1.2.3", ".",
                       "e5", "1x",  "Inf", "infinity", "0x10", "1 2", "1,000", "NaNa",  "- 1"};
  for (const char* text : bad) {
    try {
      Decimal::parse(text);
      ADD_FAILURE() << "parsed: \"" << text << "\"";
    } catch (const DecimalParseError& error) {
      // The message must quote the rejected text unchanged, blanks included, so that the bad input
      // can be found from the error alone.
      EXPECT_NE(std::string(error.what()).find("\"" + std::string(text) + "\""), std::string::npos) << error.what();
    }
  }
  // The constructor rejects like parse does, and the error can be caught as std::runtime_error.
  EXPECT_THROW(Decimal("12abc"), std::runtime_error);
}

TEST(DecimalToNumber, GivesBackTheDoubleTheDigitsName) {
  struct Case {
    Decimal value;
    double expected;
  };
  // Compared without tolerance, because multiplying a mantissa by a power of ten in doubles can
  // miss the right value by a unit in the last place. The rows include the smallest and largest
  // positive doubles; beyond them 1e309 becomes infinite and 1e-400 becomes 0.
  const Case cases[] = {
      {Decimal::fromMantissaExponent(9.007199254740991, 15), 9007199254740991.0},
      {d("9007199254740991"), 9007199254740991.0},
      {Decimal(9007199254740990.0), 9007199254740990.0},
      {Decimal(123456790.0), 123456790.0},
      {d("123.456"), 123.456},
      {Decimal(123.456), 123.456},
      {d("0.1"), 0.1},
      {Decimal(0.7), 0.7},
      {d("1.5e25"), 1.5e25},
      {Decimal(1e22), 1e22},
      {Decimal(5e-324), 5e-324},
      {Decimal(1.7976931348623157e308), 1.7976931348623157e308},
      {d("-2.5e-3"), -0.0025},
      {d("1e309"), kInf},
      {d("-1e1000"), -kInf},
      {d("1e-400"), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.toNumber(), c.expected) << c.value.toString();
  }
}

TEST(DecimalToNumber, KeepsEveryIntegerBelowAQuadrillionExact) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // The remainder is taken before the shift, so this is a number below 1e15 moved right by 0 to
    // 49 bits. That spreads the values over all sizes, where a plain remainder would nearly always
    // have 14 or 15 digits.
    double n = static_cast<double>(random() % 1000000000000000ULL >> (random() % 50));
    ASSERT_EQ(Decimal(n).toNumber(), n);
    ASSERT_EQ(Decimal(-n).toNumber(), -n);
    // Cast to an integer first, because std::to_string on a double would append six decimals.
    ASSERT_EQ(Decimal(std::to_string(static_cast<int64_t>(n))).toNumber(), n);
  }
}

// Where some double normalises back to a value's mantissa and exponent, toNumber gives one:
// then neither of its neighbours does better. Mantissas an ulp from a 15-digit decimal are
// the ones whose neighbours that decimal's short-decimal reading can claim.
TEST(DecimalToNumber, GivesADoubleThatNormalisesBackWhereOneExists) {
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 200000; ++i) {
    double m = 1 + 9 * unit(random);
    // Half of the mantissas are cut to 14 decimals, which makes 15 digits in all, and then moved
    // to an adjacent double.
    if (random() % 2 == 0) m = std::nextafter(std::floor(m * 1e14) / 1e14, random() % 2 ? 10.0 : 1.0);
    // Exponents run from -330 to 309, a little past what a double reaches on both sides. The cast
    // to a signed type comes before the subtraction, which would otherwise wrap around for
    // remainders below 330.
    const double e = static_cast<double>(static_cast<int64_t>(random() % 640) - 330);
    const Decimal value = Decimal::fromMantissaExponent(random() % 3 ? m : -m, e);
    const double x = value.toNumber();
    // Zero and infinite results have left the double range and prove nothing. A value that
    // normalises back has passed, so what remains are the cases where both neighbours must fail
    // too.
    if (x == 0 || !std::isfinite(x) || Decimal(x) == value) continue;
    ASSERT_NE(Decimal(std::nextafter(x, kInf)), value) << value.mantissa() << "e" << value.exponent();
    ASSERT_NE(Decimal(std::nextafter(x, -kInf)), value) << value.mantissa() << "e" << value.exponent();
  }
}

// The exact short-decimal test against its definition: x is what strtod reads from the
// decimal D·10^-n for D next to x·10^n (rounding x·10^n moves it by far less than one).
// Values with x·10^n of 15 digits, as the normalisation asks, and decimals of 15 digits with
// both their neighbours, for every n it takes.
TEST(DecimalShortTest, IsTrueExactlyForTheDoubleNearestADecimal) {
  std::mt19937_64 random(29);
  std::uniform_real_distribution<double> digits(1e14, 1e15);
  auto nearestDecimal = [](double x, int n) {
    const double rounded = std::round(x * std::pow(10.0, n));
    for (double candidate : {rounded - 1, rounded, rounded + 1}) {
      const std::string text = std::to_string(static_cast<int64_t>(candidate)) + "e-" + std::to_string(n);
      if (std::strtod(text.c_str(), nullptr) == x) return true;
    }
    return false;
  };
  int shortSeen = 0;
  for (int i = 0; i < 100000; ++i) {
    // 10^22 is the largest power of ten a double holds exactly, so n stops there. The loop below
    // builds 5^n, which at n = 22 is still far within 64 bits.
    const int n = static_cast<int>(random() % 23);
    uint64_t five = 1;
    for (int j = 0; j < n; ++j) five *= 5;
    const double decimal =
        std::strtod((std::to_string(static_cast<int64_t>(digits(random))) + "e-" + std::to_string(n)).c_str(), nullptr);
    // Four values for each round: an arbitrary one, a true 15-digit decimal, and the doubles on
    // either side of that decimal, where a test that is slightly too generous would say yes.
    const double values[] = {digits(random) / std::pow(10.0, n), decimal, std::nextafter(decimal, 0.0),
                             std::nextafter(decimal, kInf)};
    for (double x : values) {
      const bool expected = nearestDecimal(x, n);
      shortSeen += expected;
      // isShortDecimal takes the raw bits of the double, and its last argument must be 5 to the
      // power of n.
      ASSERT_EQ(isShortDecimal(std::bit_cast<uint64_t>(x), n, five), expected) << x << " n=" << n;
    }
  }
  // The decimal itself is short in each round, which accounts for exactly 100,000. Going above
  // that shows that short values also turned up among the others, so both answers were exercised.
  EXPECT_GT(shortSeen, 100000);
}

TEST(DecimalFromNumber, PowersOfTenHaveMantissaOne) {
  // Covers the powers of ten that are normal doubles. The mantissa must be exactly 1, as a result
  // like 9.999999999999999 with the exponent one lower would break both comparison and text.
  for (int k = -307; k <= 308; ++k) {
    // Read with strtod, which gives the double nearest to the power, while std::pow may be off in
    // the last place.
    double x = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    Decimal value(x);
    ASSERT_EQ(value.mantissa(), 1) << k;
    ASSERT_EQ(value.exponent(), k);
    ASSERT_EQ(value.toNumber(), x) << k;
  }
  EXPECT_EQ(Decimal(1e200).toString(), "1e+200");
  EXPECT_EQ(Decimal(1.5e300).toString(), "1.5e+300");
  EXPECT_EQ(Decimal(-2.5e-200).toString(), "-2.5e-200");
}

TEST(DecimalFromNumber, ShortDecimalsComeBackAsTheSameDouble) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    // At most 15 digits, since a decimal of that length survives the way through a double and
    // back.
    int digits = static_cast<int>(random() % 15) + 1;
    int exponent = static_cast<int>(random() % 600) - 300;
    std::string text = std::to_string(random() % 1000000000000000ULL).substr(0, digits);
    // Puts the point after the first digit, so "1234" with exponent 56 becomes 1.234e56. A single
    // digit gives a form like "7.e5", which the parser also accepts.
    text = text.substr(0, 1) + "." + text.substr(1) + "e" + std::to_string(exponent);
    double x = std::strtod(text.c_str(), nullptr);
    if (x == 0) continue;
    ASSERT_EQ(Decimal(x).toNumber(), x) << text;
    ASSERT_EQ(Decimal(text).toNumber(), x) << text;
  }
}

TEST(DecimalArithmetic, WorksAcrossMagnitudes) {
  struct Case {
    Decimal result;
    const char* expected;
  };
  // 0.1 + 0.2 gives exactly 0.3 because the mantissas 1 and 2 are added at the shared exponent -1,
  // where plain doubles give 0.30000000000000004. In 1e20 + 1 the 1 falls below the mantissa's
  // precision and disappears.
  const Case cases[] = {
      {Decimal(1) + Decimal(2), "3"},
      {Decimal(3) - Decimal(5), "-2"},
      {Decimal(5) * Decimal(2), "10"},
      {Decimal(1) / Decimal(4), "0.25"},
      {d("1e500") + d("5e499"), "1.5e+500"},
      {d("1e500") - d("1e499"), "9e+499"},
      {d("1.5e1000") - d("1.5e1000"), "0"},
      {Decimal(1e300) * Decimal(1e300), "1e+600"},
      {Decimal(1e-300) * Decimal(1e-300), "1e-600"},
      {d("2e500") / d("4e200"), "5e+299"},
      {d("-3e400") * Decimal(2), "-6e+400"},
      {d("1e400") / Decimal(-1), "-1e+400"},
      {Decimal(1e20) + Decimal(1), "100000000000000000000"},
      {Decimal(0.1) + Decimal(0.2), "0.3"},
      {-d("2.5e30"), "-2.5e+30"},
      {d("-2.5e30").abs(), "2.5e+30"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result.toString(), c.expected);
}

TEST(DecimalArithmetic, KeepsTheLargerWhenTheOtherIsBeyondItsPrecision) {
  Decimal big = d("1e500");
  // At 18 powers of ten apart the smaller operand would change the mantissa by 1e-18, far less
  // than a double can show. At 15 apart, as with 1e485 below, 1 + 1e-15 is a different double, so
  // that addend must not be skipped.
  EXPECT_EQ(big + d("1e482"), big);
  EXPECT_EQ(big - d("1e482"), big);
  EXPECT_EQ(d("1e482") + big, big);
  EXPECT_NE(big + d("1e485"), big);
  EXPECT_EQ(Decimal(1) + Decimal(1e-18), Decimal(1));
}

TEST(DecimalArithmetic, NormalisesTheMantissaAfterEveryOperation) {
  // Several of these leave the range before normalising: 5 * 2 has the raw mantissa 10 and must
  // become 1 with exponent 1, while 1e10 / 9e10 starts at about 0.11 and must be scaled up.
  const Decimal results[] = {Decimal(5) * Decimal(2), Decimal(9.5) + Decimal(0.5), Decimal(1.1) - Decimal(1),
                             Decimal(1) / Decimal(3), d("9e99") * d("9e99"),       d("1e10") / d("9e10"),
                             Decimal(1000).sqrt(),    Decimal(2).pow(0.5),         Decimal::pow10(2.5)};
  for (const Decimal& r : results) {
    double m = std::fabs(r.mantissa());
    EXPECT_TRUE(m >= 1 && m < 10) << r.toString() << " mantissa " << r.mantissa();
  }
  EXPECT_EQ((Decimal(5) * Decimal(2)).exponent(), 1);
  EXPECT_EQ((Decimal(1.1) - Decimal(1)).exponent(), -1);
}

// Sums and products are settled inline when that is cheap; the result must be the one the
// general normalisation gives the same mantissa and exponent, short decimals included.
TEST(DecimalArithmetic, InlineSettlingAgreesWithTheGeneralNormalisation) {
  std::mt19937_64 random(19);
  std::uniform_real_distribution<double> unit(0, 1);
  // Three kinds of mantissa: arbitrary, short with two decimals, and within 1e-14 of ten, where a
  // sum or product is most likely to carry or to be rounded across a power of ten.
  auto mantissa = [&] {
    const double m = 1 + 9 * unit(random);
    switch (random() % 3) {
      case 0:
        return m;
      case 1:
        return std::floor(m * 100) / 100;  // a short decimal
      default:
        return 10 - unit(random) * 1e-14;  // just below ten
    }
  };
  for (int i = 0; i < 200000; ++i) {
    const double ma = mantissa() * (random() % 3 == 0 ? -1 : 1), mb = mantissa();
    // The second exponent is 0 to 2 above the first, close enough that both operands contribute to
    // the sum.
    const double ea = static_cast<double>(random() % 40) - 20, eb = ea + static_cast<double>(random() % 3);
    const Decimal a = Decimal::fromMantissaExponent(ma, ea), b = Decimal::fromMantissaExponent(mb, eb);
    const Decimal product = a * b;
    const Decimal generalProduct =
        Decimal::fromMantissaExponent(a.mantissa() * b.mantissa(), static_cast<double>(a.exponent() + b.exponent()));
    ASSERT_EQ(product.mantissa(), generalProduct.mantissa()) << ma << "e" << ea << " * " << mb << "e" << eb;
    ASSERT_EQ(product.exponent(), generalProduct.exponent()) << ma << "e" << ea << " * " << mb << "e" << eb;
    const Decimal sum = a + b;
    const Decimal& big = a.exponent() >= b.exponent() ? a : b;
    const Decimal& small = a.exponent() >= b.exponent() ? b : a;
    // Indexed by the exponent gap. That gap starts at 0 to 2, and normalising can raise either
    // exponent by one when a mantissa just below ten rounds to 10, so it stays at 3 or less and
    // within the table.
    const double align[] = {1, 10, 100, 1000, 10000};
    const Decimal generalSum =
        Decimal::fromMantissaExponent(big.mantissa() + small.mantissa() / align[big.exponent() - small.exponent()],
                                      static_cast<double>(big.exponent()));
    // Exact equality, not a tolerance: the inline path and the general one must agree to the last
    // bit, or the same sum could compare unequal depending on how it was reached.
    ASSERT_EQ(sum.mantissa(), generalSum.mantissa()) << ma << "e" << ea << " + " << mb << "e" << eb;
    ASSERT_EQ(sum.exponent(), generalSum.exponent()) << ma << "e" << ea << " + " << mb << "e" << eb;
  }
  EXPECT_EQ(Decimal(1.5) + Decimal(8.5), Decimal(10));
}

TEST(DecimalArithmetic, FollowsDoubleRulesForNonFiniteOperands) {
  // Dividing by zero does not throw. The sign comes from the numerator, and 0 / 0 is NaN, as with
  // doubles.
  EXPECT_EQ((Decimal(1) / Decimal(0)).toString(), "Infinity");
  EXPECT_EQ((Decimal(-1) / Decimal(0)).toString(), "-Infinity");
  EXPECT_TRUE((Decimal(0) / Decimal(0)).isNaN());
  EXPECT_TRUE((d("Infinity") - d("Infinity")).isNaN());
  EXPECT_TRUE((d("Infinity") * Decimal(0)).isNaN());
  EXPECT_EQ((d("1e500") / d("Infinity")).sign(), 0);
  EXPECT_EQ((d("Infinity") + d("1e500")).toString(), "Infinity");
  EXPECT_TRUE((d("NaN") + Decimal(1)).isNaN());
}

TEST(DecimalArithmetic, OverflowsToInfinityPastTheExponentLimit) {
  // The largest exponent itself is allowed. Multiplying by 10 goes one past it, and so does top +
  // top, where 9 + 9 = 18 carries into the exponent.
  Decimal top = Decimal::fromMantissaExponent(9, 9e15);
  EXPECT_TRUE(top.isFinite());
  EXPECT_EQ(top.exponent(), 9000000000000000);
  EXPECT_EQ((top * Decimal(10)).toString(), "Infinity");
  EXPECT_EQ((top.neg() * Decimal(10)).toString(), "-Infinity");
  EXPECT_EQ((top + top).toString(), "Infinity");
  // 9e15 + 1 is still exact as a double because it lies below 2^53, so this really tests one step
  // past the limit.
  EXPECT_EQ(Decimal::fromMantissaExponent(1, 9e15 + 1).toString(), "Infinity");
  EXPECT_EQ(Decimal::fromMantissaExponent(1, 1e300).toString(), "Infinity");
  EXPECT_EQ(Decimal::fromMantissaExponent(1, -9e15 - 1).sign(), 0);
  EXPECT_EQ((Decimal::fromMantissaExponent(1, -9e15) / Decimal(10)).sign(), 0);
  // Squaring lands exactly on the limit, 2 * 4500000000000000, and stays finite. The power 2.1
  // would need 9450000000000000 and overflows; with -2.1 the result is too small and becomes zero.
  Decimal half = d("1e4500000000000000");
  EXPECT_TRUE((half * half).isFinite());
  EXPECT_EQ(half.pow(2.1).toString(), "Infinity");
  EXPECT_EQ(half.pow(-2.1).sign(), 0);
  EXPECT_EQ(Decimal::pow10(1e16).toString(), "Infinity");
}

TEST(DecimalFromMantissaExponent, MovesAnExponentFractionIntoTheMantissa) {
  // 10^2.5 is split into 10^2 and 10^0.5, so the mantissa becomes about 3.162 and the exponent
  // stays whole.
  Decimal value = Decimal::fromMantissaExponent(1, 2.5);
  EXPECT_EQ(value.exponent(), 2);
  EXPECT_NEAR(value.mantissa(), std::sqrt(10.0), 1e-14);
  EXPECT_EQ(Decimal::fromMantissaExponent(25, 3).toString(), "25000");
  EXPECT_EQ(Decimal::fromMantissaExponent(0.5, 1001).toString(), "5e+1000");
  // A zero mantissa wins over any exponent; otherwise the huge exponent would turn zero into an
  // overflow.
  EXPECT_EQ(Decimal::fromMantissaExponent(0, 1e300).sign(), 0);
  EXPECT_TRUE(Decimal::fromMantissaExponent(1, std::nan("")).isNaN());
}

TEST(DecimalPow, IsExactForSmallIntegerPowersAndScalesToHugeOnes) {
  // Whole results are compared exactly, while the powers 1.15^50 and 20^0.5 below are allowed the
  // usual few units in the last place.
  EXPECT_EQ(Decimal(2).pow(10).toNumber(), 1024);
  EXPECT_EQ(Decimal(3).pow(4).toNumber(), 81);
  EXPECT_EQ(Decimal(-2).pow(3).toNumber(), -8);
  EXPECT_EQ(Decimal(-2).pow(2).toNumber(), 4);
  EXPECT_EQ(Decimal(10).pow(1000).toString(), "1e+1000");
  EXPECT_EQ(d("1e1000").pow(0.5).toString(), "1e+500");
  // The exponent is halved apart from the mantissa: 4^0.5 = 2 and 1000 * 0.5 = 500. No double ever
  // has to hold 4e1000.
  EXPECT_EQ(d("4e1000").pow(0.5).toString(), "2e+500");
  EXPECT_EQ(d("1e-1000").pow(2).toString(), "1e-2000");
  EXPECT_DOUBLE_EQ(Decimal(1.15).pow(50).toNumber(), std::pow(1.15, 50));
  EXPECT_DOUBLE_EQ(Decimal(20).pow(0.5).toNumber(), std::sqrt(20.0));
  // A mantissa power beyond double range.
  Decimal big = Decimal(9.9).pow(1e6);
  // The result has an exponent of about 995,635, so it can be compared as a double just through
  // its logarithm.
  EXPECT_NEAR(big.log10(), 1e6 * std::log10(9.9), 1e-6);
  EXPECT_EQ(Decimal(7).pow(0).toNumber(), 1);
  // A fractional power of a negative base has no real value, unlike the whole powers of -2 above.
  EXPECT_TRUE(Decimal(-2).pow(0.5).isNaN());
  EXPECT_EQ(Decimal(0).pow(-1).toString(), "Infinity");
  EXPECT_EQ(Decimal(0).pow(3).sign(), 0);
  EXPECT_NEAR(Decimal::pow10(2.5).toNumber(), 316.22776601683796, 1e-12);
  EXPECT_EQ(Decimal::pow10(-3).toNumber(), 0.001);
}

TEST(DecimalLogarithms, ReachBeyondDoubleRange) {
  EXPECT_EQ(Decimal(1000).log10(), 3);
  EXPECT_EQ(d("1e1000").log10(), 1000);
  // The wide tolerance is needed because doubles near 5e15 are a whole unit apart, so the 0.477
  // that the mantissa 3 contributes cannot be represented.
  EXPECT_NEAR(d("3e5000000000000000").log10(), 5e15 + std::log10(3.0), 1);
  EXPECT_NEAR(d("2e-500").log10(), -500 + std::log10(2.0), 1e-12);
  EXPECT_NEAR(d("1e1000").ln(), 1000 * std::log(10.0), 1e-9);
  EXPECT_NEAR(Decimal(std::exp(1.0)).ln(), 1, 1e-15);
  EXPECT_NEAR(Decimal(8).log(2), 3, 1e-15);
  // e^1000 is about 10^434, beyond a double, so the exponential has to be formed as a power of
  // ten: 1000 / ln(10) is about 434.29.
  EXPECT_NEAR(Decimal(1000).exp().log10(), 1000 / std::log(10.0), 1e-9);
  EXPECT_DOUBLE_EQ(Decimal(2).exp().toNumber(), std::exp(2.0));
  // An argument beyond double range must still settle by its sign, at zero or at Infinity.
  EXPECT_EQ(d("-1e5000").exp().sign(), 0);
  EXPECT_EQ(d("1e5000").exp().toString(), "Infinity");
  EXPECT_TRUE(std::isnan(Decimal(-1).log10()));
  EXPECT_EQ(Decimal(0).log10(), -kInf);
  EXPECT_EQ(d("Infinity").log10(), kInf);
}

TEST(DecimalSqrt, HalvesOddAndEvenExponents) {
  EXPECT_EQ(Decimal(16).sqrt().toNumber(), 4);
  EXPECT_EQ(d("4e1000").sqrt().toString(), "2e+500");
  // With an odd exponent one factor of ten moves into the mantissa: 4e1001 is 40e1000, whose root
  // is about 6.32e500.
  EXPECT_NEAR(d("4e1001").sqrt().mantissa(), 2 * std::sqrt(10.0), 1e-14);
  EXPECT_EQ(d("4e1001").sqrt().exponent(), 500);
  // Negative odd exponents must be halved downwards: 9e-1001 is 90e-1002, giving 9.49e-501.
  // Integer division, which cuts towards zero, would yield -500.
  EXPECT_EQ(d("9e-1001").sqrt().exponent(), -501);
  EXPECT_NEAR(d("9e-1001").sqrt().mantissa(), std::sqrt(90.0), 1e-14);
  EXPECT_TRUE(Decimal(-1).sqrt().isNaN());
}

TEST(DecimalRounding, RoundsFractionsAndLeavesLargeValuesAlone) {
  struct Case {
    Decimal value;
    double floor, ceil, round, trunc;
  };
  // Halves round towards positive infinity, so -2.5 gives -2, where std::round would give -3. The
  // value 0.49999999999999994 must round to 0, although adding 0.5 to it in doubles gives exactly
  // 1. The 1e-400 rows would be zero as doubles, yet their ceil and floor must still be 1 and -1.
  const Case cases[] = {
      {Decimal(2.5), 2, 3, 3, 2},
      {Decimal(-2.5), -3, -2, -2, -2},
      {Decimal(2.4), 2, 3, 2, 2},
      {Decimal(-0.5), -1, 0, 0, 0},
      {Decimal(0.49999999999999994), 0, 1, 0, 0},
      {Decimal(0.05), 0, 1, 0, 0},
      {d("1e-400"), 0, 1, 0, 0},
      {d("-1e-400"), -1, 0, 0, 0},
      {Decimal(1234567.89), 1234567, 1234568, 1234568, 1234567},
      {Decimal(7), 7, 7, 7, 7},
      {Decimal(0), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string name = c.value.toString();
    EXPECT_EQ(c.value.floor().toNumber(), c.floor) << name;
    EXPECT_EQ(c.value.ceil().toNumber(), c.ceil) << name;
    EXPECT_EQ(c.value.round().toNumber(), c.round) << name;
    EXPECT_EQ(c.value.trunc().toNumber(), c.trunc) << name;
  }
  // From about 1e16 on, the mantissa has no digits left for a fraction, so rounding must return
  // the value itself and not go through a double, which could not hold 7e1000.
  for (const char* big : {"1.5e20", "-1.2345678901234567e16", "7e1000"}) {
    EXPECT_EQ(d(big).floor(), d(big)) << big;
    EXPECT_EQ(d(big).ceil(), d(big)) << big;
    EXPECT_EQ(d(big).round(), d(big)) << big;
  }
  EXPECT_EQ(d("Infinity").floor().toString(), "Infinity");
}

TEST(DecimalCompare, OrdersValuesOfEveryMagnitudeAndSign) {
  // Must stay strictly ascending, as the loops take the expected order from the positions alone.
  // Among negatives the larger exponent is the smaller value, and the 1e-400 entries would tie
  // with zero if they were compared as doubles.
  const std::vector<Decimal> ascending = {d("-Infinity"),     d("-1e1000"), d("-2e20"),  Decimal(-5),   d("-1e-5"),
                                          d("-1e-400"),       Decimal(0),   d("1e-400"), d("1e-5"),     Decimal(1),
                                          Decimal(1.0000001), d("1e20"),    d("1e1000"), d("1.5e1000"), d("Infinity")};
  for (size_t i = 0; i < ascending.size(); ++i) {
    for (size_t j = 0; j < ascending.size(); ++j) {
      int expected = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(ascending[i].cmp(ascending[j]), expected) << i << " vs " << j;
      EXPECT_EQ(ascending[i] < ascending[j], i < j);
      EXPECT_EQ(ascending[i] >= ascending[j], i >= j);
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
    }
  }
  EXPECT_EQ(Decimal::min(d("1e1000"), Decimal(3)).toNumber(), 3);
  EXPECT_EQ(Decimal::max(d("1e1000"), Decimal(3)).toString(), "1e+1000");
}

TEST(DecimalCompare, NaNIsUnordered) {
  Decimal nan = d("NaN");
  // cmp has no result for unordered, so it returns 0 here. A zero from cmp therefore does not mean
  // equal unless NaN has been ruled out; the operators do tell the difference.
  EXPECT_EQ(nan.cmp(Decimal(1)), 0);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < Decimal(1));
  EXPECT_FALSE(nan > Decimal(1));
  EXPECT_FALSE(Decimal(1) <= nan);
}

TEST(DecimalText, ToStringIsPlainBelow1e21AndExponentFormAbove) {
  struct Case {
    Decimal value;
    const char* expected;
  };
  // Plain digits are used from 1e-6 up to just below 1e21, the range in which JavaScript's
  // String() does the same. Missing places are filled with zeros: 1.23456789012345e15 has 15
  // digits and needs 16.
  const Case cases[] = {
      {Decimal(0), "0"},
      {Decimal(123), "123"},
      {Decimal(-0.25), "-0.25"},
      {Decimal(1e20), "100000000000000000000"},
      {Decimal(1e21), "1e+21"},
      {d("9007199254740991"), "9007199254740991"},
      {d("1.5e25"), "1.5e+25"},
      {d("-1.5e1000"), "-1.5e+1000"},
      {Decimal(1e-6), "0.000001"},
      {Decimal(1e-7), "1e-7"},
      {d("1.5e-6"), "0.0000015"},
      {d("-4.25e2"), "-425"},
      {d("3.14159e3"), "3141.59"},
      {d("1.23456789012345e15"), "1234567890123450"},
      {d("9.99999999999999e-1"), "0.999999999999999"},
      {d("1.2345678901234567e3"), "1234.5678901234567"},
      {d("2.5e-1000"), "2.5e-1000"},
      {d("1e9000000000000000"), "1e+9000000000000000"},
      {d("Infinity"), "Infinity"},
      {d("-Infinity"), "-Infinity"},
      {d("NaN"), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.toString(), c.expected);
}

// A stored amount is read and written at every load: its text must not creep.
TEST(DecimalText, PlainDigitsReadBackToTheSameText) {
  for (const char* text : {"06244613728759584164", "6244613728759585000", "12345678901234567890",
                           "99999999999999999999", "-31415926535897932384", "10000000000000001", "9007199254740993"}) {
    // The first conversion may round, as these texts have up to 20 digits. After that the text
    // must be stable and name the same Decimal as the original.
    const std::string once = d(text).toString();
    EXPECT_EQ(d(once.c_str()).toString(), once) << text;
    EXPECT_EQ(d(once.c_str()), d(text)) << text;
  }
  EXPECT_EQ(d("06244613728759584164").toString(), "6244613728759584000");
  EXPECT_EQ(d("-1.5e17").toString(), "-150000000000000000");
}

// toString lays out the plain range itself; it must give String() of the double the
// value names, byte for byte. The seed is new each run; set QWIB_SEED to replay one.
TEST(DecimalText, PlainTextIsStringOfTheNumberOnRandomValues) {
  const char* fixed = std::getenv("QWIB_SEED");
  const uint64_t seed = fixed != nullptr ? std::strtoull(fixed, nullptr, 10) : std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with QWIB_SEED=" + std::to_string(seed) + ")");
  // Sums and products can leave the plain range, as a product adds two exponents, and such values
  // are skipped. The count check below makes sure enough values were really compared.
  const decimal_check::PlainTextCheck r = decimal_check::checkPlainText(seed, 1000000);
  EXPECT_GT(r.checked, 900000);  // the generator stays in the plain range
  std::string shown;
  for (const std::string& row : r.shown) shown += "\n  " + row;
  EXPECT_EQ(r.mismatched, 0) << "of " << r.checked << " values:" << shown;
}

TEST(DecimalText, ToFixedPadsLargeIntegers) {
  EXPECT_EQ(Decimal(1234.5678).toFixed(2), "1234.57");
  // The double written as 1.005 lies slightly below it, so two places give 1.00 and not 1.01.
  EXPECT_EQ(Decimal(1.005).toFixed(2), "1.00");
  EXPECT_EQ(Decimal(0).toFixed(3), "0.000");
  EXPECT_EQ(Decimal(1e20).toFixed(1), "100000000000000000000.0");
  // Digits beyond the mantissa are filled with zeros, since the exact binary expansion of such a
  // double would show digits the Decimal never had.
  EXPECT_EQ(d("1.5e25").toFixed(2), "15000000000000000000000000.00");
  EXPECT_EQ(d("-2.5e22").toFixed(0), "-25000000000000000000000");
  EXPECT_EQ(d("1e30").toFixed(0), "1" + std::string(30, '0'));
  EXPECT_EQ(d("Infinity").toFixed(2), "Infinity");
}

TEST(DecimalText, ToFixedSpellsOutAtMostAHundredThousandIntegerDigits) {
  // Padding 1e15 zeros used to exhaust memory; past the bound the exponent form is given.
  EXPECT_EQ(d("1e100000").toFixed(1), "1" + std::string(100000, '0') + ".0");
  // Exponent 100000, a 1 followed by 100,000 zeros, is the last one spelled out. Past it the text
  // is the same as from toString, so the two places asked for do not appear.
  EXPECT_EQ(d("2.5e100001").toFixed(2), "2.5e+100001");
  EXPECT_EQ(d("-3e1000000000000000").toFixed(0), "-3e+1000000000000000");
}

TEST(DecimalText, ToExponentialCarriesTheMantissaRoundingIntoTheExponent) {
  struct Case {
    Decimal value;
    int places;
    const char* expected;
  };
  // Rounding can push the mantissa to ten: 9.9999 at two places becomes 10.00, which has to be
  // written as 1.00 with the exponent raised to 401. For negative exponents the same step goes
  // from -400 to -399.
  const Case cases[] = {
      {Decimal(1234567), 3, "1.235e+6"},
      {Decimal(1e6), 3, "1.000e+6"},
      {Decimal(0), 2, "0.00e+0"},
      {Decimal(0.00012345), 1, "1.2e-4"},
      {d("1.5e400"), 2, "1.50e+400"},
      {d("9.9999e400"), 2, "1.00e+401"},
      {d("-2.5e-400"), 1, "-2.5e-400"},
      {d("9.9996e-400"), 3, "1.000e-399"},
      {d("1e9000000000000000"), 3, "1.000e+9000000000000000"},
      {d("-Infinity"), 3, "-Infinity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.toExponential(c.places), c.expected) << c.value.toString();
  }
}

// Price of the next n items by adding them up one by one.
double geometricByHand(int n, double start, double ratio, int owned) {
  double total = 0;
  // The items already owned raise the first price: item i costs start * ratio^(owned + i).
  for (int i = 0; i < n; ++i) total += start * std::pow(ratio, owned + i);
  return total;
}

// The price grows by a fixed step for each item owned. Two items at start 10 and step 5 with 4
// owned cost 30 + 35 = 65, the figure checked exactly below.
double arithmeticByHand(int n, double start, double add, int owned) {
  double total = 0;
  for (int i = 0; i < n; ++i) total += start + add * (owned + i);
  return total;
}

TEST(DecimalSeries, SumsMatchAddingItemsOneByOne) {
  struct Case {
    int n;
    double start, step;
    int owned;
  };
  // The step serves as the ratio in the geometric sums and as the increment in the arithmetic
  // ones. The row with n = 0 gets a tolerance of zero, so an empty purchase must cost exactly
  // nothing.
  const Case cases[] = {{3, 10, 2, 0},       {1, 10, 2, 3}, {5, 1, 1.15, 10},
                        {12, 250, 1.07, 40}, {1, 5, 3, 0},  {0, 5, 3, 2}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Decimal::sumGeometricSeries(c.n, c.start, c.step, c.owned).toNumber(),
                geometricByHand(c.n, c.start, c.step, c.owned), 1e-12 * geometricByHand(c.n, c.start, c.step, c.owned))
        << c.n << " " << c.start << " " << c.step << " " << c.owned;
    EXPECT_DOUBLE_EQ(Decimal::sumArithmeticSeries(c.n, c.start, c.step, c.owned).toNumber(),
                     arithmeticByHand(c.n, c.start, c.step, c.owned));
  }
  EXPECT_EQ(Decimal::sumGeometricSeries(3, 10, 2, 0).toNumber(), 70);
  EXPECT_EQ(Decimal::sumArithmeticSeries(2, 10, 5, 4).toNumber(), 65);
  // A ratio of 1 needs its own case, because the closed form divides by ratio - 1. The price stays
  // flat: 4 * 5 = 20.
  EXPECT_EQ(Decimal::sumGeometricSeries(4, 5, 1, 7).toNumber(), 20);
  // The sum is (10^1000 - 1) / 9, too large for a double, so its logarithm is compared.
  EXPECT_NEAR(Decimal::sumGeometricSeries(1000, 1, 10, 0).log10(), 1000 - std::log10(9.0), 1e-9);
}

TEST(DecimalSeries, AffordIsTheLargestCountWhoseSumFits) {
  struct Case {
    double resources, start, step;
    int owned;
  };
  // The pairs 70 and 69.99, and 60 and 59, sit on either side of an exact total, where an error in
  // the logarithm or square root would shift the count by one.
  const Case cases[] = {{70, 10, 2, 0},         {69.99, 10, 2, 0},  {0, 10, 2, 0},
                        {9, 10, 2, 0},          {1e6, 15, 1.15, 0}, {1e6, 15, 1.15, 30},
                        {123456, 250, 1.07, 5}, {60, 10, 10, 0},    {59, 10, 10, 0}};
  for (const Case& c : cases) {
    int geometric = static_cast<int>(Decimal::affordGeometricSeries(c.resources, c.start, c.step, c.owned).toNumber());
    // Two checks fix the count from both sides: this many items fit the budget, and one more does
    // not.
    EXPECT_LE(geometricByHand(geometric, c.start, c.step, c.owned), c.resources)
        << "geometric " << c.resources << " " << c.start << " " << c.step << " " << c.owned;
    EXPECT_GT(geometricByHand(geometric + 1, c.start, c.step, c.owned), c.resources)
        << "geometric " << c.resources << " " << c.start << " " << c.step << " " << c.owned;
    int arithmetic =
        static_cast<int>(Decimal::affordArithmeticSeries(c.resources, c.start, c.step, c.owned).toNumber());
    EXPECT_LE(arithmeticByHand(arithmetic, c.start, c.step, c.owned), c.resources)
        << "arithmetic " << c.resources << " " << c.start << " " << c.step << " " << c.owned;
    EXPECT_GT(arithmeticByHand(arithmetic + 1, c.start, c.step, c.owned), c.resources)
        << "arithmetic " << c.resources << " " << c.start << " " << c.step << " " << c.owned;
  }
  // A budget equal to the total is enough: 10 + 20 + 40 = 70 buys three items.
  EXPECT_EQ(Decimal::affordGeometricSeries(70, 10, 2, 0).toNumber(), 3);
  EXPECT_EQ(Decimal::affordArithmeticSeries(60, 10, 10, 0).toNumber(), 3);
}

TEST(DecimalSeries, AffordHandlesHugeBudgetsAndFlatPrices) {
  // 1 + 10 + ... + 10^99 fits in 1e100, one more term does not.
  EXPECT_EQ(Decimal::affordGeometricSeries(d("1e100"), 1, 10, 0).toNumber(), 100);
  // Budget over price is 1e10, and n items cost 2^n - 1 times the price. 2^33 is about 8.6e9 and
  // fits, 2^34 is about 1.7e10 and does not.
  EXPECT_EQ(Decimal::affordGeometricSeries(d("1e1000"), d("1e990"), 2, 0).toNumber(), 33);
  // n (n + 1) / 2 <= 1e20.
  double n = Decimal::affordArithmeticSeries(1e20, 1, 1, 0).toNumber();
  EXPECT_LE(n * (n + 1) / 2, 1e20);
  EXPECT_GT((n + 1) * (n + 2) / 2, 1e20);
  // With ratio 1, or increment 0 in the next line, the general formulas would divide by zero. The
  // count is then budget over price, 20 / 5 = 4, whatever is already owned.
  EXPECT_EQ(Decimal::affordGeometricSeries(20, 5, 1, 3).toNumber(), 4);
  EXPECT_EQ(Decimal::affordArithmeticSeries(20, 5, 0, 3).toNumber(), 4);
}

}  // namespace
}  // namespace qwib
