/*
 * Keeps the map objects by map and derives from them the buckets that drawing reads. Setting a
 * map's objects rebuilds every bucket: buildBucket sorts the objects into layers, joins the layers
 * into one list with two end offsets, and picks out collision, portals and lights.
 * buildBackgroundRenderEntries then groups runs of static background sprites into bands cut into
 * square chunks. This part creates no chunk canvases but must release them before the buckets
 * holding them go away.
 */
#include "game/render/map_object_store.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/browser/canvas2d.h"
#include "game/world/map_data_corrections.h"

namespace qwib {

namespace {

// The mine room's plain floor: the mine draws its ore floor itself.
bool isMineFloorTile(const MapObject& o) {
  // An absent scale or source size fails these comparisons, so just tiles that state exactly these
  // values are dropped from the mine room.
  if (o.type != map_object_type::kSprite || !spriteIs(o, "tileset12.png") || o.scale != 2 || o.collision) return false;
  if (o.layer == "foreground" || o.frameCount.value_or(1) > 1) return false;
  if (o.sw != 32 || o.sh != 32) return false;
  static constexpr double kFloor[][2] = {{0, 160}, {32, 160}, {64, 160}, {32, 192}, {96, 192}, {128, 160}};
  for (const auto& s : kFloor) {
    if (hasSourceAt(o, s[0], s[1])) return true;
  }
  return false;
}

// The lists are immutable and shared, so a holder of the pointer keeps its old list alive after a
// rebuild.
MapObjectListPtr share(MapObjectList list) { return std::make_shared<const MapObjectList>(std::move(list)); }

}  // namespace

// The view may point into the object's own layer string, so it must not outlive the object.
std::string_view effectiveMapObjectLayer(const MapObject& o, int mapId) {
  std::string_view layer = o.layer.empty() ? std::string_view("ysort") : std::string_view(o.layer);
  if (layer == "foreground" && isMineRoomMap(mapId) && o.type == map_object_type::kSprite) return "ysort";
  return layer;
}

bool hasVisibilityRule(const MapObject& o, int mapId) {
  if (o.type == map_object_type::kPortal && o.portalType == "enter_aquarium") return true;
  if (o.evolutionRequired || o.nestTierRequired || o.nestTierHiddenAt || o.fishMarketUnlockedRequired ||
      o.nestWateringWellRequired || o.nestFishBreedingRequired) {
    return true;
  }
  return (mapId == map_id::kNest && isNestWateringWellSprite(o)) || isNestFishBreedingPondSprite(o);
}

// A chunk is painted once and reused, so whatever can change with time or game state is refused:
// animated sprites, and those shown or hidden by a rule.
bool isChunkableBackgroundObject(const MapObject& o) {
  if (o.type != map_object_type::kSprite || !o.spriteSrc) return false;
  // all_of is also true for an empty string, so that counts as blank too.
  if (std::all_of(o.spriteSrc->begin(), o.spriteSrc->end(), [](char c) { return c == ' ' || c == '\t'; })) {
    return false;
  }
  if (o.frameCount.value_or(1) > 1) return false;
  // The source size must be stated here, because chunks are laid out before image sizes are known
  // and spriteGeometry would otherwise get 0.
  if (!(o.sw.value_or(0) > 0 && o.sh.value_or(0) > 0 && o.scale.value_or(1) > 0)) return false;
  if (o.evolutionRequired || o.nestTierRequired || o.nestTierHiddenAt || o.fishMarketUnlockedRequired ||
      o.nestWateringWellRequired || o.nestFishBreedingRequired) {
    return false;
  }
  return !isNestWateringWellSprite(o) && !isNestFishBreedingPondSprite(o);
}

// The object's position is the bottom centre of the sprite. At x 100.7, y 50.2, a 32 by 48 source
// at scale 2 is drawn 64 by 96 with left 100 - 32 = 68 and top 50 - 96 = -46.
SpriteGeometry spriteGeometry(const MapObject& o, double imageWidth, double imageHeight) {
  SpriteGeometry g;
  g.sx = o.sx.value_or(0);
  g.sy = o.sy.value_or(0);
  g.sw = o.sw && *o.sw > 0 ? *o.sw : imageWidth;
  g.sh = o.sh && *o.sh > 0 ? *o.sh : imageHeight;
  const double scale = o.scale && std::isfinite(*o.scale) ? *o.scale : 1;
  g.width = g.sw * scale;
  g.height = g.sh * scale;
  const double ax = std::floor(o.x), ay = std::floor(o.y);
  g.left = std::floor(ax - g.width / 2);
  g.top = std::floor(ay - g.height);
  return g;
}

// This rebuild covers all maps, so bucket pointers obtained earlier, for any map, are invalid
// afterwards.
void MapObjectStore::setMapObjects(int mapId, MapObjectList objects, Canvas2D& canvas) {
  for (MapObject& o : objects) o.mapId = mapId;
  objects_[mapId] = std::move(objects);
  rebuildMapCache(canvas);
}

const MapObjectList* MapObjectStore::mapObjects(int mapId) const {
  auto it = objects_.find(mapId);
  return it == objects_.end() ? nullptr : &it->second;
}

// Null for a map without a bucket. The pointer lasts until the next rebuildMapCache.
const MapObjectBucket* MapObjectStore::bucket(int mapId) const {
  auto it = buckets_.find(mapId);
  return it == buckets_.end() ? nullptr : &it->second;
}

MapObjectBucket* MapObjectStore::bucket(int mapId) {
  auto it = buckets_.find(mapId);
  return it == buckets_.end() ? nullptr : &it->second;
}

// Just stores the flags; existing buckets keep their entries until the next rebuildMapCache.
void MapObjectStore::setChunking(bool enabled, bool everyMap) {
  chunking_ = enabled;
  chunkEveryMap_ = everyMap;
}

void MapObjectStore::releaseChunkCanvases(Canvas2D& canvas) {
  for (auto& [id, b] : buckets_) {
    for (BackgroundRenderEntry& e : b.backgroundRenderEntries) {
      for (BackgroundChunk& c : e.chunks) CanvasChunkBudget::release(canvas, c.entry);
    }
  }
}

void MapObjectStore::rebuildMapCache(Canvas2D& canvas) {
  // Must come before the clear, since the chunks hold the entries through which their canvases are
  // released.
  releaseChunkCanvases(canvas);
  buckets_.clear();
  buckets_[map_id::kNestWorkshop];  // always present, always empty
  for (const auto& [mapId, objects] : objects_) {
    if (mapId == map_id::kNestWorkshop) continue;
    buildBucket(mapId, objects, buckets_[mapId]);
  }
}

void MapObjectStore::buildBucket(int mapId, const MapObjectList& objects, MapObjectBucket& out) const {
  MapObjectList background, ysort, foreground, portals;
  for (const MapObject& o : objects) {
    if (mapId == map_id::kMineRoom && isMineFloorTile(o)) continue;
    // No continue here: a portal is listed separately and also takes its place in a layer.
    if (o.type == map_object_type::kPortal) portals.push_back(o);
    if (o.type == map_object_type::kLightingSettings) {
      // The settings object joins no layer, and if a map has several the last one wins.
      out.lightingSettings = o;
      continue;
    }
    const std::string_view layer = effectiveMapObjectLayer(o, mapId);
    if (layer == "background") {
      background.push_back(o);
    } else if (layer == "foreground") {
      foreground.push_back(o);
    } else {
      ysort.push_back(o);
    }
  }
  // A missing layerOrder counts as 0, and the stable sorts keep ties in the map's own order.
  auto byOrder = [](const MapObject& a, const MapObject& b) { return a.layerOrder.value_or(0) < b.layerOrder.value_or(0); };
  std::stable_sort(background.begin(), background.end(), byOrder);
  std::stable_sort(foreground.begin(), foreground.end(), byOrder);
  std::stable_sort(ysort.begin(), ysort.end(), [](const MapObject& a, const MapObject& b) {
    const double sa = mapObjectSortY(a), sb = mapObjectSortY(b);
    if (sa != sb) return sa < sb;
    return a.layerOrder.value_or(0) < b.layerOrder.value_or(0);
  });

  MapObjectList all;
  all.reserve(background.size() + ysort.size() + foreground.size());
  all.insert(all.end(), background.begin(), background.end());
  all.insert(all.end(), ysort.begin(), ysort.end());
  all.insert(all.end(), foreground.begin(), foreground.end());
  // These offsets split the joined list: 10 background and 5 ysort objects give 10 and 15, with
  // the foreground from 15 on.
  out.backgroundEnd = background.size();
  out.ysortEnd = background.size() + ysort.size();
  MapObjectList collision, lights;
  for (const MapObject& o : all) {
    if (o.collision) collision.push_back(o);
    // A light source without a positive lightRadius is drawn in its layer order but is not listed
    // as a light.
    if (o.type == map_object_type::kLightSource && o.lightRadius.value_or(0) > 0) lights.push_back(o);
  }
  out.ysortKeys.clear();
  for (const MapObject& o : ysort) out.ysortKeys.push_back(mapObjectSortY(o));
  out.ysortObjects.clear();
  for (const MapObject& o : out.ysort()) out.ysortObjects.push_back(&o);
  out.visibilityRules.clear();
  // Has to run before all is moved away below; its indexes match the shared list.
  for (const MapObject& o : all) out.visibilityRules.push_back(hasVisibilityRule(o, mapId) ? 1 : 0);
  out.all = share(std::move(all));
  out.collision = share(std::move(collision));
  out.portals = share(std::move(portals));
  out.lights = share(std::move(lights));
  // Comes last because it reads out.all and out.backgroundEnd.
  buildBackgroundRenderEntries(mapId, out);
}

bool MapObjectStore::chunksMap(int mapId, const MapObjectBucket& b) const {
  if (!chunking_) return false;
  if (chunkEveryMap_) return true;
  // The threshold counts the whole background layer, including objects that cannot be chunked.
  return isExpeditionRunMap(mapId) && b.backgroundEnd >= kMinChunkedBackgroundObjects;
}

// Leaves the list empty when the map is not chunked or no band comes about. Otherwise the entries
// cover the visible background in drawing order.
void MapObjectStore::buildBackgroundRenderEntries(int mapId, MapObjectBucket& b) const {
  b.backgroundRenderEntries.clear();
  if (!chunksMap(mapId, b)) return;
  const MapObjectList& all = *b.all;
  const MapSize world = worldSize_ ? worldSize_(mapId) : DEFAULT_WORLD_SIZE;
  const bool clip = mapId != map_id::kEdenNight;

  std::vector<BackgroundRenderEntry> entries;
  bool anyBand = false;
  auto addObject = [&](uint32_t i) {
    BackgroundRenderEntry e;
    e.kind = BackgroundRenderEntry::Kind::Object;
    e.object = i;
    entries.push_back(std::move(e));
  };
  auto closeBand = [&](uint32_t first, uint32_t end) {
    size_t count = 0;
    for (uint32_t i = first; i < end; ++i) count += isChunkableBackgroundObject(all[i]) ? 1 : 0;
    if (count == 0) return;
    // A band of 256 or more sprites gets chunks of 1024 instead of 512, hence fewer canvases for
    // the same area.
    const double size = count >= kLargeBandObjects ? kLargeChunkSize : kChunkSize;
    std::map<std::pair<long, long>, BackgroundChunk> cells;  // (cy, cx): ordered by y, then x
    for (uint32_t i = first; i < end; ++i) {
      if (!isChunkableBackgroundObject(all[i])) continue;
      const SpriteGeometry g = spriteGeometry(all[i], 0, 0);
      const long cx0 = static_cast<long>(std::floor(g.left / size));
      // The tiny subtraction keeps a sprite ending exactly on a border out of the next cell: left
      // 448 and width 64 stay in cell 0, while left 500 reaches cells 0 and 1. floor also puts
      // negative positions in cell -1, where a cast alone would give 0.
      const long cx1 = static_cast<long>(std::floor((g.left + g.width - 1e-9) / size));
      const long cy0 = static_cast<long>(std::floor(g.top / size));
      const long cy1 = static_cast<long>(std::floor((g.top + g.height - 1e-9) / size));
      for (long cy = cy0; cy <= cy1; ++cy) {
        for (long cx = cx0; cx <= cx1; ++cx) {
          double x = cx * size, y = cy * size, w = size, h = size;
          if (clip) {
            // Cuts the cell to the world: at width 1300 the cell starting at 1024 keeps 276, and a
            // cell left of 0 ends up with no width and is skipped.
            const double right = std::min(x + w, world.width), bottom = std::min(y + h, world.height);
            x = std::max(x, 0.0);
            y = std::max(y, 0.0);
            w = right - x;
            h = bottom - y;
            if (w <= 0 || h <= 0) continue;
          }
          BackgroundChunk& c = cells[{cy, cx}];
          c.x = x;
          c.y = y;
          c.w = std::ceil(w);
          c.h = std::ceil(h);
          // A sprite crossing borders is listed in each cell it touches. Indexes arrive in
          // ascending order, so overlaps inside a chunk are painted as in the layer.
          c.objects.push_back(i);
        }
      }
    }
    // Every sprite of the band lies outside the world, so they become single objects instead of an
    // empty band.
    if (cells.empty()) {
      for (uint32_t i = first; i < end; ++i) {
        if (isChunkableBackgroundObject(all[i])) addObject(i);
      }
      return;
    }
    BackgroundRenderEntry band;
    band.kind = BackgroundRenderEntry::Kind::Band;
    // The range can also span hidden objects, which appear in no chunk.
    band.bandFirst = first;
    band.bandEnd = end;
    for (auto& [key, chunk] : cells) {
      std::set<std::string> sources;
      // spriteSrc is present for chunkable objects; the set removes duplicates.
      for (uint32_t i : chunk.objects) sources.insert(*all[i].spriteSrc);
      chunk.images.assign(sources.begin(), sources.end());
      band.chunks.push_back(std::move(chunk));
    }
    entries.push_back(std::move(band));
    anyBand = true;
  };

  uint32_t bandStart = 0;
  bool inBand = false;
  for (uint32_t i = 0; i < b.backgroundEnd; ++i) {
    const MapObject& o = all[i];
    if (isHiddenMapObjectType(o.type)) {
      // Invisible: it neither draws nor breaks a band.
      continue;
    }
    if (isChunkableBackgroundObject(o)) {
      if (!inBand) {
        bandStart = i;
        inBand = true;
      }
      continue;
    }
    // An object that cannot be chunked ends the band, so it is drawn above the sprites before it
    // and below those after. Chunkable 0 and 1, hidden 2, chunkable 3, animated 4, chunkable 5
    // become band [0, 4), object 4, band [5, 6).
    if (inBand) closeBand(bandStart, i);
    inBand = false;
    addObject(i);
  }
  if (inBand) closeBand(bandStart, static_cast<uint32_t>(b.backgroundEnd));
  if (anyBand) b.backgroundRenderEntries = std::move(entries);
}

}  // namespace qwib
