#pragma once
// Which map objects exist and block in the current game state, portal lookup,
// and the collision step of the player and nearby enemies. The Game owns one
// and answers the narrow hosts below.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/map_object.h"
#include "game/world/map_object_collision_resolver.h"
#include "game/world/map_registry.h"

namespace qwib {

class InitialMapData;
class MapObjectStore;

// The state the views depend on.
struct MapViewState {
  int currentMapId = 0;
  double evolutionCount = 0;
  double nestTier = 0;  // the state's nest tier, else the nest manager's
  bool wateringWell = false;
  bool fishBreeding = false;
  bool fishMarketUnlocked = false;
  bool aquariumUnlocked = false;
  std::optional<std::string> sunflowerTreeView;
  bool floorOneMineEntranceOpened = false;
  double lumberyardLevel = 0;  // the riverside lumberyard upgrade
};

class MapViewHost {
 public:
  virtual ~MapViewHost() = default;
  virtual MapViewState mapViewState() const = 0;
  // The nest workshop's scene for the current nest state.
  virtual MapObjectListPtr carpentryCollisionObjects() const = 0;
  virtual MapObjectList lumberyardCollisionBoxes() const = 0;
};

// An enemy as the collision step sees it.
struct CollisionEnemy {
  double x = 0;
  double y = 0;
  std::optional<double> vx;
  std::optional<double> vy;
  bool alive = true;
  bool boss = false;
  bool moving = false;  // state "move"
  std::string_view type;
  std::string_view projectileKind;
};

// The actors that handleMapCollisions moves.
class MapCollisionActors {
 public:
  virtual ~MapCollisionActors() = default;
  // The player's feet and velocity (state.player.x/y, velocityX/Y).
  virtual CollisionEntity player() const = 0;
  virtual void setPlayer(const CollisionEntity& player) = 0;
  // The mine room's ore collision, run on the player before the map's.
  virtual void resolveMineOreCollision(CollisionEntity& player) {}
  // An expedition run is active and not fighting in the background.
  virtual bool expeditionCollisionActive() const = 0;
  virtual std::optional<Vec2> livingParrot() const = 0;
  virtual size_t enemyCount() const = 0;
  virtual CollisionEnemy enemy(size_t index) const = 0;
  virtual void setEnemyPosition(size_t index, const CollisionEntity& moved) = 0;
  // A moving enemy that hit something stops for roamTimer seconds.
  virtual void setEnemyIdle(size_t index, double roamTimer) = 0;
  virtual double random() = 0;  // 0..1
};

std::optional<std::string> normalizeExpeditionPortalType(std::string_view type);
// max(12, portalRadius) when that is finite and positive; else from the size
// (sw of 0 or absent counts as 140) and scale.
double getExpeditionPortalRadius(const MapObject& portal);
// The entrance of the floor 1 secret room that the opened mine clears.
inline constexpr double kMineEntranceLeft = 447, kMineEntranceRight = 575;
inline constexpr double kMineEntranceTop = 576, kMineEntranceBottom = 704;

class MapObjectViews {
 public:
  static constexpr double kPlayerWidth = 16, kPlayerHeight = 10;
  static constexpr double kEnemyWidth = 20, kEnemyHeight = 10;
  static constexpr double kEnemyCollisionRange = 900;

  // Views over the store's lists of the loaded maps; the map data stands in for portals of a map
  // not loaded yet.
  MapObjectViews(const MapViewHost& host, const MapObjectStore& store, const InitialMapData* mapData)
      : host_(host), store_(store), mapData_(mapData) {}

  bool isMapObjectEvolutionVisible(const MapObject* object) const;
  bool isMapObjectEvolutionVisible(const MapObject& object, const MapViewState& state) const;
  MapObjectListPtr getVisibleObjectsForMapView(int mapId);
  MapObjectListPtr getCollisionObjectsForMapView(int mapId);
  MapObjectListPtr getCollisionObjectsForCurrentMapView();
  MapObjectList getExpeditionPortalObjectsForMap(int mapId,
                                                 std::optional<std::string_view> portalType = std::nullopt) const;
  bool resolveEntityCollision(CollisionEntity& entity, double width, double height, MapObjectListPtr objects = nullptr);
  void handleMapCollisions(MapCollisionActors& actors, MapObjectListPtr objects = nullptr);

  MapObjectCollisionResolver& mapObjectCollisionResolver() { return resolver_; }

 private:
  struct CacheEntry {
    std::string key;
    MapObjectListPtr base;
    MapObjectListPtr result;
  };

  const MapViewHost& host_;
  const MapObjectStore& store_;
  const InitialMapData* mapData_;
  MapObjectCollisionResolver resolver_;
  std::map<int, CacheEntry> collisionViewCache_;
  std::optional<CacheEntry> visibleMapObjectsViewCache_;
};

}  // namespace qwib
