/*
 * Paints the sand once into an off-screen canvas and then copies the visible rectangle from it on
 * each draw. The grain list depends on width and height alone, through the seed, so a rebuild at
 * the same size gives the same picture. The canvas passed in must outlive this object, whose
 * destructor releases the sand through it.
 */
#include "game/field/desert_backdrop.h"

#include <algorithm>
#include <cmath>

namespace qwib {

DesertBackdrop::~DesertBackdrop() {
  if (sand_) canvas_.release(sand_);
}

uint32_t DesertBackdrop::seedFor(int width, int height) {
  return (73856093u * static_cast<uint32_t>(width)) ^ (19349663u * static_cast<uint32_t>(height)) ^ 2654435769u;
}

std::vector<SandGrain> DesertBackdrop::grains(int width, int height) {
  std::vector<SandGrain> out;
  if (width <= 0 || height <= 0) return out;
  // Widened before multiplying so that a large field does not overflow int. A field of 1800 x 1000
  // gets 1000 grains, one under 1800 pixels none.
  const long long count = static_cast<long long>(width) * height / 1800;
  out.reserve(static_cast<size_t>(count));
  uint32_t state = seedFor(width, height);
  const auto next = [&] {
    state = 1664525u * state + 1013904223u;
    return state;
  };
  for (long long i = 0; i < count; ++i) {
    // The modulus is width - 1 so that a 2 px grain fits: at width 100, x runs from 0 to 98.
    const int x = static_cast<int>(next() % static_cast<uint32_t>(std::max(1, width - 1)));
    const int y = static_cast<int>(next() % static_cast<uint32_t>(std::max(1, height - 1)));
    out.push_back({x, y, static_cast<int>(next() % 3)});
  }
  return out;
}

void DesertBackdrop::draw(CanvasContext ctx, int width, int height, double left, double top, double right,
                          double bottom) {
  if (width <= 0 || height <= 0) return;
  if (!sand_ || width != width_ || height != height_) {
    if (sand_) canvas_.release(sand_);
    sand_ = canvas_.createCanvas(width, height);
    width_ = width;
    height_ = height;
    ++builds_;
    // sand_ stays empty here, so the next draw tries again.
    if (!sand_) return;
    CanvasContext s = canvas_.context(sand_);
    s.setFillStyle(kSand);
    s.fillRect(0, 0, width, height);
    const std::vector<SandGrain> all = grains(width, height);
    for (int tone = 0; tone < 3; ++tone) {
      s.setFillStyle(kTones[tone]);
      for (const SandGrain& g : all)
        if (g.tone == tone) s.fillRect(g.x, g.y, 2, 2);
    }
  }
  // Rounded outwards to whole pixels, so a view from 10.4 to 50.2 copies 10 to 51.
  const double x0 = std::clamp(std::floor(left), 0.0, double(width));
  const double y0 = std::clamp(std::floor(top), 0.0, double(height));
  const double x1 = std::clamp(std::ceil(right), 0.0, double(width));
  const double y1 = std::clamp(std::ceil(bottom), 0.0, double(height));
  if (x1 <= x0 || y1 <= y0) return;
  ctx.drawImage(sand_, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
}

}  // namespace qwib
