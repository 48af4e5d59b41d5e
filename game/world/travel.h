#pragma once
// Where the player may go from a map: the edge and vertical arrows, the fast
// travel destinations, and the music each map plays. Pure rules over a record of
// the progress they read.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"

namespace qwib {

struct TravelFacts {
  int currentMap = 0;
  double rebirthCount = 0;
  double evolutionCount = 0;
  bool hasUnlockedEvolve = false;
  bool hasEnteredDungeon = false;
  bool hasUnlockedDesertMap = false;
  bool hasSeenDesertMapIntro = false;
  bool desertTreeOwned = false;     // d_unlock_desert_tree
  bool archivistTreeOwned = false;  // d_unlock_archivist_tree
  bool echoAccessOwned = false;     // d_archivist_popcorn_echo
  bool expeditionUnlocked = false;
  bool aquariumUnlocked = false;
  bool floorOneMineEntranceOpened = false;
  bool mineTreasureRoomUnlocked = false;
  bool sacrificeTutorialSeen = false;
  bool arcadeMatchActive = false;
  bool monsterDialogueOpen = false;
  bool mineChallengeActive = false;
  int nestReturnMap = 0;
  int sunflowerFieldReturnMap = 0;
  std::string sunflowerTreeView = "base";
  std::string desertMapTutorialStage = "inactive";
  Json clickedMapArrows = Json::object();
  std::optional<int> parrotTotemMap;  // the totem's run map while it is active and can be returned to
};

enum class ArrowSide { Right, Left, Up, Down };
inline constexpr std::array<ArrowSide, 4> kArrowSides{ArrowSide::Right, ArrowSide::Left, ArrowSide::Up,
                                                      ArrowSide::Down};
std::string_view arrowElementId(ArrowSide side);  // "map-arrow-right", ...

struct MapArrow {
  bool visible = false;
  bool locked = false;
  // The map it leads to; nullopt for the sunflower field's tree views.
  std::optional<int> target;
  std::optional<std::string> treeView;  // the tree view it slides to
  std::string labelKey;
  bool upperCase = false;      // the label in capitals
  std::string lockKey;         // shown instead of the label while locked
  std::string lockMessageKey;  // the message a click on the locked arrow shows
  bool centredLockMessage = false;
  std::string clickKey;        // recorded in clickedMapArrows when used; may be empty
  bool isNew = false;          // the "new-unlock" mark
  int direction = 1;           // of the transition it starts
  bool entersDungeon = false;  // the castle's enter button: the first way in
};

using MapArrows = std::array<MapArrow, 4>;  // by kArrowSides order
MapArrows computeMapArrows(const TravelFacts& facts);
// What the arrows show: per side whether it shows, its lock, its "new" mark and the
// key of its label. The arrows are drawn again when it changes.
std::string mapArrowsSignature(const MapArrows& arrows);

struct FastTravelDestination {
  int mapId = 0;
  std::string_view key;       // "meadow", "desert", ...
  std::string_view labelKey;  // translation key of the label
  std::string_view accent;
};

// Not while transitioning, on a run floor, on the start screen, in the meadow's
// desert tutorial or in the twig play rooms.
bool fastTravelAvailable(const TravelFacts& facts, bool transitioning, bool startScreenOpen);
// The unlocked destinations other than the current map, in their order.
std::vector<FastTravelDestination> fastTravelDestinations(const TravelFacts& facts);

struct MusicChoice {
  std::string track;
  bool rain = false;
  bool swamp = false;
};
MusicChoice chooseMusic(int mapId, bool startScreenOpen, std::string_view sunflowerTreeView, bool castleMusic);

}  // namespace qwib
