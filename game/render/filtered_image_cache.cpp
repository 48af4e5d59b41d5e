/*
 * Draws a source once into its own canvas, filters the pixels in memory and keeps the result under
 * source and filter, so a repeated request returns the stored canvas.
 */
#include "game/render/filtered_image_cache.h"

#include "game/browser/canvas2d.h"
#include "game/browser/css_filter.h"

namespace qwib {

CanvasId FilteredImageCache::get(CanvasImageSource source, int width, int height, std::string_view filter) {
  if (width <= 0 || height <= 0) return {};
  // The letter keeps image 7 ("i7|...") apart from canvas 7 ("c7|...").
  std::string key = source.kind == CanvasImageSource::Kind::Image ? "i" : "c";
  key += std::to_string(source.id);
  key += '|';
  key += filter;
  if (CanvasId hit = cache_.get(key)) return hit;
  const auto parsed = parseCssFilter(filter);
  if (!parsed) return {};
  const CanvasId copy = canvas_.createReadableCanvas(width, height);
  if (!copy) return {};
  CanvasContext c = canvas_.context(copy);
  c.drawImage(source, 0, 0);
  ImageData pixels = c.getImageData(0, 0, width, height);
  // The cache doesn't hold the copy yet, so it is released here.
  if (pixels.empty()) {
    canvas_.release(copy);
    return {};
  }
  applyCssFilter(*parsed, pixels.data.data(), static_cast<size_t>(width) * height);
  c.clearRect(0, 0, width, height);
  c.putImageData(pixels, 0, 0);
  cache_.set(key, copy);
  return copy;
}

}  // namespace qwib
