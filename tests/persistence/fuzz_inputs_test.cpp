// Every input that once crashed the loader fuzz target (tests/fuzz/crashes), replayed
// natively through the fuzz target's own checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/fuzz/load_checks.h"

namespace qwib {
namespace {

TEST(FuzzCrashInputs, EachLoadsNormalisesAndWritesBackCleanly) {
  const std::filesystem::path dir = std::filesystem::path(QWIB_SOURCE_DIR) / "tests/fuzz/crashes";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++inputs;
    const auto fault = fuzz::checkStoredInput(text.str());
    EXPECT_FALSE(fault) << entry.path().filename() << ": " << (fault ? fault->what + "\n" + fault->detail : "");
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace qwib
