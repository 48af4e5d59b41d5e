#pragma once
// The renderer's map objects: every loaded map's list, and per map the bucket
// the passes draw from (layers in drawing order, collision, portals, lights,
// the lighting settings) with the static background chunks of large run maps.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/render/canvas_caches.h"
#include "game/world/map_object.h"
#include "game/world/map_registry.h"

namespace qwib {

class Canvas2D;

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
  uint32_t object = 0;          // Object
  uint32_t bandFirst = 0;       // Band: its objects, indexes into `all` ...
  uint32_t bandEnd = 0;         // ... [bandFirst, bandEnd), all of them chunkable
  std::vector<BackgroundChunk> chunks;  // ordered by y, then x
};

struct MapObjectBucket {
  MapObjectListPtr all;  // background, ysort, foreground, each sorted
  size_t backgroundEnd = 0;
  size_t ysortEnd = 0;
  std::vector<double> ysortKeys;  // sortY of each ysort object, ascending
  std::vector<const MapObject*> ysortObjects;  // the same objects, for view-narrowed selections
  std::vector<uint8_t> visibilityRules;  // per object of `all`: 1 when a visibility rule may hide it
  MapObjectListPtr collision;
  MapObjectListPtr portals;
  MapObjectListPtr lights;
  std::optional<MapObject> lightingSettings;
  std::vector<BackgroundRenderEntry> backgroundRenderEntries;

  std::span<const MapObject> background() const { return span(0, backgroundEnd); }
  std::span<const MapObject> ysort() const { return span(backgroundEnd, ysortEnd); }
  std::span<const MapObject> foreground() const { return span(ysortEnd, all ? all->size() : 0); }
  std::span<const MapObject> span(size_t from, size_t to) const {
    return all ? std::span<const MapObject>(all->data() + from, to - from) : std::span<const MapObject>();
  }
};

// The layer an object is drawn in: its own (default "ysort"); "foreground" sprites of the
// mine rooms are depth-sorted.
std::string_view effectiveMapObjectLayer(const MapObject& object, int mapId);
// Whether the state can hide the object (evolution, nest tier, fish market, well, breeding pond,
// aquarium portal): objects without such a rule skip the test every frame.
bool hasVisibilityRule(const MapObject& object, int mapId);
// A background object that may be drawn into a static chunk.
bool isChunkableBackgroundObject(const MapObject& object);
// The source rectangle of a sprite (frame 0) and its drawn rectangle, as the visual draws it.
struct SpriteGeometry {
  double sx = 0, sy = 0, sw = 0, sh = 0;
  double left = 0, top = 0, width = 0, height = 0;
};
// From the object and the size of its loaded image (source size defaults to the image size).
SpriteGeometry spriteGeometry(const MapObject& object, double imageWidth, double imageHeight);

class MapObjectStore {
 public:
  static constexpr double kChunkSize = 512;
  static constexpr double kLargeChunkSize = 1024;
  static constexpr size_t kLargeBandObjects = 256;
  static constexpr size_t kMinChunkedBackgroundObjects = 64;

  // Replaces a map's objects (tagged with the map id) and rebuilds every bucket.
  void setMapObjects(int mapId, MapObjectList objects, Canvas2D& canvas);
  bool hasMap(int mapId) const { return objects_.count(mapId) != 0; }
  const MapObjectList* mapObjects(int mapId) const;
  // Releases every chunk canvas and rebuilds all buckets from the stored objects.
  void rebuildMapCache(Canvas2D& canvas);
  // Releases every chunk canvas (the entries stay, to be drawn again).
  void releaseChunkCanvases(Canvas2D& canvas);

  const MapObjectBucket* bucket(int mapId) const;
  MapObjectBucket* bucket(int mapId);

  // Every chunk of every bucket.
  template <typename F>
  void forEachChunk(F&& f) {
    for (auto& [id, b] : buckets_) {
      for (BackgroundRenderEntry& e : b.backgroundRenderEntries) {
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
  void buildBucket(int mapId, const MapObjectList& objects, MapObjectBucket& out) const;
  void buildBackgroundRenderEntries(int mapId, MapObjectBucket& bucket) const;
  bool chunksMap(int mapId, const MapObjectBucket& bucket) const;

  std::map<int, MapObjectList> objects_;
  std::map<int, MapObjectBucket> buckets_;
  bool chunking_ = true;
  bool chunkEveryMap_ = false;
  std::function<MapSize(int)> worldSize_;
};

}  // namespace qwib
