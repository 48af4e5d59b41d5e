/*
 * Pins down how amounts given as doubles, texts, Decimals or JSON values become stored JSON,
 * bounded doubles and display text. Storing is the base rule: small amounts stay JSON numbers,
 * large ones become text, and the arithmetic and resource helpers are expected to return values in
 * that same form. The resource tests then write such values into a JSON object under keys that
 * either keep the full amount or clamp it. The formatting tests share two settings, scientific
 * notation and the locale formatter, that outlast a call, so their fixture resets both after each
 * test.
 */
#include "game/base/amounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/base/json.h"

namespace qwib {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// 2^53 - 1, up to which a double holds each whole number exactly. The tests expect it in two
// roles: the first amount stored as text, and the cap for bounded values.
constexpr double kMax = 9007199254740991.0;
const double kNaN = std::nan("");

// The expected side is Json and not a double, so a row also fails when the value is right but
// number and text are swapped: Json("7") is not equal to Json(7), while 42 and 42.0 are equal.
struct StoreCase {
  AmountArg value;
  Json expected;
};

TEST(ToStoredAmount, KeepsSafeNumbersAndWritesLargerOnesAsText) {
  // The switch to text sits between the first two rows: ...990 stays a number, ...991 does not.
  // The text 9007199254740991.7 must lose its fraction and not round up to ...992. Texts below
  // 1e21 are written with plain digits, so 1.5e16 becomes "15000000000000000", and digits beyond a
  // double's precision come out as zeros.
  const StoreCase cases[] = {
      {9007199254740990.0, 9007199254740990.0},
      {9007199254740991.0, "9007199254740991"},
      {1e25, "1e+25"},
      {1.5e16, "15000000000000000"},
      {0.5, 0.5},
      {123.7, 123.7},
      {"123.7", 123.7},
      {" 42 ", 42},
      {"9007199254740991.7", "9007199254740991"},
      {"12345678901234567890.5", "12345678901234567000"},
      {Decimal("1.5e25"), "1.5e+25"},
      {Decimal("2.5e1000"), "2.5e+1000"},
      {int64_t{7}, 7},
  };
  for (const StoreCase& c : cases) EXPECT_EQ(toStoredAmount(c.value), c.expected) << c.expected;
}

TEST(ToStoredAmount, TurnsInfinityIntoTheTopTextAndEverythingNotPositiveIntoZero) {
  // The top text "1e1000" has no plus sign, unlike the "1e+1000" an ordinary amount of that size
  // gives. It is no ceiling for finite amounts, since 2.5e1000 keeps its own text in the test
  // above. The exponent 9000000000000000 is still finite as a Decimal, one more parses to
  // Infinity, and both must end in the top text.
  const StoreCase cases[] = {
      {kInfinity, "1e1000"},
      {"Infinity", "1e1000"},
      {Decimal("Infinity"), "1e1000"},
      {"1e9000000000000000", "1e1000"},
      {"1e9000000000000001", "1e1000"},
      {-5, 0},
      {kNaN, 0},
      {-kInfinity, 0},
      {"", 0},
      {"   ", 0},
      {0, 0},
      {"-Infinity", 0},
      {"NaN", 0},
      {"-1e1000", 0},
      {"-1e9000000000000000", 0},
  };
  for (const StoreCase& c : cases) EXPECT_EQ(toStoredAmount(c.value), c.expected) << c.expected;
}

TEST(ToStoredAmount, ReadsJsonNumbersAndTextsAndZeroesTheRest) {
  // With exceptions turned off, a parse failure gives a discarded value, which the assertion below
  // catches. JSON null, booleans, objects and arrays count as zero, whereas a JSON text that is no
  // number throws, as the ToDecimal test checks.
  const Json values = Json::parse(R"([7, 2.5, "1e+30", "  9  ", null, true, {"a": 1}, [1], -3])", nullptr, false,
                                  /*ignore_comments=*/false);
  ASSERT_FALSE(values.is_discarded());
  const std::vector<Json> expected = {7, 2.5, "1e+30", 9, 0, 0, 0, 0, 0};
  // Stops the test on a length mismatch, because the loop uses the same index for both lists.
  ASSERT_EQ(values.size(), expected.size());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(toStoredAmount(values[i]), expected[i]) << values[i];
  }
}

TEST(ToStoredAmount, TextFormsReadBackAsTheSameAmount) {
  // Parsing may already round, as with the 18 digits of 123456789012345678. What is checked is
  // that storing loses nothing more, and that storing a stored value again changes nothing, so
  // repeated loads and saves cannot drift.
  for (const char* text : {"1.5e+25", "9007199254740991", "123456789012345678", "7.25e+999"}) {
    Json stored = toStoredAmount(text);
    EXPECT_EQ(toDecimal(stored), toDecimal(text)) << text;
    EXPECT_EQ(toStoredAmount(stored), stored) << text;
  }
}

TEST(ToDecimal, ConvertsEveryInputKind) {
  Decimal big("1e500");
  EXPECT_EQ(toDecimal(big), big);
  EXPECT_EQ(toDecimal(" 12 ").toNumber(), 12);
  EXPECT_EQ(toDecimal(std::string("1e3")).toNumber(), 1000);
  EXPECT_EQ(toDecimal(3).toNumber(), 3);
  EXPECT_EQ(toDecimal("").sign(), 0);
  // An infinite double reads as zero here, but the text "Infinity" further down stays infinite.
  // toStoredAmount differs again: it turns both into the top text.
  EXPECT_EQ(toDecimal(kInfinity).sign(), 0);
  EXPECT_EQ(toDecimal(-kInfinity).sign(), 0);
  EXPECT_EQ(toDecimal(kNaN).sign(), 0);
  EXPECT_EQ(toDecimal(Json()).sign(), 0);
  EXPECT_EQ(toDecimal(Json::array()).sign(), 0);
  // The cast makes this a null text pointer, which must count as zero like an empty text.
  EXPECT_EQ(toDecimal(static_cast<const char*>(nullptr)).sign(), 0);
  EXPECT_EQ(toDecimal("Infinity").toString(), "Infinity");
  EXPECT_THROW(toDecimal("abc"), DecimalParseError);
  EXPECT_THROW(toStoredAmount(Json("12 apples")), DecimalParseError);
}

TEST(ToClampedNumber, ClampsIntoZeroToCap) {
  struct Case {
    AmountArg value;
    double cap;
    double expected;
  };
  // Here an infinite double goes to the cap and not to zero as in toDecimal, while NaN and
  // negatives go to zero. The last row shows the default cap: 1e30 with the unusable cap 0 comes
  // back as kMax.
  const Case cases[] = {
      {kInfinity, 100, 100},
      {"Infinity", 100, 100},
      {kNaN, 100, 0},
      {-kInfinity, 100, 0},
      {-3, 100, 0},
      {0, 100, 0},
      {5, 3, 3},
      {3, 3, 3},
      {2.5, 3, 2.5},
      {"2.5", 3, 2.5},
      {"1e1000", 100, 100},
      {Decimal("1e30"), kMax, kMax},
      // A cap that is not a finite number above 0 is the default one.
      {5, 0, 5},
      {5, -1, 5},
      {5, kNaN, 5},
      {5, kInfinity, 5},
      {1e30, 0, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toClampedNumber(c.value, c.cap), c.expected) << c.expected << " cap " << c.cap;
  }
  EXPECT_EQ(toClampedNumber(1e30), kMax);
  EXPECT_EQ(toSafeNumber("1e20"), kMax);
  EXPECT_EQ(toSafeNumber(kInfinity), kMax);
  EXPECT_EQ(toSafeNumber(12.5), 12.5);
}

// The rows fit scale * log10((value + shift) / shift) + offset, so the shift also divides. For 90
// with shift 10 that is log10(100 / 10) = 1, and for 99 with shift 1 and scale 2 it is 2 *
// log10(100) = 4.
TEST(LogScale, ScalesTheLogarithmOfTheShiftedValue) {
  EXPECT_DOUBLE_EQ(logScale(99, 1, 2), 4);
  EXPECT_DOUBLE_EQ(logScale(99, 1, 2, 1), 5);
  EXPECT_DOUBLE_EQ(logScale(90, 10, 1), 1);
  // A shift of zero, below zero or NaN acts as 1: log10((9 + 1) / 1) = 1.
  EXPECT_DOUBLE_EQ(logScale(9, 0, 1), 1);
  EXPECT_DOUBLE_EQ(logScale(9, -10, 1), 1);
  EXPECT_DOUBLE_EQ(logScale(9, kNaN, 1), 1);
  // A negative value counts as zero, which leaves just the offset: 3 * log10(1) + 2 = 2.
  EXPECT_DOUBLE_EQ(logScale(-50, 1, 3, 2), 2);
  EXPECT_DOUBLE_EQ(logScale("1e1000", 1, 1), 1000);
  // The quotient 1e1000 / 1e10 = 1e990 is far beyond a double, so the logarithm has to be taken
  // before converting: 990 * 0.5 = 495.
  EXPECT_DOUBLE_EQ(logScale("1e1000", 1e10, 0.5), 495);
}

TEST(CompareAmounts, ComparesAcrossInputKinds) {
  struct Case {
    AmountArg a;
    AmountArg b;
    int expected;
  };
  // Signs are kept when comparing, although storing would turn both -1e1000 and -5 into zero. NaN
  // and the infinite double equal 0 because they read as zero, while the text "Infinity" ranks
  // above the largest finite exponent.
  const Case cases[] = {
      {1, 2, -1},
      {2, 1, 1},
      {5, "5", 0},
      {"1e1000", 1e300, 1},
      {Decimal("1e1000"), "1e+1000", 0},
      {"-1e1000", -5, -1},
      {9007199254740991.0, 9007199254740990.0, 1},
      {"", 0, 0},
      {kNaN, 0, 0},
      {kInfinity, 0, 0},
      {"Infinity", "1e9000000000000000", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(compareAmounts(c.a, c.b), c.expected);
}

TEST(AmountArithmetic, ReturnsStoredAmounts) {
  struct Case {
    Json result;
    Json expected;
  };
  // Negative results become zero after the operation, not before: -5 + 2 gives 0, where zeroing
  // the -5 first would give 2. The product of the two 1e5000000000000000 texts passes the exponent
  // limit, becomes Infinity and is stored as the top text. In the last row the 1 is too small to
  // change 1e30.
  const Case cases[] = {
      {addAmounts(1, 2), 3},
      {addAmounts(0.5, "0.25"), 0.75},
      {addAmounts("1e1000", 1), "1e+1000"},
      {addAmounts(9007199254740990.0, 1), "9007199254740991"},
      {addAmounts(1e308, 1e308), "2e+308"},
      {addAmounts(kInfinity, 1), 1},
      {addAmounts(-5, 2), 0},
      {multiplyAmounts(3, 2.5), 7.5},
      {multiplyAmounts(1e200, 1e200), "1e+400"},
      {multiplyAmounts("2e500", 0.5), "1e+500"},
      {multiplyAmounts("1e5000000000000000", "1e5000000000000000"), "1e1000"},
      {floorAmount(2.7), 2},
      {floorAmount("2.7"), 2},
      {floorAmount("1.5e20"), "150000000000000000000"},
      {floorAmount(-0.5), 0},
      {minAmount(3, "1e1000"), 3},
      {maxAmount(3, "1e1000"), "1e+1000"},
      {minAmount(-5, 3), 0},
      {maxAmount(Decimal(4), 4.5), 4.5},
      {subtractAmounts(10, 2.5), 7.5},
      {subtractAmounts(5, 5), 0},
      {subtractAmounts("1e1000", "1e999"), "9e+999"},
      {subtractAmounts("1e20", 1e20), 0},
      {subtractAmounts(1e30, 1), "1e+30"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.expected;
}

TEST(AmountArithmetic, SubtractingMoreThanThereIsGivesZeroEitherWay) {
  EXPECT_EQ(subtractAmounts(3, 5), Json(0));
  // Passing false as the last argument changes neither the zero for an overdraw nor the ordinary
  // difference 5 - 3 = 2.
  EXPECT_EQ(subtractAmounts(3, 5, false), Json(0));
  EXPECT_EQ(subtractAmounts("1e30", "1e31", false), Json(0));
  EXPECT_EQ(subtractAmounts(5, 3, false), Json(2));
}

class Resources : public ::testing::Test {
 protected:
  // Must begin as an object, since a default Json is null. The test framework builds a new fixture
  // for each test, so writes do not carry over.
  Json resources = Json::object();
};

TEST_F(Resources, BigKeysAreTheEightUnboundedCurrencies) {
  for (const char* key : {"popcorn", "goldenPopcorn", "echoPopcorn", "goldenFeathers", "sunflowerSeeds",
                          "monetariaMoneta", "twigs", "bruteOre"}) {
    EXPECT_TRUE(isBigResource(key)) << key;
  }
  // Keys match by exact spelling, so a capital letter or an empty key is not a big one.
  for (const char* key : {"wood", "fish", "Popcorn", ""}) EXPECT_FALSE(isBigResource(key)) << key;
}

TEST_F(Resources, BigKeysStoreAmountsAndBoundedKeysClamp) {
  EXPECT_EQ(setResource(resources, "popcorn", 1e30), Json("1e+30"));
  EXPECT_EQ(setResource(resources, "fish", 1e30), Json(kMax));
  EXPECT_EQ(setResource(resources, "shells", "Infinity"), Json(kMax));
  EXPECT_EQ(setResource(resources, "pearls", -5), Json(0));
  EXPECT_EQ(setResource(resources, "coins", "12.5"), Json(12.5));
  EXPECT_EQ(setResource(resources, "goldenPopcorn", kInfinity), Json("1e1000"));
  // The setters return the stored value, which could be right without any write, so the whole
  // record is compared as well.
  EXPECT_EQ(resources, Json::parse(R"({"popcorn": "1e+30", "fish": 9007199254740991,
      "shells": 9007199254740991, "pearls": 0, "coins": 12.5, "goldenPopcorn": "1e1000"})"));
}

TEST_F(Resources, ReadsNormaliseByTheKeyRuleAndMissingIsZero) {
  // Normalising happens on reading too, so a record holding values its keys should not have, such
  // as a huge text for "fish" or a negative count, still reads within the rules.
  resources = Json::parse(R"({"popcorn": "1.5e+40", "fish": "1e40", "twigs": -3, "bait": null})");
  EXPECT_EQ(getResource(resources, "popcorn"), Json("1.5e+40"));
  EXPECT_EQ(getResource(resources, "fish"), Json(kMax));
  EXPECT_EQ(getResource(resources, "twigs"), Json(0));
  EXPECT_EQ(getResource(resources, "bait"), Json(0));
  EXPECT_EQ(getResource(resources, "missing"), Json(0));
  EXPECT_EQ(getResource(Json(), "popcorn"), Json(0));
}

TEST_F(Resources, AddSpendAndHas) {
  EXPECT_EQ(addResource(resources, "popcorn", 5), Json(5));
  EXPECT_EQ(addResource(resources, "popcorn", "1e15"), Json(1000000000000005.0));
  EXPECT_TRUE(hasResource(resources, "popcorn", "1e15"));
  // This is 1000000000000006, one more than the 1000000000000005 held, so the comparison has to be
  // exact to the last digit.
  EXPECT_FALSE(hasResource(resources, "popcorn", "1.000000000000006e15"));
  // Amounts a double holds exactly subtract exactly, texts included.
  EXPECT_EQ(spendResource(resources, "popcorn", "1e15"), Json(5));
  EXPECT_EQ(addResource(resources, "popcorn", "1e30"), Json("1e+30"));
  // Nothing remains because the 5 was lost when 1e30 was added: the sum has more digits than the
  // mantissa keeps.
  EXPECT_EQ(spendResource(resources, "popcorn", "1e30"), Json(0));
  EXPECT_EQ(addResource(resources, "popcorn", 5), Json(5));
  // Spending never refuses: more than there is leaves zero.
  EXPECT_EQ(spendResource(resources, "popcorn", 8), Json(0));
  EXPECT_EQ(resources["popcorn"], Json(0));

  EXPECT_EQ(addResource(resources, "fish", kMax), Json(kMax));
  EXPECT_EQ(addResource(resources, "fish", 10), Json(kMax));
  EXPECT_TRUE(hasResource(resources, "fish", kMax));
  // The 10 added at the cap was dropped, so spending 1 leaves kMax - 1 and not kMax + 9.
  EXPECT_EQ(spendResource(resources, "fish", 1), Json(kMax - 1));

  EXPECT_TRUE(hasResource(resources, "missing", 0));
  EXPECT_FALSE(hasResource(resources, "missing", 0.1));
}

TEST_F(Resources, ReadsItsOwnStoredValueAsAnAmount) {
  resources["popcorn"] = "3e+25";
  // The argument refers to the very entry being written, so it has to be read before the entry is
  // replaced.
  EXPECT_EQ(setResource(resources, "popcorn", resources["popcorn"]), Json("3e+25"));
  EXPECT_EQ(addResource(resources, "popcorn", resources["popcorn"]), Json("6e+25"));
}

// The nest helpers use their own set of big keys. "wood" keeps 1e30 here and "popcorn" is clamped,
// while in the main record "popcorn" is the one that keeps it.
TEST_F(Resources, NestRecordHasTwigsAndWoodAsBigKeys) {
  EXPECT_EQ(setNestResource(resources, "wood", 1e30), Json("1e+30"));
  EXPECT_EQ(setNestResource(resources, "twigs", "2e400"), Json("2e+400"));
  EXPECT_EQ(setNestResource(resources, "popcorn", 1e30), Json(kMax));
  EXPECT_EQ(addNestResource(resources, "wood", "1e30"), Json("2e+30"));
  EXPECT_TRUE(hasNestResource(resources, "wood", "2e30"));
  EXPECT_FALSE(hasNestResource(resources, "wood", "2.1e30"));
  EXPECT_EQ(spendNestResource(resources, "wood", "1.5e30"), Json("5e+29"));
  EXPECT_EQ(spendNestResource(resources, "twigs", "1e500"), Json(0));
  EXPECT_EQ(addNestResource(resources, "moss", 4), Json(4));
  EXPECT_EQ(spendNestResource(resources, "moss", 1.5), Json(2.5));
  EXPECT_TRUE(hasNestResource(resources, "moss", 2.5));
}

class FormatNumber : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion ends the test early. An empty function brings back the
  // default number form.
  void TearDown() override {
    setScientificNotation(false);
    setLocaleNumberFormatter({});
  }
};

TEST_F(FormatNumber, ShowsLocaleDigitsSuffixesAndExponents) {
  struct Case {
    AmountArg value;
    int digits;
    const char* expected;
  };
  // Below a million, digits is a maximum and trailing zeros are dropped; with a suffix or exponent
  // it is an exact count. The last suffix ends at 1e102: 9.99e101 is 999 * 1e99 and shows as
  // 999.000DTg, while 1e102 takes the exponent form.
  const Case cases[] = {
      {999999.4, 3, "999,999.4"},
      {1e6, 3, "1.000M"},
      {1234567, 2, "1.23M"},
      {1e102, 3, "1.000e+102"},
      {kNaN, 3, "0"},
      {-kInfinity, 3, "0"},
      {"-Infinity", 3, "0"},
      {0, 3, "0"},
      {5000, 3, "5,000"},
      {0.1234, 3, "0.123"},
      {-1234.5, 3, "-1,234.5"},
      {1234.5, 0, "1,235"},
      {1e6, 0, "1M"},
      {-1500000, 3, "-1.500M"},
      {999e3, 3, "999,000"},
      {1e9, 3, "1.000B"},
      {12345678901234.0, 1, "12.3T"},
      {1e33, 3, "1.000Dc"},
      {"9.99e101", 3, "999.000DTg"},
      {"1e1000", 2, "1.00e+1000"},
      {Decimal("-3.5e200"), 1, "-3.5e+200"},
      {"  2500  ", 3, "2,500"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatNumber(c.value, c.digits), c.expected) << c.expected;
}

TEST_F(FormatNumber, InfinityShowsAsTheTopStoredAmount) {
  EXPECT_EQ(formatNumber(kInfinity), formatNumber("1e1000"));
  EXPECT_EQ(formatNumber("Infinity"), formatNumber("1e1000"));
  EXPECT_EQ(formatNumber(Decimal("Infinity"), 1), formatNumber("1e1000", 1));
  EXPECT_EQ(formatNumber(kInfinity), "1.000e+1000");
}

TEST_F(FormatNumber, RoundingUpToTheNextThousandTakesTheNextSuffix) {
  struct Case {
    double value;
    int digits;
    const char* expected;
  };
  // The suffix has to be chosen after rounding: 999999999.9 is 999.9999999 million, which rounds
  // to 1000.000 and so becomes 1.000B. Below a million at most three decimals count, so
  // 999999.9996 reaches 1M even when five or seven are asked for.
  const Case cases[] = {
      {999999999.9, 3, "1.000B"},
      {999999600, 3, "1.000B"},
      {-999999999.9, 3, "-1.000B"},
      {999999.9996, 3, "1.000M"},
      {-999999.9996, 3, "-1.000M"},
      {999999.5, 0, "1M"},
      {999999.9996, 5, "1.00000M"},
      {999999.9996, 7, "1.0000000M"},
      {9.9999999e101, 3, "1.000e+102"},
      {9.9999999e98, 3, "1.000DTg"},
      // Short of the boundary, the plain rules hold.
      {999999.4, 0, "999,999"},
      {999999.9994, 5, "999,999.999"},
      {999999.9994, 3, "999,999.999"},
      {999999499, 3, "999.999M"},
      {999499999, 1, "999.5M"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatNumber(c.value, c.digits), c.expected) << c.value << " at " << c.digits;
  }
}

TEST_F(FormatNumber, ScientificNotationReplacesSuffixesFromAMillion) {
  setScientificNotation(true);
  EXPECT_EQ(formatNumber(1e6), "1.000e+6");
  EXPECT_EQ(formatNumber(1234567, 2), "1.23e+6");
  EXPECT_EQ(formatNumber(5000), "5,000");
  EXPECT_EQ(formatNumber(999999.9996), "1.000e+6");
  EXPECT_EQ(formatNumber("1e1000"), "1.000e+1000");
  setScientificNotation(false);
  EXPECT_EQ(formatNumber(1e6), "1.000M");
}

TEST_F(FormatNumber, DefaultLocaleFormIsEnglishGrouping) {
  struct Case {
    double value;
    int digits;
    const char* expected;
  };
  // Asking for four decimals still shows at most three, so 0.0004 gives 0 and the half in 0.0005
  // goes up to 0.001. A negative value that rounds to zero keeps its sign.
  const Case cases[] = {
      {999999.4, 3, "999,999.4"},
      {123456.789, 3, "123,456.789"},
      {100, 3, "100"},
      {0.5, 3, "0.5"},
      {0.0004, 4, "0"},
      {0.0005, 4, "0.001"},
      {1.0005, 4, "1.001"},  // rounds the decimal text, not the binary value
      {999.9996, 4, "1,000"},
      {-0.0001, 3, "-0"},
      {-42, 0, "-42"},
      {1e-7, 3, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatNumber(c.value, c.digits), c.expected) << c.value << " at " << c.digits;
  }
}

TEST_F(FormatNumber, LocaleStepCanBeReplaced) {
  std::vector<double> seen;
  // The lambda refers to the local vector, so it must be removed before anything formats after
  // this test.
  setLocaleNumberFormatter([&seen](double x) {
    seen.push_back(x);
    return std::string("<local>");
  });
  EXPECT_EQ(formatNumber(1234.5678), "<local>");
  EXPECT_EQ(formatNumber(2e6), "2.000M");
  // One entry proves two things: the formatter receives the value already rounded to three
  // decimals, and 2e6 takes the suffix path without reaching it.
  EXPECT_EQ(seen, std::vector<double>{1234.568});
  setLocaleNumberFormatter({});
  EXPECT_EQ(formatNumber(1234.5678), "1,234.568");
}

TEST(FormatHoursMinutes, ShowsHoursOnlyFromAnHour) {
  struct Case {
    double seconds;
    const char* expected;
  };
  // Seconds are cut off, not rounded, and hours do not roll over into days: 90061 = 25 * 3600 + 61
  // gives 25h1m.
  const Case cases[] = {{59, "0m"},     {0, "0m"},        {60, "1m"},   {3599, "59m"},   {3600, "1h0m"},
                        {7322, "2h2m"}, {90061, "25h1m"}, {59.9, "0m"}, {3660.5, "1h1m"}};
  for (const Case& c : cases) EXPECT_EQ(formatHoursMinutes(c.seconds), c.expected) << c.seconds;
}

}  // namespace
}  // namespace qwib
