#include "src/main/failure_log.h"

#include <gtest/gtest.h>

#include "src/main/utf8_text.h"

namespace qwib::host {
namespace {

TEST(FailureLog, OneEntryWithPhaseAndMessage) {
  EXPECT_EQ(formatRuntimeFailure("logic", "TypeError: x"), "[Qwib] logic failed: TypeError: x\n");
  EXPECT_EQ(formatRuntimeFailure("", ""), "[Qwib]  failed: \n");
}

TEST(FailureLog, CutsCountUnicodeScalarsNotBytes) {
  std::string phase(40, 'p');
  std::string line = formatRuntimeFailure(phase, "m");
  EXPECT_EQ(line, "[Qwib] " + std::string(32, 'p') + " failed: m\n");

  // 5000 two-byte characters: 4096 characters remain, none split.
  std::string message;
  for (int i = 0; i < 5000; ++i) message += "\xC3\xA9";
  std::string cut = formatRuntimeFailure("render", message);
  std::string expected = "[Qwib] render failed: ";
  for (int i = 0; i < 4096; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(cut, expected + "\n");

  // Four-byte characters in the phase count once each.
  std::string emoji;
  for (int i = 0; i < 33; ++i) emoji += "\xF0\x9F\x90\xA6";
  EXPECT_EQ(cutToScalars(emoji, 32).size(), 32u * 4);
}

TEST(FailureLog, PageCannotForgeLinesOrDriveTheTerminal) {
  struct Case {
    const char* phase;
    const char* message;
    const char* line;
  } cases[] = {
      // A stack trace keeps its lines, indented under the entry.
      {"startup", "Error: boom\n    at a (x.js:1)\n[Steam] Initialised successfully - App ID 1",
       "[Qwib] startup failed: Error: boom\n        at a (x.js:1)\n    [Steam] Initialised successfully - App ID 1\n"},
      // The phase is one line.
      {"logic\n[Qwib] x", "m", "[Qwib] logic\\u000A[Qwib] x failed: m\n"},
      // Escapes, carriage returns, tabs and other controls are shown, not sent.
      {"render", "\x1b[2J\rhidden\tx\x7f", "[Qwib] render failed: \\u001B[2J\\u000Dhidden\\u0009x\\u007F\n"},
      {"p",
       "c1:\xC2\x9B"
       "31m",
       "[Qwib] p failed: c1:\\u009B31m\n"},
      // Bytes that are no UTF-8 become U+FFFD.
      {"p", "bad\xFF", "[Qwib] p failed: bad\xEF\xBF\xBD\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatRuntimeFailure(c.phase, c.message), c.line);
  }
}

}  // namespace
}  // namespace qwib::host
