/*
 * Plans how a map's background is drawn: runs of static sprites become bands cut into grid chunks,
 * and other visible objects stay single entries between them, in paint order. entries() builds a
 * map's plan on first use and again when its object list is replaced, releasing the old chunk
 * canvases first. The chunking switches and the world size are read during a build, so a plan
 * already held keeps its shape until the list changes or clear() drops it.
 */
#include "game/render/background_chunk_cache.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/browser/canvas2d.h"
#include "game/world/map_data_corrections.h"
#include "game/world/map_object_store.h"

namespace qwib {

// A sprite qualifies only if its pixels can stay baked: one frame, a usable path, and no condition
// that ties its showing to game state. An empty path fails too, since all_of holds on an empty
// string.
bool isChunkableBackgroundObject(const MapObject& o) {
  if (o.type != map_object_type::kSprite || !o.spriteSrc) return false;
  if (std::all_of(o.spriteSrc->begin(), o.spriteSrc->end(), [](char c) { return c == ' ' || c == '\t'; })) {
    return false;
  }
  if (o.frameCount.value_or(1) > 1) return false;
  // The source size must be given by the object itself, because build() works out the box with an
  // image size of 0 by 0.
  if (!(o.sw.value_or(0) > 0 && o.sh.value_or(0) > 0 && o.scale.value_or(1) > 0)) return false;
  if (o.evolutionRequired || o.nestTierRequired || o.nestTierHiddenAt || o.fishMarketUnlockedRequired ||
      o.nestWateringWellRequired || o.nestFishBreedingRequired) {
    return false;
  }
  return !isNestWateringWellSprite(o) && !isNestFishBreedingPondSprite(o);
}

// The object's point is the bottom centre of the sprite. For x 100.7, y 50.2 and a 33 by 20 source
// at scale 2, the box is 66 by 40 with left 67 and top 10.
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

std::vector<BackgroundRenderEntry>& BackgroundChunkCache::entries(int mapId, const MapObjectBucket& bucket,
                                                                  Canvas2D& canvas) {
  MapChunks& m = maps_[mapId];
  // Compares which list it is, not its contents: objects edited in place do not cause a rebuild.
  if (m.base != bucket.all) {
    for (BackgroundRenderEntry& e : m.entries) {
      for (BackgroundChunk& c : e.chunks) CanvasChunkBudget::release(canvas, c.entry);
    }
    m.base = bucket.all;
    m.entries = bucket.all ? build(mapId, bucket) : std::vector<BackgroundRenderEntry>{};
  }
  return m.entries;
}

// Frees the canvases but keeps the plan, so the chunks' bounds and object lists need no new build.
void BackgroundChunkCache::releaseChunkCanvases(Canvas2D& canvas) {
  forEachChunk([&](BackgroundChunk& c) { CanvasChunkBudget::release(canvas, c.entry); });
}

void BackgroundChunkCache::clear(Canvas2D& canvas) {
  releaseChunkCanvases(canvas);
  maps_.clear();
}

void BackgroundChunkCache::setChunking(bool enabled, bool everyMap) {
  chunking_ = enabled;
  chunkEveryMap_ = everyMap;
}

bool BackgroundChunkCache::chunksMap(int mapId, const MapObjectBucket& b) const {
  if (!chunking_) return false;
  if (chunkEveryMap_) return true;
  return isExpeditionRunMap(mapId) && b.backgroundEnd >= kMinChunkedBackgroundObjects;
}

// An empty result means there is no chunk plan for the map. The bucket's list must not be null
// once chunking applies; entries() checks that before calling.
std::vector<BackgroundRenderEntry> BackgroundChunkCache::build(int mapId, const MapObjectBucket& b) const {
  if (!chunksMap(mapId, b)) return {};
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
    // Counted first because the number of sprites in the run sets the cell size of its whole grid.
    size_t count = 0;
    for (uint32_t i = first; i < end; ++i) count += isChunkableBackgroundObject(all[i]) ? 1 : 0;
    if (count == 0) return;
    const double size = count >= kLargeBandObjects ? kLargeChunkSize : kChunkSize;
    std::map<std::pair<long, long>, BackgroundChunk> cells;  // (cy, cx): ordered by y, then x
    for (uint32_t i = first; i < end; ++i) {
      if (!isChunkableBackgroundObject(all[i])) continue;
      const SpriteGeometry g = spriteGeometry(all[i], 0, 0);
      const long cx0 = static_cast<long>(std::floor(g.left / size));
      // The tiny subtraction keeps a sprite that ends exactly on a border out of the next cell:
      // with size 512, left 0 and width 512 give cell 0 alone.
      const long cx1 = static_cast<long>(std::floor((g.left + g.width - 1e-9) / size));
      const long cy0 = static_cast<long>(std::floor(g.top / size));
      const long cy1 = static_cast<long>(std::floor((g.top + g.height - 1e-9) / size));
      for (long cy = cy0; cy <= cy1; ++cy) {
        for (long cx = cx0; cx <= cx1; ++cx) {
          double x = cx * size, y = cy * size, w = size, h = size;
          if (clip) {
            // Trims border cells to the world: at width 1000 and size 512, cell 1 keeps 512 to
            // 1000, so w is 488. Cells wholly outside are skipped before they are created.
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
          // A sprite across a border is listed in each cell it touches. Indices arrive in
          // ascending order, which keeps the paint order inside a chunk.
          c.objects.push_back(i);
        }
      }
    }
    // Clipping removed all the cells, so the run's sprites go in one by one instead of as a band.
    if (cells.empty()) {
      for (uint32_t i = first; i < end; ++i) {
        if (isChunkableBackgroundObject(all[i])) addObject(i);
      }
      return;
    }
    BackgroundRenderEntry band;
    band.kind = BackgroundRenderEntry::Kind::Band;
    band.bandFirst = first;
    band.bandEnd = end;
    for (auto& [key, chunk] : cells) {
      std::set<std::string> sources;
      for (uint32_t i : chunk.objects) sources.insert(*all[i].spriteSrc);
      chunk.images.assign(sources.begin(), sources.end());
      band.chunks.push_back(std::move(chunk));
    }
    entries.push_back(std::move(band));
    anyBand = true;
  };

  // With static sprites at 0, 1 and 3 and an animated one at 2, this gives band [0, 2), object 2,
  // band [3, 4).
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
    // The open band must be added before this object, or sprites beneath it would be painted over
    // it.
    if (inBand) closeBand(bandStart, i);
    inBand = false;
    addObject(i);
  }
  if (inBand) closeBand(bandStart, static_cast<uint32_t>(b.backgroundEnd));
  // Without a single band the plan would only list objects one by one, so it is dropped.
  if (!anyBand) entries.clear();
  return entries;
}

}  // namespace qwib
