/*
 * Narrows a map's stored objects to those that exist or block in the current game state, finds
 * portals, and runs the collision step for the player and enemies. Objects are tested against a
 * snapshot of the host's state and the survivors are copied into a new list. The visible and
 * collision views are cached by the identity of the store's base list plus a text key of state
 * values, so an unchanged query hands back the same list pointer. A new state value that changes a
 * view has to join its key as well, or a stale list comes back.
 */
#include "game/world/map_object_views.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/world/initial_map_data.h"
#include "game/world/map_data_corrections.h"
#include "game/world/map_object_store.h"

namespace qwib {
namespace {

const char* flag(bool value) { return value ? "1" : "0"; }

std::string num(double value) { return js::numberToString(value); }

// The object stands on its x, y as bottom centre. A 32 x 32 object at (440, 600) with scale 1
// covers x 424 to 456 and y 568 to 600, so it overlaps the entrance; one that merely touches an
// edge does not.
bool overlapsMineEntrance(const MapObject& o) {
  const double w = o.sw && *o.sw != 0 ? *o.sw : 32, h = o.sh && *o.sh != 0 ? *o.sh : 32;
  const double scale = o.scale.value_or(1);
  const double left = o.x - w * scale / 2, right = o.x + w * scale / 2, top = o.y - h * scale, bottom = o.y;
  return right > kMineEntranceLeft && left < kMineEntranceRight && bottom > kMineEntranceTop &&
         top < kMineEntranceBottom;
}

MapObject grainSiloCollision() {
  MapObject o = makeCollisionBox("nest_grain_silo_collision", 320, 1000, 192, 128);
  o.type = "collision_area";
  return o;
}

}  // namespace

std::optional<std::string> normalizeExpeditionPortalType(std::string_view type) {
  if (isExpeditionPortalType(type)) return std::string(type);
  return std::nullopt;
}

// With no radius, sw 200 and scale 0.5 give 200 * 0.5 * 0.5 = 50; with nothing stored the result
// is 140 * 1 * 0.5 = 70.
double getExpeditionPortalRadius(const MapObject& portal) {
  if (portal.portalRadius && std::isfinite(*portal.portalRadius) && *portal.portalRadius > 0) {
    return std::max(12.0, *portal.portalRadius);
  }
  // A stored size of 0 counts as absent, as for colliders.
  const double sw = portal.sw && std::isfinite(*portal.sw) && *portal.sw != 0 ? *portal.sw : 140;
  // A stored scale of 0 is kept, unlike a size of 0, and then raised to 0.1: the default size
  // yields 7, which the outer limit lifts to 12.
  const double scale = portal.scale && std::isfinite(*portal.scale) ? *portal.scale : 1;
  return std::max(12.0, sw * std::max(0.1, scale) * 0.5);
}

// Asks the host for its state on each call; loops should take one snapshot and use the other
// overload.
bool MapObjectViews::isMapObjectEvolutionVisible(const MapObject* object) const {
  if (!object) return false;
  return isMapObjectEvolutionVisible(*object, host_.mapViewState());
}

// The first unmet condition hides the object, and a requirement that is absent, 0 or negative does
// not count. Tier limits are half open: required 2 and hidden at 4 shows the object at tiers 2 and
// 3. The aquarium portal returns early, so its other requirements are not looked at.
bool MapObjectViews::isMapObjectEvolutionVisible(const MapObject& o, const MapViewState& s) const {
  // The way back from the market stays open whatever the aquarium's lock says.
  if (o.type == map_object_type::kPortal && o.portalType == "enter_aquarium")
    return s.aquariumUnlocked || s.currentMapId == map_id::kFishMarket;
  if (o.evolutionRequired && *o.evolutionRequired > 0 && s.evolutionCount < *o.evolutionRequired) return false;
  if (o.nestTierRequired && *o.nestTierRequired > 0 && s.nestTier < *o.nestTierRequired) return false;
  if (o.nestTierHiddenAt && *o.nestTierHiddenAt > 0 && s.nestTier >= *o.nestTierHiddenAt) return false;
  if (o.fishMarketUnlockedRequired && !s.fishMarketUnlocked) return false;
  // The flag applies on any map, while an unflagged well is recognised by its sprite on nest
  // objects only.
  const bool needsWell = o.nestWateringWellRequired || (o.mapId == map_id::kNest && isNestWateringWellSprite(o));
  if (needsWell && !s.wateringWell) return false;
  const bool needsBreeding = o.nestFishBreedingRequired || isNestFishBreedingPondSprite(o);
  if (needsBreeding && !s.fishBreeding) return false;
  return true;
}

// There is a single entry for all maps, so alternating between two maps rebuilds the list each
// time. The current map enters the key only as "is the fish market", the one thing the visibility
// test asks of it.
MapObjectListPtr MapObjectViews::getVisibleObjectsForMapView(int mapId) {
  const MapViewState s = host_.mapViewState();
  MapObjectListPtr base = store_.objects(mapId);
  std::string key = std::to_string(mapId) + "|" + num(s.evolutionCount) + "|" + num(s.nestTier) + "|" +
                    flag(s.wateringWell) + "|" + flag(s.fishBreeding) + "|" + flag(s.fishMarketUnlocked) + "|" +
                    flag(s.aquariumUnlocked) + "|" + flag(s.currentMapId == map_id::kFishMarket);
  if (visibleMapObjectsViewCache_ && visibleMapObjectsViewCache_->base == base &&
      visibleMapObjectsViewCache_->key == key) {
    return visibleMapObjectsViewCache_->result;
  }
  auto result = std::make_shared<MapObjectList>();
  if (base) {
    for (const MapObject& o : *base) {
      if (isMapObjectEvolutionVisible(o, s)) result->push_back(o);
    }
  }
  // Holding the base list keeps it alive, so a replacement list cannot reuse its address and pass
  // for the old one.
  visibleMapObjectsViewCache_ = CacheEntry{std::move(key), std::move(base), result};
  return result;
}

// Keeps one cache entry per map, but the workshop and the bare sunflower field return before the
// cache is consulted.
MapObjectListPtr MapObjectViews::getCollisionObjectsForMapView(int mapId) {
  if (mapId == map_id::kNestWorkshop) {
    MapObjectListPtr scene = host_.carpentryCollisionObjects();
    return scene ? scene : emptyMapObjectList();
  }
  const MapViewState s = host_.mapViewState();
  // This return also guarantees that sunflowerTreeView holds a value where the loop dereferences
  // it.
  if (mapId == map_id::kSunflowerField && (!s.sunflowerTreeView || *s.sunflowerTreeView == "base")) {
    return emptyMapObjectList();
  }
  MapObjectListPtr base = store_.collisionObjects(mapId);
  std::string key = std::to_string(mapId) + "|" + s.sunflowerTreeView.value_or("") + "|" + num(s.evolutionCount) + "|" +
                    num(s.nestTier) + "|" + flag(s.wateringWell) + "|" + flag(s.fishBreeding) + "|" +
                    flag(s.fishMarketUnlocked) + "|" + flag(s.floorOneMineEntranceOpened) + "|" +
                    flag(s.lumberyardLevel > 0);
  if (auto it = collisionViewCache_.find(mapId);
      it != collisionViewCache_.end() && it->second.base == base && it->second.key == key) {
    return it->second.result;
  }
  auto result = std::make_shared<MapObjectList>();
  if (base) {
    for (const MapObject& o : *base) {
      if (!isMapObjectEvolutionVisible(o, s)) continue;
      // Colliders without a view of their own belong to "desert".
      if (mapId == map_id::kSunflowerField && o.sunflowerTreeView.value_or("desert") != *s.sunflowerTreeView) continue;
      if (mapId == map_id::kSecretRoom1 && s.floorOneMineEntranceOpened && overlapsMineEntrance(o)) continue;
      result->push_back(o);
    }
  }
  if (mapId == map_id::kNest) {
    // Added after the filter, so the silo blocks whatever the evolution count or nest tier.
    result->push_back(grainSiloCollision());
    if (s.lumberyardLevel > 0) {
      MapObjectList boxes = host_.lumberyardCollisionBoxes();
      result->insert(result->end(), std::make_move_iterator(boxes.begin()), std::make_move_iterator(boxes.end()));
    }
  }
  collisionViewCache_[mapId] = CacheEntry{std::move(key), std::move(base), result};
  return result;
}

MapObjectListPtr MapObjectViews::getCollisionObjectsForCurrentMapView() {
  return getCollisionObjectsForMapView(host_.mapViewState().currentMapId);
}

MapObjectList MapObjectViews::getExpeditionPortalObjectsForMap(int mapId,
                                                               std::optional<std::string_view> portalType) const {
  const MapViewState s = host_.mapViewState();
  MapObjectList portals;
  auto collect = [&](const MapObjectList& objects) {
    for (const MapObject& o : objects) {
      if (o.type != map_object_type::kPortal || !isMapObjectEvolutionVisible(o, s)) continue;
      if (portalType && o.portalType != *portalType) continue;
      portals.push_back(o);
    }
  };
  collect(*store_.objects(mapId));
  // Not loaded yet: the map data's list.
  if (portals.empty() && mapData_ && mapData_->isPreloaded()) {
    if (const MapObjectList* stored = mapData_->get(mapId)) collect(*stored);
  }
  return portals;
}

bool MapObjectViews::resolveEntityCollision(CollisionEntity& entity, double width, double height,
                                            MapObjectListPtr objects) {
  if (!objects) objects = getCollisionObjectsForCurrentMapView();
  return resolver_.resolve(entity, width, height, objects);
}

// The player is resolved and stored first, so the enemy range test uses the corrected position.
// Enemies are handled on expedition floors only, as secret rooms return before the loop.
void MapObjectViews::handleMapCollisions(MapCollisionActors& actors, MapObjectListPtr objects) {
  const int mapId = host_.mapViewState().currentMapId;
  if (!objects) objects = getCollisionObjectsForCurrentMapView();
  const bool mineRoom = mapId == map_id::kMineRoom;
  // The mine room goes on without map objects because its ore step still has to run.
  if ((!objects || objects->empty()) && !mineRoom) return;

  CollisionEntity player = actors.player();
  if (mineRoom) actors.resolveMineOreCollision(player);
  resolver_.resolve(player, kPlayerWidth, kPlayerHeight, objects);
  actors.setPlayer(player);

  if (!actors.expeditionCollisionActive() || !isExpeditionRunMap(mapId) || isSecretRoomMap(mapId)) return;
  const std::optional<Vec2> parrot = actors.livingParrot();
  constexpr double range2 = kEnemyCollisionRange * kEnemyCollisionRange;
  auto within = [](double x, double y, double px, double py) {
    const double dx = x - px, dy = y - py;
    return dx * dx + dy * dy <= range2;
  };
  // Enemies are read as copies, so a corrected position counts only once it is written back by
  // index.
  for (size_t i = 0, n = actors.enemyCount(); i < n; ++i) {
    const CollisionEnemy enemy = actors.enemy(i);
    if (!enemy.alive) continue;
    if (enemy.type == "mini-fly" && enemy.projectileKind == "imp-fireball") continue;
    // Bosses collide at any distance. Others must be within 900 of the player or the living
    // parrot: offsets of 600 and 600 give 720000, below 810000.
    const bool near = enemy.boss || within(enemy.x, enemy.y, player.x, player.y) ||
                      (parrot && within(enemy.x, enemy.y, parrot->x, parrot->y));
    if (!near) continue;
    CollisionEntity body{enemy.x, enemy.y, enemy.vx, enemy.vy};
    if (!resolver_.resolve(body, kEnemyWidth, kEnemyHeight, objects)) continue;
    actors.setEnemyPosition(i, body);
    // The pause lasts 0.5 to 1 second, and a random number is drawn only for a moving enemy that
    // hit something.
    if (enemy.moving) actors.setEnemyIdle(i, 0.5 + 0.5 * actors.random());
  }
}

}  // namespace qwib
