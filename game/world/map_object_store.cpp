/*
 * Holds the objects of each map in two forms: the plain list as set, and a bucket derived from it
 * with lists for drawing, collision, portals and lights. loadMap copies the decoded data, tidies
 * it and hands it to setMapObjects, which replaces both forms together. The queries then read the
 * bucket and fall back to the shared empty list when a map or one of its lists is absent.
 */
#include "game/world/map_object_store.h"

#include <algorithm>

#include "game/world/initial_map_data.h"
#include "game/world/map_data_corrections.h"
#include "game/world/map_registry.h"
#include "game/world/nest_river.h"

namespace qwib {

// The view may point into the object's own layer text, so the object must outlive it.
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
  // The nest is rebuilt even when present, because its river is laid out from the world and view
  // sizes passed in.
  if (hasMap(mapId) && mapId != map_id::kNest) return false;
  // Nothing is stored before the data is ready, so a later call can still load the map.
  if (!mapData.isPreloaded()) return false;
  const MapObjectList* source = mapData.get(mapId);
  MapObjectList objects = source ? *source : MapObjectList{};
  for (MapObject& o : objects) {
    // A cleared layer is read as "ysort" by effectiveMapObjectLayer, so objects with unknown
    // layers are still sorted by depth.
    if (o.layer != "background" && o.layer != "ysort" && o.layer != "foreground") o.layer.clear();
    if (!o.seed) o.seed = 0;
  }
  // Has to precede setMapObjects, since the bucket is built from copies and would miss later
  // changes.
  if (mapId == map_id::kNest) applyNestRiver(objects, worldWidth, viewWidth, viewHeight);
  setMapObjects(mapId, std::move(objects));
  return true;
}

void MapObjectStore::setMapObjects(int mapId, MapObjectList objects) {
  for (MapObject& o : objects) o.mapId = mapId;
  objects_[mapId] = std::move(objects);
  // Starts from a fresh bucket, so no lighting settings survive from the previous list. Holders of
  // the old shared lists keep them alive, and the collision index sees the new list as a different
  // one.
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

// Points into the bucket, so it must not be kept across a setMapObjects call for the same map.
const MapObject* MapObjectStore::lightingSettings(int mapId) const {
  const MapObjectBucket* b = bucket(mapId);
  return b && b->lightingSettings ? &*b->lightingSettings : nullptr;
}


}  // namespace qwib
