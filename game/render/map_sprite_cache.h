#pragma once
// The images map objects are cut from, by source path, and the cut (and
// flipped) pieces of them kept as small canvases.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include "game/browser/canvas_types.h"
#include "game/browser/images.h"
#include "game/render/canvas_caches.h"

namespace qwib {

class Canvas2D;

// Images by source path, loaded on first request. At most `maxEntries`: the least recently
// requested is released first, never the one just requested.
class MapImageCache {
 public:
  explicit MapImageCache(Images& images, size_t maxEntries = 64) : images_(images), max_(maxEntries) {}
  ~MapImageCache() { clear(); }
  MapImageCache(const MapImageCache&) = delete;
  MapImageCache& operator=(const MapImageCache&) = delete;

  // The image's handle, loaded or not (loading starts on the first request); it becomes the newest.
  ImageId request(const std::string& path);
  // The handle when the image has loaded, else none.
  ImageId loaded(const std::string& path);
  ImageInfo info(ImageId image) const { return images_.info(image); }
  bool contains(const std::string& path) const { return index_.count(path) != 0; }
  size_t size() const { return order_.size(); }
  // How many are still loading.
  size_t loading() const;
  void clear();

 private:
  struct Entry {
    std::string path;
    ImageId image;
  };
  Images& images_;
  size_t max_;
  std::list<Entry> order_;  // least recently requested first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// A source rectangle of an image, mirrored as asked.
struct SpriteSliceKey {
  std::string path;  // names the source in the key (a path, or a path with a variant suffix)
  int sx = 0;
  int sy = 0;
  int sw = 0;
  int sh = 0;
  bool flipX = false;
  bool flipY = false;
};

// Cut pieces as canvases: at most `maxEntries`, the oldest inserted goes first and a hit moves
// its entry to the newest place.
class SpriteSliceCache {
 public:
  SpriteSliceCache(Canvas2D& canvas, size_t maxEntries = 512) : canvas_(canvas), cache_(canvas, maxEntries, 1e300) {}

  // The piece, cut from `source` when it is not kept yet; none for an empty rectangle.
  CanvasId get(const SpriteSliceKey& key, CanvasImageSource source);
  size_t size() const { return cache_.size(); }
  bool contains(const SpriteSliceKey& key) const { return cache_.contains(keyText(key)); }
  void clear() { cache_.clear(); }
  static std::string keyText(const SpriteSliceKey& key);

 private:
  Canvas2D& canvas_;
  CanvasLruCache cache_;
};

}  // namespace qwib
