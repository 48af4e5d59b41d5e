// The app scheme's byte ranges for audio: one range is answered with 206 and its
// Content-Range, a range past the end with 416, and anything else with the whole file.
#include "src/app_context/byte_range.h"

#include <gtest/gtest.h>

namespace qwib::host {
namespace {

TEST(ByteRange, OneRangeIsServedAndEverythingElseGetsTheWholeFile) {
  struct Case {
    const char* header;  // null: no Range header
    int status;
    std::size_t offset, length;
    const char* contentRange;
  };
  const Case cases[] = {
      {nullptr, 200, 0, 1000, ""},
      {"bytes=0-", 206, 0, 1000, "bytes 0-999/1000"},  // what a media element asks first
      {"bytes=0-1", 206, 0, 2, "bytes 0-1/1000"},
      {"bytes=500-", 206, 500, 500, "bytes 500-999/1000"},  // a rewind or seek
      {"bytes=990-5000", 206, 990, 10, "bytes 990-999/1000"},
      {"bytes=-100", 206, 900, 100, "bytes 900-999/1000"},
      {"bytes=-5000", 206, 0, 1000, "bytes 0-999/1000"},
      {" bytes= 10 - 19 ", 206, 10, 10, "bytes 10-19/1000"},
      {"bytes=1000-", 416, 0, 0, "bytes */1000"},
      {"bytes=-0", 416, 0, 0, "bytes */1000"},
      {"bytes=0-1,5-6", 200, 0, 1000, ""},
      {"bytes=9-3", 200, 0, 1000, ""},
      {"items=0-1", 200, 0, 1000, ""},
      {"bytes=a-b", 200, 0, 1000, ""},
      {"bytes=-", 200, 0, 1000, ""},
      {"bytes=99999999999999999999-", 200, 0, 1000, ""},
      {"", 200, 0, 1000, ""},
  };
  for (const Case& c : cases) {
    const RangeAnswer a = answerRange(c.header ? std::optional<std::string_view>(c.header) : std::nullopt, 1000);
    const char* name = c.header ? c.header : "(none)";
    EXPECT_EQ(a.status, c.status) << name;
    EXPECT_EQ(a.offset, c.offset) << name;
    EXPECT_EQ(a.length, c.length) << name;
    EXPECT_EQ(a.contentRange, c.contentRange) << name;
  }
  // An empty file has no byte to give.
  EXPECT_EQ(answerRange("bytes=0-", 0).status, 416);
  EXPECT_EQ(answerRange(std::nullopt, 0).status, 200);
}

TEST(ByteRange, OnlyAudioTakesRanges) {
  EXPECT_TRUE(servesRanges("audio/mpeg"));
  EXPECT_TRUE(servesRanges("audio/ogg"));
  EXPECT_FALSE(servesRanges("text/html; charset=utf-8"));
  EXPECT_FALSE(servesRanges("application/wasm"));
}

}  // namespace
}  // namespace qwib::host
