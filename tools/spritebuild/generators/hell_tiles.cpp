// hell-tileset.png: floor 9's lava cave. Every piece lies where the lava cave generator cuts it:
// the lava, twelve ground tiles and the 16-pixel lava edges, the ritual circle, the terraced
// mountains (and their glowing twins 128 pixels lower) and the decorations.
#include <cmath>
#include <string>

#include "tools/spritebuild/generators/biome_kit.h"
#include "tools/spritebuild/generators/generators.h"
#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

namespace {

// Paints the lava cave's pieces from palette colours and registers each at a fixed position on the
// sheet. The small painters take the palette plus a variant, kind or seed and return a finished
// image, and generateHellTiles passes those images to ctx.addTile. Scatter and texture come from
// hash and noise calls with fixed seeds, so no painter keeps state between calls. The lava edges
// crop the same ground and lava tiles that are registered on their own, so a change to either also
// changes the edges.
constexpr double kPi = 3.14159265358979323846;

// Order matters here: mountain takes entry 0 directly for its ledges, so ink has to stay first.
Ramp basalt(const Palette& p) { return ramp(p, {"ink", "castle1", "red0", "castle2", "stone1"}); }
Ramp lava(const Palette& p) { return ramp(p, {"red1", "flame0", "orange1", "flame1", "flame2", "flame4"}); }

// Blends two noise layers with cells of 8 and 4 pixels. Both sizes divide the 32-pixel period, so
// the tile can repeat without a seam.
Image lavaTile(const Palette& p) {
  Image img(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double n = periodicNoise(x, y, 8, 32, 1301) * 0.7 + periodicNoise(x, y, 4, 32, 1302) * 0.3;
      // The two weights add up to 1, so noise within 0 to 1 lands between 0.15 and 0.95 on the
      // ramp; n = 0.5 gives 0.55.
      img.set(x, y, rampAt(lava(p), 0.15 + n * 0.8, x, y, 0.4));
    }
  }
  return img;
}

// Cracked basalt that tiles every 32 pixels; each variant adds its own marks.
Image groundTile(const Palette& p, int variant) {
  // The base uses one seed for all variants, which is what lets different grounds lie side by
  // side. Only the marks added below differ.
  Image img = biomeGround(basalt(p), 32, 32, 1310, 0.03, 0.01);
  const uint32_t seed = 1320 + variant;
  // Variants 1, 4, 7 and 10 get a crack, 2, 5, 8 and 11 get pebbles, and 0, 3, 6 and 9 keep the
  // plain base.
  if (variant % 3 == 1) {
    // The crack moves one column right per step. Variant 10 starts at x = 14 and ends at 14 + 17 =
    // 31, so even the longest reach stays within the tile.
    for (int k = 0, x = 4 + variant, y = 6; k < 18; ++k) {
      img.set(x % 32, y % 32, p["ink"]);
      // The next step paints this same column, so the ember survives only where the crack drops a
      // row straight afterwards.
      if (k % 4 == 0) img.set((x + 1) % 32, y % 32, p["flame0"]);
      x += 1, y += hash01(k, variant, seed) < 0.55 ? 1 : 0;
    }
  } else if (variant % 3 == 2) {
    for (int i = 0; i < 4; ++i) {
      // With a hash below 1 the position runs from 4 to 27, so the second pixel at x + 1 still
      // falls inside the tile.
      const int x = 4 + static_cast<int>(hash01(i, 1, seed) * 24), y = 4 + static_cast<int>(hash01(i, 2, seed) * 24);
      img.set(x, y, p["stone2"]);
      img.set(x + 1, y, p["castle2"]);
    }
  }
  return img;
}

// A 16 × 16 lava edge: basalt with lava along the named sides (a glowing rim between).
Image edgeQuarter(const Palette& p, bool west, bool east, bool south) {
  Image img(16, 16);
  // Only the top left 16 × 16 pixels of these two 32-pixel tiles are read.
  const Image ground = groundTile(p, 0), molten = lavaTile(p);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The rim sways by up to 1.5 pixels. Sixteen rows cover 12.8 radians, close to two full
      // waves (12.57), so two stacked edge pieces nearly line up.
      const double wob = 1.5 * std::sin((x + y) * 0.8);
      // d is the signed distance to the nearest lava side, negative inside the lava. The starting
      // 99 leaves plain ground when no side is asked for.
      double d = 99;
      if (west) d = std::min(d, x - 5 + wob);
      // Mirrors the west case, since 15 - 5 = 10.
      if (east) d = std::min(d, 10 - x + wob);
      if (south) d = std::min(d, 10 - y + wob);
      // For a west edge with no sway, columns 0 to 4 are lava, 5 and 6 the bright rim, 7 the red
      // rim, and ground starts at 8.
      Rgba c = d < 0 ? molten.at(x, y) : d < 1.2 ? p["flame2"] : d < 2.2 ? p["red1"] : ground.at(x, y);
      img.set(x, y, c);
    }
  }
  return img;
}

Image ritualCircle(const Palette& p) {
  Image img(96, 96);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      // Measures from pixel centres, so the middle falls between pixels 47 and 48 and the rings
      // come out symmetrical.
      const double dx = x + 0.5 - 48, dy = y + 0.5 - 48, d = std::sqrt(dx * dx + dy * dy);
      const double a = std::atan2(dy, dx);
      if ((d > 44 && d < 46) || (d > 36 && d < 37.5)) img.set(x, y, p["red3"]);
      // The angle maps to 8 to 24, which keeps fmod positive. A period of 2 gives eight ticks, one
      // per 45 degrees, with an eighth of each sector lit.
      if (d >= 37.5 && d <= 44 && std::fmod(a * 8 / kPi + 16, 2) < 0.25) img.set(x, y, p["flame2"]);
    }
  }
  // A five-pointed star inside the inner ring.
  for (int k = 0; k < 5; ++k) {
    // Starts at the top and advances 144 degrees a side, so each line begins where the last one
    // ended and the fifth closes the star. Radius 35 keeps it within the ring at 36.
    const double a0 = -kPi / 2 + k * 4 * kPi / 5, a1 = a0 + 4 * kPi / 5;
    drawLine(img, static_cast<int>(48 + std::cos(a0) * 35), static_cast<int>(48 + std::sin(a0) * 35),
             static_cast<int>(48 + std::cos(a1) * 35), static_cast<int>(48 + std::sin(a1) * 35), p["red3"]);
  }
  return img;
}

// The terraced mountain: six columns of 16 (two ends and four middles) in three rows (crest,
// upper cliff, lower cliff); glowing, lava runs down its cracks.
Image mountain(const Palette& p, bool glow) {
  Image img(96, 48);
  const Ramp r = basalt(p);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 96; ++x) {
      const int col = x / 16, ix = x % 16;
      const bool leftEnd = col == 0, rightEnd = col == 5;
      // The crest row: a jagged top, the ends rounding off.
      if (y < 16) {
        // The sine moves the crest between 3.5 and 6.5. The left end adds 9.6 at its outer column
        // and 0.6 at its inner one; the right end adds up to 9.
        const double top = 5 + 3 * std::sin(x * 0.9) * 0.5 + (leftEnd ? (16 - ix) * 0.6 : 0) + (rightEnd ? ix * 0.6 : 0);
        if (y < top) continue;
      }
      // Integer division makes the step: three outer columns are cut above row 24 and two from
      // there down, so the foot is a pixel wider.
      if (leftEnd && ix < 3 - y / 24) continue;
      if (rightEnd && ix > 12 + y / 24) continue;
      // Light falls from the upper left: 0.75 at that corner, about 0.11 at the opposite one, with
      // noise shifting it by up to 0.15.
      const double lit = 0.75 - y / 48.0 * 0.5 - (x / 96.0) * 0.15 + (valueNoise(x, y, 4, 1330) - 0.5) * 0.3;
      Rgba c = rampAt(r, lit, x, y, 0.35);
      if (y % 16 == 15) c = r[0];  // terrace ledges
      // Runs after the ledge colour so that lava crosses the ledges. The cracks lie about 5.7
      // columns apart and are narrower than a pixel, so they show as broken streaks. Only colour
      // changes here, which keeps the glowing silhouette equal to the plain one.
      if (glow && std::abs(std::sin(x * 0.55 + y * 0.08)) < 0.08 && y > 10) c = y % 3 ? p["flame1"] : p["flame2"];
      img.set(x, y, c);
    }
  }
  outline(img, p["ink"]);
  return img;
}

// Spaces count spikes evenly on a foot line at row 60, then jitters each by up to 2 pixels. Width
// 64 with 5 spikes puts the first centre at 6 + 52 × 0.1 = 11.2.
Image spikes(const Palette& p, int w, int count, uint32_t seed) {
  Image img(w, 64);
  groundShadow(img, w / 2.0, 60, w * 0.42, 2.5, p["shadow"]);
  for (int k = 0; k < count; ++k) {
    const double cx = 6 + (w - 12) * (k + 0.5) / count + (hash01(k, 1, seed) - 0.5) * 4;
    const double top = 8 + hash01(k, 2, seed) * 24, half = 4 + hash01(k, 3, seed) * 3;
    fillPolygon(img, {{cx - half, 60}, {cx, top}, {cx + half, 60}}, p["castle2"]);
    // The lighter left face is laid over the full spike, so it has to come second.
    fillPolygon(img, {{cx - half, 60}, {cx, top}, {cx - 1, 60}}, p["castle4"]);
    img.set(static_cast<int>(cx), static_cast<int>(top), p["horn2"]);
  }
  outline(img, p["ink"]);
  return img;
}

Image bone(const Palette& p, int kind) {
  Image img(32, 32);
  const Ramp b = ramp(p, {"horn0", "horn1", "horn2", "pop_white"});
  groundShadow(img, 16, 26, 10, 2, p["shadow"]);
  // The kind turns the bone by 0.7 radians a step. Kind 0 lies flat from (7, 22) to (25, 22),
  // while kind 2 is foreshortened, from (14, 18) to (17, 25).
  const double a = kind * 0.7;
  const int x0 = static_cast<int>(16 - std::cos(a) * 9), y0 = static_cast<int>(22 - std::sin(a) * 4);
  const int x1 = static_cast<int>(16 + std::cos(a) * 9), y1 = static_cast<int>(22 + std::sin(a) * 4);
  drawLine(img, x0, y0, x1, y1, b[2]);
  // A second line one row lower, a ramp step down, thickens the shaft and shades its underside.
  drawLine(img, x0, y0 + 1, x1, y1 + 1, b[1]);
  fillEllipse(img, x0, y0, 2, 2, b[3]);
  fillEllipse(img, x1, y1, 2, 2, b[2]);
  if (kind % 2) shadeBall(img, 22, 16, 4, 3.5, b);
  outline(img, p["ink"]);
  return img;
}

// One frame serves five kinds: 1 has closer bars, 2 is narrower, 3 has a gap and a door leaf, and
// 4 is lower and has no domed top.
Image cage(const Palette& p, int kind) {
  Image img(32, 64);
  const Ramp iron = ramp(p, {"ink", "stone0", "stone1", "stone2"});
  groundShadow(img, 16, 61, 12, 2, p["shadow"]);
  const int top = kind == 4 ? 30 : 10, left = kind == 2 ? 8 : 4, right = kind == 2 ? 24 : 28;
  shadedBox(img, left - 1, 56, right - left + 2, 5, iron);
  if (kind != 4) fillEllipse(img, 16, top + 4, (right - left) / 2.0, 5, iron[1]);
  // The spacing divides the width in each case, so the last bar lands on the right side: 4 to 28
  // by 3 or by 4, or 8 to 24 by 4.
  for (int x = left; x <= right; x += kind == 1 ? 3 : 4) {
    if (kind == 3 && x > 12 && x < 22) continue;  // the open door
    drawLine(img, x, top + 4, x, 56, iron[2]);
  }
  drawLine(img, left, top + 18, right, top + 18, iron[3]);
  if (kind == 3) drawLine(img, 22, 30, 30, 38, iron[2]);
  fillEllipse(img, 16, 52, 4, 2, p["horn1"]);
  outline(img, p["ink"]);
  return img;
}

}  // namespace

void generateHellTiles(GenContext& ctx) {
  const Palette& p = ctx.palette();
  ctx.addTile("hell_lava", 160, 160, lavaTile(p), 1, 0, "molten lava; solid; light: radius 90, colour #ff9c3a");
  // The first eight grounds form a 4 × 2 block and the last four a 2 × 2 block. The index is also
  // the variant, so reordering this table moves the marks to other places.
  const int groundAt[12][2] = {{256, 160}, {288, 160}, {320, 160}, {352, 160}, {256, 192}, {288, 192},
                               {320, 192}, {352, 192}, {416, 160}, {448, 160}, {416, 192}, {448, 192}};
  for (int i = 0; i < 12; ++i) {
    ctx.addTile("hell_ground_" + std::to_string(i), groundAt[i][0], groundAt[i][1], groundTile(p, i), 1, 0,
                i == 0 ? "basalt; the twelve grounds tile with each other" : "");
  }
  ctx.addTile("hell_edge_west_n", 128, 160, edgeQuarter(p, true, false, false), 1, 0, "16-pixel lava edges");
  ctx.addTile("hell_edge_west_s", 128, 176, edgeQuarter(p, true, false, false));
  ctx.addTile("hell_edge_east_n", 208, 160, edgeQuarter(p, false, true, false));
  ctx.addTile("hell_edge_east_s", 208, 176, edgeQuarter(p, false, true, false));
  ctx.addTile("hell_edge_corner_sw", 144, 208, edgeQuarter(p, true, false, true));
  ctx.addTile("hell_edge_south_w", 160, 208, edgeQuarter(p, false, false, true), 1, 0, "flipped for a north edge");
  ctx.addTile("hell_edge_south_e", 176, 208, edgeQuarter(p, false, false, true));
  ctx.addTile("hell_edge_corner_se", 192, 208, edgeQuarter(p, false, true, true));
  ctx.addTile("hell_ritual_circle", 480, 144, ritualCircle(p), 1, 0, "glows; light: colour #ea755f");
  ctx.addTile("hell_mountain", 16, 320, mountain(p, false), 1, 0, "16-pixel pieces: ends at 16 and 96; solid");
  ctx.addTile("hell_mountain_glow", 16, 448, mountain(p, true), 1, 0, "the same, glowing");
  ctx.addTile("hell_spikes_wide_a", 288, 384, spikes(p, 64, 5, 1340), 1, 0, "solid");
  ctx.addTile("hell_spikes_wide_b", 352, 384, spikes(p, 64, 4, 1341), 1, 0, "solid");
  ctx.addTile("hell_spike_tall", 416, 384, spikes(p, 32, 2, 1342), 1, 0, "solid");
  {
    Image pile(32, 64);
    groundShadow(pile, 16, 60, 13, 2.5, p["shadow"]);
    const Ramp b = ramp(p, {"horn0", "horn1", "horn2", "pop_white"});
    // Listed from the bottom row up, three, two, then one, so the upper balls overlap the lower
    // ones.
    const std::pair<double, double> skulls[] = {{9, 54}, {17, 55}, {24, 53}, {12, 47}, {21, 46}, {16, 39}};
    for (const auto& [x, y] : skulls) {
      shadeBall(pile, x, y, 4.5, 4, b);
      pile.set(static_cast<int>(x) - 2, static_cast<int>(y), p["ink"]);
      pile.set(static_cast<int>(x) + 1, static_cast<int>(y), p["ink"]);
    }
    outline(pile, p["ink"]);
    ctx.addTile("hell_skull_pile", 448, 384, pile, 1, 0, "solid");
  }
  for (int i = 0; i < 5; ++i) ctx.addTile("hell_bone_" + std::to_string(i), 288 + 32 * i, 448, bone(p, i));
  // The order has to follow the kind numbers that cage tests: 2 narrow, 3 open, 4 low.
  const char* cages[] = {"hell_cage_round", "hell_cage_heavy", "hell_cage_narrow", "hell_cage_open", "hell_cage_low"};
  // The fifth cage ends at x = 512, exactly where the gravestone starts.
  for (int i = 0; i < 5; ++i) ctx.addTile(cages[i], 352 + 32 * i, 480, cage(p, i), 1, 0, "solid");
  {
    Image grave(32, 64);
    groundShadow(grave, 16, 60, 12, 2, p["shadow"]);
    const Ramp st = ramp(p, {"castle1", "castle2", "castle3", "castle4"});
    cylinder(grave, 8, 22, 16, 36, st);
    // Rounds off the flat top of the shaft.
    fillEllipse(grave, 16, 22, 8, 6, st[2]);
    shadeBall(grave, 16, 34, 5, 4.5, ramp(p, {"horn0", "horn1", "horn2"}));
    grave.set(14, 34, p["ink"]);
    grave.set(18, 34, p["ink"]);
    outline(grave, p["ink"]);
    ctx.addTile("hell_grave_skull", 512, 480, grave, 1, 0, "solid");
  }
}

}  // namespace qwib::spritebuild
