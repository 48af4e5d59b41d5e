/*
 * Pins saveFingerprint to fixed hex values and checks that it hashes UTF-16 code units, taken from
 * UTF-8 input, so that it agrees with fingerprints made over the browser's strings.
 */
#include "game/persistence/save_fingerprint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/base/json.h"

namespace qwib {
namespace {

TEST(SaveFingerprint, KnownValues) {
  EXPECT_EQ(saveFingerprint(""), "811c9dc59e3779b985ebca6bc2b2ae35");
  EXPECT_EQ(saveFingerprint("abc"), "1a47e90b585215dd8a1e82fb2f5b1965");
}

TEST(SaveFingerprint, HashesUtf16CodeUnitsAsTheBrowserDoes) {
  // Fingerprints computed over the browser's strings (gen_codec_cases.mjs): emoji
  // count as two surrogate units, other characters as one.
  std::ifstream in(std::string(QWIB_SOURCE_DIR) + "/tests/fixtures/codec/codec_cases.json");
  std::stringstream text;
  text << in.rdbuf();
  for (const auto& c : Json::parse(text.str())) {
    EXPECT_EQ(saveFingerprint(c["json"].get<std::string>()), c["fingerprint"]) << c["json"];
  }
}

TEST(SaveFingerprint, LoneSurrogateIsOneUnitNotAReplacement) {
  EXPECT_NE(saveFingerprint("\xED\xA0\x80"), saveFingerprint("\xEF\xBF\xBD"));
  EXPECT_EQ(saveFingerprint("\xED\xA0\xBD\xED\xB0\xA6"), saveFingerprint("\xF0\x9F\x90\xA6"))
      << "a pair written as two 3-byte halves is the same two units";
  // A byte that is never valid in UTF-8 counts as U+FFFD, while the lone surrogate above keeps a
  // value of its own.
  EXPECT_EQ(saveFingerprint("\xFF"), saveFingerprint("\xEF\xBF\xBD"));
}

}  // namespace
}  // namespace qwib
