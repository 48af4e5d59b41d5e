/*
 * Draws shaded props pixel by pixel, into an Image the caller supplies or, for flames, into a new
 * one. The painters share one convention: a Ramp runs from its darkest colour at index 0 to its
 * lightest at the end, and a pixel's shade is worked out as an index into it. Surface variation
 * comes from hash01 keyed on a position and the seed, not from a running generator, so no call
 * leaves state behind for the next.
 */
#include "tools/spritebuild/generators/props_kit.h"

#include <algorithm>
#include <cmath>

namespace qwib::spritebuild {

Ramp ramp(const Palette& p, std::initializer_list<const char*> names) {
  Ramp r;
  for (const char* n : names) r.push_back(p[n]);
  return r;
}

// On a five-colour ramp the face is index 3, the top and left edges 4, the right and bottom edges
// 1. The top row is tested first and owns both upper corners; the lower left corner stays dark.
void shadedBox(Image& img, int x, int y, int w, int h, const Ramp& r) {
  const int n = static_cast<int>(r.size());
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      int k = n - 2;
      if (j == 0)
        k = n - 1;
      else if (i == w - 1 || j == h - 1)
        k = std::max(0, n - 4);
      else if (i == 0)
        k = n - 1;
      img.set(x + i, y + j, r[std::clamp(k, 0, n - 1)]);
    }
  }
}

void cylinder(Image& img, int x, int y, int w, int h, const Ramp& r) {
  const int n = static_cast<int>(r.size());
  for (int i = 0; i < w; ++i) {
    const double u = (i + 0.5) / w;
    // The highlight sits 30% in from the left. With w 10 and five colours, column 0 gets index 2,
    // column 2 index 4 and column 9 index 0.
    const double lit = 1 - std::abs(u - 0.3) * 1.6;
    const int k = std::clamp(static_cast<int>(std::lround(lit * (n - 1))), 0, n - 1);
    for (int j = 0; j < h; ++j) img.set(x + i, y + j, r[k]);
  }
}

void cylinderLying(Image& img, int x, int y, int w, int h, const Ramp& r) {
  const int n = static_cast<int>(r.size());
  for (int j = 0; j < h; ++j) {
    const double v = (j + 0.5) / h;
    const double lit = 1 - std::abs(v - 0.28) * 1.5;
    const int k = std::clamp(static_cast<int>(std::lround(lit * (n - 1))), 0, n - 1);
    for (int i = 0; i < w; ++i) img.set(x + i, y + j, r[k]);
  }
}

void planks(Image& img, int x, int y, int w, int h, const Ramp& r, int board, bool vertical, uint32_t seed) {
  const int n = static_cast<int>(r.size());
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int along = vertical ? i : j;
      const int across = vertical ? j : i;
      const int b = along / board, in = along % board;
      int k = n - 2 - static_cast<int>(hash01(b, 0, seed) * 2 > 1 ? 1 : 0);
      if (in == 0)
        k = 0;
      else if (in == 1)
        k = n - 1;
      else if (in == board - 1)
        k = std::max(1, n - 3);
      // Dividing by 4 makes the grain dashes four pixels long. Seams are skipped, and the floor of
      // 1 keeps grain from looking like a seam.
      if (k > 0 && hash01(across / 4, b, seed + 1) < 0.08) k = std::max(1, k - 1);  // grain
      img.set(x + i, y + j, r[std::clamp(k, 0, n - 1)]);
    }
  }
}

void bricks(Image& img, int x, int y, int w, int h, const Ramp& r, int bw, int bh, uint32_t seed) {
  const int n = static_cast<int>(r.size());
  for (int j = 0; j < h; ++j) {
    const int row = j / bh, in = j % bh;
    // Odd rows move by half a brick: with bw 8, a new brick starts at i = 4.
    const int shift = (row % 2) * (bw / 2);
    for (int i = 0; i < w; ++i) {
      const int col = (i + shift) / bw, inx = (i + shift) % bw;
      int k;
      if (in == bh - 1 || inx == bw - 1)
        k = 0;
      else if (in == 0 || inx == 0)
        k = n - 1;
      else if (in == bh - 2)
        k = std::max(1, n - 4);
      else
        k = n - 2 - (hash01(col, row, seed) < 0.3 ? 1 : 0);
      // Keyed on image position, unlike the tone above, which is shared by a whole brick. Testing
      // k > 1 keeps specks out of the mortar's index 0.
      if (k > 1 && hash01(x + i, y + j, seed + 3) < 0.05) k -= 1;
      img.set(x + i, y + j, r[std::clamp(k, 0, n - 1)]);
    }
  }
}

Image flameFrame(const Palette& p, int w, int h, int frame, int frames, uint32_t seed, bool blue) {
  Image img(w, h);
  // Both ramps need five colours, as the heat index reaches 4.
  const Ramp r = blue ? ramp(p, {"cyan0", "cyan1", "cyan2", "cyan3", "white"})
                      : ramp(p, {"flame0", "flame1", "flame2", "flame4", "flame5"});
  const double phase = 6.2831853 * frame / frames;
  const double cx = w / 2.0;
  for (int y = 0; y < h; ++y) {
    const double t = 1 - (y + 0.5) / h;  // 0 at the base, 1 at the tip
    const double sway = std::sin(phase + t * 3.2) * t * w * 0.12;
    const double half =
        (w * 0.46) * std::pow(1 - t, 0.7) * (1 - 0.9 * t * t) * (0.9 + 0.1 * std::sin(phase * 2 + t * 5));
    for (int x = 0; x < w; ++x) {
      // The 0.6 floor avoids dividing by almost nothing near the tip.
      const double dx = (x + 0.5 - cx - sway) / std::max(0.6, half);
      if (std::abs(dx) > 1) continue;
      const double heat = (1 - std::abs(dx)) * (1 - t * 0.85) + 0.15 * std::sin(phase + x * 1.7 + y * 0.9);
      const int k = std::clamp(static_cast<int>(heat * 5.2), 0, 4);
      img.set(x, y, r[k]);
    }
  }
  // A spark above the tip on some frames.
  if (frame % 2 == 1)
    img.set(static_cast<int>(cx + std::sin(phase) * 2), std::max(0, static_cast<int>(h * 0.08)), r[3]);
  return img;
}

}  // namespace qwib::spritebuild
