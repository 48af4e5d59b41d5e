/*
 * Checks the random seed a page can be given in its address: the strict parsing of the text, and
 * that it is taken from the "seed" parameter.
 */
#include "game/platform/page_options.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_windows.h"

namespace qwib {
namespace {

TEST(PageOptions, SeedIsAPlainDecimalWithinSixtyFourBits) {
  struct Case {
    const char* text;
    std::optional<uint64_t> seed;
  } cases[] = {
      {"123", 123},
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},  // one past
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"1e3", std::nullopt},
  };
  // 99999999999999999999 has 20 digits, as many as the largest accepted value, so counting digits
  // is not enough to detect overflow. Text that fails gives no seed, never a partly read one: 12a
  // is not 12.
  for (const auto& c : cases) EXPECT_EQ(parseRandomSeed(c.text), c.seed) << c.text;
}

TEST(PageOptions, SeedComesFromTheSeedParameterOnly) {
  FakeWindows windows;
  EXPECT_EQ(pageRandomSeed(windows), std::nullopt);
  windows.setQueryParameter("source", "42");
  EXPECT_EQ(pageRandomSeed(windows), std::nullopt);
  windows.setQueryParameter("seed", "42");
  EXPECT_EQ(pageRandomSeed(windows), std::optional<uint64_t>(42));
}

}  // namespace
}  // namespace qwib
