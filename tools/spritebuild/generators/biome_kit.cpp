/*
 * Paints grounds and wall faces pixel by pixel, picking ramp tones by noise taken from position
 * and seed, and builds the dais from stacked ellipses. Ramps are read as running from dark at
 * index 0 to light at the end. SheetPacker keeps a cursor and the height of the current row: add
 * places an image and moves the cursor, calling newRow first when the image would pass the right
 * edge.
 */
#include "tools/spritebuild/generators/biome_kit.h"

#include <algorithm>
#include <cmath>

#include "tools/spritebuild/generators/props_kit.h"

namespace qwib::spritebuild {

Image biomeGround(const Ramp& r, int w, int h, uint32_t seed, double speckDark, double speckLight) {
  Image img(w, h);
  // One period serves both axes, so a 64 × 32 ground repeats every 32 pixels; the longer side must
  // be a multiple of the shorter for its edges to meet.
  const int period = std::min(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double n = periodicNoise(x, y, 16, period, seed) * 0.7 + periodicNoise(x, y, 8, period, seed + 1) * 0.3;
      Rgba c = rampAt(r, 0.3 + n * 0.4, x, y, 0.45);
      const double s = periodicHash(x, y, period, seed + 2);
      // The dark speck is one tone below the middle: five tones give index 1, and the max keeps a
      // single-tone ramp at index 0.
      if (s < speckDark)
        c = r[std::max<size_t>(1, r.size() / 2) - 1];
      else if (s > 1 - speckLight)
        c = r.back();
      img.set(x, y, c);
    }
  }
  return img;
}

Image biomeWall(const Ramp& r, Rgba ink, uint32_t seed, int topH, int courseW, int courseH) {
  Image img(32, 64);
  const int n = static_cast<int>(r.size());
  // The top face: the lightest tones, a worn texture, a lit front lip.
  for (int y = 0; y < topH; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double v = periodicNoise(x, y, 8, 32, seed);
      Rgba c = rampAt(Ramp(r.begin() + n / 2, r.end()), 0.25 + v * 0.5, x, y, 0.4);
      if (y == topH - 1) c = r[n - 1];
      img.set(x, y, c);
    }
  }
  // The front leaves out the lightest tone, so five tones give it the first four; the ramp needs
  // at least two.
  bricks(img, 0, topH, 32, 64 - topH, Ramp(r.begin(), r.begin() + std::max(2, n - 1)), courseW, courseH, seed);
  for (int x = 0; x < 32; ++x) {
    img.set(x, topH, r[0]);
    img.set(x, 63, ink);
    img.set(x, 62, r[0]);
  }
  return img;
}

Image biomeWallTop(const Ramp& r, uint32_t seed) {
  Image img(32, 32);
  const int n = static_cast<int>(r.size());
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double v = periodicNoise(x, y, 8, 32, seed);
      img.set(x, y, rampAt(Ramp(r.begin() + n / 2, r.end()), 0.25 + v * 0.5, x, y, 0.4));
    }
  }
  return img;
}

Image biomeDais(const Ramp& r, Rgba ink, Rgba glow) {
  Image img(64, 32);
  fillEllipse(img, 32, 19, 30, 11, ink);
  fillEllipse(img, 32, 18, 29, 10, r[1]);
  fillEllipse(img, 32, 16, 27, 8.5, r[2]);
  fillEllipse(img, 32, 15, 22, 6.5, r[std::min<size_t>(3, r.size() - 1)]);
  fillEllipse(img, 32, 15, 17, 4.5, glow);
  fillEllipse(img, 32, 15, 15, 3.5, r[0]);
  // Rune marks on the rim.
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265 / 4;
    const int x = static_cast<int>(32 + std::cos(a) * 24), y = static_cast<int>(16 + std::sin(a) * 7.5);
    img.set(x, y, glow);
  }
  return img;
}

void SheetPacker::add(const std::string& name, const Image& img, const std::string& note, int frames, int ms) {
  const int w = img.width();
  // An image ending exactly on the right edge still fits: 32 + 32 on a 64-wide sheet does not
  // wrap.
  if (x_ + w > ctx_.sheet().width()) newRow();
  ctx_.addTile(name, x_, y_, img, frames, ms, note);
  x_ += w;
  rowH_ = std::max(rowH_, img.height());
}

void SheetPacker::newRow() {
  y_ += rowH_;
  x_ = 0;
  rowH_ = 0;
}

}  // namespace qwib::spritebuild
