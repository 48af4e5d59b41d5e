// Checks js_text against the engine's own output, recorded by
// tests/fixtures/gen_js_text_cases.mjs.
#include "game/base/js_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "game/base/utf8.h"

namespace qwib::js {
namespace {

// The fixture is read once, on the first call, and shared by the tests after it. Parsing runs with
// exceptions off, so a file that is absent or malformed gives a discarded value, which family()
// turns into a test failure instead of an uncaught throw.
const Json& cases() {
  static const Json loaded = [] {
    std::ifstream in(QWIB_SOURCE_DIR "/tests/fixtures/js_text_cases.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str(), nullptr, false);
  }();
  return loaded;
}

// Looks up one group of rows by name. A missing group records a failure and returns an empty
// array, so the caller's loop runs zero times but the test does not pass. The array is static
// because a reference to it is returned.
const Json& family(const char* name) {
  const Json& all = cases();
  EXPECT_TRUE(all.is_object()) << "fixture missing or malformed";
  static const Json empty = Json::array();
  if (!all.is_object() || !all.contains(name)) {
    ADD_FAILURE() << "fixture has no " << name;
    return empty;
  }
  return all.at(name);
}

// Doubles travel as the hex text of their 64 bits, since JSON numbers cannot hold NaN or the
// infinities. For example "3ff0000000000000" gives 1.0.
double fromBits(const Json& hex) {
  const uint64_t bits = std::strtoull(hex.get<std::string>().c_str(), nullptr, 16);
  return __builtin_bit_cast(double, bits);
}

uint64_t bitsOf(double x) { return __builtin_bit_cast(uint64_t, x); }

// Same double, -0 told apart from 0 and any NaN equal to any NaN.
void expectSameDouble(double expected, double actual, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
  } else {
    EXPECT_EQ(bitsOf(expected), bitsOf(actual))
        << what << ": expected " << numberToString(expected) << " got " << numberToString(actual);
  }
}

// UTF-16 code units to WTF-8: pairs become one 4-byte character, lone halves 3 bytes.
std::string wtf8(const Json& units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const auto u = units[i].get<uint32_t>();
    // A high half joins only with a low half right after it: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600, and the extra ++i steps over the half already used. With anything
    // else after it, the high half is written alone and the next unit gets its own turn.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
      const auto v = units[i + 1].get<uint32_t>();
      if (v >= 0xDC00 && v < 0xE000) {
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        ++i;
        continue;
      }
    }
    appendUtf8(out, u);
  }
  return out;
}

// Rows in "numbers" are objects that several tests share, each reading its own fields; rows in
// "strings" are plain pairs of bits and text.
TEST(JsTextTest, NumberToStringMatchesString) {
  for (const Json& row : family("numbers")) {
    EXPECT_EQ(row["string"], numberToString(fromBits(row["x"])));
  }
  for (const Json& row : family("strings")) {
    EXPECT_EQ(row[1], numberToString(fromBits(row[0]))) << "bits " << row[0];
  }
}

// Digits are written eight at a time; the joins must keep inner zeros (String() values from node).
TEST(JsTextTest, NumberToStringKeepsDigitsAcrossEightDigitGroups) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {{99999999, "99999999"},
                        {100000000, "100000000"},
                        {100000001, "100000001"},
                        {1000000000000001, "1000000000000001"},
                        {9007199254740991, "9007199254740991"},
                        {9007199254740992, "9007199254740992"},
                        {1e16, "10000000000000000"},
                        {12345678901234567.0, "12345678901234568"},
                        {1.2345678901234566e-7, "1.2345678901234566e-7"},
                        {100000000000000020000.0, "100000000000000020000"},
                        {1.0000000000000002, "1.0000000000000002"},
                        {5e-324, "5e-324"}};
  for (const Case& c : cases) EXPECT_EQ(numberToString(c.x), c.text);
}

// The eight-digit groups come from a quotient estimated through a double and then
// corrected: the integers at the group edges and all of uint64 must still be exact.
TEST(JsTextTest, WriteUnsignedIsExactAtGroupEdgesAndAcrossTheRange) {
  // A uint64 has at most 20 digits, so 24 bytes are enough. The returned value bounds the text, so
  // no terminating zero is needed in the buffer.
  auto text = [](uint64_t v) {
    char buf[24];
    return std::string(buf, writeUnsignedTo(buf, v));
  };
  for (uint64_t v : {uint64_t{0}, uint64_t{7}, uint64_t{99999999}, uint64_t{100000000}, uint64_t{199999999},
                     uint64_t{9999999999999999}, uint64_t{10000000000000000}, uint64_t{10000000099999999},
                     uint64_t{9007199254740993}, uint64_t{9999999999999999999u}, uint64_t{10000000000000000000u},
                     uint64_t{18446744073709551615u}, uint64_t{18446744000000000000u}}) {
    EXPECT_EQ(text(v), std::to_string(v));
  }
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 200000; ++i) {
    // The random shift of 0 to 63 bits spreads the values over all lengths. Without it nearly
    // every value would have 19 or 20 digits and the short forms would hardly be tried.
    const uint64_t v = rng() >> (rng() % 64);
    // Multiples of 10^8 and their neighbours, where an estimate that is one off shows.
    const uint64_t edge = (v / 100000000) * 100000000 - (i % 3 == 0 ? 1 : 0);
    // ASSERT stops at the first mismatch; a broken writer could otherwise report up to 400,000
    // failures.
    ASSERT_EQ(text(v), std::to_string(v));
    // For v below 100000000 the multiple is 0, and on every third step the subtraction wraps to
    // 18446744073709551615, which is still a valid input with an exact text.
    ASSERT_EQ(text(edge), std::to_string(edge));
  }
}

// Each entry of "fixed" is a pair of digit count and expected text. The "ties" rows carry one
// digit count each, beside the bits of x, so the exact double is tested and not a decimal reading
// of it.
TEST(JsTextTest, ToFixedMatchesEngine) {
  for (const Json& row : family("numbers")) {
    const double x = fromBits(row["x"]);
    for (const Json& c : row["fixed"]) {
      EXPECT_EQ(c[1], toFixed(x, c[0].get<int>())) << row["string"] << ".toFixed(" << c[0] << ")";
    }
  }
  for (const Json& row : family("ties")) {
    EXPECT_EQ(row["fixed"], toFixed(fromBits(row["x"]), row["digits"].get<int>()))
        << "bits " << row["x"] << " digits " << row["digits"];
  }
}

// Laid out like the toFixed test, with "expTies" holding the rows that have a digit count of their
// own.
TEST(JsTextTest, ToExponentialMatchesEngine) {
  for (const Json& row : family("numbers")) {
    const double x = fromBits(row["x"]);
    for (const Json& c : row["exponential"]) {
      EXPECT_EQ(c[1], toExponential(x, c[0].get<int>())) << row["string"] << ".toExponential(" << c[0] << ")";
    }
  }
  for (const Json& row : family("expTies")) {
    EXPECT_EQ(row["exponential"], toExponential(fromBits(row["x"]), row["digits"].get<int>()))
        << "bits " << row["x"] << " digits " << row["digits"];
  }
}

// The expected result is kept as bits because the sign of zero counts: Math.round(-0.2) is -0,
// which a plain == would accept as 0.
TEST(JsTextTest, MathRoundMatchesEngine) {
  for (const Json& row : family("numbers")) {
    expectSameDouble(fromBits(row["round"]), mathRound(fromBits(row["x"])),
                     "Math.round(" + row["string"].get<std::string>() + ")");
  }
}

// Results are compared through expectSameDouble because Number() gives NaN for text that is no
// number, and NaN never equals itself.
TEST(JsTextTest, StringToNumberMatchesNumber) {
  for (const Json& row : family("numberRows")) {
    const auto text = row[0].get<std::string>();
    expectSameDouble(fromBits(row[1]), stringToNumber(text), "Number(\"" + text + "\")");
  }
}

// Both conversions wrap modulo 2^32 and differ only in how the top bit is read: 4294967295 gives
// -1 for |0 and 4294967295 for >>>0.
TEST(JsTextTest, IntegerConversionsMatchBitOperators) {
  for (const Json& row : family("numbers")) {
    const double x = fromBits(row["x"]);
    EXPECT_EQ(row["int32"].get<int32_t>(), toInt32(x)) << row["string"] << "|0";
    EXPECT_EQ(row["uint32"].get<uint32_t>(), toUint32(x)) << row["string"] << ">>>0";
  }
  for (const Json& row : family("toInt")) {
    const double x = fromBits(row[0]);
    EXPECT_EQ(row[1].get<int32_t>(), toInt32(x)) << "bits " << row[0];
    EXPECT_EQ(row[2].get<uint32_t>(), toUint32(x)) << "bits " << row[0];
  }
  for (const Json& row : family("imul")) {
    EXPECT_EQ(row[2].get<int32_t>(), imul(row[0].get<int32_t>(), row[1].get<int32_t>())) << row;
  }
  for (const Json& row : family("shifts")) {
    EXPECT_EQ(row[2].get<uint32_t>(), unsignedShiftRight(row[0].get<int32_t>(), row[1].get<unsigned>())) << row;
  }
}

// Property order depends on this answer: keys such as "10" are listed first in ascending order,
// while "01" is an ordinary string key.
TEST(JsTextTest, ArrayIndexKeysMatchPropertyOrder) {
  for (const Json& row : family("arrayIndexKeys")) {
    EXPECT_EQ(row[1].get<bool>(), isArrayIndexKey(row[0].get<std::string>())) << row[0];
  }
}

// Inputs are stored as code units or byte values, because lone surrogates and invalid UTF-8 cannot
// be relied on to survive as text in the fixture.
TEST(JsTextTest, QuoteStringMatchesStringify) {
  for (const Json& row : family("quotes")) {
    EXPECT_EQ(row["json"], quoteString(wtf8(row["units"]))) << row["units"];
  }
  // Invalid UTF-8 is repaired as a decoder would repair it before stringifying.
  for (const Json& row : family("bytes")) {
    std::string text;
    for (const Json& b : row["bytes"]) text.push_back(static_cast<char>(b.get<int>()));
    EXPECT_EQ(row["json"], quoteString(text)) << row["bytes"];
    // stringify must repair a string value in the same way as quoteString does.
    EXPECT_EQ(row["json"], stringify(Json(text))) << row["bytes"];
  }
}

TEST(JsTextTest, StringifyMatchesEngine) {
  for (const Json& row : family("stringify")) {
    const auto text = row["text"].get<std::string>();
    const Json parsed = Json::parse(text, nullptr, false);
    // Without this check a text the parser rejects would go on to stringify as a discarded value.
    ASSERT_FALSE(parsed.is_discarded()) << text;
    EXPECT_EQ(row["json"], stringify(parsed, row["indent"].get<int>())) << text << " indent " << row["indent"];
  }
}

// Values a JSON text cannot carry into the parser.
TEST(JsTextTest, StringifyWritesNonFiniteAndForeignValuesAsNull) {
  const double inf = std::numeric_limits<double>::infinity();
  Json v = Json::array({std::nan(""), inf, -inf, -0.0, Json::binary({1, 2})});
  EXPECT_EQ("[null,null,null,0,null]", stringify(v));
  // A NaN member keeps its key and becomes null; it is not dropped from the object.
  EXPECT_EQ("{\"x\":null}", stringify(Json{{"x", std::nan("")}}));
}

// The halves D83D and DE00 are ED A0 BD and ED B8 80 as separate sequences, and must come out as
// the four bytes F0 9F 98 80. EF BF BD is U+FFFD, the replacement character.
TEST(JsTextTest, SurrogateHalvesInSeparateSequencesFormOneCharacter) {
  // U+1F600 as two 3-byte halves reads as the character a UTF-16 string holds.
  EXPECT_EQ("\"\xF0\x9F\x98\x80\"", quoteString("\xED\xA0\xBD\xED\xB8\x80"));
  // A cut-off half is not a surrogate: each byte is replaced.
  EXPECT_EQ("\"a\xEF\xBF\xBD\xEF\xBF\xBD\"", quoteString("a\xED\xA0"));
}

TEST(JsTextTest, StringifyHandlesDeepNesting) {
  Json v = 1;
  // Each pass wraps the previous value in a one-element array, so the text is 500 opening
  // brackets, the 1 and 500 closing ones.
  for (int i = 0; i < 500; ++i) v = Json::array({v});
  const std::string out = stringify(v);
  EXPECT_EQ(std::string(500, '[') + "1" + std::string(500, ']'), out);
}

}  // namespace
}  // namespace qwib::js
