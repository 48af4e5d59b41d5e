// The aquarium under the bridge: tileset/aquarium-tileset.png (the sea floor's rim, rocks, coral,
// the donation station and the market gate), the backdrop the background tiles, the seaweeds and
// the animated decorations the biome views keep by id.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/nature_kit.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// A full turn in radians. As y grows downward in the images, -kTau / 4 points straight up.
constexpr double kTau = 6.283185307;

Ramp seaRock(const Palette& p) { return ramp(p, {"abyss2", "deep0", "deep1", "deep2", "deep3", "stone2"}); }

// The rim of the sea floor: rocks and sand heaped along its top, falling into the bed's own dark
// (abyss1, the colour under it). 64 wide; its columns 0 and 64 meet.
Image floorRim(const Palette& p, uint32_t seed) {
  Image img(64, 48);
  const Ramp rock = seaRock(p);
  const Ramp sand = ramp(p, {"abyss2", "deep1", "sand0", "sand1", "sand2"});
  for (int x = 0; x < 64; ++x) {
    // The 64 handed to the noise is the tile's width, and the cell sizes 16, 4 and 8 divide it,
    // which lets the right edge run on into the left one. A change of width has to change these
    // with it.
    const double top = 14 + 7 * periodicNoise(x, 0, 16, 64, seed) + 3 * periodicNoise(x, 3, 4, 64, seed + 1);
    for (int y = 0; y < 48; ++y) {
      if (y < top) continue;
      // Depth runs from 0 at the surface toward 1 at the bottom row, whatever the height of the
      // column. With top at 20, rows 36 to 40 fall in the dithered band between 0.55 and 0.72, and
      // from row 41 down the colour is plain abyss1.
      const double depth = (y - top) / (48 - top);
      const double n = periodicNoise(x, y, 8, 64, seed + 2);
      Rgba c;
      if (depth > 0.72)
        c = p["abyss1"];
      else if (n > 0.62)
        c = rampAt(rock, 0.85 - depth * 1.1 - (y - top < 2 ? -0.2 : 0), x, y);
      else
        c = rampAt(sand, 0.9 - depth * 1.2 + (y - top < 1.5 ? 0.2 : 0), x, y);
      // Replaces the rock or sand colour chosen above. The share of abyss1 grows with depth, so
      // the heap dissolves into the bed without a hard line.
      if (depth > 0.55 && depth <= 0.72) c = bayer4(x, y) < (depth - 0.55) / 0.17 ? p["abyss1"] : p["abyss2"];
      img.set(x, y, c);
    }
  }
  // Pebbles and a shell half in the sand.
  for (int i = 0; i < 5; ++i) {
    // Keeps the centre between columns 2 and 61 for a hash below 1. With a radius of 2 the pebble
    // then stays inside the tile and is not cut at the seam.
    const int x = static_cast<int>(periodicHash(i, 1, 64, seed + 3) * 60) + 2;
    // Walks down to the first drawn pixel of the column, which is the surface there. The limit of
    // 47 keeps the read inside the picture even if a column were empty.
    int y = 0;
    while (y < 47 && img.at(x, y).transparent()) ++y;
    shadeBall(img, x, y + 3, 2, 1.5, ramp(p, {"deep1", "deep3", "stone3"}));
  }
  return img;
}

// Draws a rock on a canvas of w by h with radii rx and ry, then scatters specks on it. The seed
// settles both the shape and the specks, so the same arguments give the same rock.
Image seaRockPiece(const Palette& p, int w, int h, double rx, double ry, uint32_t seed) {
  RockStyle style;
  style.width = w;
  style.height = h;
  style.rx = rx;
  style.ry = ry;
  style.stone = seaRock(p);
  style.outlineColour = p["abyss1"];
  style.seed = seed;
  style.pebbles = 2;
  Image rock = drawRock(p, style);
  // Barnacles and a little moss of the deep.
  for (int i = 0; i < 10; ++i) {
    const int x = static_cast<int>(hash01(i, 1, seed) * w), y = static_cast<int>(hash01(i, 2, seed) * h);
    // Specks land only on the body of the rock. The seaRock ramp does not use abyss1, so that
    // colour marks the outline, which has to stay unbroken. A rejected spot is not tried again, so
    // a rock can carry fewer than ten specks.
    if (rock.at(x, y).transparent() || rock.at(x, y) == p["abyss1"]) continue;
    rock.set(x, y, i % 3 ? p["mint0"] : p["stone4"]);
  }
  return rock;
}

// A tall pile of rock that closes the aquarium at either end.
Image endRocks(const Palette& p) {
  Image img(64, 192);
  const Ramp rock = seaRock(p);
  // Boulders heaped on each other, the larger ones low down.
  for (int i = 0; i < 26; ++i) {
    // Goes from 0 for the lowest boulder to 1 for the highest. The centre climbs from about row
    // 186 to row 18 while the base radius shrinks from 20 to 11. Later boulders are painted over
    // earlier ones, so the upper ones overlap those beneath.
    const double t = i / 25.0;
    const double cy = 186 - t * 168 - hash01(i, 1, 72) * 10, cx = 10 + hash01(i, 2, 72) * 44;
    const double r = 20 - t * 9 + hash01(i, 3, 72) * 5;
    shadeBall(img, cx, cy, r, r * (0.6 + hash01(i, 4, 72) * 0.25), rock, -0.1 + hash01(i, 5, 72) * 0.15, 70 + i, 0.35);
  }
  for (int i = 0; i < 40; ++i) {
    const int x = static_cast<int>(hash01(i, 3, 71) * 64), y = static_cast<int>(hash01(i, 4, 71) * 192);
    // Growth is put only on rock that is already there, which leaves the silhouette alone. One
    // speck in four is dark.
    if (!img.at(x, y).transparent()) img.set(x, y, i % 4 ? p["mint0"] : p["abyss2"]);
  }
  outline(img, p["abyss1"]);
  return img;
}

// Grows the coral from a stack of branches instead of by recursion: a branch is taken off, drawn,
// and replaced by two shorter ones at its end until depth 3. The ramp needs at least two colours,
// because the tips use its last two.
Image branchCoral(const Palette& p, const Ramp& r, int w, int h, uint32_t seed) {
  Image img(w, h);
  groundShadow(img, w / 2.0, h - 2, w * 0.35, 1.6, p["shadow"]);
  struct Tip {
    double x, y, a, len;
    int depth;
  };
  // One trunk at depth 0 and two side shoots that start at depth 1, so the shoots fork once less.
  // Together they make 29 branches, 16 of which end in a light tip.
  std::vector<Tip> stack{{w / 2.0, h - 3.0, -kTau / 4, h * 0.3, 0}, {w / 2.0 - 3, h - 4.0, -kTau / 4 - 0.6, h * 0.22, 1}, {w / 2.0 + 3, h - 4.0, -kTau / 4 + 0.6, h * 0.22, 1}};
  while (!stack.empty()) {
    const Tip t = stack.back();
    stack.pop_back();
    const double ex = t.x + std::cos(t.a) * t.len, ey = t.y + std::sin(t.a) * t.len;
    // The radius drops from 4.2 at the trunk to 1.8 at depth 3. A greater depth limit would need a
    // smaller step, as the radius would reach 0.2 at depth 5.
    const double thick = 4.2 - t.depth * 0.8;
    // Thirteen overlapping balls along the line give a rounded branch.
    for (int k = 0; k <= 12; ++k) {
      const double f = k / 12.0, x = t.x + (ex - t.x) * f, y = t.y + (ey - t.y) * f;
      shadeBall(img, x, y, thick, thick, r);
    }
    if (t.depth < 3) {
      // The angle depends on the depth, the column and the seed, so forks differ within a coral
      // yet come out the same in each build. The two lengths, 0.72 and 0.7, keep the halves from
      // mirroring each other exactly.
      const double spread = 0.45 + hash01(t.depth, static_cast<int>(t.x), seed) * 0.3;
      stack.push_back({ex, ey, t.a - spread, t.len * 0.72, t.depth + 1});
      stack.push_back({ex, ey, t.a + spread, t.len * 0.7, t.depth + 1});
    } else {
      shadeBall(img, ex, ey, 1.6, 1.6, Ramp{r[r.size() - 2], r.back(), p["white"]});
    }
  }
  outline(img, p["ink"]);
  return img;
}

// The donation station: a long stone basin with a glass front on which the tank's water glows, a
// shell plaque in the middle and brass rails. 256 x 60 at scale 2 fills its 512 x 120 box.
Image donationStation(const Palette& p) {
  Image img(256, 60);
  const Ramp stone = ramp(p, {"abyss2", "deep0", "stone0", "stone1", "stone2", "stone3"});
  const Ramp brass = ramp(p, {"sand0", "yellow0", "yellow1", "yellow2"});
  groundShadow(img, 128, 57, 124, 3, p["shadow"]);
  // Plinth and the basin's rim.
  shadedBox(img, 4, 44, 248, 14, stone);
  shadedBox(img, 0, 10, 256, 8, stone);
  // The glass front: water with light caustics, seen through.
  for (int y = 18; y < 44; ++y) {
    for (int x = 6; x < 250; ++x) {
      // Stretching y by 1.6 squeezes the noise vertically, so the patches of light lie wider than
      // they are tall.
      const double n = valueNoise(x, y * 1.6, 7, 91);
      const double band = (y - 18) / 26.0;
      Rgba c = rampAt(ramp(p, {"deep1", "deep2", "deep3", "cyan0", "cyan1"}), 0.75 - band * 0.55 + (n - 0.5) * 0.5, x, y);
      // The two waves cancel along winding curves, and the narrow limit of 0.06 around zero turns
      // those curves into thin bright lines. A larger limit makes them thicker.
      if (std::abs(std::sin((x + y * 0.6) * 0.09) + std::sin(x * 0.031 + y * 0.2)) < 0.06) c = p["cyan2"];
      img.set(x, y, c);
    }
  }
  // Stone posts between the panes.
  for (int x : {4, 84, 168, 248}) shadedBox(img, x, 16, 6, 30, stone);
  // Sand and pebbles on the tank's floor, a sprig of weed in each pane.
  for (int x = 10; x < 246; ++x) {
    // The sand's surface wavers from row 40 downward and the fill stops at row 43, just above the
    // plinth.
    const int top = 40 + static_cast<int>(2 * valueNoise(x, 0, 6, 92));
    for (int y = top; y < 44; ++y) img.set(x, y, rampAt(ramp(p, {"sand0", "sand1", "sand2", "sand3"}), 0.7 - (y - top) * 0.2, x, y));
  }
  for (int pane = 0; pane < 3; ++pane) {
    const int bx = 30 + pane * 84;
    for (int k = 0; k < 3; ++k) {
      // The stalks are 14, 17 and 20 rows tall and grow up from row 40. The tallest ends at row
      // 21, below the rim that covers the rows above 18.
      for (int y = 0; y < 14 + k * 3; ++y) {
        const int x = bx + k * 16 + static_cast<int>(2 * std::sin(y * 0.45 + k));
        img.set(x, 40 - y, k == 1 ? p["leaf3"] : p["mint0"]);
        if (y % 4 == 0) img.set(x + 1, 40 - y, p["leaf4"]);
      }
    }
  }
  // Brass rail along the rim and the shell plaque at the middle.
  fillRect(img, 0, 8, 256, 2, brass[2]);
  // The darker row lies on the top row of the stone rim and reads as the underside of the two-row
  // rail.
  fillRect(img, 0, 10, 256, 1, brass[0]);
  for (int x = 2; x < 256; x += 12) img.set(x, 8, brass[3]);
  fillEllipse(img, 128, 11, 15, 10, brass[0]);
  fillEllipse(img, 128, 11, 13.5, 8.5, brass[2]);
  // Nine ribs spread from the foot of the shell. The outer ones end lower, at row 8 against row 4
  // in the middle, to follow the rounded top.
  for (int k = -4; k <= 4; ++k) drawLine(img, 128, 18, 128 + k * 3, 4 + std::abs(k), brass[1]);
  fillEllipse(img, 128, 17, 4, 2, brass[1]);
  fillEllipse(img, 126, 7, 3, 1.2, brass[3]);
  // A slot for the fish to go in, glowing.
  fillRect(img, 104, 1, 48, 3, p["glow_cyan"]);
  fillRect(img, 108, 2, 40, 1, p["cyan3"]);
  outline(img, p["ink"]);
  return img;
}

// The way into the fish market: a gate of ice blocks with a hanging fish sign and a lantern.
Image marketGate(const Palette& p) {
  Image img(96, 112);
  const Ramp ice = ramp(p, {"ice0", "ice1", "ice2", "ice3"});
  const Ramp wood = ramp(p, {"wood1", "wood2", "wood3", "wood4", "wood5"});
  groundShadow(img, 48, 108, 46, 3, p["shadow"]);
  for (int side = 0; side < 2; ++side) {
    const int x0 = side ? 72 : 6;
    // Six blocks are stacked upward from row 92 to row 12. Every other one is shifted by a pixel
    // so the pillar looks laid by hand. The dark passage is painted later and covers the pixel
    // that juts into it on the left.
    for (int b = 0; b < 6; ++b) shadedBox(img, x0 + (b % 2), 92 - b * 16, 18, 16, ice);
  }
  // The arch of blocks.
  for (int i = 0; i < 9; ++i) {
    // Half a turn onward from the left, which is the upper half of the circle as y points down.
    // The blocks rise from row 20 at the sides to row 4 in the middle.
    const double a = kTau / 2 + (i + 0.5) * (kTau / 2) / 9;
    const int x = static_cast<int>(48 + std::cos(a) * 38 - 7), y = static_cast<int>(22 + std::sin(a) * 20 - 6);
    shadedBox(img, x, y + 8, 14, 12, ice);
  }
  // The way through: dark, with the market's warm light at its far end.
  for (int y = 30; y < 106; ++y) {
    for (int x = 24; x < 72; ++x) {
      // Distance from the middle of the passage, 0 at the centre and 1 at its left edge.
      const double d = std::abs(x - 48) / 24.0;
      // Below row 84 the glow is strongest at the floor and narrows upward. In the centre the
      // level is 0.875 at row 105 and 0.375 at row 85, so it runs out about 21 columns from the
      // middle at the floor but 9 columns at the top.
      img.set(x, y, y > 84 ? rampAt(ramp(p, {"abyss1", "wood0", "orange0", "orange2"}), 0.9 - d - (106 - y) / 40.0, x, y)
                           : rampAt(ramp(p, {"abyss1", "abyss2", "deep0"}), 0.5 - d * 0.6, x, y));
    }
  }
  // The sign: a wooden board with a fish on it, on two ropes.
  drawLine(img, 36, 20, 36, 30, p["wood2"]);
  drawLine(img, 60, 20, 60, 30, p["wood2"]);
  planks(img, 28, 30, 40, 16, wood, 8, false, 93);
  fillEllipse(img, 46, 38, 9, 4, p["cyan1"]);
  fillEllipse(img, 45, 37, 6, 2, p["cyan2"]);
  // The tail is on the right and the eye on the left, so the fish swims left.
  fillPolygon(img, {{54, 38}, {60, 33}, {60, 43}}, p["cyan0"]);
  img.set(40, 37, p["ink"]);
  // A lantern on the right.
  fillRect(img, 84, 4, 2, 8, p["stone1"]);
  shadedBox(img, 80, 11, 10, 12, ramp(p, {"orange0", "orange2", "yellow2", "yellow3"}));
  fillRect(img, 79, 10, 12, 2, p["stone1"]);
  outline(img, p["ink"]);
  return img;
}

// Colours repeat after five numbers: 7 gives the same ramp as 2. Each ramp must have at least two
// colours, since the leaves and the bud take the last two.
Ramp seaweedRamp(const Palette& p, int n) {
  switch (n % 5) {
    case 0: return ramp(p, {"leaf0", "leaf1", "leaf2", "leaf3", "leaf4"});
    case 1: return ramp(p, {"red0", "red1", "pink0", "pink1", "pink2"});
    case 2: return ramp(p, {"deep1", "mint0", "mint1", "cyan2"});
    case 3: return ramp(p, {"purple0", "purple1", "purple2", "purple3"});
    default: return ramp(p, {"sand0", "yellow0", "field3", "field4", "yellow2"});
  }
}

}  // namespace

// Places the tiles by hand, edge to edge in places: the large rock fills columns 128 to 223 and
// the small one starts at 224, and the corals end at row 111 where the station begins at 112. A
// tile that grows needs its neighbours moved. The last number passed to a drawing is its seed, so
// changing it redraws the shape.
void generateAquariumTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  ctx.addTile("aq_floor_rim", 0, 0, floorRim(p, 81), 1, 0, "the sea floor's rim; repeats to the right, falls into the bed");
  ctx.addTile("aq_floor_rim_b", 64, 0, floorRim(p, 82), 1, 0, "a variant to mix in");
  ctx.addTile("aq_rock_large", 128, 0, seaRockPiece(p, 96, 64, 40, 24, 83), 1, 0, "solid");
  ctx.addTile("aq_rock_small", 224, 0, seaRockPiece(p, 48, 32, 18, 11, 84));
  ctx.addTile("aq_rock_flat", 272, 0, seaRockPiece(p, 64, 32, 28, 9, 85));
  ctx.addTile("aq_end_rocks", 448, 0, endRocks(p), 1, 0, "the rock pile at either end of the aquarium; solid");
  ctx.addTile("aq_coral_pink", 0, 64, branchCoral(p, ramp(p, {"pink0", "pink1", "pink2", "cream"}), 48, 48, 86));
  ctx.addTile("aq_coral_orange", 48, 64, branchCoral(p, ramp(p, {"orange0", "orange1", "orange3", "yellow3"}), 48, 48, 87));
  ctx.addTile("aq_coral_blue", 96, 64, branchCoral(p, ramp(p, {"blue0", "blue1", "blue2", "blue3"}), 32, 40, 88));
  ctx.addTile("aq_station", 0, 112, donationStation(p), 1, 0, "the donation station; its box is 512 x 120 at scale 2");
  ctx.addTile("aq_market_gate", 256, 112, marketGate(p), 1, 0,
              "the gate to the fish market; light: radius 120, colour #ffc267");
}

// The water behind the aquarium: deep blue with slow caustic light, tiling both ways (every second
// row of tiles is mirrored, so the rows meet as well).
void generateAquariumBackdrop(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const Ramp water = ramp(p, {"deep0", "deep1", "deep2", "deep3", "cyan0"});
  Image img(256, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The period of 128 fits twice into the width of 256, so the left and right edges meet. The
      // weights add up to 1 and keep the mix in the range of the noise itself.
      const double n = periodicNoise(x, y, 32, 128, 95) * 0.7 + periodicNoise(x, y, 8, 128, 96) * 0.3;
      // Being close to 0.5 picks out the contour lines of the noise, which gives a web of light.
      // The tighter second test below must come last so that the bright core overwrites its softer
      // border.
      const double caustic = std::abs(periodicNoise(x, y, 16, 128, 97) - 0.5);
      Rgba c = rampAt(water, 0.25 + n * 0.45, x, y, 0.4);
      if (caustic < 0.035) c = water[3];
      if (caustic < 0.015) c = water[4];
      img.set(x, y, c);
    }
  }
  // Faint rays falling from the left.
  for (int r = 0; r < 5; ++r) {
    // Five rays, 52 columns apart, with widths of 6, 9, 12, 6 and 9.
    const int x0 = 20 + r * 52;
    for (int y = 0; y < 128; ++y) {
      // A ray moves one column left for every four rows. The first one passes the left edge (20 -
      // 31 is -11), and adding 256 before the remainder brings it back in at column 245.
      for (int w = 0; w < 6 + r % 3 * 3; ++w) img.blend((x0 + w - y / 4 + 256) % 256, y, p["glow_cyan_faint"]);
    }
  }
  ctx.addTile("aquarium_backdrop", 0, 0, img, 1, 0, "the aquarium's water, drawn at scale 2 and repeated");
}

// Draws one seaweed, whose number picks its colours, its count of fronds and their heights.
// Without an argument it draws number 1, and an argument that does not start with a number makes
// std::stoi throw. Number 7, for example, has three fronds in the colours of case 2.
void generateAquariumSeaweed(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const int n = ctx.args().empty() ? 1 : std::stoi(ctx.args()[0]);
  const Ramp r = seaweedRamp(p, n);
  constexpr int kFrames = 6, kW = 32, kH = 96;
  Image strip(kW * kFrames, kH);
  const int fronds = 2 + n % 3;
  for (int f = 0; f < kFrames; ++f) {
    Image img(kW, kH);
    for (int k = 0; k < fronds; ++k) {
      // Spreads the fronds evenly around column 16: three stand at 11, 16 and 21.
      const double baseX = 16 + (k - (fronds - 1) / 2.0) * 5;
      // Between 55 and 95 percent of the cell, so at most about 91 rows. Starting at row 94, even
      // the tallest frond ends inside the cell.
      const double height = kH * (0.55 + 0.4 * hash01(k, n, 98));
      // The frames divide one full turn, so the last leads back into the first. The offset of 1.3
      // per frond keeps them from swinging in step.
      const double phase = f * kTau / kFrames + k * 1.3;
      double px = baseX, py = kH - 2.0;
      for (int s = 0; s < static_cast<int>(height); ++s) {
        const double t = s / height;
        // The power of t holds the root still and lets the swing grow to 5 pixels at the tip. The
        // last term makes the fronds fan out: the first leans left, the second stands straight and
        // the others lean right.
        const double x = baseX + std::sin(phase + t * 3.2) * 5 * std::pow(t, 1.3) + (k - 1) * t * 3;
        const double y = kH - 2.0 - s;
        const double wdt = 2.2 * (1 - t * 0.6);
        for (double dx = -wdt; dx <= wdt; dx += 1) {
          // The level falls by 0.3 from the left side to the right and rises by 0.6 from root to
          // tip.
          img.set(static_cast<int>(x + dx), static_cast<int>(y), rampAt(r, 0.3 + (dx + wdt) / (2 * wdt) * -0.3 + t * 0.6, static_cast<int>(x + dx), static_cast<int>(y)));
        }
        // Leaves to alternate sides.
        if (s % 9 == 4 && t > 0.15) {
          // A leaf comes every ninth row, in turn left and right: row 4 would be left, 13 right,
          // 22 left. The test on t keeps the foot bare, which drops the leaf at row 4.
          const double side = (s / 9) % 2 ? 1 : -1;
          fillEllipse(img, x + side * 3.5, y - 1, 3, 1.6, r[r.size() - 2]);
          img.set(static_cast<int>(x + side * 4), static_cast<int>(y - 2), r.back());
        }
        px = x, py = y;
      }
      // The loop leaves px and py at the topmost point, where the bud closes the frond.
      shadeBall(img, px, py, 1.6, 1.6, Ramp{r[r.size() - 2], r.back()});
    }
    outline(img, p["abyss1"]);
    // The frame is outlined in its own image first, so its outline cannot mix with the
    // neighbouring frame.
    strip.draw(img, f * kW, 0);
  }
  ctx.addTile("aq_seaweed_" + std::string(n < 10 ? "0" : "") + std::to_string(n), 0, 0, strip, kFrames, 180,
              "a seaweed swaying; stands on its bottom row");
}

namespace {

// 05: a giant clam opening on its pearl.
Image clamFrame(const Palette& p, int f) {
  Image img(48, 32);
  groundShadow(img, 24, 29, 20, 2, p["shadow"]);
  const Ramp shell = ramp(p, {"purple0", "purple1", "purple2", "purple3", "purple4"});
  // Closed, half open, open, half open: four frames that loop. Other frame numbers would count as
  // half open.
  const double open = f == 0 ? 0 : f == 2 ? 1 : 0.5;
  for (int y = 18; y < 29; ++y) {
    for (int x = 4; x < 44; ++x) {
      const double dx = (x + 0.5 - 24) / 20, dy = (y + 0.5 - 18) / 11;
      if (dx * dx + dy * dy > 1) continue;
      img.set(x, y, rampAt(shell, 0.6 - (y - 18) / 16.0 + ((x / 4) % 2 ? 0.12 : -0.05), x, y));
    }
  }
  // Flesh and pearl are painted after the lower shell and before the upper one, which therefore
  // covers whatever it overlaps. The closed frame has neither.
  if (open > 0) {
    fillEllipse(img, 24, 18, 8 * open + 6, 2 + 2 * open, p["pink0"]);
    fillEllipse(img, 24, 18, 6 * open + 4, 1 + 1.5 * open, p["pink1"]);
    shadeBall(img, 24, 17, 3.2, 3.2, ramp(p, {"stone4", "cream", "white"}));
  }
  // The upper shell rises by 0, 3 or 7 rows.
  const int lift = static_cast<int>(open * 7);
  for (int y = 6; y <= 18; ++y) {
    for (int x = 4; x < 44; ++x) {
      const double dx = (x + 0.5 - 24) / 20, dy = (y + 0.5 - 19) / 13;
      if (dx * dx + dy * dy > 1) continue;
      // Only the position is lifted. The shade still comes from the unlifted y, so light and ribs
      // travel with the shell instead of sliding over it.
      img.set(x, y - lift, rampAt(shell, 0.95 - (y - 6) / 20.0 - dx * 0.2 + ((x / 4) % 2 ? 0.12 : -0.05), x, y));
    }
  }
  outline(img, p["ink"]);
  if (open > 0.8) fillEllipse(img, 24, 16, 7, 6, p["glow_cyan_faint"]);
  return img;
}

// 07: an anemone waving its tentacles.
Image anemoneFrame(const Palette& p, int f, int frames) {
  Image img(32, 32);
  groundShadow(img, 16, 30, 10, 1.6, p["shadow"]);
  const Ramp stalk = ramp(p, {"red0", "red1", "orange2"});
  const Ramp arm = ramp(p, {"pink0", "pink1", "pink2", "cream"});
  shadeBall(img, 16, 25, 7, 5, stalk);
  for (int k = 0; k < 9; ++k) {
    // Nine arms fan out by 0.32 radians each around straight up, with lengths of 11, 12 and 13.
    const double a = -kTau / 4 + (k - 4) * 0.32, len = 11 + (k % 3);
    const double phase = f * kTau / frames + k * 0.8;
    for (int s = 0; s < len; ++s) {
      const double t = s / len;
      const double x = 16 + std::cos(a) * s + std::sin(phase + t * 3) * 2.2 * t, y = 22 + std::sin(a) * s;
      img.set(static_cast<int>(x), static_cast<int>(y), rampAt(arm, 0.3 + t * 0.7, static_cast<int>(x), static_cast<int>(y)));
      // A second pixel beside the lower half makes the arms thicker at the root.
      if (s < len * 0.5) img.set(static_cast<int>(x) + 1, static_cast<int>(y), arm[1]);
    }
  }
  outline(img, p["ink"]);
  return img;
}

// 13: a vent breathing a column of bubbles.
Image bubbleFrame(const Palette& p, int f, int frames) {
  Image img(16, 64);
  const Ramp rock = seaRock(p);
  shadeBall(img, 8, 60, 7, 3.5, rock);
  fillEllipse(img, 8, 58, 2.5, 1, p["abyss1"]);
  // Outlined before the bubbles are drawn, so they keep their own soft cyan rim instead of a dark
  // one.
  outline(img, p["abyss1"]);
  for (int b = 0; b < 5; ++b) {
    // Five bubbles are spaced evenly along the rise, and the remainder sends one that reaches the
    // top back to the vent. Bubble 4 in frame 3 of 6 has 0.8 + 0.5, which wraps to 0.3 and puts it
    // near row 40. One pass of the frames is one full rise, so the strip loops.
    const double t = std::fmod(b / 5.0 + double(f) / frames, 1.0);
    const double y = 56 - t * 54, x = 8 + std::sin(t * 9 + b) * 2.5, r = 1.2 + t * 1.8;
    fillEllipse(img, x, y, r + 0.6, r + 0.6, p["cyan0"]);
    fillEllipse(img, x, y, r, r, p["glow_cyan"]);
    img.set(static_cast<int>(x - r * 0.5), static_cast<int>(y - r * 0.5), p["cyan3"]);
  }
  return img;
}

// 20: a sunken chest, its lid ajar, gold glinting and bubbles escaping.
Image chestFrame(const Palette& p, int f, int frames) {
  Image img(48, 40);
  groundShadow(img, 24, 37, 21, 2, p["shadow"]);
  const Ramp wood = ramp(p, {"wood0", "wood1", "wood2", "wood3"});
  planks(img, 6, 20, 36, 16, wood, 6, true, 99);
  fillRect(img, 6, 26, 36, 2, p["yellow0"]);
  // Gold inside the lid.
  for (int i = 0; i < 12; ++i) shadeBall(img, 10 + i * 2.5, 19 - (i % 3), 2, 1.5, ramp(p, {"yellow0", "yellow1", "yellow3"}));
  // The lid, tilted open.
  fillPolygon(img, {{6, 18}, {42, 18}, {40, 8}, {8, 6}}, p["wood2"]);
  fillPolygon(img, {{8, 9}, {40, 11}, {40, 13}, {8, 11}}, p["yellow0"]);
  fillRect(img, 22, 24, 4, 5, p["yellow1"]);
  outline(img, p["ink"]);
  // The sparkle jumps to another coin in each frame. The table below has four places, so the chest
  // must not be given more than four frames.
  const int glint = f % frames;
  const int gx[] = {14, 28, 20, 34};
  img.set(gx[glint], 15, p["white"]);
  img.set(gx[glint] - 1, 15, p["yellow3"]);
  img.set(gx[glint] + 1, 15, p["yellow3"]);
  img.set(gx[glint], 14, p["yellow3"]);
  img.set(gx[glint], 16, p["yellow3"]);
  for (int b = 0; b < 3; ++b) {
    const double t = std::fmod(b / 3.0 + double(f) / frames, 1.0);
    fillEllipse(img, 30 + std::sin(t * 7 + b) * 2, 8 - t * 8, 1.2 + t, 1.2 + t, p["glow_cyan"]);
  }
  return img;
}

// 25: a sea fan swaying in the current.
Image fanFrame(const Palette& p, int f, int frames) {
  Image img(48, 48);
  groundShadow(img, 24, 46, 10, 1.5, p["shadow"]);
  const Ramp fan = ramp(p, {"orange0", "orange1", "orange2", "orange3"});
  // Over four frames this gives about 0, 3, 0 and -3 pixels.
  const double sway = std::sin(f * kTau / frames) * 3;
  for (int y = 4; y < 44; ++y) {
    // Height above the foot, from near 0 at row 43 to 1 at row 4. Widths and sway are both derived
    // from it.
    const double t = (44 - y) / 40.0;
    // Narrow at the stem, spreading to a rounded crown.
    const double crown = t > 0.72 ? std::sqrt(std::max(0.0, 1 - std::pow((t - 0.72) / 0.28, 2))) : 1;
    // The stem stays 1.5 wide to either side up to 0.12, which also keeps the square root from a
    // negative value. Above that the half width grows to about 17.7 at 0.72, where the crown
    // starts to round it off.
    const double half = t < 0.12 ? 1.5 : (2 + 19 * std::sqrt((t - 0.12) / 0.88)) * crown;
    const double cx = 24 + sway * t * t;
    for (int x = static_cast<int>(cx - half); x <= static_cast<int>(cx + half); ++x) {
      // Lengthwise veins are counted from the moving centre and so sway with the fan. Adding 40
      // keeps the value positive left of the centre, where the remainder would otherwise change
      // sign.
      const bool vein = (static_cast<int>(x - cx + 40) % 4 == 0) || (y % 5 == 0);
      // Leaves out roughly half of the mesh between the veins. The choice depends on the pixel
      // alone, so the holes stay put from frame to frame.
      if (!vein && hash01(x, y, 100) < 0.55) continue;
      img.set(x, y, rampAt(fan, 0.8 - (x - cx + half) / (2 * half) * 0.6, x, y));
    }
  }
  drawLine(img, 24, 45, static_cast<int>(24 + sway * 0.2), 30, p["orange0"]);
  outline(img, p["ink"]);
  return img;
}

// 26: a crab waving its claws.
Image crabFrame(const Palette& p, int f) {
  Image img(32, 24);
  groundShadow(img, 16, 22, 11, 1.6, p["shadow"]);
  const Ramp shell = ramp(p, {"red0", "red1", "red2", "red3", "red4"});
  // Both halves come from the same code, mirrored by the sign of side. Legs next to each other
  // step in opposite frames.
  for (int side = -1; side <= 1; side += 2) {
    for (int l = 0; l < 3; ++l) {
      const int lx = 16 + side * (6 + l * 2), step = (f + l) % 2;
      drawLine(img, 16 + side * (3 + l * 2), 17, lx + side * 2, 20 + step, shell[1]);
    }
    // The left claw goes up in odd frames and the right one in even frames.
    const int raise = side < 0 ? (f % 2) * 2 : ((f + 1) % 2) * 2;
    drawLine(img, 16 + side * 6, 14, 16 + side * 10, 9 - raise, shell[2]);
    shadeBall(img, 16 + side * 11, 7 - raise, 3, 2.5, shell);
    img.set(16 + side * 12, 4 - raise, p["abyss1"]);
  }
  // Painted after the legs and arms so that the body hides their roots.
  shadeBall(img, 16, 15, 8, 5, shell);
  img.set(14, 10, p["ink"]);
  img.set(18, 10, p["ink"]);
  img.set(14, 11, p["white"]);
  img.set(18, 11, p["white"]);
  outline(img, p["ink"]);
  return img;
}

// 28: a lantern kelp whose bulbs pulse with light.
Image lanternFrame(const Palette& p, int f, int frames) {
  Image img(24, 64);
  // Swings between 0 and 1 once per loop and drives both the shade of the bulbs and the size of
  // their glow.
  const double pulse = 0.5 + 0.5 * std::sin(f * kTau / frames);
  for (int y = 8; y < 62; ++y) {
    const int x = 12 + static_cast<int>(std::sin(y * 0.15 + f * kTau / frames) * 1.5);
    img.set(x, y, p["leaf1"]);
    img.set(x + 1, y, p["leaf0"]);
  }
  const double bulbs[][2] = {{12, 10}, {7, 24}, {17, 34}, {8, 46}};
  for (const auto& b : bulbs) {
    drawLine(img, 12, static_cast<int>(b[1]) + 4, static_cast<int>(b[0]), static_cast<int>(b[1]), p["leaf1"]);
    // The last argument runs from -0.15 to 0.15 with the pulse, moving the shading of the whole
    // bulb.
    shadeBall(img, b[0], b[1], 3.5, 4, ramp(p, {"cyan0", "cyan1", "cyan2", "cyan3"}), pulse * 0.3 - 0.15);
  }
  outline(img, p["abyss1"]);
  // The halo comes after the outline, so it gets no dark edge. Its radius goes from 5 to 7.
  for (const auto& b : bulbs) fillEllipse(img, b[0], b[1], 5 + pulse * 2, 5 + pulse * 2, p["glow_cyan_faint"]);
  return img;
}

// 30: tube worms putting out their feathery crowns and pulling them in.
Image wormFrame(const Palette& p, int f) {
  Image img(32, 32);
  groundShadow(img, 16, 30, 12, 1.6, p["shadow"]);
  const Ramp tube = ramp(p, {"stone1", "stone2", "stone3", "cream"});
  const Ramp crown = ramp(p, {"red1", "red3", "red4", "yellow3"});
  // Columns and heights belong together by index. All tubes stand on the same ground, so a greater
  // height only moves the top up.
  const int xs[] = {9, 14, 19, 24};
  const int hs[] = {14, 20, 17, 11};
  for (int i = 0; i < 4; ++i) {
    const int top = 29 - hs[i];
    cylinder(img, xs[i] - 1, top, 3, hs[i], tube);
    // The cycle lasts four frames, with each worm 0.7 further along. The first is out in frames 0
    // to 2 and in for frame 3, while the second is already in from frame 2.
    const double out = std::fmod(f + i * 0.7, 4.0) < 2.5 ? 1 : 0.3;
    for (int k = -2; k <= 2; ++k) {
      // Five feathers, the middle one 4 rows long and the outer ones 2 when spread. Drawn in, the
      // middle one keeps a single row. The colour index stays within 1 to 3, which fits the four
      // colours of the crown.
      drawLine(img, xs[i], top, xs[i] + static_cast<int>(k * 1.6 * out), top - static_cast<int>((4 - std::abs(k)) * out), crown[1 + (k + 2) % 3]);
    }
  }
  outline(img, p["ink"]);
  return img;
}

}  // namespace

// Picks a decoration by its id and builds its strip. A missing or unknown id matches no case and
// ends in the exception before any tile is added.
void generateAquariumDecoration(GenContext& ctx) {
  const Palette& p = ctx.palette();
  const std::string id = ctx.args().empty() ? "" : ctx.args()[0];
  // Calls draw once per frame, lays the results side by side and lists the strip under the id. The
  // width and height given must equal the size of the image that draw returns, or frames would
  // overlap or leave gaps.
  auto strip = [&](int w, int h, int frames, int ms, const std::string& note, auto draw) {
    Image s(w * frames, h);
    for (int f = 0; f < frames; ++f) s.draw(draw(f, frames), f * w, 0);
    ctx.addTile("aq_deco_" + id, 0, 0, s, frames, ms, note);
  };
  // The clam, crab and worms ignore the frame count because their cycles are written for four
  // frames. The others divide their motion by it.
  if (id == "05") return strip(48, 32, 4, 260, "a giant clam opening on its pearl", [&](int f, int) { return clamFrame(p, f); });
  if (id == "07") return strip(32, 32, 4, 200, "an anemone", [&](int f, int n) { return anemoneFrame(p, f, n); });
  if (id == "13") return strip(16, 64, 6, 140, "a vent breathing bubbles", [&](int f, int n) { return bubbleFrame(p, f, n); });
  if (id == "20") return strip(48, 40, 4, 220, "a sunken chest", [&](int f, int n) { return chestFrame(p, f, n); });
  if (id == "25") return strip(48, 48, 4, 240, "a sea fan", [&](int f, int n) { return fanFrame(p, f, n); });
  if (id == "26") return strip(32, 24, 4, 180, "a crab", [&](int f, int) { return crabFrame(p, f); });
  if (id == "28") return strip(24, 64, 6, 170, "a lantern kelp; light: radius 90, colour #8bddf7",
                               [&](int f, int n) { return lanternFrame(p, f, n); });
  if (id == "30") return strip(32, 32, 4, 200, "tube worms", [&](int f, int) { return wormFrame(p, f); });
  throw std::runtime_error("aquarium_decoration: unknown decoration \"" + id + "\"");
}

}  // namespace qwib::spritebuild
