// A million random doubles: node writes what String(), toFixed(), toExponential()
// and Number() give (tests/fixtures/gen_random_number_text.mjs) and js_text must
// give the same. The seed is new each run; set QWIB_SEED to replay one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/js_text.h"

namespace qwib::js {
namespace {

constexpr int kRows = 1000000;
constexpr int kShownFailures = 10;

// Reads the hex digits as the bits of a double, not as its value: "3ff0000000000000" gives 1.0.
// The copy into a string is needed because strtoull reads up to a terminator, which a view into
// the row lacks.
double fromHex(std::string_view hex) {
  return __builtin_bit_cast(double, std::strtoull(std::string(hex).c_str(), nullptr, 16));
}

// The bits as 16 lower-case hex digits, padded with zeros. Comparing these texts instead of the
// doubles tells -0 from 0 and lets a NaN equal itself.
std::string hexOf(double x) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(__builtin_bit_cast(uint64_t, x)));
  return buf;
}

// Splits at tabs. The loop runs one past the end so that the last field is pushed too, and "a\t"
// gives "a" and "". The views point into the caller's line and die with it.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\t') {
      out.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

TEST(NumberTextRandomTest, AMillionDoublesMatchTheEngine) {
  const char* fixed = std::getenv("QWIB_SEED");
  const unsigned seed =
      fixed != nullptr ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
  const std::string command = "node " QWIB_SOURCE_DIR "/tests/fixtures/gen_random_number_text.mjs " +
                              std::to_string(seed) + " " + std::to_string(kRows);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with QWIB_SEED=" + std::to_string(seed) + ")");
  FILE* in = popen(command.c_str(), "r");
  ASSERT_NE(in, nullptr) << "cannot start node";

  int rows = 0;
  int failures = 0;
  // Counts every mismatch but reports only the first ten, so a broken conversion doesn't flood the
  // log; the count checked at the end still fails the test.
  auto fail = [&](const std::string& what) {
    if (++failures <= kShownFailures) ADD_FAILURE() << what;
  };
  // getline allocates this buffer and may move it as it grows, so the views of one row must not
  // outlive its pass of the loop.
  char* buffer = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  while ((length = getline(&buffer, &capacity, in)) > 0) {
    std::string_view line(buffer, static_cast<size_t>(length));
    if (line.back() == '\n') line.remove_suffix(1);
    const std::vector<std::string_view> f = fields(line);
    // A row holds the bits and the String() text, and may add six more fields: digits and
    // toFixed() text, digits and toExponential() text, then a text and the bits Number() gives for
    // it.
    if (f.size() != 2 && f.size() != 8) {
      fail("malformed row: " + std::string(line));
      continue;
    }
    ++rows;
    const double x = fromHex(f[0]);
    const std::string text = numberToString(x);
    if (text != f[1]) fail(std::string(f[0]) + ": String gave " + std::string(f[1]) + ", ours " + text);
    // String() reads back as the same double, but for -0, whose text is "0".
    if (hexOf(stringToNumber(f[1])) != hexOf(x == 0 ? 0.0 : x)) {
      fail("Number(\"" + std::string(f[1]) + "\") did not give " + std::string(f[0]));
    }
    if (f.size() == 2) continue;
    const int d = std::atoi(std::string(f[2]).c_str());
    if (toFixed(x, d) != f[3])
      fail(std::string(f[0]) + ": toFixed(" + std::string(f[2]) + ") gave " + std::string(f[3]) + ", ours " +
           toFixed(x, d));
    const int e = std::atoi(std::string(f[4]).c_str());
    if (toExponential(x, e) != f[5]) {
      fail(std::string(f[0]) + ": toExponential(" + std::string(f[4]) + ") gave " + std::string(f[5]) + ", ours " +
           toExponential(x, e));
    }
    if (hexOf(stringToNumber(f[6])) != f[7]) {
      fail("Number(\"" + std::string(f[6]) + "\") gave " + std::string(f[7]) + ", ours " + hexOf(stringToNumber(f[6])));
    }
  }
  std::free(buffer);
  // popen succeeds once the shell starts, so a missing node shows up only here, as a non-zero
  // status.
  const int status = pclose(in);
  EXPECT_EQ(status, 0) << "node failed";
  EXPECT_EQ(rows, kRows);
  EXPECT_EQ(failures, 0) << failures << " rows differ";
}

}  // namespace
}  // namespace qwib::js
