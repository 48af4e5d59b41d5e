// The two white-space sets number texts and CSS or HTML texts are trimmed by: only C's
// holds \v, and neither holds a non-ASCII space.
#include "game/base/ascii.h"

#include <gtest/gtest.h>

#include <string_view>

namespace qwib {
namespace {

TEST(Ascii, TrimsItsOwnWhiteSpaceSetOnly) {
  struct Case {
    std::string_view text, ascii, html;
  };
  const Case cases[] = {
      {" \t\n\r\f12\f\r\n\t ", "12", "12"},
      {"\v12\v", "12", "\v12\v"},
      {"\u00a012", "\u00a012", "\u00a012"},
      {"1 2", "1 2", "1 2"},
      {" \v ", "", "\v"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimAsciiSpace(c.text), c.ascii) << c.text;
    EXPECT_EQ(trimHtmlSpace(c.text), c.html) << c.text;
  }
}

TEST(Ascii, WordCharactersAreLettersDigitsAndUnderscore) {
  for (char c : std::string_view("azAZ09_")) EXPECT_TRUE(isAsciiWordChar(c)) << c;
  for (char c : std::string_view("-.{} $\x80")) EXPECT_FALSE(isAsciiWordChar(c)) << c;
}

}  // namespace
}  // namespace qwib
