/*
 * Repairs decoded map lists in place and adds content the data does not carry. Cheap corrections
 * run at once, while four generated maps are returned as build steps that name the maps they read.
 * Running a step takes it off the list and runs the steps it depends on first, so maps can be
 * built on demand or all in one go. Whether a map has a key in the table matters throughout: some
 * steps fill in content only for absent maps, so checks for presence must come before the key is
 * created.
 */
#include "game/world/map_data_corrections.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "game/base/ascii.h"
#include "game/world/echo_decorations.h"
#include "game/world/eden_night_map.h"
#include "game/world/lava_cave_map.h"
#include "game/world/map_registry.h"
#include "game/world/mine_maps.h"

namespace qwib {
namespace {

namespace id = map_id;

// Returns null for a map that is absent and, unlike the table's square brackets, does not create
// it. The corrections rely on this to skip missing maps without leaving empty ones behind.
MapObjectList* find(MapObjectTable& table, int mapId) {
  auto it = table.find(mapId);
  return it == table.end() ? nullptr : &it->second;
}

double valueOrZero(const std::optional<double>& v) { return v.value_or(0); }

// The whole source rectangle must lie within the area, edges included. Missing values count as 0,
// so an object without a source rectangle passes for an area that starts at 0, 0; callers also
// check the sprite's file.
bool sourceInside(const MapObject& o, double minX, double minY, double maxX, double maxY) {
  return valueOrZero(o.sx) >= minX && valueOrZero(o.sy) >= minY && valueOrZero(o.sx) + valueOrZero(o.sw) <= maxX &&
         valueOrZero(o.sy) + valueOrZero(o.sh) <= maxY;
}

bool spriteIsIgnoringCase(const MapObject& o, std::string_view fileName) {
  return o.spriteSrc && asciiLower(spriteFileName(*o.spriteSrc)) == asciiLower(fileName);
}

void meadowDecoStrip(MapObjectTable& table) {
  MapObjectList* meadow = find(table, id::kMeadow);
  if (!meadow) return;
  for (MapObject& o : *meadow) {
    if (!spriteIs(o, "world_deco.png") || !sourceInside(o, 192, 0, 384, 64)) continue;
    o.spriteSrc = kMeadowDecoStripSrc;
    // The strip image begins where column 192 was, so a source at 224 becomes 32. The vertical
    // position stays, since the area starts at 0.
    o.sx = valueOrZero(o.sx) - 192;
  }
}

// Moves the listed tree pieces from the background into the sorted layer. Each entry is an exact
// source x, y, width and height, so a piece cut even slightly differently stays where it is.
void floor2TreesToYsort(MapObjectTable& table) {
  static constexpr std::array<std::array<double, 4>, 8> kTrees = {{{288, 736, 32, 64},
                                                                   {320, 672, 32, 64},
                                                                   {352, 672, 64, 64},
                                                                   {384, 736, 64, 64},
                                                                   {416, 672, 64, 64},
                                                                   {448, 736, 64, 64},
                                                                   {480, 672, 32, 64},
                                                                   {544, 672, 64, 64}}};
  MapObjectList* floor2 = find(table, id::kFloor2);
  if (!floor2) return;
  for (MapObject& o : *floor2) {
    if (o.layer != "background" || !spriteIs(o, "tileset2.png")) continue;
    for (const auto& t : kTrees) {
      if (hasSource(o, t[0], t[1], t[2], t[3])) {
        o.layer = "ysort";
        break;
      }
    }
  }
}

void castleCorner(MapObjectTable& table) {
  if (MapObjectList* castle = find(table, id::kCastle)) {
    std::erase_if(*castle, [](const MapObject& o) {
      return spriteIs(o, "tileset9.png") && o.scale == 2 && sourceInside(o, 0, 0, 128, 128);
    });
  }
}

void sunflowerBaseSprite(MapObjectTable& table) {
  if (MapObjectList* field = find(table, id::kSunflowerField)) {
    std::erase_if(*field, [](const MapObject& o) {
      return o.sunflowerTreeView == "base" && spriteIs(o, "world_deco.png") && hasSource(o, 96, 224, 96, 96);
    });
  }
}

// On these four floors a collision box that does not block marks water to fish in, so it gets its
// own type. Solid boxes remain as they are.
void fishingZones(MapObjectTable& table) {
  for (int mapId : {id::kFloor1, id::kFloor2, id::kFloor4, id::kFloor6}) {
    MapObjectList* list = find(table, mapId);
    if (!list) continue;
    for (MapObject& o : *list) {
      if (o.type == map_object_type::kCollisionBox && !o.collision) o.type = map_object_type::kFishingZone;
    }
  }
}

// Keeps the first of several solid boxes that differ in nothing but their id, and preserves the
// order of all that remains. Other objects are never dropped, even if identical.
void nestDuplicateBoxes(MapObjectList& nest) {
  MapObjectList kept;
  kept.reserve(nest.size());
  std::vector<size_t> solidBoxes;
  for (MapObject& o : nest) {
    if (o.type == map_object_type::kCollisionBox && o.collision) {
      const bool duplicate =
          std::any_of(solidBoxes.begin(), solidBoxes.end(), [&](size_t i) { return sameExceptId(kept[i], o); });
      if (duplicate) continue;
      // Taken before the push below, the size is the index this box is about to get in the kept
      // list.
      solidBoxes.push_back(kept.size());
    }
    kept.push_back(std::move(o));
  }
  nest = std::move(kept);
}

void nestCorrections(MapObjectTable& table) {
  MapObjectList* nest = find(table, id::kNest);
  if (!nest) return;
  nestDuplicateBoxes(*nest);
  for (MapObject& o : *nest) {
    if (isNestWateringWellSprite(o)) o.nestWateringWellRequired = true;
  }
  // This 32 by 64 piece starts at the same source corner as one of the pond sprites, which is 32
  // by 32. The height in the test keeps the pond sprite from being removed here.
  std::erase_if(*nest, [](const MapObject& o) {
    return spriteIsIgnoringCase(o, "town-tileset-v1-4.png") && hasSource(o, 1184, 576, 32, 64) && o.scale == 2 &&
           o.y >= 1024 && o.layerOrder == 290;
  });
  for (MapObject& o : *nest) {
    if (isNestFishBreedingPondSprite(o)) o.nestFishBreedingRequired = true;
  }
}

void ensureList(MapObjectTable& table, int mapId) { table.try_emplace(mapId); }

void floor8(MapObjectTable& table) {
  // An existing list is left alone, and created tells whether the floor was missing. The outer
  // walls are added just in that case.
  auto [it, created] = table.try_emplace(id::kFloor8);
  MapObjectList& list = it->second;
  if (created) {
    struct Wall {
      const char* id;
      double x, y, w, h;
    };
    // Given by middle, foot and size: the left wall spans x from -78 to 142 and y from -200 to
    // 4000.
    const Wall walls[] = {{"27_collision_top", 1000, 64, 2200, 160},
                          {"27_collision_bottom", 1000, 4064, 2200, 256},
                          {"27_collision_left", 32, 4000, 220, 4200},
                          {"27_collision_right", 1968, 4000, 220, 4200}};
    for (const Wall& w : walls) {
      MapObject box = makeCollisionBox(w.id, w.x, w.y, w.w, w.h, true, "ysort");
      box.layerOrder = 900;
      list.push_back(std::move(box));
    }
  }
  std::erase_if(list, [](const MapObject& o) {
    return o.type == map_object_type::kPortal && o.portalType == "return_hub" && o.x == 992 && o.y == 180;
  });
  // Allows 8 units sideways and 16 up or down, so a rift already in the data at nearly the same
  // spot is accepted and no second one is laid over it.
  const bool hasRift = std::any_of(list.begin(), list.end(), [](const MapObject& o) {
    return spriteIs(o, "mausoleum-portal.png") && o.frameCount == 8 && std::abs(o.x - 384) <= 8 &&
           std::abs(o.y - 3456) <= 16;
  });
  if (!hasRift) {
    MapObject rift = makeSprite("27_next_floor_portal_rift", kFloor8RiftSrc, 0, 0, 52, 48, 2, 384, 3456);
    rift.frameCount = 8, rift.animSpeed = 100, rift.layerOrder = 882;
    list.push_back(std::move(rift));
  }
  const bool hasNext = std::any_of(list.begin(), list.end(), [](const MapObject& o) {
    return o.type == map_object_type::kPortal && o.portalType == "next_floor";
  });
  if (!hasNext) list.push_back(makePortal("27_next_floor_portal", "next_floor", 384, 3408, 140, 70));
}

// Cuts off a query after '?' and turns backslashes into slashes, so one path ending matches all
// spellings. Without a '?' the whole path is kept.
std::string normalisedSource(std::string_view path) {
  std::string out(path.substr(0, path.find('?')));
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Generates the cave only if the list is empty, so decoded content wins. The decoder has no entry
// for the lava stream image and leaves its path unresolved, which is why the source path is
// compared here.
void floor9(MapObjectTable& table) {
  MapObjectList& list = table[id::kFloor9];
  if (list.empty()) list = generateLavaCave();
  for (MapObject& o : list) {
    if (o.spriteSrc &&
        normalisedSource(*o.spriteSrc).ends_with("/src/assets/expedition/floor9/environment/lava-stream.png")) {
      o.layer = "foreground";
    }
  }
}

}  // namespace

// Goes by scale and source rectangle alone and does not look at the sheet's name.
bool isNestWateringWellSprite(const MapObject& o) {
  return o.scale == 2 && (hasSource(o, 704, 288, 64, 32) || hasSource(o, 768, 256, 64, 64));
}

bool isNestFishBreedingPondSprite(const MapObject& o) {
  return spriteIsIgnoringCase(o, "town-tileset-v1-4.png") && o.y >= 1024 &&
         (hasSource(o, 1184, 576, 32, 32) || hasSource(o, 1184, 704, 32, 64));
}

// Does all the quick work now and returns the rest. Every deferred map already has its key when
// this returns, and its list holds the decoded objects, if any, until its step has run.
DeferredMapBuilds applyMapDataCorrectionsDeferred(MapObjectTable& table) {
  meadowDecoStrip(table);
  floor2TreesToYsort(table);
  castleCorner(table);
  sunflowerBaseSprite(table);
  fishingZones(table);
  nestCorrections(table);
  for (int mapId : {12, 13, 23, 17, 18, 19, 20, 21, 22, 24, 30}) ensureList(table, mapId);

  if (MapObjectList& echo = table[id::kEchoField]; echo.empty()) echo = buildEchoDecorations("field");

  MapObjectList& field = table[id::kSunflowerField];
  // One archivist object is taken as the sign that the upgrade trees are already in the field,
  // which avoids adding them a second time.
  const bool hasArchivist =
      std::any_of(field.begin(), field.end(), [](const MapObject& o) { return o.sunflowerTreeView == "archivist"; });
  if (!hasArchivist) {
    MapObjectList trees = buildEchoDecorations("upgrades");
    field.insert(field.end(), std::make_move_iterator(trees.begin()), std::make_move_iterator(trees.end()));
  }

  ensureList(table, id::kTwigNestPlayRoom);
  // The arena gets a copy of the play room unless it has an entry of its own. An entry with an
  // empty list counts as its own and is kept.
  if (!table.count(id::kQwiboutArena)) table[id::kQwiboutArena] = table[id::kTwigNestPlayRoom];

  floor8(table);
  table.erase(id::kNoMap);
  table.erase(id::kNestWorkshop);
  // The treasure room's walls and props are authored; its stations are the mine's own data.
  ensureList(table, id::kMineTreasureRoom);

  // The generated maps, in the order they were always built: each builds on the
  // decoded list it replaces or on the maps it reads.
  DeferredMapBuilds deferred;
  ensureList(table, id::kFloor9);
  deferred[id::kFloor9] = {{}, [](MapObjectTable& t) { floor9(t); }};
  deferred[id::kSecretRoom1] = {
      {}, [](MapObjectTable& t) { t[id::kSecretRoom1] = buildMineEntrance(t[id::kSecretRoom1]); }};
  // Must be read before the next line, which creates the key and would make the room look stored
  // in every case.
  const bool storedMineRoom = table.count(id::kMineRoom) > 0;
  ensureList(table, id::kMineRoom);
  // Naming the secret room as read makes sure its entrance is built before the room is derived
  // from it. A stored room is kept, but its ore floor is regenerated either way.
  deferred[id::kMineRoom] = {{id::kSecretRoom1}, [storedMineRoom](MapObjectTable& t) {
                               if (!storedMineRoom) t[id::kMineRoom] = buildMineRoom(t[id::kSecretRoom1]);
                               regenerateOreFloor(t[id::kMineRoom]);
                             }};
  ensureList(table, id::kEdenNight);
  // Floor 1 has no step of its own here, so it is read as corrected above. If it is absent, the
  // generator receives an empty list.
  deferred[id::kEdenNight] = {{id::kFloor1}, [](MapObjectTable& t) {
                                static const MapObjectList kNoObjects;
                                const MapObjectList* floor1 = find(t, id::kFloor1);
                                t[id::kEdenNight] = generateEdenNight(floor1 ? *floor1 : kNoObjects);
                              }};
  return deferred;
}

// Does nothing for a map without a pending step, which covers both maps already built and ones
// that were never deferred.
void buildDeferredMap(MapObjectTable& table, DeferredMapBuilds& deferred, int mapId) {
  auto it = deferred.find(mapId);
  if (it == deferred.end()) return;
  DeferredMapBuild build = std::move(it->second);
  // Taking the step off before following its reads means it runs at most once, and maps that read
  // each other could not recurse forever.
  deferred.erase(it);
  for (int read : build.reads) buildDeferredMap(table, deferred, read);
  build.build(table);
}

// Each call removes at least the first step and perhaps the ones it reads, so the first entry is
// looked up afresh every time.
void applyMapDataCorrections(MapObjectTable& table) {
  DeferredMapBuilds deferred = applyMapDataCorrectionsDeferred(table);
  while (!deferred.empty()) buildDeferredMap(table, deferred, deferred.begin()->first);
}

}  // namespace qwib
