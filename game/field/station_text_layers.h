#pragma once
// The cards' layers: each distinct card (its look, texts, size and scale) drawn once into
// its own canvas and reused, within 192 canvases and 8,000,000 pixels (the least
// recently used go first). A frame builds at most its budget of new layers: a first visit
// or a settled zoom would otherwise create a canvas for every card in view in one frame.
#include <climits>
#include <functional>
#include <string>

#include "game/browser/canvas2d.h"
#include "game/render/canvas_caches.h"

namespace qwib {

class StationTextLayers {
 public:
  static constexpr size_t kMaxLayers = 192;
  static constexpr double kMaxPixels = 8000000;

  explicit StationTextLayers(Canvas2D& canvas) : canvas_(canvas), cache_(canvas, kMaxLayers, kMaxPixels) {}

  // The layer for `key`, drawn by `draw` into a new canvas of that size when absent and the
  // frame's budget allows; none when it does not (ask again next frame).
  CanvasId layer(const std::string& key, int width, int height, const std::function<void(CanvasContext)>& draw);
  // The layer for `key` when it is kept; never builds.
  CanvasId kept(const std::string& key) { return cache_.get(key); }
  // Starts a frame that may build at most `budget` new layers (unlimited until the first call).
  void beginFrame(int budget) { budget_ = budget; }
  void clear() { cache_.clear(); }
  size_t size() const { return cache_.size(); }
  double pixels() const { return cache_.pixels(); }
  bool contains(const std::string& key) const { return cache_.contains(key); }
  int drawn() const { return drawn_; }

 private:
  Canvas2D& canvas_;
  CanvasLruCache cache_;
  int drawn_ = 0;
  int budget_ = INT_MAX;
};

}  // namespace qwib
