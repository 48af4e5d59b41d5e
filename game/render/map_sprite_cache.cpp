/*
 * Two bounded caches serve map drawing: whole images by source path, and pieces cut from them as
 * small canvases. The image cache pairs a list in request order with a map from path to list node,
 * so both must change together. The slice cache turns a rectangle and its flips into a text key
 * and cuts only on a miss.
 */
#include "game/render/map_sprite_cache.h"

#include "game/browser/canvas2d.h"

namespace qwib {

ImageId MapImageCache::request(const std::string& path) {
  if (auto it = index_.find(path); it != index_.end()) {
    // splice relinks the node without invalidating iterators, so the one held in index_ stays
    // good.
    order_.splice(order_.end(), order_, it->second);
    return it->second->image;
  }
  order_.push_back({path, images_.load(path, nullptr)});
  index_[path] = std::prev(order_.end());
  // The second test keeps the entry just pushed even when max_ is 0, so back() below is valid.
  while (order_.size() > max_ && order_.size() > 1) {
    images_.release(order_.front().image);
    index_.erase(order_.front().path);
    order_.pop_front();
  }
  return order_.back().image;
}

ImageId MapImageCache::loaded(const std::string& path) {
  const ImageId id = request(path);
  return images_.info(id).state == ImageState::Loaded ? id : ImageId{};
}

size_t MapImageCache::loading() const {
  size_t n = 0;
  for (const Entry& e : order_) n += images_.info(e.image).state == ImageState::Loading;
  return n;
}

void MapImageCache::clear() {
  for (const Entry& e : order_) images_.release(e.image);
  order_.clear();
  index_.clear();
}

std::string SpriteSliceCache::keyText(const SpriteSliceKey& k) {
  std::string s = k.path;
  s += '|';
  s += std::to_string(k.sx);
  s += ',';
  s += std::to_string(k.sy);
  s += ',';
  s += std::to_string(k.sw);
  s += ',';
  s += std::to_string(k.sh);
  s += k.flipX ? "|x" : "|-";
  s += k.flipY ? "y" : "-";
  return s;
}

CanvasId SpriteSliceCache::get(const SpriteSliceKey& key, CanvasImageSource source) {
  if (key.sw <= 0 || key.sh <= 0) return {};
  const std::string text = keyText(key);
  if (CanvasId hit = cache_.get(text)) return hit;
  const CanvasId piece = canvas_.createCanvas(key.sw, key.sh);
  if (!piece) return {};
  CanvasContext c = canvas_.context(piece);
  c.setImageSmoothingEnabled(false);
  c.save();
  // A flipped axis starts at the far edge: with sw 16, source column 0 lands at 16 and runs back
  // to 0.
  c.translate(key.flipX ? key.sw : 0, key.flipY ? key.sh : 0);
  c.scale(key.flipX ? -1 : 1, key.flipY ? -1 : 1);
  c.drawImage(source, key.sx, key.sy, key.sw, key.sh, 0, 0, key.sw, key.sh);
  c.restore();
  cache_.set(text, piece);
  return piece;
}

}  // namespace qwib
