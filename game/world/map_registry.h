#pragma once
// What each map is, how it is shown and which rules hold there. Data and pure
// functions only: the camera, transitions and music read it.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/rect.h"
#include "game/base/vec2.h"

namespace qwib {

enum class MapCameraMode { FixedStage, ManualPan };
std::string_view mapCameraModeText(MapCameraMode mode);  // "fixed-stage" / "manual-pan"

struct MapCameraAnchor {
  double x = 0;
  double y = 0;
  std::optional<double> maxZoom;
};

struct MapWorldSize {
  double width = 0;
  double height = 0;
  bool fitToScreen = false;
};

struct MapSize {
  double width = 0;
  double height = 0;
};

struct MapEntryZoom {
  enum class Kind { Number, Default, Min };
  Kind kind = Kind::Default;
  double value = 1;  // Kind::Number only
};

struct MapAmbience {
  bool rain = false;
  bool swamp = false;
};

struct PlayerClampMargins {
  double edge = 16;
  double rightBottom = 32;
};

// One registry row; every field but id and role may be absent.
struct MapInfo {
  int id = 0;
  std::string_view role;
  std::optional<std::string_view> labelKey;
  std::optional<std::string_view> transitionColor;
  std::optional<MapCameraMode> cameraMode;
  std::optional<MapCameraAnchor> cameraAnchor;
  bool allowFullOverview = false;
  std::optional<MapWorldSize> worldSize;
  std::optional<MapEntryZoom> entryZoom;
  std::optional<std::string_view> musicTrack;
  std::optional<MapAmbience> ambience;
  std::optional<double> popcornClampPadding;
  std::optional<PlayerClampMargins> playerClampMargins;
  std::optional<Rect> playerBounds;
  bool resizeZoomDefault = false;  // resizeZoom "default"
  bool transitionTarget = false;
  // What the renderers show: the colour behind the map's background canvas, the
  // one colour of a map drawn as a plain viewport fill, and the ambient sets.
  std::string_view backdropColor = "#000000";
  std::optional<std::string_view> viewportColor;
  bool popcornAndDust = false;
  bool butterflies = false;
  bool desertWind = false;  // also the sunflower field seen from the desert
  // How far past the view map objects are still drawn, whether they are culled at all, and the night
  // mask's darkness without a room setting; unset: the rules of getMapCullMargin / getMapAmbientDarkness.
  std::optional<double> cullMargin;
  bool cullObjects = true;
  std::optional<double> ambientDarkness;
};

namespace map_id {
inline constexpr int kMeadow = 0;
inline constexpr int kSunflowerField = 1;
inline constexpr int kBridge = 2;
inline constexpr int kCastle = 3;
inline constexpr int kNest = 4;
inline constexpr int kExpeditionHub = 5;
inline constexpr int kFloor1 = 6;
inline constexpr int kFloor2 = 7;
inline constexpr int kSacrificeRoom = 8;
inline constexpr int kDesertMeadow = 9;
inline constexpr int kFloor3 = 10;
inline constexpr int kFloor4 = 11;
inline constexpr int kFloor5 = 12;
inline constexpr int kFloor6 = 13;
inline constexpr int kTwigNestRoom = 14;
inline constexpr int kTwigNestPlayRoom = 15;
inline constexpr int kQwiboutArena = 16;
inline constexpr int kSecretRoom1 = 17;
inline constexpr int kSecretRoom2 = 18;
inline constexpr int kSecretRoom3 = 19;
inline constexpr int kSecretRoom4 = 20;
inline constexpr int kSecretRoom5 = 21;
inline constexpr int kAquarium = 22;
inline constexpr int kFloor7 = 23;
inline constexpr int kFishMarket = 24;
inline constexpr int kMineRoom = 25;
inline constexpr int kMineTreasureRoom = 26;
inline constexpr int kFloor8 = 27;
inline constexpr int kFloor9 = 28;
inline constexpr int kNoMap = 29;
inline constexpr int kEchoField = 30;
inline constexpr int kNestWorkshop = 31;
inline constexpr int kEdenNight = 32;
}  // namespace map_id

inline constexpr MapSize DEFAULT_WORLD_SIZE{1056, 792};
inline constexpr std::string_view kDefaultTransitionColor = "#34495e";

// The 28 rows, in their fixed order.
const std::vector<MapInfo>& MapRegistry();

// The treasure room's walkable rectangle: 32..1024 x 32..1368 grown to hold every
// station (240 x 110 at its top-left corner) with an 80-pixel margin.
Rect computeMineTreasureRoomBounds(std::span<const Vec2> stationCorners);

// The expedition map lists.
extern const std::array<int, 10> EXPEDITION_FLOOR_MAPS;
extern const std::array<int, 7> EXPEDITION_SECRET_ROOM_MAPS;
extern const std::array<int, 17> EXPEDITION_RUN_MAPS;

extern const Rect EXPEDITION_RUN_BOUNDS;
// Floors 2 and 7 carry their own copies so that either can be retuned alone.
extern const Rect FLOOR_2_RUN_BOUNDS;
extern const Rect FLOOR_7_RUN_BOUNDS;

struct ExpeditionFloor {
  int id = 0;
  int mapId = 0;
  std::string titleKey;  // misc.expeditionFloor<id>Title
  std::string title;     // English
  std::string name;      // "<title> Floor <id>", English whatever the language
  int enemyCount = 0;
  const Rect* bounds = nullptr;
  Vec2 exitPortal;
  Vec2 bossPosition;
};
const std::vector<ExpeditionFloor>& EXPEDITION_FLOORS();

// Accessors. An unknown id behaves like a row with every optional field absent.
const MapInfo* getMapInfo(int mapId);
bool mapHasRole(int mapId, std::string_view role);
bool isOverworldMap(int mapId);
std::string_view getMapTransitionColor(int mapId);
std::optional<std::string_view> getMapLabelKey(int mapId);
std::optional<MapCameraMode> getMapCameraMode(int mapId);
std::optional<MapCameraAnchor> getMapCameraAnchor(int mapId, double zoom);
std::optional<double> getFullOverviewZoom(int mapId, double viewW, double viewH);
bool mapUsesManualPan(int mapId);
bool mapUsesFixedStage(int mapId);
std::optional<MapSize> getMapWorldSize(int mapId, double viewW, double viewH);
bool hasDefaultEntryZoom(int mapId);
std::optional<double> getMapEntryZoom(int mapId, double minZoom);
std::optional<double> getMobileZoomFloor(int mapId, double minZoom);
std::optional<std::string_view> getMapMusicTrack(int mapId);
MapAmbience getMapAmbience(int mapId);
double getPopcornClampPadding(int mapId);
PlayerClampMargins getPlayerClampMargins(int mapId);
std::optional<Rect> getPlayerBounds(int mapId);
std::optional<double> getResizeZoom(int mapId);
bool isTransitionTarget(int mapId);
std::string_view getMapBackdropColor(int mapId);
std::optional<std::string_view> getMapViewportColor(int mapId);
bool mapShowsPopcornAndDust(int mapId);
bool mapShowsButterflies(int mapId);
bool mapShowsDesertWind(int mapId);
// 260 for the nest rooms, the arena and the secret rooms, else 150.
double getMapCullMargin(int mapId);
bool mapCullsObjects(int mapId);
// The lighting mask's darkness when the map's room settings name none.
double getMapAmbientDarkness(int mapId);
bool isExpeditionFloorMap(int mapId);
bool isSecretRoomMap(int mapId);
bool isMineRoomMap(int mapId);  // the mine room and its treasure room
bool isExpeditionRunMap(int mapId);
// floor: any number; NaN (missing) and values below 1 count as floor 1.
int getSecretRoomMapForFloor(double floor);
int getFloorKey(int floor, bool nightMode);

}  // namespace qwib
