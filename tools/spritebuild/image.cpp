/*
 * Stores a picture as one vector of Rgba, row after row, and puts bounds-checked pixel access on
 * top of it. Drawing loops over the source pixels and hands each to blend, which composites, or to
 * set, which overwrites. Since at, set and blend test the bounds themselves, callers may pass
 * rectangles that hang over an edge of either picture.
 */
#include "tools/spritebuild/image.h"

#include <algorithm>
#include <stdexcept>

namespace qwib::spritebuild {

Image::Image(int width, int height) : width_(width), height_(height) {
  // Caps the area at 2^26 pixels. Dividing instead of multiplying keeps the test from overflowing,
  // and width > 0 guards the division.
  if (width < 0 || height < 0 || (width > 0 && height > (1 << 26) / width)) {
    throw std::runtime_error("image size out of range");
  }
  pixels_.assign(static_cast<size_t>(width) * height, Rgba{});
}

Rgba Image::at(int x, int y) const {
  if (!contains(x, y)) return {};
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Image::set(int x, int y, Rgba c) {
  if (!contains(x, y)) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Image::blend(int x, int y, Rgba c) {
  if (!contains(x, y) || c.a == 0) return;
  Rgba& d = pixels_[static_cast<size_t>(y) * width_ + x];
  if (c.a == 255 || d.a == 0) {
    d = c;
    return;
  }
  const int sa = c.a;
  // The destination counts only as far as the source lets it through: alpha 128 over an opaque
  // pixel gives da 127 and oa 255. oa cannot be 0 because c.a is not.
  const int da = d.a * (255 - sa) / 255;
  const int oa = sa + da;
  auto mix = [&](int s, int t) { return static_cast<uint8_t>((s * sa + t * da + oa / 2) / oa); };
  d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<uint8_t>(oa)};
}

void Image::draw(const Image& src, int dx, int dy, bool flipX) {
  drawPart(src, 0, 0, src.width(), src.height(), dx, dy, flipX);
}

void Image::drawPart(const Image& src, int sx, int sy, int w, int h, int dx, int dy, bool flipX) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int from = flipX ? sx + w - 1 - x : sx + x;
      blend(dx + x, dy + y, src.at(from, sy + y));
    }
  }
}

void Image::replace(const Image& src, int dx, int dy) {
  for (int y = 0; y < src.height(); ++y) {
    for (int x = 0; x < src.width(); ++x) set(dx + x, dy + y, src.at(x, y));
  }
}

Image Image::crop(int x, int y, int w, int h) const {
  Image out(w, h);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) out.set(i, j, at(x + i, y + j));
  }
  return out;
}

bool Image::empty() const {
  return std::none_of(pixels_.begin(), pixels_.end(), [](const Rgba& p) { return p.a != 0; });
}

}  // namespace qwib::spritebuild
