#pragma once
// The map object lists of every loaded map, owned by the world so that drawing
// and collision read the same lists: per map the layers in drawing order, the
// collision, portal and light lists and the lighting settings. A map's lists
// are replaced on reload, never changed in place, because the views and the
// collider index cache by the identity of a list.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/world/map_object.h"
#include "game/world/map_registry.h"

namespace qwib {

class InitialMapData;

struct MapObjectBucket {
  MapObjectListPtr all;  // background, ysort, foreground, each sorted
  size_t backgroundEnd = 0;
  size_t ysortEnd = 0;
  std::vector<double> ysortKeys;               // sortY of each ysort object, ascending
  std::vector<const MapObject*> ysortObjects;  // the same objects, for view-narrowed selections
  std::vector<uint8_t> visibilityRules;        // per object of `all`: 1 when a visibility rule may hide it
  MapObjectListPtr collision;
  MapObjectListPtr portals;
  MapObjectListPtr lights;
  std::optional<MapObject> lightingSettings;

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
class MapObjectStore {
 public:
  // Loads a map's objects from the map data when they are not loaded yet; the nest always,
  // its river following the view. Returns whether the map's lists were replaced.
  bool loadMap(int mapId, const InitialMapData& mapData, double viewWidth, double viewHeight, double worldWidth);
  // Replaces a map's objects (tagged with the map id) and builds its lists anew.
  void setMapObjects(int mapId, MapObjectList objects);
  bool hasMap(int mapId) const { return objects_.count(mapId) != 0; }
  const MapObjectList* mapObjects(int mapId) const;

  const MapObjectBucket* bucket(int mapId) const;
  // A map's lists; one shared empty list while the map is not loaded.
  MapObjectListPtr objects(int mapId) const;
  MapObjectListPtr collisionObjects(int mapId) const;
  MapObjectListPtr portalObjects(int mapId) const;
  MapObjectListPtr lightObjects(int mapId) const;
  const MapObject* lightingSettings(int mapId) const;

 private:
  void buildBucket(int mapId, const MapObjectList& objects, MapObjectBucket& out) const;

  std::map<int, MapObjectList> objects_;
  std::map<int, MapObjectBucket> buckets_;
};

}  // namespace qwib
