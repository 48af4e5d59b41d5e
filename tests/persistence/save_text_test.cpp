/*
 * Checks the codec that turns save JSON into base64 save text and back, and the reader that
 * accepts either form. Expected texts come from a fixture file, so encoder and decoder are
 * compared with outside results and not merely with each other. Further tests cover ill-formed
 * UTF-8, the base64 rules, the size and depth limits and lone surrogates. Failures are compared by
 * the code that a SaveError carries as its message.
 */
#include "game/persistence/save_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/base/js_text.h"
#include "game/persistence/save_error.h"

namespace qwib {
namespace {

// Save texts made the browser's way (TextEncoder, btoa) by gen_codec_cases.mjs.
Json codecCases() {
  // The path starts at the source directory, so the test does not depend on the working directory
  // it is run from.
  std::ifstream in(std::string(QWIB_SOURCE_DIR) + "/tests/fixtures/codec/codec_cases.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// Gives the message of a SaveError, or a fixed text that matches no expected code, so a call that
// fails to throw shows up as a mismatch. Exceptions of other types pass through and fail the test.
std::string errorCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const SaveError& e) {
    return e.what();
  }
  return "no error";
}

TEST(SaveText, WritesAndReadsTheBrowsersSaveTexts) {
  const Json cases = codecCases();
  // Without a minimum the loop below would pass on an empty list.
  ASSERT_GE(cases.size(), 5u);
  for (const auto& c : cases) {
    const auto json = c["json"].get<std::string>();
    const auto encoded = c["encoded"].get<std::string>();
    SCOPED_TRACE(json.substr(0, 60));
    EXPECT_EQ(encodeSaveText(json), encoded);
    EXPECT_EQ(decodeSaveText(encoded), json);
    EXPECT_EQ(parseSaveJson(encoded), Json::parse(json));
    EXPECT_EQ(parseSaveJson(json), Json::parse(json)) << "the plain form is read as it is";
    // Just some of the cases carry the older form; it must decode to the same JSON text as the
    // current one.
    if (c.contains("legacy")) {
      EXPECT_EQ(decodeSaveText(c["legacy"].get<std::string>()), json);
      EXPECT_EQ(parseSaveJson(c["legacy"].get<std::string>()), Json::parse(json));
    }
  }
}

TEST(SaveText, RoundTripsEveryCharacter) {
  // The \x bytes sit at the edges of the UTF-8 lengths: U+10FFFF in four bytes, U+E000 in three,
  // U+0080 in two and U+007F in one.
  const std::string texts[] = {
      "",
      R"({"name":"Pombo 🐦🍿 ok"})",
      "{\"name\":\"\xEF\xBF\xBD replaced \xEF\xBF\xBD\"}",  // U+FFFD is text like any other
      "{\"edge\":\"\xF4\x8F\xBF\xBF \xEE\x80\x80 \xC2\x80 \x7F\"}",
      "{\"bom\":\"\xEF\xBB\xBF\"}",
  };
  for (const auto& t : texts) EXPECT_EQ(decodeSaveText(encodeSaveText(t)), t);
  EXPECT_EQ(decodeSaveText(encodeSaveText("\xEF\xBB\xBF{}")), "\xEF\xBB\xBF{}") << "a leading BOM is kept";
}

TEST(SaveText, LegacyTextWithLatin1FallsBackToCharacters) {
  // "é" scrambled one byte per character is not UTF-8 once unscrambled.
  const Json cases = codecCases();
  bool seen = false;
  for (const auto& c : cases) {
    const auto json = c["json"].get<std::string>();
    if (!c.contains("legacy") || json.find("\xC3\xA9") == std::string::npos) continue;
    // If both forms were equal, the decode below would take the ordinary path and prove nothing
    // about the older one.
    EXPECT_NE(c["legacy"], c["encoded"]);
    EXPECT_EQ(decodeSaveText(c["legacy"].get<std::string>()), json);
    // Fails the test if the fixture loses its last older text with an é, bytes C3 A9.
    seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST(SaveText, IllFormedUtf8IsWrittenAsReplacementCharacters) {
  // FF is one bad byte and gives one U+FFFD. ED A0 80 would be a surrogate, which UTF-8 forbids,
  // so its three bytes give three. E2 82 is the start of a character cut off by the end and gives
  // one. The literals are split because b and c are hex digits and would be read as part of the
  // escape.
  EXPECT_EQ(decodeSaveText(encodeSaveText("a\xFF"
                                          "b\xED\xA0\x80"
                                          "c\xE2\x82")),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "c\xEF\xBF\xBD");
}

TEST(SaveText, ReadsBase64ByTheBrowsersRules) {
  const std::string encoded = encodeSaveText(R"({"a":1,"b":"xy"})");
  std::string spaced;
  // Puts all five ASCII whitespace characters before characters 0, 7, 14 and so on, so the gaps
  // also fall inside groups of four.
  for (std::size_t i = 0; i < encoded.size(); ++i) spaced += std::string(i % 7 == 0 ? " \n\t\r\f" : "") + encoded[i];
  EXPECT_EQ(decodeSaveText(spaced), R"({"a":1,"b":"xy"})");
  std::string unpadded = encoded;
  while (unpadded.back() == '=') unpadded.pop_back();
  ASSERT_NE(unpadded, encoded) << "pick a text that needs padding";
  EXPECT_EQ(decodeSaveText(unpadded), R"({"a":1,"b":"xy"})");

  struct Bad {
    const char* text;
    const char* why;
  };
  // Padding may be left out whole but not in part: QQ would do, while QQ= has three characters and
  // is refused. QUJDR leaves a fifth character, whose 6 bits cannot fill a byte.
  const Bad bad[] = {
      {"{\"a\":1}", "JSON is not base64"}, {"QUJD*A==", "a character outside the alphabet"},
      {"QU=JD", "padding in the middle"},  {"QUJDR", "one character left over"},
      {"QUJD===", "too much padding"},     {"QQ=", "padding on a length that is not a multiple of 4"},
      {"QUJD-_", "the URL-safe alphabet"},
  };
  for (const auto& b : bad) {
    EXPECT_EQ(errorCode([&] { decodeSaveText(b.text); }), "save_text_invalid_base64") << b.why;
  }
}

TEST(SaveText, UnreadableTextsAreClearErrors) {
  struct Case {
    // Owns its text, since several cases are built from temporaries that a plain pointer would
    // outlive.
    std::string text;
    const char* code;
  };
  // One level over the limit and balanced, so depth is the one thing wrong with it.
  const std::string deep = std::string(kMaxSaveDepth + 1, '[') + std::string(kMaxSaveDepth + 1, ']');
  // Text that is neither JSON nor base64 is reported as bad JSON, not as bad base64. "not a save"
  // even is legal base64 once its spaces are skipped, and still ends in the same code.
  const Case cases[] = {
      {"", "save_json_invalid"},
      {"not a save", "save_json_invalid"},
      {R"({"saveVersion":3,)", "save_json_invalid"},
      {encodeSaveText(R"({"saveVersion":3,)"), "save_json_invalid"},
      {encodeSaveText("\x01\x02 binary"), "save_json_invalid"},
      {"{\"a\":NaN}", "save_json_invalid"},
      {deep, "save_json_too_deep"},
      {encodeSaveText("{\"a\":" + deep + "}"), "save_json_too_deep"},
      {"{\"a\":\"" + std::string(kMaxSaveTextBytes, 'x') + "\"}", "save_text_too_large"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorCode([&] { parseSaveJson(c.text); }), c.code) << c.text.substr(0, 40);
  }
  // The decoder applies the size limit on its own too, not just through parseSaveJson.
  EXPECT_EQ(errorCode([&] { decodeSaveText(std::string(kMaxSaveTextBytes + 4, 'A')); }), "save_text_too_large");
}

TEST(SaveText, LimitsLeaveRoomForRealSaves) {
  // Exactly at the depth limit, with brackets inside strings not counted.
  const std::string atLimit = "{\"k\":\"[[[[{{{{\",\"n\":" + std::string(kMaxSaveDepth - 1, '[') + "1" +
                              std::string(kMaxSaveDepth - 1, ']') + "}";
  // The object is one level and the arrays are kMaxSaveDepth - 1, which makes exactly the limit.
  // Counting the eight brackets inside the string would push it over.
  EXPECT_NO_THROW(parseSaveJson(atLimit));
  EXPECT_NO_THROW(parseSaveJson(encodeSaveText(atLimit)));
  // The escaped quote does not end the string, but the quote after the escaped backslash does. A
  // depth scan that misreads either one loses track of which brackets are real.
  const std::string escaped = R"({"k":"\"[[[\\","n":[[1]]})";
  EXPECT_EQ(parseSaveJson(escaped)["n"][0][0], 1);
}

TEST(SaveText, ReadsOwnTextsThatHoldLoneSurrogates) {
  // The writer escapes a lone surrogate as a browser does; the reader keeps the
  // save and makes that one character U+FFFD.
  Json state = {{"name",
                 "ab\xED\xA0\x80"
                 "c"},
                {"pair", "\xF0\x9F\x90\xA6"},
                {"text", "\\ud800"}};
  const std::string json = js::stringify(state);
  ASSERT_NE(json.find("\\ud800"), std::string::npos);
  const Json read = parseSaveJson(encodeSaveText(json));
  // The surrogate travels as one escape and so becomes one U+FFFD, unlike the same three raw bytes
  // given to the encoder, which become three.
  EXPECT_EQ(read["name"],
            "ab\xEF\xBF\xBD"
            "c");
  EXPECT_EQ(read["pair"], "\xF0\x9F\x90\xA6");
  EXPECT_EQ(read["text"], "\\ud800") << "an escaped backslash is not an escape";
}

}  // namespace
}  // namespace qwib
