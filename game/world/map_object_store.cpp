#include "game/world/map_object_store.h"

#include <algorithm>

#include "game/world/initial_map_data.h"
#include "game/world/map_data_corrections.h"
#include "game/world/map_registry.h"
#include "game/world/nest_river.h"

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

MapObjectListPtr share(MapObjectList list) { return std::make_shared<const MapObjectList>(std::move(list)); }

}  // namespace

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

bool MapObjectStore::loadMap(int mapId, const InitialMapData& mapData, double viewWidth, double viewHeight,
                             double worldWidth) {
  if (hasMap(mapId) && mapId != map_id::kNest) return false;
  if (!mapData.isPreloaded()) return false;
  const MapObjectList* source = mapData.get(mapId);
  MapObjectList objects = source ? *source : MapObjectList{};
  for (MapObject& o : objects) {
    if (o.layer != "background" && o.layer != "ysort" && o.layer != "foreground") o.layer.clear();
    if (!o.seed) o.seed = 0;
  }
  if (mapId == map_id::kNest) applyNestRiver(objects, worldWidth, viewWidth, viewHeight);
  setMapObjects(mapId, std::move(objects));
  return true;
}

void MapObjectStore::setMapObjects(int mapId, MapObjectList objects) {
  for (MapObject& o : objects) o.mapId = mapId;
  objects_[mapId] = std::move(objects);
  MapObjectBucket& bucket = buckets_[mapId] = MapObjectBucket{};
  // The workshop's scene is drawn and collided by the carpentry, never from the map's list.
  if (mapId != map_id::kNestWorkshop) buildBucket(mapId, objects_[mapId], bucket);
}

const MapObjectList* MapObjectStore::mapObjects(int mapId) const {
  auto it = objects_.find(mapId);
  return it == objects_.end() ? nullptr : &it->second;
}

const MapObjectBucket* MapObjectStore::bucket(int mapId) const {
  auto it = buckets_.find(mapId);
  return it == buckets_.end() ? nullptr : &it->second;
}

MapObjectListPtr MapObjectStore::objects(int mapId) const {
  const MapObjectBucket* b = bucket(mapId);
  return b && b->all ? b->all : emptyMapObjectList();
}

MapObjectListPtr MapObjectStore::collisionObjects(int mapId) const {
  const MapObjectBucket* b = bucket(mapId);
  return b && b->collision ? b->collision : emptyMapObjectList();
}

MapObjectListPtr MapObjectStore::portalObjects(int mapId) const {
  const MapObjectBucket* b = bucket(mapId);
  return b && b->portals ? b->portals : emptyMapObjectList();
}

MapObjectListPtr MapObjectStore::lightObjects(int mapId) const {
  const MapObjectBucket* b = bucket(mapId);
  return b && b->lights ? b->lights : emptyMapObjectList();
}

const MapObject* MapObjectStore::lightingSettings(int mapId) const {
  const MapObjectBucket* b = bucket(mapId);
  return b && b->lightingSettings ? &*b->lightingSettings : nullptr;
}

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
  out.backgroundEnd = background.size();
  out.ysortEnd = background.size() + ysort.size();
  MapObjectList collision, lights;
  for (const MapObject& o : all) {
    if (o.collision) collision.push_back(o);
    if (o.type == map_object_type::kLightSource && o.lightRadius.value_or(0) > 0) lights.push_back(o);
  }
  out.ysortKeys.clear();
  for (const MapObject& o : ysort) out.ysortKeys.push_back(mapObjectSortY(o));
  out.ysortObjects.clear();
  for (const MapObject& o : out.ysort()) out.ysortObjects.push_back(&o);
  out.visibilityRules.clear();
  for (const MapObject& o : all) out.visibilityRules.push_back(hasVisibilityRule(o, mapId) ? 1 : 0);
  out.all = share(std::move(all));
  out.collision = share(std::move(collision));
  out.portals = share(std::move(portals));
  out.lights = share(std::move(lights));
}

}  // namespace qwib
