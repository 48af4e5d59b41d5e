// asset6.png: things that give light, for the lighting pass to pair with light sources: torches,
// lamps, lanterns, braziers, a campfire, candles and glowing plants and crystals. The wall torch
// at 0, 0 (4 frames of 32) is also the torch sheet of the mine entrance.
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

// Paints things that glow and registers them with notes describing the light that goes with them.
// Animated pieces pass through frames4, which calls a painter for frames 0 to 3 and lays the
// results side by side, while still pieces are single images. Painters build a body, outline it
// and, for the campfire and candles, add the flames afterwards so that these have no dark rim.
// Everything but the frame number is fixed, so only parts that use it move.
Image drawWallTorch(const Palette& p, int frame, int frames);
// Defined in hub_tiles.cpp; this declaration has to match that definition.
Image drawBrazier(const Palette& p, int frame, int frames);

namespace {

// Runs the painter at once and does not keep it, so callers can pass lambdas that capture locals
// by reference. Frames should be 32 pixels wide, as a wider one would be overlapped by the next.
Image frames4(const std::function<Image(int)>& draw) {
  Image strip(128, 32);
  for (int f = 0; f < 4; ++f) strip.draw(draw(f), f * 32, 0);
  return strip;
}

Image campfire(const Palette& p, int f) {
  Image img(32, 32);
  groundShadow(img, 16, 27, 13, 2.5, p["shadow"]);
  const Ramp stone = ramp(p, {"stone1", "stone2", "stone3", "stone4"});
  for (int i = 0; i < 7; ++i) {
    // Spreads seven stones along the front of the fire. The angle stays between 0 and half a turn,
    // so the sine is positive and the middle stone sits lowest, at about (16, 26.5).
    const double a = 3.14159 * (0.05 + 0.9 * i / 6.0);
    shadeBall(img, 16 - std::cos(a) * 11, 24 + std::sin(a) * 2.5, 2.6, 2, stone);
  }
  drawLine(img, 8, 24, 22, 20, p["wood2"]);
  drawLine(img, 8, 25, 22, 21, p["wood1"]);
  // The second log is painted later and so lies across the first. A line one row below gives each
  // log its thickness.
  drawLine(img, 24, 24, 10, 20, p["wood3"]);
  drawLine(img, 24, 25, 10, 21, p["wood1"]);
  outline(img, p["ink"]);
  img.draw(flameFrame(p, 14, 18, f, 4, 3), 9, 4);
  // Adds a bright spot just under the flame, whose 18 rows from row 4 end at 21.
  img.set(16, 22, p["flame5"]);
  return img;
}

Image candles(const Palette& p, int f) {
  Image img(32, 32);
  // Each entry is a candle's column and its top row.
  const int spots[][2] = {{10, 14}, {17, 10}, {23, 16}};
  groundShadow(img, 16, 27, 11, 2, p["shadow"]);
  for (const auto& s : spots) {
    // The height is taken from the top row so that all three end at the dish on row 26: 12, 16 and
    // 10 pixels tall.
    cylinder(img, s[0] - 1, s[1], 4, 26 - s[1], ramp(p, {"pop_plain_shade", "pop_plain", "pop_white"}));
    img.set(s[0] + 2, s[1] + 1, p["pop_plain"]);
    img.set(s[0] + 2, s[1] + 2, p["pop_plain"]);
  }
  fillRect(img, 7, 26, 20, 2, p["cream"]);
  outline(img, p["wood1"]);
  for (const auto& s : spots) {
    img.set(s[0], s[1] - 1, p["ink"]);
    // Adding the column to the frame puts the candles out of step: at frame 0 they show phases 2,
    // 1 and 3. The flame ends one row above the wick.
    img.draw(flameFrame(p, 3, 5, (f + s[0]) % 4, 4, 2), s[0] - 1, s[1] - 6);
  }
  return img;
}

Image lampPost(const Palette& p) {
  Image img(32, 64);
  groundShadow(img, 16, 61, 8, 2, p["shadow"]);
  const Ramp iron = ramp(p, {"ink_soft", "stone0", "stone1", "stone2"});
  cylinder(img, 14, 18, 4, 42, iron);
  fillRect(img, 11, 57, 10, 4, iron[2]);
  fillRect(img, 12, 30, 8, 2, iron[3]);
  fillPolygon(img, {{8, 8}, {24, 8}, {21, 3}, {11, 3}}, iron[2]);
  // Three nested rectangles make the glow, so the larger ones have to be painted first.
  fillRect(img, 9, 8, 14, 11, p["flame3"]);
  fillRect(img, 11, 9, 10, 8, p["flame4"]);
  fillRect(img, 14, 10, 4, 5, p["flame5"]);
  // The frame's sides go over the outermost columns of the glass, 9 and 22, and so must follow the
  // glow.
  for (int y = 8; y < 19; ++y) {
    img.set(9, y, iron[2]);
    img.set(22, y, iron[1]);
  }
  fillRect(img, 9, 18, 14, 2, iron[2]);
  img.set(16, 1, iron[3]);
  img.set(16, 2, iron[2]);
  outline(img, p["ink"]);
  return img;
}

Image hangingLantern(const Palette& p) {
  Image img(32, 32);
  const Ramp iron = ramp(p, {"stone0", "stone1", "stone2", "stone3"});
  // Starts at row 0 so that the lantern hangs from the tile's top edge.
  drawLine(img, 16, 0, 16, 6, iron[1]);
  fillRect(img, 12, 6, 9, 2, iron[2]);
  fillRect(img, 11, 8, 11, 12, p["flame2"]);
  fillRect(img, 13, 9, 7, 9, p["flame4"]);
  fillRect(img, 15, 11, 3, 5, p["flame5"]);
  // Bars at both sides and down the middle are laid over the glow, which would otherwise hide
  // them.
  for (int y = 8; y < 20; ++y) {
    img.set(11, y, iron[2]);
    img.set(21, y, iron[1]);
    img.set(16, y, iron[1]);
  }
  fillRect(img, 12, 20, 9, 2, iron[2]);
  img.set(16, 22, iron[1]);
  outline(img, p["ink"]);
  return img;
}

// The four names are palette keys: a colours the base row and outline, b the right face, c the
// left face and d the ridge between them.
Image crystals(const Palette& p, const char* a, const char* b, const char* c, const char* d) {
  Image img(32, 32);
  groundShadow(img, 16, 28, 11, 2, p["shadow"]);
  const int shards[][3] = {{12, 4, 4}, {18, 9, 3}, {8, 14, 3}, {23, 15, 3}};
  for (const auto& s : shards) {
    const int cx = s[0], top = s[1], half = s[2];
    for (int y = top; y < 28; ++y) {
      // The tip widens by one pixel a side every two rows until it reaches half. The first shard,
      // with top 4 and half 4, has width 0 at row 4, 1 at row 6 and its full 4 from row 12.
      const int w = y < top + half * 2 ? (y - top) / 2 : half;
      for (int x = cx - w; x <= cx + w; ++x) {
        img.set(x, y, x < cx ? p[c] : x == cx ? p[d] : p[b]);
      }
    }
    img.set(cx, top, p["white"]);
  }
  for (int x = 4; x < 28; ++x) {
    // Recolours only pixels that are already painted, so the gaps between shards stay open.
    if (!img.at(x, 27).transparent()) img.set(x, 27, p[a]);
  }
  outline(img, p[a]);
  return img;
}

Image glowMushrooms(const Palette& p) {
  Image m(32, 32);
  const int spots[][3] = {{10, 23, 4}, {20, 25, 5}, {15, 17, 3}, {25, 19, 2}};
  // Shadows get a pass of their own, so that no shadow falls on a mushroom already painted.
  for (const auto& s : spots) groundShadow(m, s[0], s[1] + 2, s[2] + 1, 1.5, p["shadow"]);
  for (const auto& s : spots) {
    fillRect(m, s[0] - 1, s[1] - s[2] / 2, 2, s[2] / 2 + 2, p["mint1"]);
    for (int y = 0; y < s[2]; ++y) {
      // Integer division rounds the cap: size 5 gives half widths of 5, 5, 5, 4 and 2 from the rim
      // upwards.
      const int half = s[2] - y * y / s[2];
      for (int dx = -half; dx <= half; ++dx) {
        m.set(s[0] + dx, s[1] - s[2] / 2 - y, y == 0 ? p["cyan1"] : dx < 0 ? p["cyan3"] : p["cyan2"]);
      }
    }
    m.set(s[0] - 1, s[1] - s[2] / 2 - s[2] + 2, p["white"]);
  }
  outline(m, p["cyan0"]);
  return m;
}

Image fireflyJar(const Palette& p) {
  Image img(32, 32);
  groundShadow(img, 16, 28, 8, 2, p["shadow"]);
  fillRect(img, 10, 10, 12, 17, p["water6"]);
  fillRect(img, 11, 11, 10, 15, p["mint1"]);
  // A two-column strip on the left reads as a reflection on the glass.
  fillRect(img, 11, 11, 2, 15, p["water6"]);
  for (int i = 0; i < 5; ++i) {
    // With a hash below 1, x runs from 13 to 19 and y from 13 to 23, so even the second pixel
    // stays inside the glass.
    const int x = 13 + static_cast<int>(hash01(i, 1, 5) * 7), y = 13 + static_cast<int>(hash01(i, 2, 5) * 11);
    img.set(x, y, p["yellow3"]);
    img.set(x + 1, y, p["yellow2"]);
  }
  fillRect(img, 10, 7, 12, 3, p["wood3"]);
  fillRect(img, 10, 7, 12, 1, p["wood5"]);
  drawLine(img, 12, 7, 16, 3, p["sand2"]);
  drawLine(img, 16, 3, 20, 7, p["sand2"]);
  outline(img, p["ink_soft"]);
  return img;
}

Image glowFlower(const Palette& p) {
  Image img(32, 32);
  groundShadow(img, 16, 28, 8, 2, p["shadow"]);
  for (int y = 14; y < 28; ++y) img.set(16, y, p["leaf2"]);
  fillEllipse(img, 12, 22, 4, 1.5, p["leaf3"]);
  fillEllipse(img, 20, 20, 4, 1.5, p["leaf3"]);
  // The bloom covers the top of the stem, so it has to be drawn after it.
  shadeBall(img, 16, 11, 6, 5, ramp(p, {"purple2", "purple3", "purple4", "white"}));
  fillEllipse(img, 16, 11.5, 2.5, 2, p["yellow3"]);
  img.set(16, 11, p["white"]);
  outline(img, p["purple1"]);
  return img;
}

}  // namespace

// Four-frame strips fill the left 128 columns, one to each 32-pixel row, and still pieces start at
// x = 128. The lamp post is 64 tall, so the cell at (128, 32) is taken as well.
void generateLightTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  ctx.addTile("torch", 0, 0, frames4([&](int f) { return drawWallTorch(p, f, 4); }), 4, 140,
              "wall torch; light: radius 120, colour #ffc267, flicker 0.35");
  // The same painter and light note serve hub_brazier on the hub sheet, so keep the two entries in
  // step.
  ctx.addTile("brazier", 0, 32, frames4([&](int f) { return drawBrazier(p, f, 4); }), 4, 110,
              "light: radius 140, colour #ffc267, flicker 0.3; solid");
  ctx.addTile("campfire", 0, 64, frames4([&](int f) { return campfire(p, f); }), 4, 120,
              "light: radius 150, colour #ff9c3a, flicker 0.45; solid");
  ctx.addTile("candles", 0, 96, frames4([&](int f) { return candles(p, f); }), 4, 160,
              "light: radius 50, colour #ffd58f, flicker 0.25");
  ctx.addTile("lamp_post", 128, 0, lampPost(p), 1, 0,
              "light: radius 120, colour #ffd58f, flicker 0.1, 50 above its foot");
  ctx.addTile("hanging_lantern", 160, 0, hangingLantern(p), 1, 0, "light: radius 80, colour #ffc267, flicker 0.2");
  ctx.addTile("glow_mushrooms", 160, 32, glowMushrooms(p), 1, 0, "light: radius 40, colour #8bddf7, intensity 0.3");
  ctx.addTile("crystal_blue", 192, 0, crystals(p, "blue0", "blue1", "blue2", "blue3"), 1, 0,
              "light: radius 50, colour #7aa6f0, intensity 0.4");
  ctx.addTile("crystal_purple", 224, 0, crystals(p, "purple0", "purple2", "purple3", "purple4"), 1, 0,
              "light: radius 50, colour #c58fd6, intensity 0.4");
  ctx.addTile("firefly_jar", 192, 32, fireflyJar(p), 1, 0, "light: radius 45, colour #fff1a8, flicker 0.3");
  ctx.addTile("glow_flower", 224, 32, glowFlower(p), 1, 0, "light: radius 40, colour #e6c5f0, intensity 0.3");
}

}  // namespace qwib::spritebuild
