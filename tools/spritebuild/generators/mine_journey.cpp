// sprites/mine_journey.png: the mine cart (two wheel frames), a rail piece, four tumbling debris
// frames of the collapse and a puff of its dust wall. Cell positions: game/render/mine_journey_renderer.h.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

// A riveted wooden tub with iron bands on two wheels; `turn` rotates the spokes.
Image mineCart(const Palette& p, int turn) {
  Image img(36, 20);
  fillRect(img, 2, 3, 32, 11, p["wood1"]);
  fillRect(img, 3, 4, 30, 9, p["wood2"]);
  for (int x = 5; x < 33; x += 6) fillRect(img, x, 4, 1, 9, p["wood1"]);  // planks
  fillRect(img, 3, 4, 30, 1, p["wood4"]);                                  // lit rim
  fillRect(img, 1, 2, 34, 2, p["stone2"]);                                 // iron lip
  fillRect(img, 1, 2, 34, 1, p["stone4"]);
  fillRect(img, 2, 8, 32, 2, p["stone1"]);                                 // band
  for (int x = 4; x < 34; x += 7) img.set(x, 8, p["stone4"]);              // rivets
  fillRect(img, 4, 13, 28, 2, p["ink_soft"]);                              // chassis
  for (int w = 0; w < 2; ++w) {
    const double cx = w ? 27.5 : 8.5, cy = 15.5;
    fillEllipse(img, cx, cy, 4, 4, p["ink"]);
    fillEllipse(img, cx, cy, 3, 3, p["stone2"]);
    fillEllipse(img, cx, cy, 1, 1, p["stone4"]);
    const double a = turn * 0.785398;
    drawLine(img, static_cast<int>(std::round(cx - 2.4 * std::cos(a))), static_cast<int>(std::round(cy - 2.4 * std::sin(a))),
             static_cast<int>(std::round(cx + 2.4 * std::cos(a))), static_cast<int>(std::round(cy + 2.4 * std::sin(a))),
             p["stone0"]);
  }
  outline(img, p["ink"]);
  return img;
}

// A rail piece: two steel lines on a wooden sleeper, 32 px wide.
Image railPiece(const Palette& p) {
  Image img(32, 8);
  fillRect(img, 3, 3, 8, 5, p["wood1"]);
  fillRect(img, 19, 3, 8, 5, p["wood1"]);
  fillRect(img, 3, 3, 8, 1, p["wood3"]);
  fillRect(img, 19, 3, 8, 1, p["wood3"]);
  fillRect(img, 0, 1, 32, 2, p["stone3"]);
  fillRect(img, 0, 1, 32, 1, p["stone5"]);
  fillRect(img, 0, 5, 32, 1, p["stone1"]);
  return img;
}

// A chunk of falling rock, turned a quarter each frame.
Image debrisChunk(const Palette& p, int frame) {
  Image img(8, 8);
  const std::vector<std::pair<double, double>> base = {{1, 3}, {3, 1}, {6, 2}, {7, 5}, {4, 7}, {1, 6}};
  std::vector<std::pair<double, double>> turned;
  const double a = frame * 1.5708;
  for (const auto& [x, y] : base) {
    const double dx = x - 4, dy = y - 4;
    turned.push_back({4 + dx * std::cos(a) - dy * std::sin(a), 4 + dx * std::sin(a) + dy * std::cos(a)});
  }
  fillPolygon(img, turned, p["dirt0"]);
  img.set(3 + (frame % 2), 3, p["dirt2"]);
  img.set(4, 4 - (frame % 2), p["dirt1"]);
  outline(img, p["wood0"]);
  return img;
}

// A puff of the dust wall: soft dithered billows that tile sideways.
Image dustPuff(const Palette& p) {
  Image img(32, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double crest = 6 + 3 * std::sin(x * 0.39) + 2 * std::sin(x * 0.9 + 1);
      if (y < crest) continue;
      const double depth = (y - crest) / 16;
      const double n = periodicNoise(x, y, 4, 32, 4001);
      if (n + depth < 0.35 && bayer4(x, y) > 0.5) continue;
      img.set(x, y, depth + n * 0.3 > 0.45 ? p["dirt1"] : p["dirt2"]);
    }
  }
  return img;
}

}  // namespace

void generateMineJourneySprites(GenContext& ctx) {
  const Palette& p = ctx.palette();
  for (int f = 0; f < 2; ++f) ctx.addTile(f ? "mine_cart_roll" : "mine_cart", f * 36, 0, mineCart(p, f));
  ctx.addTile("mine_rail", 0, 20, railPiece(p));
  for (int f = 0; f < 4; ++f) ctx.addTile("mine_collapse_debris_" + std::to_string(f), f * 8, 28, debrisChunk(p, f));
  ctx.addTile("mine_collapse_dust", 0, 36, dustPuff(p));
}

}  // namespace qwib::spritebuild
