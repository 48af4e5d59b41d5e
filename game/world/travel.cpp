#include "game/world/travel.h"

#include "game/world/map_registry.h"

namespace qwib {

namespace {

using namespace map_id;

bool clicked(const TravelFacts& f, std::string_view key) {
  if (key.empty() || !f.clickedMapArrows.is_object()) return false;
  auto it = f.clickedMapArrows.find(std::string(key));
  return it != f.clickedMapArrows.end() && it->is_boolean() && it->get<bool>();
}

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

MapArrow lockedUnless(MapArrow a, bool unlocked, std::string lockKey, std::string messageKey) {
  if (!unlocked) {
    a.locked = true;
    a.lockKey = std::move(lockKey);
    a.lockMessageKey = std::move(messageKey);
  }
  return a;
}

std::string_view returnLabel(int map) {
  if (map == kEchoField) return "maps.echoField";
  if (map == kDesertMeadow) return "maps.desert";
  return "maps.meadow";
}

MapArrow rightArrow(const TravelFacts& f) {
  const std::string key = "right_map" + std::to_string(f.currentMap);
  switch (f.currentMap) {
    case kMeadow:
    case kDesertMeadow:
      return lockedUnless(to(kSunflowerField, "maps.sunflowerField", 1, key), f.rebirthCount >= 1, "ui.oneRebirth",
                          "messages.needRebirth");
    case kEchoField:
      if (!f.archivistTreeOwned) return {};
      return to(kSunflowerField, "misc.archivistBranchTitle", 1, key);
    case kSunflowerField:
      return lockedUnless(to(kBridge, "maps.bridge", 1, key), f.hasUnlockedEvolve, "ui.evolution",
                          "messages.needEvolution");
    case kBridge: {
      if (f.hasEnteredDungeon) return to(kCastle, "maps.castle", 1, key);
      // Until the castle has been entered once, the way there is its enter button.
      MapArrow enter = to(kCastle, "misc.enterCastle", 1);
      enter.entersDungeon = true;
      return enter;
    }
    case kNest: {
      const int back = f.nestReturnMap == kDesertMeadow && f.desertTreeOwned ? kDesertMeadow : kMeadow;
      return to(back, std::string(returnLabel(back)), 1, key);
    }
    case kExpeditionHub:
      return to(kNest, "maps.nest", 1, key);
    case kSacrificeRoom:
      return to(kExpeditionHub, "maps.expedition", 1, key);
    case kMineTreasureRoom:
      return to(kSecretRoom1, "ui.back", 1, key);
    default:
      return {};
  }
}

MapArrow leftArrow(const TravelFacts& f) {
  switch (f.currentMap) {
    case kMeadow:
    case kDesertMeadow:
      return lockedUnless(to(kNest, "maps.nest", -1, "left_nest"), f.evolutionCount >= 3, "ui.evolution3",
                          "messages.needEvolution3");
    case kSunflowerField: {
      const int back = f.sunflowerFieldReturnMap == kEchoField || f.sunflowerFieldReturnMap == kDesertMeadow
                           ? f.sunflowerFieldReturnMap
                           : kMeadow;
      MapArrow a = to(back, std::string(returnLabel(back)), -1);
      if (back == kEchoField && !f.echoAccessOwned) {
        a.locked = true;
        a.lockKey = a.labelKey;
      }
      return a;
    }
    case kBridge:
      return to(kSunflowerField, "maps.sunflowerField", -1);
    case kCastle:
      return to(kBridge, "maps.bridge", -1);
    case kNest:
      return lockedUnless(to(kExpeditionHub, "maps.expedition", -1, "left_expedition"), f.expeditionUnlocked,
                          "ui.nest2Complete", "messages.needNest2Complete");
    case kTwigNestRoom:
    case kNestWorkshop:
      if (f.arcadeMatchActive) return {};
      return to(kNest, "maps.nest", -1, "left_nest");
    case kExpeditionHub:
      return to(kSacrificeRoom, "misc.sacrificeRoomLabel", -1, "left_sacrifice_room");
    case kSecretRoom1: {
      if (!f.floorOneMineEntranceOpened) return {};
      MapArrow a = to(kMineTreasureRoom, "maps.mineTreasureRoom", -1, "left_mine_treasure_room");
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
    case kMeadow:
      if (!f.desertTreeOwned) return {};
      return to(kDesertMeadow, "maps.desert", 1);
    case kDesertMeadow:
      if (!f.archivistTreeOwned || !f.echoAccessOwned) return {};
      return to(kEchoField, "maps.echoField", 1);
    case kSunflowerField:
      if (f.sunflowerTreeView == "base" && f.desertTreeOwned)
        return treeView("desert", "maps.desert", 1, "up_desert_tree");
      if (f.sunflowerTreeView == "desert" && f.archivistTreeOwned)
        return treeView("archivist", "misc.archivistBranchTitle", 1);
      return {};
    case kAquarium:
      return to(kBridge, "maps.bridge", 1);
    case kMineRoom:
      return to(kSecretRoom1, "misc.returnToSurface", 1);
    default:
      return {};
  }
}

MapArrow downArrow(const TravelFacts& f) {
  switch (f.currentMap) {
    case kDesertMeadow:
      return to(kMeadow, "maps.meadow", -1);
    case kEchoField:
      return to(kDesertMeadow, "maps.desert", -1);
    case kSunflowerField:
      if (f.sunflowerTreeView == "desert") {
        MapArrow a = treeView("base", "maps.sunflowerField", -1);
        a.upperCase = true;
        return a;
      }
      if (f.sunflowerTreeView == "archivist") return treeView("desert", "maps.desert", -1);
      return {};
    case kBridge:
      return lockedUnless(to(kAquarium, "maps.aquarium", -1), f.aquariumUnlocked, "misc.needEvolution5",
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
  return "map-arrow-right";
}

MapArrows computeMapArrows(const TravelFacts& f) {
  MapArrows arrows{rightArrow(f), leftArrow(f), upArrow(f), downArrow(f)};
  const bool meadow = f.currentMap == kMeadow;
  if (f.monsterDialogueOpen || (f.mineChallengeActive && f.currentMap == kMineRoom) ||
      (meadow && f.desertMapTutorialStage == "pending_meadow_dialogue")) {
    return MapArrows{};
  }
  for (MapArrow& a : arrows) {
    if (!a.visible || a.locked) continue;
    const bool used = clicked(f, a.clickKey) || (a.target && visited(f, *a.target)) ||
                      (a.clickKey == "left_sacrifice_room" && f.sacrificeTutorialSeen);
    a.isNew = !used && (a.target || !a.clickKey.empty());
  }
  MapArrow& up = arrows[2];
  if (meadow && up.visible && !f.hasSeenDesertMapIntro) up.isNew = true;
  if (meadow && f.desertMapTutorialStage == "travel_to_desert") {
    arrows[0] = arrows[1] = arrows[3] = MapArrow{};
    up.isNew = up.visible;
  }
  return arrows;
}

bool fastTravelAvailable(const TravelFacts& f, bool transitioning, bool startScreenOpen) {
  if (transitioning || startScreenOpen || isExpeditionFloorMap(f.currentMap)) return false;
  if (f.currentMap == kTwigNestPlayRoom || f.currentMap == kQwiboutArena) return false;
  if (f.currentMap == kMeadow &&
      (f.desertMapTutorialStage == "pending_meadow_dialogue" || f.desertMapTutorialStage == "travel_to_desert"))
    return false;
  return true;
}

std::vector<FastTravelDestination> fastTravelDestinations(const TravelFacts& f) {
  struct Row {
    FastTravelDestination destination;
    bool unlocked;
  };
  const bool expedition = f.expeditionUnlocked;
  const Row rows[] = {
      {{kMeadow, "meadow", "maps.meadow", "#6b8c42"}, true},
      {{kDesertMeadow, "desert", "maps.desert", "#edbe52"}, f.hasUnlockedDesertMap},
      {{kNest, "nest", "maps.nest", "#5a4a35"}, f.evolutionCount >= 3},
      {{kSunflowerField, "sunflowerField", "maps.sunflowerField", "#e9a319"}, f.rebirthCount >= 1},
      {{kBridge, "bridge", "maps.bridge", "#94d2bd"}, f.hasUnlockedEvolve},
      {{kAquarium, "aquarium", "maps.aquarium", "#38c7dd"}, f.aquariumUnlocked},
      {{kCastle, "castle", "maps.castle", "#bc4749"}, f.hasEnteredDungeon},
      {{kExpeditionHub, "expedition", "maps.expedition", "#7b2d8e"}, expedition},
      {{kSacrificeRoom, "sacrificeRoom", "misc.sacrificeRoomLabel", "#8b0000"}, expedition},
  };
  std::vector<FastTravelDestination> out;
  for (const Row& row : rows) {
    if (row.unlocked && row.destination.mapId != f.currentMap) out.push_back(row.destination);
  }
  return out;
}

MusicChoice chooseMusic(int mapId, bool startScreenOpen, std::string_view treeView, bool castleMusic) {
  const MapAmbience ambience = getMapAmbience(mapId);
  MusicChoice choice{"general", ambience.rain, ambience.swamp};
  if (startScreenOpen) {
    choice.track = "menu";
  } else if (mapId == kSunflowerField && treeView == "desert") {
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
