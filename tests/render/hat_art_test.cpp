// The hat sheet as the art build draws it, read the way the hat drawing cuts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "game/cosmetics/hat_catalogue.h"
#include "tools/spritebuild/asset_build.h"

namespace qwib {
namespace {

using spritebuild::BuiltSheet;
using spritebuild::Rgba;

const BuiltSheet& hatSheet() {
  static const std::vector<BuiltSheet> sheets = spritebuild::buildAllSheets(std::string(QWIB_SOURCE_DIR) + "/assets");
  static const BuiltSheet* hats = [] {
    for (const BuiltSheet& s : sheets)
      if (s.path == "sprites/hats.png") return &s;
    return static_cast<const BuiltSheet*>(nullptr);
  }();
  EXPECT_NE(hats, nullptr);
  return *hats;
}

double lightness(Rgba c) { return (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 510.0; }

TEST(HatArt, EveryHatIsDrawnInBirdPixelBlocksAndTheTintableOnesKeepTheirOutlines) {
  const BuiltSheet& sheet = hatSheet();
  ASSERT_EQ(sheet.image.width(), kHatCell * kHatSheetColumns);
  ASSERT_GE(sheet.image.height(), kHatCell * 6 + 14);
  for (const HatDefinition& hat : hatCatalogue()) {
    SCOPED_TRACE(hat.id);
    const int ox = (hat.sheetCell % kHatSheetColumns) * kHatCell, oy = (hat.sheetCell / kHatSheetColumns) * kHatCell;
    int painted = 0;
    std::map<std::tuple<int, int, int>, int> mainColours;
    for (int y = 0; y < kHatCell; ++y) {
      for (int x = 0; x < kHatCell; ++x) {
        const Rgba c = sheet.image.at(ox + x, oy + y);
        // One bird pixel is a block of 3 × 3 image pixels.
        EXPECT_EQ(c, sheet.image.at(ox + x / 3 * 3, oy + y / 3 * 3)) << x << ", " << y;
        if (c.transparent()) continue;
        ++painted;
        if (lightness(c) > 0.16) ++mainColours[{c.r, c.g, c.b}];
      }
    }
    EXPECT_GT(painted, 9 * 12) << "a hat of at least a dozen bird pixels";
    if (hat.tintable) {
      // The most used colour is mid-light, so a hue turn shows (the ink outline is kept).
      auto top = std::max_element(mainColours.begin(), mainColours.end(),
                                  [](const auto& a, const auto& b) { return a.second < b.second; });
      ASSERT_NE(top, mainColours.end());
      const Rgba main{uint8_t(std::get<0>(top->first)), uint8_t(std::get<1>(top->first)), uint8_t(std::get<2>(top->first)), 255};
      EXPECT_GE(lightness(main), 0.35);
      EXPECT_LE(lightness(main), 0.75);
    }
  }
  // Variants recolour their base: the same silhouette.
  auto silhouette = [&](const char* id) {
    const HatDefinition* h = findHat(id);
    std::string mask;
    const int ox = (h->sheetCell % kHatSheetColumns) * kHatCell, oy = (h->sheetCell / kHatSheetColumns) * kHatCell;
    for (int y = 0; y < kHatCell; y += 3)
      for (int x = 0; x < kHatCell; x += 3) mask += sheet.image.at(ox + x, oy + y).transparent() ? '.' : '#';
    return mask;
  };
  EXPECT_EQ(silhouette("cowboy-black"), silhouette("cowboy"));
  EXPECT_EQ(silhouette("magic-blue"), silhouette("magic"));
  EXPECT_EQ(silhouette("top-black"), silhouette("top"));
  // The small shades, one image pixel a bird pixel, below the cells.
  int small = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x) small += !sheet.image.at(x, kHatCell * 6 + y).transparent();
  EXPECT_GT(small, 12);
}

}  // namespace
}  // namespace qwib
