// The breeding lake's icons: the egg forming, the egg ready to hatch (cracked, glinting), and the
// hybrid fish, plain or shiny. 32-pixel cells, outlined in ink like the fishing icons.
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/spritebuild/generators/fishing_kit.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

void drawBreedingEgg(Image& img, const FishInk& k, bool ready) {
  FishPen pen(img);
  // The reed bed under the egg.
  pen.capsule(5, 27, 27, 27, 2.5, 2.5, k.r({"wood0", "wood1", "wood2", "field3"}), 0.1);
  for (int i = 0; i < 5; ++i) pen.line(6 + i * 5, 25, 9 + i * 5, 28, k.c("field4"));
  // The egg: pale, speckled with lake blue.
  pen.ball(16, 15, 8.5, 11, k.r({"stone3", "dirt3", "cream", "pop_white"}), -0.15);
  const double spots[][2] = {{12, 10}, {19, 8}, {14, 17}, {20, 15}, {17, 21}, {11, 20}};
  for (const auto& s : spots) {
    pen.dot(s[0], s[1], k.c("water3"));
    pen.dot(s[0] + 1, s[1], k.c("water4"));
  }
  if (ready) {
    // A crack across the shell's middle, a fin peeking out of it.
    const double crack[][2] = {{8, 14}, {11, 12}, {13, 15}, {16, 12}, {19, 15}, {21, 12}, {24, 14}};
    for (size_t i = 0; i + 1 < std::size(crack); ++i)
      pen.line(crack[i][0], crack[i][1], crack[i + 1][0], crack[i + 1][1], k.c("ink_soft"));
    pen.shadedPoly({{15, 12}, {17, 6}, {20, 11}}, k.r({"cyan0", "cyan1", "cyan2", "cyan3"}), 0);
  }
  outline(img, k.c("ink"));
  if (ready) {
    fishTwinkle(img, pen.px(26), pen.px(5), k.c("pop_white"), k.c("glow_gold"));
    fishTwinkle(img, pen.px(6), pen.px(8), k.c("pop_white"), k.c("glow_gold"));
  }
}

void drawBreedingHybrid(Image& img, const FishInk& k, bool shiny) {
  FishPen pen(img);
  const Ramp front = shiny ? k.r({"orange1", "yellow1", "yellow2", "yellow3"}) : k.r({"cyan0", "cyan1", "cyan2", "cyan3"});
  const Ramp back = shiny ? k.r({"flame1", "flame2", "flame3", "yellow3"}) : k.r({"purple0", "purple1", "purple2", "purple3"});
  // Tail and the back half in the second parent's colours, the head in the first's.
  pen.shadedPoly({{5, 16}, {1, 9}, {1, 23}}, back, 0);
  pen.ball(14, 16, 9, 8, back, 0);
  pen.ball(20, 16, 9, 8.5, front, -0.1);
  // The seam where the lineages meet, and the fins.
  for (int y = 10; y <= 22; y += 2) pen.dot(15 + ((y / 2) % 2), y, k.c("pop_white"));
  pen.shadedPoly({{12, 9}, {17, 3}, {20, 9}}, back, 0);
  pen.shadedPoly({{15, 23}, {18, 28}, {21, 23}}, front, 0);
  pen.dot(25, 14, k.c("ink"));
  pen.dot(24, 13, k.c("pop_white"));
  pen.line(26, 19, 28, 18, k.c("ink_soft"));
  outline(img, k.c("ink"));
  if (shiny) {
    fishTwinkle(img, pen.px(27), pen.px(5), k.c("pop_white"), k.c("glow_gold"));
    fishTwinkle(img, pen.px(5), pen.px(27), k.c("pop_white"), k.c("glow_gold"));
  }
}

}  // namespace

void generateNestBreedingIcon(GenContext& ctx) {
  const std::vector<std::string>& a = ctx.args();
  if (a.size() != 1) throw std::runtime_error("expected egg, egg_ready, hybrid or hybrid_shiny");
  const FishInk ink{ctx.palette()};
  Image cell(ctx.sheet().width(), ctx.sheet().height());
  const std::string& what = a[0];
  if (what == "egg" || what == "egg_ready") {
    drawBreedingEgg(cell, ink, what == "egg_ready");
  } else if (what == "hybrid" || what == "hybrid_shiny") {
    drawBreedingHybrid(cell, ink, what == "hybrid_shiny");
  } else {
    throw std::runtime_error("unknown breeding icon \"" + what + "\"");
  }
  ctx.addTile("breeding_" + what, 0, 0, cell);
}

}  // namespace qwib::spritebuild
