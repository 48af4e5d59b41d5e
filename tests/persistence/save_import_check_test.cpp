/*
 * Runs a table of texts through isImportableSaveText. A readable record passes with both sections
 * and two usable numbers; text that does not look like JSON even after decoding passes too and is
 * left to the parse, unless the check is told not to be lenient.
 */
#include "game/persistence/save_import_check.h"

#include <gtest/gtest.h>

#include <string>

#include "game/persistence/save_text.h"

namespace qwib {
namespace {

TEST(SaveImportCheck, OnlyTextsShapedLikeASavePass) {
  const std::string save = R"({"resources":{},"player":{},"saveVersion":14,"playTime":3})";
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "{\"a\":";
  struct Case {
    const char* name;
    std::string text;
    bool importable;
  };
  // 1e999 is too large for a double and must not count, so that row has only saveVersion left as a
  // number. In the last row the spaces and the save together come to kMaxImportBytes + 1.
  const Case cases[] = {
      {"plain save", save, true},
      {"scrambled save", encodeSaveText(save), true},
      {"padded save", "  \n" + save + "\n", true},
      {"one section only", R"({"resources":{},"playTime":3,"saveVersion":1})", false},
      {"one number only", R"({"resources":{},"player":{},"playTime":3})", false},
      {"numbers as text", R"({"resources":{},"player":[],"playTime":"3","evolutionCount":" 2 "})", true},
      {"non-finite number", R"({"resources":{},"player":{},"playTime":1e999,"saveVersion":14})", false},
      {"empty text", "   ", false},
      {"empty record", "{}", false},
      {"not JSON", "{\"resources\":", false},
      {"too deep", deep, false},
      {"neither JSON nor decodable: the parse decides", "@@@ not a save", true},
      {"base64 of junk: the parse decides", encodeSaveText("hello"), true},
      {"over the limit", std::string(kMaxImportBytes - save.size() + 1, ' ') + save, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isImportableSaveText(c.text), c.importable) << c.name;
  EXPECT_FALSE(isImportableSaveText("@@@ not a save", /*lenient=*/false));
}

}  // namespace
}  // namespace qwib
