// tileset9.png: the castle where the monster lives. The wall set at 0..128 × 0..128 is also what
// the castle's background repeats (top 32, 64, 96 × 32 / 64 / 32 high at x 32).
#include <cmath>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/ground_kit.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

// The first two are defined in bridge_tiles.cpp, and their parameter lists must match the
// definitions there or the program will not link.
Image drawCrate(const Palette& p, int w, int h, uint32_t seed);
Image drawBarrel(const Palette& p, int w, int h, uint32_t seed);
Image drawWallTorch(const Palette& p, int frame, int frames);

namespace {

// Leaves out castle0 and castle6, which the drawing code uses by name for outlines, openings and
// highlights. Some callers index the result directly, so the order from dark to light matters.
Ramp castleStone(const Palette& p) { return ramp(p, {"castle1", "castle2", "castle3", "castle4", "castle5"}); }

// Three stacked bands: rows 0 to 31 are the top, 32 to 95 the body and 96 to 127 the bottom.
// generateCastleTiles names regions by these same rows, so moving a band means changing the
// regions as well.
Image wallSet(const Palette& p) {
  Image img(128, 128);
  const Ramp st = castleStone(p);
  // Body: bricks, repeating every 64 pixels.
  bricks(img, 0, 32, 128, 64, st, 16, 8, 3);
  // Top: a moulded cornice with a dark frieze.
  fillRect(img, 0, 0, 128, 32, p["castle2"]);
  for (int x = 0; x < 128; ++x) {
    img.set(x, 20, p["castle5"]);
    img.set(x, 21, p["castle6"]);
    img.set(x, 22, p["castle4"]);
    img.set(x, 23, p["castle4"]);
    img.set(x, 24, p["castle3"]);
    img.set(x, 30, p["castle1"]);
    img.set(x, 31, p["castle1"]);
    // The frieze alternates eight light and eight darker pixels, and the next step darkens x % 16
    // of 0 and 7, which leaves a framed block six pixels wide. The cycle of 16 divides the
    // 64-pixel region, so it repeats cleanly.
    for (int y = 25; y < 30; ++y) img.set(x, y, (x % 16) < 8 ? p["castle3"] : p["castle2"]);
    if (x % 16 == 0 || x % 16 == 7) {
      for (int y = 25; y < 30; ++y) img.set(x, y, p["castle1"]);
    }
    for (int y = 0; y < 20; ++y) img.set(x, y, y < 18 ? p["castle1"] : p["castle2"]);
  }
  // Arches in the dark frieze, one per 32 pixels.
  for (int a = 0; a < 4; ++a) {
    for (int y = 4; y < 18; ++y) {
      for (int x = a * 32 + 8; x < a * 32 + 24; ++x) {
        // The ellipse shapes the arch's head down to row 11; below that the test on y lets the
        // full 16 pixels through, as straight sides. The first arch spans x 8 to 23.
        const double dx = (x + 0.5 - (a * 32 + 16)) / 8, dy = (y + 0.5 - 11) / 7;
        if (y > 11 || dx * dx + dy * dy <= 1) img.set(x, y, y < 6 ? p["castle2"] : p["castle0"]);
      }
    }
  }
  // Bottom: a skirting course and the first floor stones.
  for (int x = 0; x < 128; ++x) {
    // From the top down: one bright edge row, three lighter rows, eight rows of skirting with a
    // joint every 32 pixels, a two-row shadow, then floor.
    for (int y = 96; y < 128; ++y) {
      Rgba c;
      if (y < 100)
        c = y == 96 ? p["castle5"] : p["castle4"];
      else if (y < 108)
        c = (x % 32 == 0) ? p["castle1"] : p["castle3"];
      else if (y < 110)
        c = p["castle1"];
      else
        c = y < 112 ? p["castle2"] : p["castle1"];
      img.set(x, y, c);
    }
    // A light column right beside each dark joint reads as the lit edge of the next stone. It runs
    // after the column has been filled, or the fill would cover it.
    if (x % 32 == 1) {
      for (int y = 100; y < 108; ++y) img.set(x, y, p["castle4"]);
    }
  }
  // Moss and damp streaks low on the wall.
  for (int x = 0; x < 128; ++x) {
    // Streaks start in about one column of five and climb from row 95, the last row of the body,
    // for 2 to 7 pixels. They therefore belong to the castle_wall region, not to the skirting.
    if (hash01(x, 0, 9) < 0.2) {
      const int len = 2 + static_cast<int>(hash01(x, 1, 9) * 6);
      for (int k = 0; k < len; ++k) img.set(x, 95 - k, p["castle2"]);
    }
  }
  return img;
}

Image door(const Palette& p) {
  Image img(64, 96);
  const Ramp st = castleStone(p);
  // Stone arch frame.
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The frame and the door share the arch centre (32, 32) with radii 32 and 24, which leaves a
      // stone border 8 pixels wide. Below row 32 the sides are straight.
      const double dx = (x + 0.5 - 32) / 32, dy = (y + 0.5 - 32) / 32;
      if (y < 32 && dx * dx + dy * dy > 1) continue;
      img.set(x, y, st[(x / 8 + y / 8) % 2 ? 3 : 2]);
    }
  }
  // Voussoirs: light joints radiating from the arch centre.
  for (int a = 0; a <= 8; ++a) {
    // Nine joints, 22.5 degrees apart, run from the left side (a = 0) over the crown (a = 4) to
    // the right. Radii 24 to 31 cross just the stone border, and the door painted next covers
    // their inner ends.
    const double t = 3.14159 * a / 8;
    for (int r = 24; r < 32; ++r)
      img.set(static_cast<int>(32 - std::cos(t) * r), static_cast<int>(32 - std::sin(t) * r), p["castle1"]);
  }
  // The wooden door.
  const Ramp wood = ramp(p, {"wood0", "wood1", "wood2", "wood3", "wood4"});
  for (int y = 8; y < 96; ++y) {
    for (int x = 8; x < 56; ++x) {
      const double dx = (x + 0.5 - 32) / 24, dy = (y + 0.5 - 32) / 24;
      if (y < 32 && dx * dx + dy * dy > 1) continue;
      // Six boards of 8 pixels: the first column is a dark gap, the second a lit edge, and the
      // rest alternates between two tones. So x 8 is dark, x 9 light, and x 10 to 15 take wood[3].
      const int board = (x - 8) / 8, in = (x - 8) % 8;
      img.set(x, y, in == 0 ? wood[0] : in == 1 ? wood[4] : wood[board % 2 ? 2 : 3]);
    }
  }
  // Two iron bands of three rows each. Rivets at x % 8 == 4 fall halfway across each board because
  // the boards start at x 8, and they are set after the band's middle row so that they stay
  // visible.
  for (int band : {38, 70}) {
    for (int x = 8; x < 56; ++x) {
      img.set(x, band, p["stone3"]);
      img.set(x, band + 1, p["stone2"]);
      img.set(x, band + 2, p["stone1"]);
      if (x % 8 == 4) img.set(x, band + 1, p["stone5"]);
    }
  }
  // Ring handle.
  for (int a = 0; a < 16; ++a) {
    const double t = 6.283 * a / 16;
    img.set(static_cast<int>(44 + std::cos(t) * 3), static_cast<int>(58 + std::sin(t) * 3), p["yellow0"]);
  }
  // The ring has radius 3 around (44, 58), so its top is at row 55 and this bright pixel sits
  // right above it as the mount.
  img.set(44, 54, p["yellow2"]);
  outline(img, p["castle0"]);
  return img;
}

// The four strings are palette names, so one drawing serves banners of different colours.
Image banner(const Palette& p, const char* dark, const char* mid, const char* light, const char* emblem) {
  Image img(32, 64);
  fillRect(img, 4, 2, 24, 3, p["wood3"]);
  fillRect(img, 4, 4, 24, 1, p["wood1"]);
  img.set(3, 3, p["yellow1"]);
  img.set(28, 3, p["yellow1"]);
  for (int y = 5; y < 60; ++y) {
    for (int x = 7; x < 25; ++x) {
      const int tip = 50 + std::abs(x - 16);
      // Cuts the cloth to a point. Both tests must hold, so the lower of the two limits decides:
      // at x 16 the cloth runs to row 59, while at x 10, six pixels from the middle, it stops
      // after row 54.
      if (y > 60 - std::abs(x - 16) / 1 && y > tip - 4) continue;
      // Side shading by position across the cloth: x 7 to 10 are light, 22 to 24 dark, and the
      // rest takes the middle tone.
      const double u = (x - 7) / 18.0;
      img.set(x, y, u < 0.2 ? p[light] : u > 0.8 ? p[dark] : p[mid]);
    }
  }
  for (int y = 5; y < 58; ++y) {
    img.set(8, y, p["yellow1"]);
    img.set(23, y, p["yellow0"]);
  }
  // Emblem: a popcorn kernel, the monster's favourite.
  shadeBall(img, 14, 24, 3, 3, ramp(p, {"pop_plain_shade", "pop_plain", "pop_white"}));
  shadeBall(img, 18, 23, 3, 3, ramp(p, {"pop_plain_shade", "pop_plain", "pop_white"}));
  shadeBall(img, 16, 20, 3, 3, ramp(p, {"pop_plain_shade", "pop_plain", "pop_white"}));
  // Painted after the three balls, so the box hides the undersides of the lower two and they seem
  // to sit in it.
  fillRect(img, 13, 26, 7, 5, p[emblem]);
  for (int x = 13; x < 20; x += 2) img.set(x, 27, p["pop_white"]);
  outline(img, p["castle0"]);
  return img;
}

}  // namespace

// Kept outside the unnamed namespace, so other source files can declare and call it. The frame
// argument counts from 0 and the caller here passes 0 to 3 of 4.
Image drawWallTorch(const Palette& p, int frame, int frames) {
  Image img(32, 32);
  const Ramp iron = ramp(p, {"stone0", "stone1", "stone2", "stone3"});
  fillRect(img, 13, 18, 6, 3, iron[2]);
  fillRect(img, 14, 21, 4, 8, iron[1]);
  fillRect(img, 15, 21, 1, 8, iron[3]);
  fillRect(img, 12, 16, 8, 2, iron[3]);
  img.set(16, 29, iron[0]);
  // The outline goes on before the flame, so the holder gets an ink edge and the flame does not.
  outline(img, p["ink"]);
  img.draw(flameFrame(p, 10, 15, frame, frames, 5), 11, 2);
  return img;
}

// Paints each tile and registers it at a fixed sheet position, so a tile that changes size must
// still fit between its neighbours. addRegion paints nothing: it names a part of the wall set
// placed just before.
void generateCastleTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  ctx.addTile("castle_wall_set", 0, 0, wallSet(p), 1, 0, "the background's wall: top, body and bottom bands");
  ctx.addRegion("castle_wall_top", 32, 0, 64, 32, "cornice; repeats to the right");
  ctx.addRegion("castle_wall", 32, 32, 64, 64, "bricks; repeat in both directions");
  ctx.addRegion("castle_wall_bottom", 32, 96, 64, 32, "skirting; repeats to the right");
  ctx.addTile("castle_door", 128, 0, door(p), 1, 0, "arched wooden door; solid");
  {
    Image gate(96, 96);
    const Ramp st = castleStone(p);
    bricks(gate, 0, 0, 96, 96, st, 16, 8, 5);
    for (int y = 12; y < 96; ++y) {
      for (int x = 16; x < 80; ++x) {
        // The opening is an arch of radius 32 around (48, 44): its top is at row 12, and it spans
        // x 16 to 79 once the sides run straight.
        const double dx = (x + 0.5 - 48) / 32, dy = (y + 0.5 - 44) / 32;
        if (y < 44 && dx * dx + dy * dy > 1) continue;
        gate.set(x, y, p["castle0"]);
      }
    }
    // Portcullis bars.
    for (int x = 20; x < 80; x += 8) {
      for (int y = 12; y < 92; ++y) {
        if (gate.at(x, y) == p["castle0"]) {
          gate.set(x, y, p["stone2"]);
          gate.set(x + 1, y, p["stone1"]);
        }
      }
    }
    // Crossbars at rows 30, 44, 58, 72 and 86 also accept the colours of the upright bars, so they
    // pass in front of them instead of breaking at each one.
    for (int y = 30; y < 92; y += 14) {
      for (int x = 16; x < 80; ++x) {
        if (gate.at(x, y) == p["castle0"] || gate.at(x, y) == p["stone1"] || gate.at(x, y) == p["stone2"]) {
          gate.set(x, y, p["stone3"]);
          gate.set(x, y + 1, p["stone1"]);
        }
      }
    }
    // The uprights end at row 91, and these two pixels give each a narrower tip below.
    for (int x = 20; x < 80; x += 8) {
      gate.set(x, 92, p["stone4"]);
      gate.set(x, 93, p["stone3"]);
    }
    outline(gate, p["castle0"]);
    ctx.addTile("castle_gate", 192, 0, gate, 1, 0, "portcullis in an arch; solid");
  }
  {
    Image pillar(32, 96);
    const Ramp st = castleStone(p);
    groundShadow(pillar, 16, 93, 14, 2.5, p["shadow"]);
    cylinder(pillar, 6, 10, 20, 78, st);
    for (int y = 18; y < 88; y += 10) {
      for (int x = 6; x < 26; ++x) pillar.set(x, y, p["castle1"]);
    }
    // The capital and the base are painted over the ends of the shaft and hide them. Their ramp
    // starts one tone higher than the shaft's, so they stand out from it.
    shadedBox(pillar, 3, 4, 26, 7, ramp(p, {"castle2", "castle3", "castle4", "castle5", "castle6"}));
    shadedBox(pillar, 3, 86, 26, 7, ramp(p, {"castle2", "castle3", "castle4", "castle5", "castle6"}));
    outline(pillar, p["castle0"]);
    ctx.addTile("castle_pillar", 288, 0, pillar, 1, 0, "solid");
  }
  ctx.addTile("castle_banner_red", 320, 0, banner(p, "red1", "red2", "red3", "yellow1"));
  ctx.addTile("castle_banner_blue", 352, 0, banner(p, "blue0", "blue1", "blue2", "yellow1"));
  {
    Image win(32, 64);
    const Ramp st = castleStone(p);
    for (int y = 4; y < 60; ++y) {
      for (int x = 4; x < 28; ++x) {
        const double dx = (x + 0.5 - 16) / 12, dy = (y + 0.5 - 16) / 12;
        if (y < 16 && dx * dx + dy * dy > 1) continue;
        win.set(x, y, st[2]);
      }
    }
    for (int y = 8; y < 56; ++y) {
      for (int x = 8; x < 24; ++x) {
        // The glass uses the frame's arch centre (16, 16) with radius 8 against 12, which leaves a
        // stone edge 4 pixels wide.
        const double dx = (x + 0.5 - 16) / 8, dy = (y + 0.5 - 16) / 8;
        if (y < 16 && dx * dx + dy * dy > 1) continue;
        win.set(x, y, y < 30 ? p["blue0"] : p["purple0"]);
        // Thin diagonal glints wherever x + y divides by 9, above row 40: (12, 15) adds up to 27
        // and is lit. The window bars come afterwards and cross over them.
        if ((x + y) % 9 == 0 && y < 40) win.set(x, y, p["sky1"]);
      }
    }
    for (int y = 8; y < 56; ++y) win.set(16, y, p["stone1"]);
    for (int x = 8; x < 24; ++x) win.set(x, 32, p["stone1"]);
    win.set(12, 14, p["yellow3"]);  // a star
    fillRect(win, 2, 56, 28, 4, p["castle4"]);
    fillRect(win, 2, 56, 28, 1, p["castle5"]);
    outline(win, p["castle0"]);
    ctx.addTile("castle_window", 384, 0, win, 1, 0,
                "night sky through an arched window; light: radius 70, colour #97b6e4, intensity 0.35");
  }
  {
    Image frames(128, 32);
    // One strip holds four frames of 32 pixels side by side. The loop count, the strip's width of
    // 128 and the frame count given to addTile must change together.
    for (int f = 0; f < 4; ++f) frames.draw(drawWallTorch(p, f, 4), f * 32, 0);
    ctx.addTile("castle_torch", 384, 64, frames, 4, 120, "wall torch; light: radius 120, colour #ffc267, flicker 0.35");
  }
  {
    Image chains(32, 64);
    for (int c = 0; c < 2; ++c) {
      const int x = 10 + c * 12;
      // Links are 4 rows high and alternate between edge-on, two pixels wide, and face-on, an open
      // ring three wide. The first chain stops before row 50 and the second before row 38, so they
      // hang at different lengths.
      for (int y = 0; y < 50 - c * 12; y += 4) {
        const bool side = (y / 4) % 2;
        if (side) {
          fillRect(chains, x, y, 1, 4, p["stone3"]);
          fillRect(chains, x + 1, y, 1, 4, p["stone1"]);
        } else {
          fillRect(chains, x - 1, y, 3, 1, p["stone3"]);
          fillRect(chains, x - 1, y + 3, 3, 1, p["stone1"]);
          chains.set(x - 1, y + 1, p["stone2"]);
          chains.set(x + 1, y + 2, p["stone2"]);
        }
      }
    }
    fillEllipse(chains, 10, 52, 3, 3, p["stone2"]);
    // An empty colour clears the middle and turns the disc into a shackle; this comes before the
    // outline so that the hole counts as part of the shape.
    fillEllipse(chains, 10, 52, 1.5, 1.5, {});
    outline(chains, p["ink"]);
    ctx.addTile("castle_chains", 0, 128, chains, 1, 0, "hangs on a wall");
  }
  {
    Image skulls(32, 32);
    groundShadow(skulls, 16, 28, 13, 2, p["shadow"]);
    const Ramp bone = ramp(p, {"horn0", "horn1", "horn2", "pop_white"});
    // Painted in list order, so the upper skull comes last and rests over the two below it.
    const int spots[][2] = {{10, 22}, {22, 23}, {16, 15}};
    for (const auto& s : spots) {
      shadeBall(skulls, s[0], s[1], 5, 4.5, bone);
      fillRect(skulls, s[0] - 2, s[1] + 3, 5, 2, bone[1]);
      skulls.set(s[0] - 2, s[1], p["ink"]);
      skulls.set(s[0] + 1, s[1], p["ink"]);
      skulls.set(s[0] - 2, s[1] + 1, p["ink"]);
      skulls.set(s[0] + 1, s[1] + 1, p["ink"]);
      skulls.set(s[0], s[1] + 4, p["horn0"]);
    }
    outline(skulls, p["castle0"]);
    ctx.addTile("castle_skulls", 32, 128, skulls);
  }
  // The barrel and crate drawings are shared with the bridge sheet, so a change to either function
  // alters both sheets.
  ctx.addTile("castle_barrel", 64, 128, drawBarrel(p, 32, 32, 11), 1, 0, "solid");
  ctx.addTile("castle_crate", 96, 128, drawCrate(p, 32, 32, 12), 1, 0, "solid");
  {
    Image cage(32, 64);
    groundShadow(cage, 16, 61, 12, 2, p["shadow"]);
    const Ramp iron = ramp(p, {"stone0", "stone1", "stone2", "stone3", "stone4"});
    fillEllipse(cage, 16, 14, 12, 4, iron[2]);
    fillEllipse(cage, 16, 14, 10, 2.5, {});
    // Bars stand at x 5 to 25 in steps of 4, light left of x 16 and dark right of it, which makes
    // the cage look round.
    for (int x = 5; x <= 27; x += 4) {
      for (int y = 14; y < 58; ++y) cage.set(x, y, x < 16 ? iron[3] : iron[1]);
    }
    fillRect(cage, 4, 56, 25, 3, iron[2]);
    fillRect(cage, 4, 34, 25, 2, iron[2]);
    fillRect(cage, 15, 2, 2, 10, iron[2]);
    outline(cage, p["ink"]);
    ctx.addTile("castle_cage", 128, 128, cage, 1, 0, "solid");
  }
  {
    Image stairs(64, 64);
    const Ramp st = castleStone(p);
    // Steps are 10 pixels high but 9 apart, so each overlaps the one above by a row and no gap
    // shows between them.
    for (int s = 0; s < 6; ++s) {
      const int y = 6 + s * 9;
      shadedBox(stairs, 4, y, 56, 10, st);
      fillRect(stairs, 4, y + 9, 56, 1, p["castle1"]);
    }
    outline(stairs, p["castle0"]);
    ctx.addTile("castle_stairs", 160, 128, stairs);
  }
  {
    Image carpet(64, 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        Rgba c = p["red2"];
        // The first test that matches wins, so the borders are settled before the pattern. The
        // stitches repeat every 4 rows and the ovals every 16, and both divide 32, so the runner
        // joins up downward. On row 8 the oval spans x 26 to 38: at x 26 the sum is 36 / 4 = 9,
        // below 10.
        if (x < 3 || x >= 61)
          c = p["yellow0"];
        else if (x < 5 || x >= 59)
          c = p["red1"];
        else if ((x == 10 || x == 53) && y % 4 < 2)
          c = p["yellow1"];
        else if (((x - 32) * (x - 32) / 4 + (y % 16 - 8) * (y % 16 - 8)) < 10 && (y % 16) > 2)
          c = p["red3"];
        carpet.set(x, y, c);
      }
    }
    ctx.addTile("castle_carpet", 224, 128, carpet, 1, 0, "runner; repeats downward");
  }
  {
    Image throne(64, 64);
    groundShadow(throne, 32, 61, 24, 3, p["shadow"]);
    const Ramp st = castleStone(p);
    shadedBox(throne, 12, 2, 40, 40, st);
    // The gable's tip lies at y -6, above the image, so just the part from row 0 down can show.
    fillPolygon(throne, {{12, 2}, {32, -6}, {52, 2}}, p["castle5"]);
    shadedBox(throne, 18, 8, 28, 30, ramp(p, {"red0", "red1", "red2", "red3", "red4"}));
    shadedBox(throne, 6, 30, 12, 28, st);
    shadedBox(throne, 46, 30, 12, 28, st);
    // The seat comes after both arms and covers their inner edges; the base follows and covers the
    // seat's last two rows.
    shadedBox(throne, 14, 38, 36, 14, ramp(p, {"red0", "red1", "red2", "red3", "red4"}));
    shadedBox(throne, 12, 50, 40, 10, st);
    for (int x : {9, 52}) shadeBall(throne, x + 0.5, 29, 3, 3, ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3"}));
    shadeBall(throne, 32, 4, 3, 3, ramp(p, {"yellow0", "yellow1", "yellow2", "yellow3"}));
    outline(throne, p["castle0"]);
    ctx.addTile("castle_throne", 288, 128, throne, 1, 0, "solid");
  }
  ctx.addTile("castle_floor", 352, 128, drawSurfaceFill(p, Surface::Flagstone, 64, 64, 352, 128), 1, 0,
              "flagstones; repeat in both directions");
  {
    Image rubble(32, 32);
    for (int i = 0; i < 6; ++i) {
      // The second hash argument gives each stone separate values for x, y and radius, with a
      // radius from 2 up to 5. Each stone's shadow is painted just before it, so it can fall on
      // stones placed earlier.
      const double x = 6 + hash01(i, 1, 13) * 20, y = 14 + hash01(i, 2, 13) * 12, r = 2 + hash01(i, 3, 13) * 3;
      groundShadow(rubble, x + 1, y + 2, r + 1, r * 0.6, p["shadow"]);
      shadeBall(rubble, x, y, r, r * 0.75, castleStone(p));
    }
    outline(rubble, p["castle0"]);
    ctx.addTile("castle_rubble", 416, 128, rubble);
  }
  {
    Image bowl(32, 32);
    groundShadow(bowl, 16, 28, 12, 2.5, p["shadow"]);
    fillEllipse(bowl, 16, 20, 12, 6, p["wood2"]);
    fillEllipse(bowl, 16, 18, 11, 4, p["wood4"]);
    for (int i = 0; i < 9; ++i) {
      // Five pieces fill the back row and four the front row, two pixels lower, with odd pieces
      // raised by one: i = 6 lands at (12.5, 17) and i = 7 at (16, 16).
      shadeBall(bowl, 9 + (i % 5) * 3.5, 15 + (i / 5) * 2 - (i % 2), 2.4, 2.2,
                ramp(p, {"pop_plain_shade", "pop_plain", "pop_white"}));
    }
    outline(bowl, p["wood0"]);
    ctx.addTile("castle_popcorn_bowl", 448, 128, bowl, 1, 0, "the monster's snack bowl");
  }
}

}  // namespace qwib::spritebuild
