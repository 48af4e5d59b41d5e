/*
 * Classifies, compares and builds the records a map is made of. The builders fill only the fields
 * their kind of object needs and leave the other optionals empty, and the comparisons rely on
 * that: an empty optional never equals a number. Type and sprite tests work on string views and do
 * not copy the text. Objects are plain values, except that enemyStats is shared between copies.
 */
#include "game/world/map_object.h"

#include <array>
#include <cmath>
#include <tuple>

#include "game/base/json.h"

namespace qwib {

// An infinite or NaN sortY falls back to y; a NaN key would break the strict ordering that the
// depth sort needs.
double mapObjectSortY(const MapObject& o) { return o.sortY && std::isfinite(*o.sortY) ? *o.sortY : o.y; }

bool isExpeditionPortalType(std::string_view type) {
  static constexpr std::array<std::string_view, 7> kTypes = {
      "enter_expedition", "enter_fish_market", "enter_aquarium",    "return_hub",
      "next_floor",       "secret_room_enter", "secret_room_return"};
  for (std::string_view t : kTypes) {
    if (t == type) return true;
  }
  return false;
}

bool isHiddenMapObjectType(std::string_view type) {
  return type == map_object_type::kCollisionBox || type == map_object_type::kFishingZone ||
         type == map_object_type::kEnemySpawn || type == map_object_type::kLightSource ||
         type == map_object_type::kLightingSettings || type == map_object_type::kPortal;
}

namespace {

// Ties references rather than copies, so the tuple must not outlive the object. A field added to
// MapObject has to be added here or in fieldsAfterStats, or sameExceptId will treat objects that
// differ in it as equal.
auto fieldsBeforeStats(const MapObject& o) {
  return std::tie(o.type, o.layer, o.x, o.y, o.seed, o.spriteSrc, o.sx, o.sy, o.sw, o.sh, o.scale, o.collision,
                  o.frameCount, o.animSpeed, o.enemyType);
}

auto fieldsAfterStats(const MapObject& o) {
  return std::tie(o.flipX, o.flipY, o.layerOrder, o.sortY, o.lightRadius, o.lightIntensity, o.lightFlicker,
                  o.lightFalloff, o.lightColor, o.lightShape, o.lightDirection, o.lightConeAngle, o.lightConeSoftness,
                  o.roomDarkness, o.portalType, o.portalRadius, o.evolutionRequired, o.nestTierRequired,
                  o.nestTierHiddenAt, o.sunflowerTreeView, o.fishMarketUnlockedRequired, o.nestWateringWellRequired,
                  o.nestFishBreedingRequired, o.transparentGrassBackground, o.preserveSpriteColors, o.mapId);
}

}  // namespace

// enemyStats is compared apart from the tied fields because a shared_ptr compares by address,
// while two separately decoded objects can hold equal values at different addresses.
bool sameExceptId(const MapObject& a, const MapObject& b) {
  if (fieldsBeforeStats(a) != fieldsBeforeStats(b)) return false;
  if (static_cast<bool>(a.enemyStats) != static_cast<bool>(b.enemyStats)) return false;
  // The same pointer means the same stats, so the deep JSON comparison runs only for two distinct
  // values.
  if (a.enemyStats && a.enemyStats != b.enemyStats && *a.enemyStats != *b.enemyStats) return false;
  return fieldsAfterStats(a) == fieldsAfterStats(b);
}

// The query goes first, so that a slash inside it cannot be taken for a folder: "/a/b.png?v=1/2"
// gives "b.png". The result points into the caller's text and is valid only as long as that text
// is.
std::string_view spriteFileName(std::string_view path) {
  path = path.substr(0, path.find('?'));
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool spriteIs(const MapObject& object, std::string_view fileName) {
  return object.spriteSrc && spriteFileName(*object.spriteSrc) == fileName;
}

// Exact comparison suits these values, which are sheet coordinates copied around and not computed.
// An object lacking one of the four fields does not match, even against 0.
bool hasSource(const MapObject& object, double sx, double sy, double sw, double sh) {
  return object.sx == sx && object.sy == sy && object.sw == sw && object.sh == sh;
}

bool hasSourceAt(const MapObject& object, double sx, double sy) { return object.sx == sx && object.sy == sy; }

MapObject makeSprite(std::string id, std::string spriteSrc, double sx, double sy, double sw, double sh, double scale,
                     double x, double y, std::string layer) {
  MapObject o;
  o.id = std::move(id);
  o.type = map_object_type::kSprite;
  o.layer = std::move(layer);
  o.spriteSrc = std::move(spriteSrc);
  o.sx = sx, o.sy = sy, o.sw = sw, o.sh = sh, o.scale = scale;
  o.x = x, o.y = y;
  return o;
}

// A box of 40 x 20 at (100, 200) covers x 80..120 and y 180..200. The scale must be set, since
// colliderOf gives no collider to an object without one; with solid false it gives none either.
MapObject makeCollisionBox(std::string id, double x, double y, double width, double height, bool solid,
                           std::string layer) {
  MapObject o;
  o.id = std::move(id);
  o.type = map_object_type::kCollisionBox;
  o.layer = std::move(layer);
  o.sx = 0, o.sy = 0, o.sw = width, o.sh = height, o.scale = 1;
  o.x = x, o.y = y;
  o.collision = solid;
  return o;
}

// Size and scale stay empty, as a light has no box. The radius must be above 0 for the bucket to
// list the light.
MapObject makeLight(std::string id, double x, double y, double radius, std::string color, double intensity,
                    double falloff, double flicker) {
  MapObject o;
  o.id = std::move(id);
  o.type = map_object_type::kLightSource;
  o.layer = "background";
  o.x = x, o.y = y;
  o.lightRadius = radius;
  o.lightColor = std::move(color);
  o.lightIntensity = intensity;
  o.lightFalloff = falloff;
  o.lightFlicker = flicker;
  return o;
}

MapObject makePortal(std::string id, std::string portalType, double x, double y, double size, double radius) {
  MapObject o;
  o.id = std::move(id);
  o.type = map_object_type::kPortal;
  o.layer = "background";
  o.sx = 0, o.sy = 0, o.sw = size, o.sh = size, o.scale = 1;
  o.x = x, o.y = y;
  o.portalType = std::move(portalType);
  o.portalRadius = radius;
  return o;
}

// Built on the first call and kept for the whole run, so every empty lookup returns the same
// pointer and callers can dereference it without a null check.
const MapObjectListPtr& emptyMapObjectList() {
  static const MapObjectListPtr empty = std::make_shared<const MapObjectList>();
  return empty;
}

}  // namespace qwib
