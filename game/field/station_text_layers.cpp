/*
 * Looks a layer up by key and, on a miss, spends one unit of the frame's budget on a new canvas; a
 * failed creation still costs that unit and stays uncached.
 */
#include "game/field/station_text_layers.h"

#include <algorithm>

namespace qwib {

CanvasId StationTextLayers::layer(const std::string& key, int width, int height,
                                  const std::function<void(CanvasContext)>& draw) {
  if (CanvasId hit = cache_.get(key)) return hit;
  if (budget_ <= 0) return {};
  --budget_;
  const CanvasId canvas = canvas_.createCanvas(std::max(1, width), std::max(1, height));
  if (!canvas) return canvas;
  draw(canvas_.context(canvas));
  ++drawn_;
  cache_.set(key, canvas);
  return canvas;
}

}  // namespace qwib
