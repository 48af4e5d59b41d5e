/*
 * Turns daytime map pixels into night blues and keeps the finished copies. NightRecolorCache::get
 * draws a loaded image onto a readable canvas, runs its pixels through nightRecolorPixel, writes
 * them back and stores the canvas under its path and grass setting. The cache owns those canvases
 * until clear() or its destructor releases them, so an id it handed out must not be used after
 * that.
 */
#include "game/render/night_recolor.h"

#include <algorithm>
#include <cmath>

#include "game/browser/canvas2d.h"
#include "game/browser/images.h"

namespace qwib {

namespace {

struct Swap {
  uint8_t from[3];
  uint8_t to[3];
};

// The day colours of the forest tiles with their chosen night colours.
constexpr Swap kNightSwaps[] = {
    {{109, 160, 63}, {63, 97, 160}},    {{214, 186, 149}, {63, 97, 160}}, {{91, 134, 53}, {53, 91, 134}},
    {{56, 126, 51}, {51, 80, 126}},     {{100, 147, 59}, {59, 106, 147}}, {{37, 96, 42}, {37, 60, 96}},
    {{69, 99, 43}, {43, 59, 99}},       {{74, 154, 81}, {74, 97, 154}},   {{109, 162, 62}, {61, 89, 140}},
    {{131, 182, 85}, {99, 151, 197}},   {{128, 87, 63}, {58, 76, 105}},   {{146, 100, 73}, {58, 60, 105}},
    {{105, 72, 58}, {36, 52, 71}},      {{170, 120, 91}, {74, 97, 154}},  {{122, 158, 212}, {32, 82, 116}},
    {{151, 182, 228}, {105, 178, 199}},
};

uint8_t byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

// The first matching rule wins. The exact swaps stand before the darkness and green rules because
// those would give some listed colours other values.
std::array<uint8_t, 4> nightRecolorPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool transparentGrass) {
  if (a == 0) return {r, g, b, a};
  // Must come before the table, whose first entry is this same grass and would paint it opaque
  // blue.
  if (transparentGrass && r == 109 && g == 160 && b == 63) return {r, g, b, 0};
  for (const Swap& s : kNightSwaps) {
    if (s.from[0] == r && s.from[1] == g && s.from[2] == b) return {s.to[0], s.to[1], s.to[2], a};
  }
  if (std::max({r, g, b}) < 55) return {r, g, b, a};
  // Green-led pixels trade green for blue: (80, 120, 60) becomes (60, 90, 120). A tie for the
  // highest channel falls through to the brightness rule.
  if (g > r && g > b) return {b, byte(0.75 * r + 0.25 * g), g, a};
  // What is left keeps only its brightness, tinted blue: (200, 200, 200) gives l = 200 and so (72,
  // 101, 150), and pure white gets no brighter than (86, 122, 180).
  const double l = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {byte(20 + 0.26 * l), byte(25 + 0.38 * l), byte(40 + 0.55 * l), a};
}

void nightRecolorImageData(ImageData& image, bool transparentGrass) {
  for (size_t i = 0; i + 3 < image.data.size(); i += 4) {
    const auto p =
        nightRecolorPixel(image.data[i], image.data[i + 1], image.data[i + 2], image.data[i + 3], transparentGrass);
    std::copy(p.begin(), p.end(), image.data.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

CanvasId NightRecolorCache::get(const std::string& path, ImageId image, bool transparentGrass) {
  const std::string key = path + (transparentGrass ? "|transparent" : "|solid");
  if (auto it = copies_.find(key); it != copies_.end()) return it->second;
  const ImageInfo info = images_.info(image);
  // Nothing is stored on this path, so a later call tries again once the image has loaded; a
  // failed read below is likewise not remembered.
  if (info.state != ImageState::Loaded || info.width <= 0 || info.height <= 0) return {};
  const CanvasId copy = canvas_.createReadableCanvas(info.width, info.height);
  CanvasContext c = canvas_.context(copy);
  c.drawImage(image, 0, 0);
  ImageData pixels = c.getImageData(0, 0, info.width, info.height);
  if (pixels.empty()) {
    canvas_.release(copy);
    return {};
  }
  nightRecolorImageData(pixels, transparentGrass);
  c.clearRect(0, 0, info.width, info.height);
  c.putImageData(pixels, 0, 0);
  copies_.emplace(key, copy);
  return copy;
}

void NightRecolorCache::clear() {
  for (auto& [key, canvas] : copies_) canvas_.release(canvas);
  copies_.clear();
}

}  // namespace qwib
