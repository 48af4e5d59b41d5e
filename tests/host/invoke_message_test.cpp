/*
 * Checks the parser that turns a page's message text into a command, its arguments and a token,
 * and the comparison of that token with the channel's secret. Size and nesting are limited before
 * the JSON is parsed, and the tests probe each limit at its exact value and one past it. Parsing
 * and token checking are separate steps: a message with a wrong token still parses, and the caller
 * has to compare.
 */
#include "src/main/invoke_message.h"

#include <gtest/gtest.h>

namespace qwib::host {
namespace {

TEST(InvokeMessage, CommandAndArguments) {
  auto m = parseInvokeMessage(R"({"cmd":"log_runtime_failure","args":{"phase":"p","message":"m"}})");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m.value().command, "log_runtime_failure");
  EXPECT_EQ(m.value().args["phase"], "p");

  auto bare = parseInvokeMessage(R"({"cmd":"desktop_window_state"})");
  ASSERT_TRUE(bare.ok());
  // Missing arguments are accepted and stay null, so judging them is left to the command.
  EXPECT_TRUE(bare.value().args.is_null());
}

TEST(InvokeMessage, MalformedMessagesAreRefused) {
  for (const char* text : {"", "null", "[]", "{\"cmd\":3}", "{\"args\":{}}", "{\"cmd\":\"x\"", "not json"}) {
    EXPECT_FALSE(parseInvokeMessage(text).ok()) << text;
  }
  // Brackets inside texts are no nesting.
  std::string text = "{\"cmd\":\"x\",\"args\":{\"m\":\"" + std::string(100, '[') + "\"}}";
  EXPECT_TRUE(parseInvokeMessage(text).ok());
}

// A message of `depth` levels, the message object counting as one.
std::string nestedMessage(int depth) {
  // The message object is the first level, so depth 3 adds two brackets on each side. Depth must
  // be at least 2, since 1 would leave "args" without a value.
  return "{\"cmd\":\"x\",\"args\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// A message of exactly `bytes` bytes.
std::string messageOfSize(std::size_t bytes) {
  std::string head = R"({"cmd":"x","args":{"m":")";
  // The 3 stands for the closing quote and two braces. The head has 24 bytes, so a message of 100
  // bytes gets 73 letters: 24 + 73 + 3. Below 27 bytes the unsigned subtraction would wrap around.
  return head + std::string(bytes - head.size() - 3, 'a') + "\"}}";
}

TEST(InvokeMessage, SizeAndDepthLimits) {
  struct Case {
    std::string text;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {messageOfSize(kInvokeMessageLimit), nullptr},
      {messageOfSize(kInvokeMessageLimit + 1), "invoke message too large"},
      {messageOfSize(kInvokeMessageLimit + 1024 * 1024), "invoke message too large"},
      {nestedMessage(kInvokeNestingLimit), nullptr},
      {nestedMessage(kInvokeNestingLimit + 1), "invoke message nested too deeply"},
      {nestedMessage(100000), "invoke message nested too deeply"},
      // Too deep and never closed: refused before any parse.
      {"{\"cmd\":\"x\",\"args\":" + std::string(100000, '{'), "invoke message nested too deeply"},
  };
  for (const auto& c : cases) {
    auto m = parseInvokeMessage(c.text);
    // Only the size is printed, as some of these texts are huge, and error() is read only when the
    // parse was refused.
    ASSERT_EQ(m.ok(), c.error == nullptr) << c.text.size() << (m.ok() ? "" : ": " + m.error());
    if (c.error) EXPECT_EQ(m.error(), c.error) << c.text.size();
  }
}

TEST(InvokeMessage, LoneSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* escaped;
    const char* text;
  } cases[] = {
      {R"(a\ud83d)", "a\xEF\xBF\xBD"},  // a pair cut after its first half
      {R"(\ude00b)",
       "\xEF\xBF\xBD"
       "b"},                                    // a second half alone
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},  // a whole pair stays
      {R"(\\ud83d)", "\\ud83d"},                // an escaped backslash, no escape
      {R"(\ud83d\n)", "\xEF\xBF\xBD\n"},
  };
  for (const auto& c : cases) {
    // The cases are raw strings, so the parser receives the backslash escapes themselves and has
    // to decode them.
    auto m = parseInvokeMessage(std::string(R"({"cmd":"x","args":{"message":")") + c.escaped + "\"}}");
    ASSERT_TRUE(m.ok()) << c.escaped << ": " << m.error();
    EXPECT_EQ(m.value().args["message"], c.text) << c.escaped;
  }
}

TEST(InvokeMessage, OnlyTheChannelsSecretMatches) {
  std::string token = makeInvokeToken();
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(makeInvokeToken(), token);

  auto carried = parseInvokeMessage(R"({"token":")" + token + R"(","cmd":"x","args":{}})");
  ASSERT_TRUE(carried.ok());
  EXPECT_TRUE(invokeTokenMatches(carried.value().token, token));
  // No token, another type, a prefix, one digit off: refused. Nothing matches an empty secret.
  for (const std::string& text :
       {std::string(R"({"cmd":"x"})"), std::string(R"({"token":7,"cmd":"x"})"),
        R"({"token":")" + token.substr(0, 31) + R"(","cmd":"x"})",
        R"({"token":")" + token.substr(0, 31) + (token[31] == '0' ? "1" : "0") + R"(","cmd":"x"})"}) {
    auto m = parseInvokeMessage(text);
    // A missing or numeric token does not make the message malformed; the refusal comes from the
    // comparison. In the last text the final digit becomes "1" if it was "0" and "0" otherwise, so
    // it differs for every random token.
    ASSERT_TRUE(m.ok()) << text;
    EXPECT_FALSE(invokeTokenMatches(m.value().token, token)) << text;
  }
  EXPECT_FALSE(invokeTokenMatches("", ""));
}

}  // namespace
}  // namespace qwib::host
