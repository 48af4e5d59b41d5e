// The hat sheet: each hat's part set on its 14 × 14 cell of bird pixels (the brim on the brim row),
// outlined in ink and drawn 3 × 3 image pixels to a bird pixel, so the hat's pixels match the
// bird's at the game's placement scale; the shades also at 1:1 below the cells.
#include <string>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

// In the game's sheet order (game/cosmetics/hat_catalogue.cpp).
const char* const kHatParts[] = {
    "regular_cap", "ash_cap", "beany",   "boss_1",       "boss_2",     "boss_3",    "boss_4",       "boss_5",
    "jell_o",      "captain", "link",    "holy",         "builder",    "bunny",     "chef",         "cowboy",
    "cowboy_black", "dave",   "gull",    "devil",        "geode_helmet", "deal_with_it", "egg",     "porkpie",
    "lucky",       "magic",   "magic_blue", "pirate",    "rasta",      "santa",     "skull",        "spring",
    "top",         "top_black", "pilgrim", "waldo",
};
constexpr int kBox = 14;     // bird pixels a cell
constexpr int kBlock = 3;    // image pixels a bird pixel
constexpr int kBrimRow = 12; // the brim's row in the cell (the outline below it)
constexpr int kColumns = 6;

// The cap and the helmet keep the cap's own placement: on their cells they sit high and a column
// to the left, where that placement puts the pigeon's crown.
bool sitsHigh(const std::string& name) { return name == "ash_cap" || name == "geode_helmet"; }

Image hatCell(const GenContext& ctx, const std::string& name) {
  const Image& part = ctx.part("hat_" + name);
  Image cell(kBox, kBox);
  const int brim = sitsHigh(name) ? 4 : kBrimRow;
  cell.draw(part, sitsHigh(name) ? 0 : 1, brim + 1 - part.height());
  outline(cell, ctx.colour("ink"));
  return cell;
}

}  // namespace

void generateHats(GenContext& ctx) {
  Image& sheet = ctx.sheet();
  int index = 0;
  for (const char* name : kHatParts) {
    const Image cell = hatCell(ctx, name);
    const int ox = (index % kColumns) * kBox * kBlock, oy = (index / kColumns) * kBox * kBlock;
    for (int y = 0; y < kBox; ++y)
      for (int x = 0; x < kBox; ++x)
        if (!cell.at(x, y).transparent()) fillRect(sheet, ox + x * kBlock, oy + y * kBlock, kBlock, kBlock, cell.at(x, y));
    ctx.addRegion(std::string("hat_") + name, ox, oy, kBox * kBlock, kBox * kBlock);
    if (std::string(name) == "deal_with_it") {
      const int smallY = 6 * kBox * kBlock;
      sheet.draw(cell, 0, smallY);
      ctx.addRegion("hat_deal_with_it_small", 0, smallY, kBox, kBox);
    }
    ++index;
  }
}

}  // namespace qwib::spritebuild
