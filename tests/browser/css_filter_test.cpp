/*
 * These tests check that CSS filter strings parse into the expected steps and that applying them
 * gives the colours a browser gives. One test feeds parseCssFilter with good and bad strings and
 * compares functions and amounts. The other takes filters from a JSON table, parses each, runs
 * applyCssFilter in place on a copy of the shared input pixels and compares channel by channel.
 */
#include "game/browser/css_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/base/json.h"

namespace qwib {
namespace {

using F = CssFilter::Function;

// Amounts come out normalised: percentages become fractions (90% is 0.9) and angles become
// degrees, so -0.5turn is -180 and 100grad is 90. Empty parentheses on invert give 1.
TEST(CssFilter, ParsesTheColourFunctionsAsABrowserDoes) {
  struct Case {
    const char* text;
    std::vector<CssFilter::Step> steps;
  };
  const Case cases[] = {
      {"none", {}},
      {"  NONE ", {}},
      {"hue-rotate(34deg) saturate(1.28)", {{F::HueRotate, 34}, {F::Saturate, 1.28}}},
      {"sepia(90%)brightness(1.08)", {{F::Sepia, 0.9}, {F::Brightness, 1.08}}},
      {"hue-rotate(-0.5turn) hue-rotate(100grad) hue-rotate(0)",
       {{F::HueRotate, -180}, {F::HueRotate, 90}, {F::HueRotate, 0}}},
      {"invert() opacity( 50% ) grayscale(.5) contrast(1e1)",
       {{F::Invert, 1}, {F::Opacity, 0.5}, {F::Grayscale, 0.5}, {F::Contrast, 10}}},
      {"Brightness(0) INVERT(1)", {{F::Brightness, 0}, {F::Invert, 1}}},
  };
  for (const Case& c : cases) {
    auto parsed = parseCssFilter(c.text);
    ASSERT_TRUE(parsed) << c.text;
    ASSERT_EQ(parsed->steps.size(), c.steps.size()) << c.text;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(parsed->steps[i].function, c.steps[i].function) << c.text;
      EXPECT_NEAR(parsed->steps[i].amount, c.steps[i].amount, 1e-12) << c.text;
    }
  }
  // A bare 0 is accepted as an angle above, but a bare 10 is refused here. An unknown function, or
  // "none" next to another function, fails the whole string.
  for (const char* bad :
       {"", "saturate(-1)", "hue-rotate(10)", "hue-rotate(10%)", "saturate(1px)", "blur(2px)", "saturate(1",
        "saturate(1,2)", "drop-shadow(0 0 1px red)", "saturate(1.)", "sepia(x)", "url(#f)", "none saturate(1)"}) {
    EXPECT_FALSE(parseCssFilter(bad)) << bad;
  }
}

// The stored table holds what Chromium's canvas drew (tests/fixtures/gen_css_filter_cases.mjs).
TEST(CssFilter, GivesTheColoursChromiumComputes) {
  std::ifstream in(std::string(QWIB_SOURCE_DIR) + "/tests/fixtures/css_filter_cases.json");
  std::stringstream text;
  text << in.rdbuf();
  Json table = Json::parse(text.str());
  std::vector<uint8_t> input;
  for (const auto& px : table["input"])
    for (const auto& v : px) input.push_back(v.get<uint8_t>());
  // An empty table would let the loops below pass without comparing anything.
  ASSERT_GT(table["cases"].size(), 10u);
  int worst = 0;
  for (const auto& c : table["cases"]) {
    std::string filter = c["filter"].get<std::string>();
    auto parsed = parseCssFilter(filter);
    ASSERT_TRUE(parsed) << filter;
    // The filter writes over its buffer, so each case starts from a fresh copy.
    std::vector<uint8_t> got = input;
    // The count is in pixels, at four bytes each.
    applyCssFilter(*parsed, got.data(), got.size() / 4);
    size_t i = 0;
    for (const auto& px : c["expected"])
      for (const auto& v : px) {
        int diff = std::abs(int(got[i]) - v.get<int>());
        worst = std::max(worst, diff);
        // One step of difference per channel is tolerated; i / 4 and i % 4 turn the byte index
        // into pixel and channel.
        EXPECT_LE(diff, 1) << filter << " pixel " << i / 4 << " channel " << i % 4 << ": got " << int(got[i])
                           << ", Chromium " << v.get<int>();
        ++i;
      }
  }
  RecordProperty("worst_channel_difference", worst);
}

}  // namespace
}  // namespace qwib
