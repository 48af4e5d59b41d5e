// The tape a JsonTextWriter records plays back into the same text and audit, and a
// damaged tape is refused before it can unbalance the writer.
#include "game/base/json_tape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json_text_writer.h"

namespace qwib {
namespace {

// Keeps the path of each number the writer reports, in order, and marks NaN, so two runs can be
// compared as plain lists.
class TapeAuditLog final : public JsonTextWriter::Audit {
 public:
  void unsafeNumber(std::string_view path, double value) override {
    entries.push_back(std::string(path) + (std::isnan(value) ? " NaN" : ""));
  }
  // Throwing ends the write at once and lets a test see that the depth limit was reached.
  void tooDeep() override { throw std::runtime_error("too deep"); }
  std::vector<std::string> entries;
};

// The TapeTag constructor makes the writer record its calls as a tape in the string instead of
// JSON text.
std::string tapeOf(const Json& value) {
  std::string tape;
  JsonTextWriter writer(tape, JsonTextWriter::TapeTag{});
  writer.json(value);
  return tape;
}

TEST(JsonTape, PlaysBackTheTextAndTheAuditOfTheCalls) {
  Json value = Json::parse(R"({"b": [1, 2.5, "t\u00e9\"x", null, true, false, {}], "10": 1, "2": {"k": []}})");
  // The literal rounds to 9007199254740992, which is 2^53 and one past the largest safe integer,
  // so the audit reports it.
  value["big"] = 9007199254740993.0;
  // NaN has to be set after parsing, because JSON text cannot express it.
  value["b"][0] = std::numeric_limits<double>::quiet_NaN();
  std::string direct;
  TapeAuditLog directAudit;
  JsonTextWriter(direct, &directAudit, "state", 64).json(value);

  std::string replayed;
  TapeAuditLog replayAudit;
  JsonTextWriter writer(replayed, &replayAudit, "state", 64);
  replayJsonTape(tapeOf(value), writer);
  EXPECT_EQ(replayed, direct);
  EXPECT_EQ(replayAudit.entries, directAudit.entries);
  // Spelling the list out keeps the comparison above from passing with two empty logs.
  EXPECT_EQ(replayAudit.entries, (std::vector<std::string>{"state.b[0] NaN", "state.big"}));

  // A scalar is a whole tape too.
  std::string scalar;
  JsonTextWriter scalarWriter(scalar);
  replayJsonTape(tapeOf(Json("x")), scalarWriter);
  EXPECT_EQ(scalar, "\"x\"");
}

TEST(JsonTape, ADamagedTapeIsRefused) {
  const std::string good = tapeOf(Json::parse(R"({"a": [1, "two"]})"));
  struct Case {
    const char* name;
    std::string tape;
  };
  // Text lengths take four bytes, low byte first: FF FF FF 7F claims 2147483647 bytes where three
  // follow.
  const Case cases[] = {
      {"empty", ""},
      {"cut in a number", good.substr(0, good.find('n') + 4)},
      {"cut before its end", good.substr(0, good.size() - 1)},
      {"a text longer than the tape", std::string("s\xff\xff\xff\x7f", 5) + "abc"},
      {"an unknown tag", "?"},
      {"closes what it did not open", "O"},
      {"closes an array as an object", "aO"},
      {"a value with no key in an object", "oz O"},
      {"a key in an array", std::string("ak\x01\0\0\0xA", 9)},
      {"two values", "zz"},
      {"a key with no value", std::string("ok\x01\0\0\0xO", 9)},
  };
  // Each tape gets a fresh writer, so one refusal cannot affect the next case.
  for (const Case& c : cases) {
    std::string out;
    JsonTextWriter writer(out);
    EXPECT_THROW(replayJsonTape(c.tape, writer), JsonTapeError) << c.name;
  }
}

TEST(JsonTape, TheWritersDepthLimitStillHolds) {
  Json deep = 1;
  // Ten nested arrays against a limit of 5: the tape is recorded without that limit, and the
  // writer it is played into calls tooDeep, whose exception passes out through the replay.
  for (int i = 0; i < 10; ++i) deep = Json::array({deep});
  std::string out;
  TapeAuditLog audit;
  JsonTextWriter writer(out, &audit, "state", 5);
  EXPECT_THROW(replayJsonTape(tapeOf(deep), writer), std::runtime_error);
}

}  // namespace
}  // namespace qwib
