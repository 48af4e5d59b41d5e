// formatNumber against the table the browser test also checks in the page, so
// the native and the WebAssembly builds are held to the same texts.
#include <gtest/gtest.h>

#include <fstream>

#include "game/base/amounts.h"
#include "game/base/json.h"

namespace qwib {
namespace {

TEST(FormatNumberInBothBuilds, SharedTable) {
  std::ifstream in(QWIB_SOURCE_DIR "/tests/fixtures/format_number_cases.json");
  ASSERT_TRUE(in);
  Json cases = Json::parse(in);
  for (const Json& row : cases) {
    setScientificNotation(row.value("scientific", false));
    EXPECT_EQ(formatNumber(row.at("value"), row.value("digits", 3)), row.at("expected").get<std::string>())
        << row.dump();
  }
  setScientificNotation(false);
}

}  // namespace
}  // namespace qwib
