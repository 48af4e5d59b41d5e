// The streaming writer gives JSON.stringify's text however its pieces fall across its
// buffer, and its audit names each unsafe number by the path it was written at.
#include "game/base/json_text_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/base/js_text.h"

namespace qwib {
namespace {

// Escapes, a control character, text outside ASCII and an ill-formed byte: every branch of the quoting.
const std::string kPiece = "ab\"c\\d\n\x01\xC3\xA9\xFF xyz";

// kPiece repeated, and the quoted form that repeating the short form's inside gives.
std::pair<std::string, std::string> repeated(int times) {
  const std::string once = js::quoteString(kPiece);
  std::string text;
  std::string quoted = "\"";
  for (int i = 0; i < times; ++i) {
    text += kPiece;
    quoted.append(once, 1, once.size() - 2);
  }
  return {text, quoted + "\""};
}

TEST(JsonTextWriter, LongStringsAreQuotedAsShortOnesAre) {
  for (int times : {1, 3, 60, 600, 6000}) {  // in the stack, in place, in its buffer, past it
    const auto [text, quoted] = repeated(times);
    EXPECT_EQ(js::quoteString(text), quoted) << times;
    std::string out;
    JsonTextWriter(out).string(text);
    EXPECT_EQ(out, quoted) << times;
  }
}

TEST(JsonTextWriter, ADocumentLargerThanItsBufferIsStringifysText) {
  Json doc = Json::object();
  Json& list = doc["list"] = Json::array();
  for (int i = 0; i < 3000; ++i) {
    list.push_back({{"k" + std::to_string(i), kPiece}, {"n", i + 0.25}, {"ok", i % 2 == 0}, {"none", nullptr}});
  }
  doc["long"] = repeated(6000).first;
  doc["7"] = "index keys first";
  std::string out;
  JsonTextWriter(out).json(doc);
  EXPECT_GT(out.size(), 100000u);
  EXPECT_EQ(out, js::stringify(doc));
}

class PathLog final : public JsonTextWriter::Audit {
 public:
  void unsafeNumber(std::string_view path, double) override { paths.emplace_back(path); }
  void tooDeep() override { throw std::runtime_error("too deep"); }
  std::vector<std::string> paths;
};

TEST(JsonTextWriter, TheAuditNamesEachUnsafeNumberByItsPath) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Json doc = Json::parse(R"({"a": [{"b": [1, 0]}, [[0]]], "c": {"d": {}}, "e": 0})");
  doc["a"][0]["b"][1] = nan;
  doc["a"][1][0].push_back(std::numeric_limits<double>::infinity());
  doc["c"]["d"]["x y"] = 9007199254740994.0;
  doc["e"] = 9007199254740991.0;  // the largest safe integer: not reported
  PathLog log;
  std::string out;
  JsonTextWriter(out, &log, "state", 16).json(doc);
  EXPECT_EQ(log.paths, (std::vector<std::string>{"state.a[0].b[1]", "state.a[1][0][1]", "state.c.d.x y"}));

  PathLog scalar;
  std::string one;
  JsonTextWriter(one, &scalar, "state", 16).number(nan);
  EXPECT_EQ(one, "null");
  EXPECT_EQ(scalar.paths, std::vector<std::string>{"state"});
}

}  // namespace
}  // namespace qwib
