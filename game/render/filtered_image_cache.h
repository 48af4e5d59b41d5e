#pragma once
// Copies of images and canvases with a colour filter baked in, drawn once in
// software. Drawing through the context's own filter re-filters on every draw
// (slow in software rasterisers) and web views without canvas filters draw
// nothing different: a baked copy looks the same everywhere.
#include <string>
#include <string_view>

#include "game/browser/canvas_types.h"
#include "game/render/canvas_caches.h"

namespace qwib {

class Canvas2D;

class FilteredImageCache {
 public:
  FilteredImageCache(Canvas2D& canvas, size_t maxEntries = 64) : canvas_(canvas), cache_(canvas, maxEntries, 16e6) {}

  // The filtered copy of a width × height source; none for an unreadable source or filter.
  CanvasId get(CanvasImageSource source, int width, int height, std::string_view filter);
  size_t size() const { return cache_.size(); }
  void clear() { cache_.clear(); }

 private:
  Canvas2D& canvas_;
  CanvasLruCache cache_;
};

}  // namespace qwib
