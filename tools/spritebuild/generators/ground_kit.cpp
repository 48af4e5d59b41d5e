/*
 * Paints ground surfaces pixel by pixel, first finding the shape and then the texture.
 * drawSurfaceBlob measures how deep each pixel lies behind a wobbling rim, and surfaceColour turns
 * that depth and the sheet position into a palette colour; drawSurfaceFill skips the shape by
 * passing one fixed large depth. Nothing is carried from pixel to pixel or call to call, so
 * separately drawn pieces agree only when their callers pass matching sheet coordinates and
 * texture shifts.
 */
#include "tools/spritebuild/generators/ground_kit.h"

#include <algorithm>
#include <cmath>

#include "tools/spritebuild/paint.h"

namespace qwib::spritebuild {

namespace {

// Mean rim inset in pixels; rimInset adds the wobble to it.
double baseInset(Surface s) {
  switch (s) {
    case Surface::Path:
      return 4;
    case Surface::Pond:
      return 3;
    case Surface::Forest:
      return 2.5;
    case Surface::Sand:
      return 4;
    case Surface::Flagstone:
      return 2;
    case Surface::Grass:
      return 3;
  }
  return 3;
}

// Seeds follow the enum's order, so reordering Surface changes every texture. They lie 97 apart
// (Path 40, Pond 137), which leaves room for the small offsets added below, the largest being 31.
uint32_t seedOf(Surface s) { return 40 + static_cast<uint32_t>(s) * 97; }

constexpr int kGrassPeriod = 96;

// Tree crowns on a 32-pixel lattice: returns the lit level of the front crown at (x, y), or -1 in
// a gap between crowns.
double crownLevel(int x, int y) {
  // Centre x, centre y and radius of each crown. Some reach past the 32-pixel cell, which is why
  // the loops below also test the copies in the neighbouring cells.
  static const double kCrowns[][3] = {{4, 5, 8},   {15, 1, 8}, {26, 6, 8},  {9, 15, 8},  {21, 13, 8},
                                      {31, 18, 8}, {3, 25, 8}, {15, 24, 8}, {27, 29, 8}, {10, 33, 8}};
  // The second modulo brings negative coordinates into 0..31 as well: -1 becomes 31.
  const int px = ((x % 32) + 32) % 32, py = ((y % 32) + 32) % 32;
  double bestY = -1e9, level = -1;
  for (const auto& c : kCrowns) {
    for (int ox = -32; ox <= 32; ox += 32) {
      for (int oy = -32; oy <= 32; oy += 32) {
        const double cx = c[0] + ox, cy = c[1] + oy, r = c[2];
        const double dx = (px + 0.5 - cx) / r, dy = (py + 0.5 - cy) / r;
        const double d2 = dx * dx + dy * dy;
        // Where crowns overlap, the one whose centre is lowest on the picture wins, so it seems to
        // stand in front.
        if (d2 > 1 || cy <= bestY) continue;
        bestY = cy;
        const double nz = std::sqrt(1 - d2);
        // Treats the crown as a ball lit from the upper left. The light vector is about one unit
        // long, so the level stays near 0..1 and cannot be mistaken for the gap's -1; a crown's
        // centre gives 0.74.
        level = 0.5 + 0.5 * (-0.5 * dx - 0.72 * dy + 0.48 * nz);
      }
    }
  }
  return level;
}

// Depth is in pixels inward from the rim. The rim bands are tested before the texture, so they
// stay unbroken by specks.
Rgba surfaceColour(const Palette& p, Surface s, double depth, int X, int Y) {
  const uint32_t seed = seedOf(s);
  switch (s) {
    case Surface::Path: {
      if (depth < 1) return p["dirt1"];
      if (depth < 2.2) return p["dirt2"];
      const double n = periodicNoise(X, Y, 8, 32, seed);
      const double h = periodicHash(X, Y, 32, seed + 1);
      // One hash serves all these cuts, so the low ones must be tested in rising order: 0.02
      // misses the stone and gives dirt1.
      if (h < 0.012) return p["stone4"];
      if (h < 0.024) return p["dirt1"];
      if (h < 0.08) return p["dirt2"];
      if (h > 0.965) return p["dirt4"];
      return rampAt({p["dirt2"], p["dirt3"], p["dirt4"]}, 0.42 + (n - 0.5) * 0.7 + (depth < 3.5 ? -0.18 : 0), X, Y,
                    0.3);
    }
    case Surface::Sand: {
      if (depth < 1) return p["sand1"];
      if (depth < 2.2) return p["sand3"];
      const double h = periodicHash(X, Y, 32, seed + 1);
      // Keeping only even X and Y stops these darker grains from touching each other.
      if (h < 0.05 && (X % 2 == 0) && (Y % 2 == 0)) return p["sand2"];
      if (h > 0.95) return p["sand6"];
      return rampAt({p["sand3"], p["sand4"], p["sand5"]}, 0.5 + (periodicNoise(X, Y, 8, 32, seed) - 0.5) * 0.6, X, Y,
                    0.3);
    }
    case Surface::Pond: {
      if (depth < 1) return p["dirt1"];
      if (depth < 4.5) {
        const double h = periodicHash(X, Y, 32, seed + 2);
        if (depth < 2) return h < 0.5 ? p["dirt2"] : p["dirt3"];
        return h < 0.3 ? p["dirt2"] : h < 0.85 ? p["dirt3"] : p["dirt4"];
      }
      if (depth < 5.5) return p["water1"];
      if (depth < 7.5) return p["water2"];
      const double n = periodicNoise(X, Y, 8, 32, seed);
      // Ripples: short light dashes on every fourth row.
      if ((Y & 7) == 3 && periodicNoise(X, Y, 4, 32, seed + 5) > 0.62) return p["water5"];
      // The other ripple rows use a shifted noise, another seed and a higher cut, so their dashes
      // are not copies of those above.
      if ((Y & 7) == 7 && periodicNoise(X + 9, Y, 4, 32, seed + 6) > 0.7) return p["water5"];
      if (periodicHash(X, Y, 32, seed + 7) > 0.992) return p["water6"];
      return n < 0.42 ? p["water3"] : p["water4"];
    }
    case Surface::Forest: {
      if (depth < 1) return p["leaf0"];
      const double level = crownLevel(X, Y);
      if (level < 0) return p["leaf0"];
      return rampAt({p["leaf0"], p["leaf1"], p["leaf2"], p["leaf3"], p["leaf4"], p["leaf5"]},
                    level + (depth < 3 ? -0.2 : 0) + (periodicNoise(X, Y, 4, 32, seed) - 0.5) * 0.3, X, Y, 0.2);
    }
    case Surface::Grass: {
      // Grass is laid as whole patches, never cut into pieces, so its texture repeats only every
      // kGrassPeriod pixels: a patch shows no tiling.
      if (depth < 1) return p["grass1"];
      if (depth < 2.2) return p["grass2"];
      const double h = periodicHash(X, Y, kGrassPeriod, seed + 1);
      // Tufts: a light tip over a dark blade; a rare flower.
      if (h < 0.03) return p["grass4"];
      // Looks up the hash of the pixel above: if that one is a tip, this one is its blade. A pixel
      // that is itself a tip has already returned.
      if (periodicHash(X, Y - 1, kGrassPeriod, seed + 1) < 0.03) return p["grass2"];
      if (h > 0.993) return p["yellow2"];
      return periodicNoise(X, Y, 8, kGrassPeriod, seed) < 0.18 ? p["grass2"] : p["grass3"];
    }
    case Surface::Flagstone: {
      // Square stones of 16 pixels with dark mortar and a faint lit edge; a few stones darker.
      const int mx = ((X % 16) + 16) % 16, my = ((Y % 16) + 16) % 16;
      const int sx = static_cast<int>(std::floor(X / 16.0)), sy = static_cast<int>(std::floor(Y / 16.0));
      // Only the parity of the stone's column and row counts, giving indices 0 to 3 (column 3, row
      // 1 gives 3). The tones thus repeat every two stones, in step with the 32-pixel texture.
      const double stone = hash01(((sx % 2) + 2) % 2 + 2 * (((sy % 2) + 2) % 2), 0, seed + 9);
      if (depth < 1) return p["castle1"];
      if (mx == 0 || my == 0) return p["castle1"];
      if (my == 1 && mx > 1 && mx < 14) return p["castle4"];
      if (mx == 15 || my == 15) return p["castle2"];
      const double h = periodicHash(X, Y, 32, seed);
      if (h < 0.05) return p["castle2"];
      if (h > 0.985) return p["castle4"];
      return stone < 0.3 ? p["castle2"] : p["castle3"];
    }
  }
  return {};
}

}  // namespace

// A noise of 0.5 leaves the base unchanged. The noise repeats every 16 pixels along the border.
double rimInset(Surface s, double along, double base) {
  return base + 2.2 * (periodicNoise(along, 0.5, 8, 16, seedOf(s) + 31) - 0.5);
}

Image drawSurfaceBlob(const Palette& p, Surface s, int w, int h, int ox, int oy, bool hole, int textureShift) {
  Image img(w, h);
  const double base = baseInset(s);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int X = ox + x, Y = oy + y;
      double d = 0, k = 0;
      if (!hole) {
        const double u = std::min(x, w - 1 - x) + 0.5, v = std::min(y, h - 1 - y) + 0.5;
        const double kx = rimInset(s, Y, base), ky = rimInset(s, X, base);  // vertical, horizontal borders
        if (u < 16 && v < 16) {
          // Rounds the corner with a 16-pixel arc: at u = v = 0.5 the distance is about -5.9, so
          // the pixel stays empty.
          d = 16 - std::hypot(16 - u, 16 - v);
          const double wu = 16 - u, wv = 16 - v;
          const double t = (wu + wv) > 0 ? wv / (wu + wv) : 0.5;
          // Blends the two borders' insets by angle. Towards v = 16 the weight t falls to 0 and k
          // becomes kx, meeting the straight side without a step.
          k = ky * t + kx * (1 - t);
        } else if (u < 16) {
          d = u;
          k = kx;
        } else if (v < 16) {
          d = v;
          k = ky;
        } else {
          // Deeper than every rim band, so only the inner texture shows.
          d = 100;
        }
      } else {
        // Distance outward from the island rectangle [16, w - 16] × [16, h - 16].
        const double px = x + 0.5, py = y + 0.5;
        // Positive outside the island's left or right side, negative within its width; ey does the
        // same for top and bottom.
        const double ex = std::max(16.0 - px, px - (w - 16.0));
        const double ey = std::max(16.0 - py, py - (h - 16.0));
        const double kx = rimInset(s, Y, base), ky = rimInset(s, X, base);
        if (ex > 0 && ey > 0) {
          d = std::hypot(ex, ey);
          const double t = ey / (ex + ey);
          k = ky * t + kx * (1 - t);
        } else if (ex > 0) {
          d = ex;
          k = kx;
        } else if (ey > 0) {
          d = ey;
          k = ky;
        } else {
          // Both distances are negative here, so the island is left unpainted.
          d = std::max(ex, ey);
        }
      }
      const double depth = d - k;
      if (depth < 0) continue;
      // The shift moves the texture alone; the rim was computed from the unshifted X and Y.
      img.set(x, y, surfaceColour(p, s, depth, X + textureShift, Y + textureShift));
    }
  }
  return img;
}

Image drawSurfaceFill(const Palette& p, Surface s, int w, int h, int ox, int oy, int textureShift) {
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) img.set(x, y, surfaceColour(p, s, 100, ox + x + textureShift, oy + y + textureShift));
  }
  return img;
}

}  // namespace qwib::spritebuild
