#pragma once
// The static background chunks of large run maps: per map, the background
// layer as single objects and bands of sprites drawn once into square canvases.
// Built from the world's lists and rebuilt when a map's list is replaced.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/render/canvas_caches.h"
#include "game/world/map_object.h"
#include "game/world/map_registry.h"

namespace qwib {

class Canvas2D;
struct MapObjectBucket;

// A square of a band of background sprites, drawn once into its own canvas.
struct BackgroundChunk {
  CanvasBudgetEntry entry;
  double x = 0;  // world rectangle
  double y = 0;
  double w = 0;
  double h = 0;
  std::vector<uint32_t> objects;    // indexes into the bucket's `all`, in drawing order
  std::vector<std::string> images;  // the distinct sources they are cut from
};

// One step of the background layer: a single object, or a band of chunkable sprites.
struct BackgroundRenderEntry {
  enum class Kind : uint8_t { Object, Band };
  Kind kind = Kind::Object;
  uint32_t object = 0;                  // Object
  uint32_t bandFirst = 0;               // Band: its objects, indexes into `all` ...
  uint32_t bandEnd = 0;                 // ... [bandFirst, bandEnd), all of them chunkable
  std::vector<BackgroundChunk> chunks;  // ordered by y, then x
};

// A background object that may be drawn into a static chunk.
bool isChunkableBackgroundObject(const MapObject& object);
// The source rectangle of a sprite (frame 0) and its drawn rectangle, as the visual draws it.
struct SpriteGeometry {
  double sx = 0, sy = 0, sw = 0, sh = 0;
  double left = 0, top = 0, width = 0, height = 0;
};
// From the object and the size of its loaded image (source size defaults to the image size).
SpriteGeometry spriteGeometry(const MapObject& object, double imageWidth, double imageHeight);

class BackgroundChunkCache {
 public:
  static constexpr double kChunkSize = 512;
  static constexpr double kLargeChunkSize = 1024;
  static constexpr size_t kLargeBandObjects = 256;
  static constexpr size_t kMinChunkedBackgroundObjects = 64;

  // The background entries of a map's lists (empty when the map is not chunked), built on
  // first use and again once the bucket's list is another one.
  std::vector<BackgroundRenderEntry>& entries(int mapId, const MapObjectBucket& bucket, Canvas2D& canvas);
  // Releases every chunk canvas (the entries stay, to be drawn again).
  void releaseChunkCanvases(Canvas2D& canvas);
  // Releases every chunk canvas and forgets every entry.
  void clear(Canvas2D& canvas);

  // Every chunk of every map.
  template <typename F>
  void forEachChunk(F&& f) {
    for (auto& [id, m] : maps_) {
      for (BackgroundRenderEntry& e : m.entries) {
        for (BackgroundChunk& c : e.chunks) f(c);
      }
    }
  }

  // Chunking: run maps with enough background objects, or every map when forced (for
  // comparing chunked with unchunked drawing); `enabled` false keeps none.
  void setChunking(bool enabled, bool everyMap);
  // The world size chunks are clipped to, per map.
  void setWorldSizeFunction(std::function<MapSize(int mapId)> worldSize) { worldSize_ = std::move(worldSize); }

 private:
  struct MapChunks {
    MapObjectListPtr base;  // held, so that a new list never reuses its address
    std::vector<BackgroundRenderEntry> entries;
  };

  std::vector<BackgroundRenderEntry> build(int mapId, const MapObjectBucket& bucket) const;
  bool chunksMap(int mapId, const MapObjectBucket& bucket) const;

  std::map<int, MapChunks> maps_;
  bool chunking_ = true;
  bool chunkEveryMap_ = false;
  std::function<MapSize(int)> worldSize_;
};

}  // namespace qwib
