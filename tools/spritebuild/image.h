#pragma once
// An RGBA picture in memory: what the sources are drawn into and what the PNG writer saves.
#include <cstdint>
#include <vector>

namespace qwib::spritebuild {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
  bool transparent() const { return a == 0; }
};

class Image {
 public:
  Image() = default;
  Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Outside the picture: transparent when read, ignored when written.
  Rgba at(int x, int y) const;
  void set(int x, int y, Rgba c);
  // Source-over compositing of one pixel.
  void blend(int x, int y, Rgba c);

  // Copies src (its rectangle sx, sy, w, h) with its top-left at dx, dy, compositing source-over.
  void draw(const Image& src, int dx, int dy, bool flipX = false);
  void drawPart(const Image& src, int sx, int sy, int w, int h, int dx, int dy, bool flipX = false);
  // Copies without compositing (transparent pixels overwrite too).
  void replace(const Image& src, int dx, int dy);

  Image crop(int x, int y, int w, int h) const;
  bool empty() const;

  const std::vector<Rgba>& pixels() const { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgba> pixels_;
};

}  // namespace qwib::spritebuild
