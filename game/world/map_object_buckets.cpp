// A map's bucket built from its list: the layers in drawing order, the collision boxes, portals
// and lights. Once per map and list, so built for size in the page (the queries stay in
// map_object_store.cpp).
#include "game/world/map_object_store.h"

#include <algorithm>

#include "game/base/stable_order.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The mine room's plain floor: the mine draws its ore floor itself.
bool isMineFloorTile(const MapObject& o) {
  if (o.type != map_object_type::kSprite || !spriteIs(o, "tileset12.png") || o.scale != 2 || o.collision) return false;
  if (o.layer == "foreground" || o.frameCount.value_or(1) > 1) return false;
  if (o.sw != 32 || o.sh != 32) return false;
  static constexpr double kFloor[][2] = {{0, 160}, {32, 160}, {64, 160}, {32, 192}, {96, 192}, {128, 160}};
  for (const auto& s : kFloor) {
    if (hasSourceAt(o, s[0], s[1])) return true;
  }
  return false;
}

MapObjectListPtr shareBucketList(MapObjectList list) {
  return std::make_shared<const MapObjectList>(std::move(list));
}

}  // namespace

void MapObjectStore::buildBucket(int mapId, const MapObjectList& objects, MapObjectBucket& out) const {
  MapObjectList background, ysort, foreground, portals;
  for (const MapObject& o : objects) {
    if (mapId == map_id::kMineRoom && isMineFloorTile(o)) continue;
    if (o.type == map_object_type::kPortal) portals.push_back(o);
    if (o.type == map_object_type::kLightingSettings) {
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
  auto byOrder = [](const MapObject& a, const MapObject& b) {
    return a.layerOrder.value_or(0) < b.layerOrder.value_or(0);
  };
  stableSortBy(background, byOrder);
  stableSortBy(foreground, byOrder);
  stableSortBy(ysort, [](const MapObject& a, const MapObject& b) {
    const double sa = mapObjectSortY(a), sb = mapObjectSortY(b);
    if (sa != sb) return sa < sb;
    return a.layerOrder.value_or(0) < b.layerOrder.value_or(0);
  });

  MapObjectList all;
  all.reserve(background.size() + ysort.size() + foreground.size());
  all.insert(all.end(), background.begin(), background.end());
  all.insert(all.end(), ysort.begin(), ysort.end());
  all.insert(all.end(), foreground.begin(), foreground.end());
  out.backgroundEnd = background.size();
  out.ysortEnd = background.size() + ysort.size();
  MapObjectList collision, lights;
  for (const MapObject& o : all) {
    if (o.collision) collision.push_back(o);
    if (o.type == map_object_type::kLightSource && o.lightRadius.value_or(0) > 0) lights.push_back(o);
  }
  out.ysortKeys.clear();
  for (const MapObject& o : ysort) out.ysortKeys.push_back(mapObjectSortY(o));
  out.visibilityRules.clear();
  for (const MapObject& o : all) out.visibilityRules.push_back(hasVisibilityRule(o, mapId) ? 1 : 0);
  out.all = shareBucketList(std::move(all));
  // Pointers into the shared list, so taken once it is in place.
  out.ysortObjects.clear();
  for (const MapObject& o : out.ysort()) out.ysortObjects.push_back(&o);
  out.collision = shareBucketList(std::move(collision));
  out.portals = shareBucketList(std::move(portals));
  out.lights = shareBucketList(std::move(lights));
}

}  // namespace qwib
