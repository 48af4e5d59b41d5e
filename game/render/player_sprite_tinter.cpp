/*
 * Recolours a bird sheet pixel by pixel through HSL and keeps the results, so that a sheet is read
 * back and rewritten only when a new tint appears. A request tries the last answer, then the
 * index, and only then bakes a copy, which goes to the recently used end of a bounded list. Black
 * silhouettes are kept in a separate map by source, and a tinted copy can itself be such a source.
 * The canvases belong to the tinter, and callers only borrow their ids.
 */
#include "game/render/player_sprite_tinter.h"

#include <algorithm>
#include <cmath>

#include "game/base/numbers.h"
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"

namespace qwib {

namespace {

struct Hsl {
  double h, s, l;
};

// Takes channels from 0 to 255 and returns hue, saturation and lightness from 0 to 1, with hue as
// a fraction of a turn.
Hsl toHsl(double r, double g, double b) {
  r /= 255;
  g /= 255;
  b /= 255;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl out{0, 0, (mx + mn) / 2};
  const double d = mx - mn;
  // Greys leave here with hue and saturation 0, which also avoids dividing by zero below.
  if (d == 0) return out;
  out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r) {
    // Adding 6 keeps the hue from going negative when blue exceeds green: (255, 0, 128) gives
    // about 5.5 sixths, or 0.92 of a turn.
    out.h = (g - b) / d + (g < b ? 6 : 0);
  } else if (mx == g) {
    out.h = (b - r) / d + 2;
  } else {
    out.h = (r - g) / d + 4;
  }
  out.h /= 6;
  return out;
}

double hueToRgb(double p, double q, double t) {
  // One correction is enough for a hue within 0 to 1, as the callers' offsets go at most a third
  // of a turn beyond it.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

uint8_t channel(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L)); }

std::array<uint8_t, 3> fromHsl(const Hsl& c) {
  if (c.s == 0) return {channel(c.l), channel(c.l), channel(c.l)};
  const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const double p = 2 * c.l - q;
  return {channel(hueToRgb(p, q, c.h + 1.0 / 3)), channel(hueToRgb(p, q, c.h)), channel(hueToRgb(p, q, c.h - 1.0 / 3))};
}

}  // namespace

PigeonTint pigeonTintFrom(const Json& customization) {
  PigeonTint t;
  if (!customization.is_object()) return t;
  // A key that is absent, not a number or not finite leaves the default in place, so a damaged
  // customisation still gives a usable tint.
  auto read = [&](const char* key, double& out) {
    auto it = customization.find(key);
    if (it != customization.end() && it->is_number() && std::isfinite(it->get<double>())) out = it->get<double>();
  };
  read("hue", t.hue);
  read("saturation", t.saturation);
  read("brightness", t.brightness);
  read("collarHue", t.collarHue);
  return t;
}

namespace {

// Tints that round alike count as the same for the cache: hues 119.6 and 120.4 share one copy,
// baked from whichever came first.
std::array<long long, 4> roundedTint(const PigeonTint& t) {
  auto r = [](double v) { return static_cast<long long>(std::llround(finiteOr(v, 0))); };
  return {r(t.hue), r(t.saturation), r(t.brightness), r(t.collarHue)};
}

}  // namespace

std::string pigeonTintKey(const PigeonTint& t) {
  const std::array<long long, 4> r = roundedTint(t);
  return std::to_string(r[0]) + "-" + std::to_string(r[1]) + "-" + std::to_string(r[2]) + "-" + std::to_string(r[3]);
}

std::array<uint8_t, 4> tintPigeonPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a, const PigeonTint& t) {
  if (a < 10) return {r, g, b, a};
  Hsl c = toHsl(r, g, b);
  const double brightness = finiteOr(t.brightness, 100) / 100;
  // Saturation separates plumage from collar. A pixel (120, 120, 128) has about 0.03 and counts as
  // grey; with hue 200, saturation 50 and brightness 110 it becomes (77, 156, 196). Lightness is
  // scaled and not replaced, so the shading survives.
  if (c.s < 0.25) {
    // The grey plumage takes the chosen colour.
    c.h = finiteOr(t.hue, 0) / 360;
    c.s = std::min(1.0, std::max(0.0, finiteOr(t.saturation, 0)) / 100);
    c.l = std::min(1.0, c.l * brightness);
  } else {
    c.h = std::fmod(c.h + finiteOr(t.collarHue, 0) / 360, 1.0);
    // fmod keeps the sign, so a negative shift is brought back: 0.3 with a collar hue of -180
    // gives -0.2, then 0.8.
    if (c.h < 0) c.h += 1;
    // The collar follows the brightness by at most a fifth either way, so it keeps its colour on
    // very dark or very light birds.
    c.l = std::min(1.0, c.l * std::clamp(brightness, 0.8, 1.2));
  }
  const auto rgb = fromHsl(c);
  return {rgb[0], rgb[1], rgb[2], a};
}

// The returned id holds only until the copy is dropped or clear runs, so ask again each frame and
// do not store it.
CanvasId PlayerSpriteTinter::generate(ImageId sheet, const PigeonTint& tint) {
  const std::array<long long, 4> rounded = roundedTint(tint);
  // The newest entry is last in the order already.
  if (lastCopy_ && sheet == lastSheet_ && rounded == lastTint_ && canvas_.exists(lastCopy_)) return lastCopy_;
  const std::string key = std::to_string(sheet.value) + ":" + pigeonTintKey(tint);
  if (auto it = index_.find(key); it != index_.end()) {
    // Splicing moves the entry to the recently used end without invalidating its iterator, so the
    // index needs no update.
    order_.splice(order_.end(), order_, it->second);
    lastSheet_ = sheet;
    lastTint_ = rounded;
    lastCopy_ = it->second->canvas;
    return lastCopy_;
  }
  const ImageInfo info = images_.info(sheet);
  if (info.state != ImageState::Loaded || info.width <= 0 || info.height <= 0) return {};
  const CanvasId copy = canvas_.createReadableCanvas(info.width, info.height);
  CanvasContext c = canvas_.context(copy);
  c.drawImage(sheet, 0, 0);
  ImageData pixels = c.getImageData(0, 0, info.width, info.height);
  // Nothing has been stored yet, so a failed read leaves no entry behind and the next call tries
  // again.
  if (pixels.empty()) {
    canvas_.release(copy);
    return {};
  }
  for (size_t i = 0; i + 3 < pixels.data.size(); i += 4) {
    const auto p = tintPigeonPixel(pixels.data[i], pixels.data[i + 1], pixels.data[i + 2], pixels.data[i + 3], tint);
    std::copy(p.begin(), p.end(), pixels.data.begin() + static_cast<std::ptrdiff_t>(i));
  }
  c.clearRect(0, 0, info.width, info.height);
  c.putImageData(pixels, 0, 0);
  order_.push_back({key, copy});
  index_[key] = std::prev(order_.end());
  lastSheet_ = sheet;
  lastTint_ = rounded;
  lastCopy_ = copy;
  // Entries leave from the front, and the new copy sits at the back, so the id about to be
  // returned stays valid.
  while (order_.size() > kMaxTintedSheets) {
    const Entry& oldest = order_.front();
    silhouettes_.erase((uint64_t(CanvasImageSource::Kind::Canvas) << 32) | uint32_t(oldest.canvas.value));
    canvas_.release(oldest.canvas);
    index_.erase(oldest.key);
    order_.pop_front();
  }
  return copy;
}

CanvasId PlayerSpriteTinter::silhouette(CanvasImageSource source, int width, int height) {
  // The kind goes in the upper half, so an image and a canvas with the same number get separate
  // entries.
  const uint64_t key = (uint64_t(source.kind) << 32) | uint32_t(source.id);
  if (auto it = silhouettes_.find(key); it != silhouettes_.end()) return it->second;
  if (width <= 0 || height <= 0) return {};
  // The result is kept under its source, so the source must be ready to draw on the first call; a
  // blank silhouette would be served from then on.
  const CanvasId black = canvas_.createCanvas(width, height);
  CanvasContext c = canvas_.context(black);
  c.setImageSmoothingEnabled(false);
  c.drawImage(source, 0, 0);
  // Source-in paints only where the copy already has pixels and keeps their alpha, which turns the
  // fill into the bird's outline and not a black rectangle.
  c.setGlobalCompositeOperation(CompositeOp::SourceIn);
  c.setFillStyle("#000000");
  c.fillRect(0, 0, width, height);
  c.setGlobalCompositeOperation(CompositeOp::SourceOver);
  silhouettes_.emplace(key, black);
  return black;
}

void PlayerSpriteTinter::clear() {
  for (const Entry& e : order_) canvas_.release(e.canvas);
  for (auto& [key, canvas] : silhouettes_) canvas_.release(canvas);
  order_.clear();
  index_.clear();
  silhouettes_.clear();
  // Forgetting the last answer makes the next request bake anew, so the tinter can go on being
  // used after a clear.
  lastCopy_ = {};
}

}  // namespace qwib
