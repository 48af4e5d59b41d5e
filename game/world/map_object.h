#pragma once
// One placed thing of a map: a sprite, a collision box, a fishing zone, a light,
// the lighting settings or a portal. Anchored at its bottom centre: a sprite covers
// x - sw*scale/2 .. x + sw*scale/2 and y - sh*scale .. y.
//
// Plain typed fields, because the renderer and the collision walk these lists
// every frame. An empty optional (or a false flag) is a field the object lacks.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

using Json = nlohmann::ordered_json;

struct MapObject {
  std::string id;
  std::string type;
  std::string layer;
  double x = 0;
  double y = 0;
  std::optional<double> seed;
  std::optional<std::string> spriteSrc;
  std::optional<double> sx, sy, sw, sh, scale;
  bool collision = false;
  std::optional<double> frameCount;
  std::optional<double> animSpeed;  // ms per frame
  std::optional<std::string> enemyType;
  std::shared_ptr<const Json> enemyStats;  // shared: never changed once decoded
  bool flipX = false;
  bool flipY = false;
  std::optional<double> layerOrder;
  std::optional<double> sortY;
  std::optional<double> lightRadius, lightIntensity, lightFlicker, lightFalloff;
  std::optional<std::string> lightColor;
  std::optional<std::string> lightShape;  // "cone" or "radial"
  std::optional<double> lightDirection, lightConeAngle, lightConeSoftness;
  std::optional<double> roomDarkness;
  std::optional<std::string> portalType;
  std::optional<double> portalRadius;
  std::optional<double> evolutionRequired;
  std::optional<double> nestTierRequired;
  std::optional<double> nestTierHiddenAt;
  std::optional<std::string> sunflowerTreeView;  // "base", "desert" or "archivist"
  bool fishMarketUnlockedRequired = false;
  bool nestWateringWellRequired = false;
  bool nestFishBreedingRequired = false;
  bool transparentGrassBackground = false;
  bool preserveSpriteColors = false;
  std::optional<int> mapId;  // set by the renderer when it takes the object over
};

using MapObjectList = std::vector<MapObject>;
// A list that collision has been resolved against is never changed in place:
// the collider index is keyed by the list's identity.
using MapObjectListPtr = std::shared_ptr<const MapObjectList>;
// One shared empty list, for lookups that find nothing.
const MapObjectListPtr& emptyMapObjectList();

namespace map_object_type {
inline constexpr std::string_view kSprite = "sprite_custom";
inline constexpr std::string_view kCollisionBox = "collision_box";
inline constexpr std::string_view kFishingZone = "fishing_zone";
inline constexpr std::string_view kLightSource = "light_source";
inline constexpr std::string_view kLightingSettings = "lighting_settings";
inline constexpr std::string_view kPortal = "expedition_portal";
inline constexpr std::string_view kEdenNightFireflies = "eden_night_fireflies";
inline constexpr std::string_view kEnemySpawn = "enemy_spawn";
}  // namespace map_object_type

// The types that are never drawn: collision, fishing zones, spawns, lights and portals.
bool isHiddenMapObjectType(std::string_view type);

// The seven portal types; anything else is not a portal type.
bool isExpeditionPortalType(std::string_view type);

// The depth key of a map object: sortY when finite, else y.
double mapObjectSortY(const MapObject& object);

// Equal in every field but id (two decoded objects whose JSON texts without id match).
bool sameExceptId(const MapObject& a, const MapObject& b);

// The file name of a sprite path: the part after the last slash, query cut off.
std::string_view spriteFileName(std::string_view path);
// Whether the object's sprite is the named sheet (file name compared exactly).
bool spriteIs(const MapObject& object, std::string_view fileName);
bool hasSource(const MapObject& object, double sx, double sy, double sw, double sh);
bool hasSourceAt(const MapObject& object, double sx, double sy);

// Building blocks of generated content.
MapObject makeSprite(std::string id, std::string spriteSrc, double sx, double sy, double sw, double sh, double scale,
                     double x, double y, std::string layer = "background");
// A box with its bottom centre at (x, y), scale 1.
MapObject makeCollisionBox(std::string id, double x, double y, double width, double height, bool solid = true,
                           std::string layer = "background");
MapObject makeLight(std::string id, double x, double y, double radius, std::string color, double intensity,
                    double falloff, double flicker);
MapObject makePortal(std::string id, std::string portalType, double x, double y, double size, double radius);

}  // namespace qwib
