// Numbers past the largest double read as the browser reads them, and a text that only the stand-in
// rewrite could read stays bounded.
#include "game/base/json_browser_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qwib {
namespace {

TEST(JsonBrowserRead, OverflowingNumbersReadAsInfinityAndTheRestAsWritten) {
  struct Case {
    const char* text;
    const char* path;
    double expected;
  };
  const Case cases[] = {
      {R"({"a":1e400})", "/a", INFINITY},
      {R"({"a":-1E+400})", "/a", -INFINITY},
      {R"({"a":[1e400,2.5,-1e999]})", "/a/1", 2.5},
      {R"({"a":[1e400,2.5,-1e999]})", "/a/2", -INFINITY},
      {R"({"s":"1e400","n":1e400})", "/n", INFINITY},
  };
  for (const Case& c : cases) {
    const Json value = parseJsonReadingOverflow(c.text);
    ASSERT_FALSE(value.is_discarded()) << c.text;
    EXPECT_EQ(value.at(Json::json_pointer(c.path)).get<double>(), c.expected) << c.text << " " << c.path;
  }
  // A text string that looks like an overflowing number stays text.
  EXPECT_EQ(parseJsonReadingOverflow(R"({"s":"1e400","n":1e400})")["s"], "1e400");
  EXPECT_TRUE(parseJsonReadingOverflow(R"({"a":1e400,})").is_discarded());
  EXPECT_TRUE(parseJsonReadingOverflow("not json").is_discarded());
}

TEST(JsonBrowserRead, ALongLiteralBesideManyOverflowingOnesIsRefusedNotGrown) {
  // One 100,000-digit literal and 10,000 overflowing ones: stand-ins of that length would make a
  // gigabyte of text.
  std::string text = "[0." + std::string(100000, '1');
  for (int i = 0; i < 10000; ++i) text += ",1e999";
  text += "]";
  EXPECT_TRUE(parseJsonReadingOverflow(text).is_discarded());
}

}  // namespace
}  // namespace qwib
