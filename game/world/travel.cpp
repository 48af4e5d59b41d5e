/*
 * Decides which exits a map offers and which music it plays, reading only the facts passed in. One
 * function per side builds that side's arrow from the current map and the progress flags;
 * computeMapArrows collects the four, hides or overrides them for dialogues and tutorials, and
 * adds the new marks. The signature condenses that result so a caller can compare two of them.
 * Fast travel has its own table of unlock conditions, several of which repeat those of the arrows
 * and need to change with them.
 */
#include "game/world/travel.h"

#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Only a JSON true counts as clicked; an absent key, another type or a record that is not an
// object reads as false. The empty key is rejected first because arrows without a click key pass
// it.
bool clicked(const TravelFacts& f, std::string_view key) {
  if (key.empty() || !f.clickedMapArrows.is_object()) return false;
  auto it = f.clickedMapArrows.find(std::string(key));
  return it != f.clickedMapArrows.end() && it->is_boolean() && it->get<bool>();
}

// Visits share the click record under their own prefix, so map 3 is looked up as "visited_map3".
bool visited(const TravelFacts& f, int mapId) { return clicked(f, "visited_map" + std::to_string(mapId)); }

MapArrow to(int target, std::string labelKey, int direction, std::string clickKey = {}) {
  MapArrow a;
  a.visible = true;
  a.target = target;
  a.labelKey = std::move(labelKey);
  a.direction = direction;
  a.clickKey = std::move(clickKey);
  return a;
}

// A locked arrow stays visible and keeps its target and label; the lock only adds the text shown
// in place of the label and the message for a click. To hide an exit, the side functions return an
// empty MapArrow instead.
MapArrow lockedUnless(MapArrow a, bool unlocked, std::string lockKey, std::string messageKey) {
  if (!unlocked) {
    a.locked = true;
    a.lockKey = std::move(lockKey);
    a.lockMessageKey = std::move(messageKey);
  }
  return a;
}

// Any map other than the echo field and the desert is labelled as the meadow, so callers first
// reduce the return map to one of those three.
std::string_view returnLabel(int map) {
  if (map == map_id::kEchoField) return "maps.echoField";
  if (map == map_id::kDesertMeadow) return "maps.desert";
  return "maps.meadow";
}

MapArrow rightArrow(const TravelFacts& f) {
  // The key names the map being left, so the meadow and the desert record their clicks on the same
  // sunflower field exit separately.
  const std::string key = "right_map" + std::to_string(f.currentMap);
  switch (f.currentMap) {
    case map_id::kMeadow:
    case map_id::kDesertMeadow:
      return lockedUnless(to(map_id::kSunflowerField, "maps.sunflowerField", 1, key), f.rebirthCount >= 1,
                          "ui.oneRebirth", "messages.needRebirth");
    case map_id::kEchoField:
      if (!f.archivistTreeOwned) return {};
      return to(map_id::kSunflowerField, "misc.archivistBranchTitle", 1, key);
    case map_id::kSunflowerField:
      return lockedUnless(to(map_id::kBridge, "maps.bridge", 1, key), f.hasUnlockedEvolve, "ui.evolution",
                          "messages.needEvolution");
    case map_id::kBridge: {
      if (f.hasEnteredDungeon) return to(map_id::kCastle, "maps.castle", 1, key);
      // Until the castle has been entered once, the way there is its enter button.
      MapArrow enter = to(map_id::kCastle, "misc.enterCastle", 1);
      enter.entersDungeon = true;
      return enter;
    }
    case map_id::kNest: {
      // The desert is honoured as the way back only while its tree is owned; every other stored
      // value, including the initial 0, leads to the meadow.
      const int back = f.nestReturnMap == map_id::kDesertMeadow && f.desertTreeOwned ? map_id::kDesertMeadow : map_id::kMeadow;
      return to(back, std::string(returnLabel(back)), 1, key);
    }
    case map_id::kExpeditionHub:
      return to(map_id::kNest, "maps.nest", 1, key);
    case map_id::kSacrificeRoom:
      return to(map_id::kExpeditionHub, "maps.expedition", 1, key);
    case map_id::kMineTreasureRoom:
      return to(map_id::kSecretRoom1, "ui.back", 1, key);
    default:
      return {};
  }
}

MapArrow leftArrow(const TravelFacts& f) {
  switch (f.currentMap) {
    case map_id::kMeadow:
    case map_id::kDesertMeadow:
      return lockedUnless(to(map_id::kNest, "maps.nest", -1, "left_nest"), f.evolutionCount >= 3, "ui.evolution3",
                          "messages.needEvolution3");
    case map_id::kSunflowerField: {
      // The stored return map is trusted for the echo field and the desert alone, and anything
      // else becomes the meadow.
      const int back =
          f.sunflowerFieldReturnMap == map_id::kEchoField || f.sunflowerFieldReturnMap == map_id::kDesertMeadow
              ? f.sunflowerFieldReturnMap
              : map_id::kMeadow;
      MapArrow a = to(back, std::string(returnLabel(back)), -1);
      // Without echo access the way back stays in view but locked. The lock text is the label
      // itself, so the arrow reads the same as when open, and no message key is set.
      if (back == map_id::kEchoField && !f.echoAccessOwned) {
        a.locked = true;
        a.lockKey = a.labelKey;
      }
      return a;
    }
    case map_id::kBridge:
      return to(map_id::kSunflowerField, "maps.sunflowerField", -1);
    case map_id::kCastle:
      return to(map_id::kBridge, "maps.bridge", -1);
    case map_id::kNest:
      return lockedUnless(to(map_id::kExpeditionHub, "maps.expedition", -1, "left_expedition"), f.expeditionUnlocked,
                          "ui.nest2Complete", "messages.needNest2Complete");
    case map_id::kTwigNestRoom:
    case map_id::kNestWorkshop:
      // A running arcade match hides the only exit these rooms have, which keeps the player in the
      // room until it ends.
      if (f.arcadeMatchActive) return {};
      return to(map_id::kNest, "maps.nest", -1, "left_nest");
    case map_id::kExpeditionHub:
      return to(map_id::kSacrificeRoom, "misc.sacrificeRoomLabel", -1, "left_sacrifice_room");
    case map_id::kSecretRoom1: {
      // This exit opens in two stages: hidden until the mine entrance is opened, then visible but
      // locked until the treasure room is unlocked.
      if (!f.floorOneMineEntranceOpened) return {};
      MapArrow a = to(map_id::kMineTreasureRoom, "maps.mineTreasureRoom", -1, "left_mine_treasure_room");
      if (!f.mineTreasureRoomUnlocked) {
        a.locked = true;
        a.lockKey = a.lockMessageKey = "misc.mineTreasureRoomLocked";
        a.centredLockMessage = true;
      }
      return a;
    }
    default:
      return {};
  }
}

// Leaves target empty, since the view slides within the same map. Such an arrow can be marked new
// only through its click key.
MapArrow treeView(std::string view, std::string labelKey, int direction, std::string clickKey = {}) {
  MapArrow a;
  a.visible = true;
  a.treeView = std::move(view);
  a.labelKey = std::move(labelKey);
  a.direction = direction;
  a.clickKey = std::move(clickKey);
  return a;
}

MapArrow upArrow(const TravelFacts& f) {
  switch (f.currentMap) {
    case map_id::kMeadow:
      if (!f.desertTreeOwned) return {};
      return to(map_id::kDesertMeadow, "maps.desert", 1);
    case map_id::kDesertMeadow:
      // Both conditions are needed here, while the echo field's own right arrow asks for the
      // archivist tree alone.
      if (!f.archivistTreeOwned || !f.echoAccessOwned) return {};
      return to(map_id::kEchoField, "maps.echoField", 1);
    case map_id::kSunflowerField:
      // The views form a chain, base to desert to archivist. Each step up needs the tree it leads
      // to; downArrow walks the same chain back with no condition.
      if (f.sunflowerTreeView == "base" && f.desertTreeOwned)
        return treeView("desert", "maps.desert", 1, "up_desert_tree");
      if (f.sunflowerTreeView == "desert" && f.archivistTreeOwned)
        return treeView("archivist", "misc.archivistBranchTitle", 1);
      return {};
    case map_id::kAquarium:
      return to(map_id::kBridge, "maps.bridge", 1);
    case map_id::kMineRoom:
      return to(map_id::kSecretRoom1, "misc.returnToSurface", 1);
    default:
      return {};
  }
}

MapArrow downArrow(const TravelFacts& f) {
  switch (f.currentMap) {
    case map_id::kDesertMeadow:
      return to(map_id::kMeadow, "maps.meadow", -1);
    case map_id::kEchoField:
      return to(map_id::kDesertMeadow, "maps.desert", -1);
    case map_id::kSunflowerField:
      if (f.sunflowerTreeView == "desert") {
        MapArrow a = treeView("base", "maps.sunflowerField", -1);
        a.upperCase = true;
        return a;
      }
      if (f.sunflowerTreeView == "archivist") return treeView("desert", "maps.desert", -1);
      return {};
    case map_id::kBridge:
      return lockedUnless(to(map_id::kAquarium, "maps.aquarium", -1), f.aquariumUnlocked, "misc.needEvolution5",
                          "misc.needEvolution5");
    default:
      return {};
  }
}

}  // namespace

std::string_view arrowElementId(ArrowSide side) {
  switch (side) {
    case ArrowSide::Right:
      return "map-arrow-right";
    case ArrowSide::Left:
      return "map-arrow-left";
    case ArrowSide::Up:
      return "map-arrow-up";
    case ArrowSide::Down:
      return "map-arrow-down";
  }
  // Reached only by a value outside the enum, as the switch covers all four sides.
  return "map-arrow-right";
}

MapArrows computeMapArrows(const TravelFacts& f) {
  // The order has to match kArrowSides, because the code below addresses the up arrow as index 2.
  MapArrows arrows{rightArrow(f), leftArrow(f), upArrow(f), downArrow(f)};
  const bool meadow = f.currentMap == map_id::kMeadow;
  // These states withdraw all four exits at once, whatever their locks, and return before any new
  // mark is set.
  if (f.monsterDialogueOpen || (f.mineChallengeActive && f.currentMap == map_id::kMineRoom) ||
      (meadow && f.desertMapTutorialStage == "pending_meadow_dialogue")) {
    return MapArrows{};
  }
  // An open arrow is new until its key is clicked or its target visited; the sacrifice room's also
  // loses the mark once its tutorial is seen. An arrow with neither target nor key, such as the
  // archivist tree view, has nothing to record its use and is never marked.
  for (MapArrow& a : arrows) {
    if (!a.visible || a.locked) continue;
    const bool used = clicked(f, a.clickKey) || (a.target && visited(f, *a.target)) ||
                      (a.clickKey == "left_sacrifice_room" && f.sacrificeTutorialSeen);
    a.isNew = !used && (a.target || !a.clickKey.empty());
  }
  MapArrow& up = arrows[2];
  // Set after the loop so that it overrides an earlier visit: the mark stays until the desert
  // intro has been seen.
  if (meadow && up.visible && !f.hasSeenDesertMapIntro) up.isNew = true;
  // This tutorial stage leaves the up arrow as the only exit. If the desert tree is not owned that
  // arrow is hidden too, and it then gets no mark.
  if (meadow && f.desertMapTutorialStage == "travel_to_desert") {
    arrows[0] = arrows[1] = arrows[3] = MapArrow{};
    up.isNew = up.visible;
  }
  return arrows;
}

// A visible side gives O or L, then N and U if they apply, then its text key. A new, open right
// arrow to the bridge with the rest hidden gives "ONmaps.bridge||||". The bar is written for
// hidden sides too, so the same arrow on another side gives a different string.
std::string mapArrowsSignature(const MapArrows& arrows) {
  std::string out;
  for (const MapArrow& a : arrows) {
    if (a.visible) {
      out.append(a.locked ? "L" : "O").append(a.isNew ? "N" : "").append(a.upperCase ? "U" : "");
      out.append(a.locked && !a.lockKey.empty() ? a.lockKey : a.labelKey);
    }
    out.push_back('|');
  }
  return out;
}

bool fastTravelAvailable(const TravelFacts& f, bool transitioning, bool startScreenOpen) {
  if (transitioning || startScreenOpen || isExpeditionFloorMap(f.currentMap)) return false;
  if (f.currentMap == map_id::kTwigNestPlayRoom || f.currentMap == map_id::kQwiboutArena) return false;
  if (f.currentMap == map_id::kMeadow &&
      (f.desertMapTutorialStage == "pending_meadow_dialogue" || f.desertMapTutorialStage == "travel_to_desert"))
    return false;
  return true;
}

// Table order is the order of the result. The castle appears only after it has been entered once,
// so its first entry has to go through the bridge's enter button.
std::vector<FastTravelDestination> fastTravelDestinations(const TravelFacts& f) {
  struct Row {
    FastTravelDestination destination;
    bool unlocked;
  };
  const bool expedition = f.expeditionUnlocked;
  const Row rows[] = {
      {{map_id::kMeadow, "meadow", "maps.meadow", "#6b8c42"}, true},
      {{map_id::kDesertMeadow, "desert", "maps.desert", "#edbe52"}, f.hasUnlockedDesertMap},
      {{map_id::kNest, "nest", "maps.nest", "#5a4a35"}, f.evolutionCount >= 3},
      {{map_id::kSunflowerField, "sunflowerField", "maps.sunflowerField", "#e9a319"}, f.rebirthCount >= 1},
      {{map_id::kBridge, "bridge", "maps.bridge", "#94d2bd"}, f.hasUnlockedEvolve},
      {{map_id::kAquarium, "aquarium", "maps.aquarium", "#38c7dd"}, f.aquariumUnlocked},
      {{map_id::kCastle, "castle", "maps.castle", "#bc4749"}, f.hasEnteredDungeon},
      {{map_id::kExpeditionHub, "expedition", "maps.expedition", "#7b2d8e"}, expedition},
      {{map_id::kSacrificeRoom, "sacrificeRoom", "misc.sacrificeRoomLabel", "#8b0000"}, expedition},
      {{map_id::kSecretRoom1, "mineDungeon", "maps.mineDungeon", "#8aa1b1"}, f.floorOneMineEntranceOpened},
  };
  std::vector<FastTravelDestination> out;
  // The totem's map goes ahead of the table rows and needs no unlock flag.
  if (f.parrotTotemMap && *f.parrotTotemMap != f.currentMap)
    out.push_back({*f.parrotTotemMap, "parrotTotem", "parrotTotem.return", "#9fe5b4"});
  for (const Row& row : rows) {
    if (row.unlocked && row.destination.mapId != f.currentMap) out.push_back(row.destination);
  }
  return out;
}

MusicChoice chooseMusic(int mapId, bool startScreenOpen, std::string_view treeView, bool castleMusic) {
  const MapAmbience ambience = getMapAmbience(mapId);
  // Rain and swamp follow the map in every case, even under the menu track. For the track the
  // first match wins: start screen, desert tree view, the map's own track, expedition run, castle.
  // A run map without its own track therefore stays on "general" even when castleMusic is set.
  MusicChoice choice{"general", ambience.rain, ambience.swamp};
  if (startScreenOpen) {
    choice.track = "menu";
  } else if (mapId == map_id::kSunflowerField && treeView == "desert") {
    choice.track = "desert";
  } else if (auto track = getMapMusicTrack(mapId)) {
    choice.track = std::string(*track);
  } else if (isExpeditionRunMap(mapId)) {
    choice.track = "general";
  } else if (castleMusic) {
    choice.track = "castle";
  }
  return choice;
}

}  // namespace qwib
