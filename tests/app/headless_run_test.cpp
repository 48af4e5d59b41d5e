// qwib-headless runs the game itself: --advance moves the game clock through
// advanceTime on the fake browser, --text prints render_game_to_text.
#include "game/app/headless/headless_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/base/json.h"

namespace qwib {
namespace {

// The build must define QWIB_SOURCE_DIR as a string literal; the fixture is then found from any
// working directory.
const std::string kSave = std::string(QWIB_SOURCE_DIR) + "/tests/fixtures/codec/small_save.json";

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Captures both streams, so a test can parse the output and still show the error text when the
// exit code is wrong.
Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = runHeadless(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(Headless, AdvanceRunsTheGameClock) {
  // Both runs start at the same --now, so the differences between them come from --advance alone.
  const Outcome loaded = run({"--now", "1700000500000", kSave});
  const Outcome advanced = run({"--now", "1700000500000", "--advance", "1000", kSave});
  ASSERT_EQ(loaded.code, 0) << loaded.err;
  ASSERT_EQ(advanced.code, 0) << advanced.err;
  const Json before = Json::parse(loaded.out);
  const Json after = Json::parse(advanced.out);
  // The 1000 ms asked for add 0.96 s of playTime, not a full second, so the expected value cannot
  // be read off the argument.
  EXPECT_NEAR(after["playTime"].get<double>() - before["playTime"].get<double>(), 0.96, 1e-9);
  EXPECT_EQ(after["resources"], before["resources"]);
  // The same time gives the same run.
  EXPECT_EQ(run({"--now", "1700000500000", "--advance", "1000", kSave}).out, advanced.out);
}

TEST(Headless, TextPrintsTheSnapshot) {
  const Outcome text = run({"--now", "1700000500000", "--advance", "500", "--text", "--default"});
  ASSERT_EQ(text.code, 0) << text.err;
  const Json snapshot = Json::parse(text.out);
  EXPECT_EQ(snapshot["modes"]["isRunning"], true);
  EXPECT_EQ(snapshot["map"]["id"], 0);
  EXPECT_EQ(snapshot["player"]["x"], 528);
}

TEST(Headless, BadDurationsAreRefused) {
  // The three fail for different reasons: not a number, below zero, and too large.
  for (const char* bad : {"soon", "-5", "1e12"}) {
    const Outcome r = run({"--advance", bad, "--default"});
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("--advance needs"), std::string::npos) << bad;
  }
  // With no value after it, the flag gives the same exit code.
  EXPECT_EQ(run({"--advance"}).code, 2);
}

}  // namespace
}  // namespace qwib
