// The rods' draw table: a row for every rod in the rods' list order, colours the canvas can
// read, and the simple rod's look for an id it does not know.
#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

#include "game/data/rod_looks.h"

namespace qwib {
namespace {

bool isHexColour(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return false;
  for (char c : s.substr(1))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

TEST(RodLooks, EveryRodHasARowInListOrder) {
  constexpr std::string_view kRods[] = {
      "rod_simple",   "rod_normal",  "rod_reinforced", "rod_pro",    "rod_fiberglass", "rod_carbon",
      "rod_mechanic", "rod_coco",    "rod_roots",      "rod_banana", "rod_lizard",     "rod_pirate",
      "rod_skeleton", "rod_green",   "rod_blue",       "rod_shark",  "rod_infernal",   "rod_void_v2",
      "rod_rune",     "rod_ancient", "rod_abyssal_v2", "rod_prism",  "rod_divine"};
  ASSERT_EQ(ROD_LOOK_COUNT, std::size(kRods));
  for (size_t i = 0; i < ROD_LOOK_COUNT; ++i) {
    EXPECT_EQ(ROD_LOOKS[i].id, kRods[i]);
    EXPECT_EQ(&rodLook(kRods[i]), &ROD_LOOKS[i]);
  }
}

TEST(RodLooks, ColoursAreCanvasColourTexts) {
  for (const RodLook& r : ROD_LOOKS) {
    for (std::string_view c : {r.rod, r.rodShadow, r.line, r.bobberTop, r.bobberBottom})
      EXPECT_TRUE(isHexColour(c)) << r.id << ": \"" << c << "\"";
    EXPECT_TRUE(r.glow.empty() || r.glow == "rainbow" || isHexColour(r.glow)) << r.id;
    EXPECT_TRUE(r.aura.empty() || isHexColour(r.aura)) << r.id;
  }
}

TEST(RodLooks, AnUnknownRodIsDrawnAsTheSimpleOne) {
  EXPECT_EQ(rodLook("rod_unheard_of").id, "rod_simple");
  EXPECT_EQ(rodLook("").id, "rod_simple");
  static_assert(rodLook("rod_divine").drawIcon);
}

}  // namespace
}  // namespace qwib
