/*
 * Holds the settings table of the maps and answers questions about a map by its id, with a
 * fallback or an empty optional where the map has no row or its row leaves the field unset.
 * Lookups pass through getMapInfo, which reads an id-indexed pointer array. That array is built on
 * first use from the vector in MapRegistry, itself a one-time copy of the compile-time rows.
 * Whether a map is an expedition floor, secret room or run map is decided by separate id lists,
 * which also contain ids without a row, such as 6, 18, 20 and 21.
 */
#include "game/world/map_registry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <iterator>
#include <utility>

namespace qwib {
namespace {

using Kind = MapEntryZoom::Kind;
// The zoom lookups below read the stored value for the Number kind only; for Default and Min the 1
// has no effect.
constexpr MapEntryZoom kDefaultZoom{Kind::Default, 1};
constexpr MapEntryZoom kMinZoom{Kind::Min, 1};
constexpr MapEntryZoom numberZoom(double z) { return MapEntryZoom{Kind::Number, z}; }

// Serves both as the treasure room's row value and as the starting box of
// computeMineTreasureRoomBounds. It is the 1056 x 1400 world inset by 32 on each side.
constexpr Rect kMineTreasureRoomBounds{32, 32, 1024, 1368};
// Scaling both sides by this doubles the area: 2000 x 4000 becomes about 2828 x 5657.
constexpr double kSqrt2 = std::numbers::sqrt2;

// Plain data, in registry order: the rows are built at compile time, not by code at start-up.
using M = MapCameraMode;
// Designated initialisers have to follow the member order of MapInfo, and a field left out keeps
// its default there. Ids must be unique and lie in 0 to 32, because each one is used directly as
// an index; with a duplicate, the later row would win the lookup. Row order matters only to
// callers that walk MapRegistry.
constexpr MapInfo kRows[] = {
    {.id = 30, .role = "echo-field", .labelKey = "maps.echoField", .transitionColor = "#813fa0",
     .cameraMode = M::FixedStage, .cameraAnchor = MapCameraAnchor{800, 600, 0.9}, .allowFullOverview = true,
     .worldSize = MapWorldSize{1600, 1200, false}, .entryZoom = numberZoom(0.9), .musicTrack = "general-echo",
     .popcornClampPadding = 42, .transitionTarget = true, .backdropColor = "#813fa0", .popcornAndDust = true},
    {.id = 0, .role = "meadow", .labelKey = "maps.meadow", .transitionColor = "#5e9d58", .cameraMode = M::FixedStage,
     .worldSize = MapWorldSize{1056, 792, false}, .entryZoom = kDefaultZoom, .popcornClampPadding = 42,
     .transitionTarget = true, .backdropColor = "#5e9d58", .popcornAndDust = true, .butterflies = true,
     .ambientDarkness = 0.16},
    {.id = 1, .role = "sunflower-field", .labelKey = "maps.sunflowerField", .transitionColor = "#6b8c42",
     .cameraMode = M::ManualPan, .worldSize = MapWorldSize{4000, 2000, true}, .transitionTarget = true,
     .backdropColor = "#7fa650"},
    {.id = 2, .role = "bridge", .labelKey = "maps.bridge", .transitionColor = "#2e1b2e",
     .worldSize = MapWorldSize{3000, 1400, true}, .entryZoom = kDefaultZoom, .musicTrack = "bridge",
     .transitionTarget = true, .backdropColor = "#62abd4", .ambientDarkness = 0.2},
    {.id = 3, .role = "castle", .labelKey = "maps.castle", .transitionColor = "#070707", .cameraMode = M::FixedStage,
     .cameraAnchor = MapCameraAnchor{640, 576, std::nullopt}, .worldSize = MapWorldSize{1600, 1152, false},
     .entryZoom = kDefaultZoom, .musicTrack = "castle", .transitionTarget = true, .backdropColor = "#070707"},
    {.id = 9, .role = "desert-meadow", .labelKey = "maps.desert", .transitionColor = "#edbe52",
     .cameraMode = M::FixedStage, .entryZoom = kMinZoom, .musicTrack = "desert", .popcornClampPadding = 42,
     .transitionTarget = true, .backdropColor = "#edbe52", .popcornAndDust = true, .butterflies = true,
     .desertWind = true, .ambientDarkness = 0.16},
    {.id = 4, .role = "nest", .labelKey = "maps.nest", .transitionColor = "#5a4a35", .cameraMode = M::ManualPan,
     .worldSize = MapWorldSize{1600, 2112, false}, .playerClampMargins = PlayerClampMargins{4, 4},
     .transitionTarget = true, .backdropColor = "#6da03f"},
    {.id = 22, .role = "aquarium", .labelKey = "maps.aquarium", .transitionColor = "#05070b",
     .worldSize = MapWorldSize{3000, 1080, true}, .entryZoom = kDefaultZoom, .musicTrack = "abyss",
     .resizeZoomDefault = true, .transitionTarget = true},
    // The market is laid out for 1504 x 1128: the penguins' homes reach x 1180 and y 925.
    {.id = 24, .role = "fish-market", .transitionColor = "#19222f", .worldSize = MapWorldSize{1504, 1128, true},
     .entryZoom = kDefaultZoom, .resizeZoomDefault = true, .viewportColor = "#19222f"},
    {.id = 31, .role = "nest-workshop", .labelKey = "maps.nest", .transitionColor = "#252126",
     .cameraMode = M::FixedStage, .cameraAnchor = MapCameraAnchor{320, 256, std::nullopt},
     .allowFullOverview = true, .worldSize = MapWorldSize{640, 512, false}, .entryZoom = kMinZoom,
     .playerBounds = Rect{80, 132, 560, 465}, .transitionTarget = true},
    {.id = 14, .role = "twig-nest-room", .labelKey = "maps.nest", .transitionColor = "#2b2b2a",
     .cameraMode = M::FixedStage, .worldSize = MapWorldSize{1056, 792, false}, .entryZoom = kDefaultZoom,
     .transitionTarget = true, .backdropColor = "#2b2b2a", .cullMargin = 260},
    {.id = 15, .role = "twig-nest-play-room", .labelKey = "maps.nest", .transitionColor = "#2b2b2a",
     .cameraMode = M::FixedStage, .worldSize = MapWorldSize{1056, 792, false}, .entryZoom = kDefaultZoom,
     .transitionTarget = true, .backdropColor = "#2b2b2a", .cullMargin = 260},
    {.id = 16, .role = "qwibout-arena", .labelKey = "maps.nest", .transitionColor = "#62abd4",
     .cameraMode = M::FixedStage, .worldSize = MapWorldSize{1056, 792, false}, .entryZoom = kDefaultZoom,
     .transitionTarget = true, .backdropColor = "#62abd4", .cullMargin = 260},
    {.id = 5, .role = "expedition-hub", .labelKey = "maps.expedition", .transitionColor = "#34495e",
     .cameraMode = M::FixedStage, .worldSize = MapWorldSize{1056, 792, false}, .backdropColor = "#000000",
     .ambientDarkness = 0.28},
    {.id = 8, .role = "expedition-sacrifice", .labelKey = "maps.expedition", .transitionColor = "#34495e",
     .cameraMode = M::FixedStage, .worldSize = MapWorldSize{1056, 792, false}, .backdropColor = "#070707"},
    {.id = 7, .role = "expedition-run-2", .transitionColor = "#34495e", .viewportColor = "#813fa0",
     .butterflies = true},
    {.id = 32, .role = "expedition-eden-night", .transitionColor = "#101a37",
     .worldSize = MapWorldSize{2000 * kSqrt2, 4000 * kSqrt2, false}, .musicTrack = "night-ambience",
     .viewportColor = "#3f61a0"},  // (63, 97, 160)
    // Floors 5 and 6 show the viewport colour while their floor patterns are missing.
    {.id = 10, .role = "expedition-run-3", .transitionColor = "#34495e", .musicTrack = "desert", .desertWind = true},
    {.id = 11, .role = "expedition-run-4", .transitionColor = "#34495e", .musicTrack = "waves",
     .viewportColor = "#d6ba95"},
    {.id = 12, .role = "expedition-run-5", .transitionColor = "#34495e", .musicTrack = "abyss",
     .viewportColor = "#6da03f"},
    {.id = 13, .role = "expedition-run-6", .transitionColor = "#34495e", .musicTrack = "freezing-winter",
     .viewportColor = "#19222f"},
    {.id = 23, .role = "expedition-run-7", .transitionColor = "#34495e", .ambience = MapAmbience{true, true},
     .viewportColor = "#6da03f"},
    {.id = 27, .role = "expedition-run-8", .transitionColor = "#34495e", .viewportColor = "#746a2a"},
    {.id = 28, .role = "expedition-run-9", .transitionColor = "#1b0509", .cameraMode = M::ManualPan,
     .worldSize = MapWorldSize{2000, 4000, false}, .musicTrack = "cavewind", .viewportColor = "#d87431"},
    {.id = 17, .role = "expedition-secret-room-1", .transitionColor = "#34495e", .musicTrack = "cavewind",
     .transitionTarget = true, .backdropColor = "#2f2f2e", .cullObjects = false},
    {.id = 19, .role = "expedition-secret-room-3", .transitionColor = "#34495e", .cameraMode = M::FixedStage,
     .cameraAnchor = MapCameraAnchor{528, 396, std::nullopt}, .playerBounds = Rect{32, 32, 1024, 760}},
    {.id = 25, .role = "expedition-mine-room", .transitionColor = "#34495e", .musicTrack = "cavewind",
     .backdropColor = "#2f2f2e", .ambientDarkness = 0.14},
    // The mine tree's stations widen these bounds once the mine supplies them.
    {.id = 26, .role = "expedition-mine-treasure-room", .cameraMode = M::ManualPan,
     .worldSize = MapWorldSize{1056, 1400, false}, .musicTrack = "cavewind", .playerBounds = kMineTreasureRoomBounds,
     .transitionTarget = true, .backdropColor = "#2f2f2e"},
};

// Slots start as null and stay so for ids without a row, which is how getMapInfo reports them.
struct RegistryIndex {
  std::array<const MapInfo*, 33> byId{};
};

// The pointers lead into the vector of MapRegistry. It is const and static, so its elements never
// move and the pointers hold for the rest of the run.
const RegistryIndex& registryIndex() {
  static const RegistryIndex index = [] {
    RegistryIndex built;
    // The id is not checked here. A row with an id above 32 needs this array and the limit in
    // getMapInfo raised together.
    for (const MapInfo& info : MapRegistry()) built.byId[static_cast<size_t>(info.id)] = &info;
    return built;
  }();
  return index;
}

template <size_t N>
bool contains(const std::array<int, N>& list, int mapId) {
  return std::find(list.begin(), list.end(), mapId) != list.end();
}

}  // namespace

// Any mode other than FixedStage reads as "manual-pan", so a new mode needs its own case here.
std::string_view mapCameraModeText(MapCameraMode mode) {
  return mode == MapCameraMode::FixedStage ? "fixed-stage" : "manual-pan";
}

// Copied once, on the first call. The index keeps pointers into this vector, so it must not be
// turned into a value rebuilt per call.
const std::vector<MapInfo>& MapRegistry() {
  static const std::vector<MapInfo> rows(std::begin(kRows), std::end(kRows));
  return rows;
}

// Bounds only grow from the default box, so no stations at all give the default back. Each corner
// claims x - 80 to x + 320 and y - 80 to y + 190. A corner at (900, 100) moves right from 1024 to
// 1220 and top from 32 to 20, while left stays 32 and bottom 1368.
Rect computeMineTreasureRoomBounds(std::span<const Vec2> stationCorners) {
  Rect bounds = kMineTreasureRoomBounds;
  for (const Vec2& s : stationCorners) {
    bounds.left = std::min(bounds.left, s.x - 80);
    bounds.right = std::max(bounds.right, s.x + 240 + 80);
    bounds.top = std::min(bounds.top, s.y - 80);
    bounds.bottom = std::max(bounds.bottom, s.y + 110 + 80);
  }
  return bounds;
}

// Map 32 counts as a floor here, although EXPEDITION_FLOORS has no entry for it.
const std::array<int, 10> EXPEDITION_FLOOR_MAPS{32, 6, 7, 10, 11, 12, 13, 23, 27, 28};
const std::array<int, 7> EXPEDITION_SECRET_ROOM_MAPS{17, 18, 19, 20, 21, 25, 26};
// The floor list followed by the secret room list, written out by hand. An id added to either has
// to be added here too, or isExpeditionRunMap will disagree with the narrower tests.
const std::array<int, 17> EXPEDITION_RUN_MAPS{32, 6, 7, 10, 11, 12, 13, 23, 27, 28, 17, 18, 19, 20, 21, 25, 26};

// The three boxes are equal but separate objects. Floors 2 and 7 point at their own, so changing
// this one affects the other floors only.
const Rect EXPEDITION_RUN_BOUNDS{160, 160, 1840, 3680};
const Rect FLOOR_2_RUN_BOUNDS{160, 160, 1840, 3680};
const Rect FLOOR_7_RUN_BOUNDS{160, 160, 1840, 3680};

// Built once and shared. Floor numbers and map ids differ: floor 3 is map 10, with the title key
// "misc.expeditionFloor3Title" and the name "Scorched Dunes Floor 3".
const std::vector<ExpeditionFloor>& EXPEDITION_FLOORS() {
  static const std::vector<ExpeditionFloor> floors = [] {
    struct Row {
      int id, mapId;
      const char* title;
      int enemyCount;
    };
    const Row rows[] = {{1, 6, "Garden of Eden", 12},    {2, 7, "Garden of Lilith", 14}, {3, 10, "Scorched Dunes", 16},
                        {4, 11, "Tidebreak Strand", 18}, {5, 12, "Ocean Depths", 20},    {6, 13, "Frozen Depths", 22},
                        {7, 23, "Mirewood Swamp", 24},   {8, 27, "Graveyard", 0},        {9, 28, "The Veil", 0}};
    std::vector<ExpeditionFloor> built;
    for (const Row& r : rows) {
      ExpeditionFloor f;
      f.id = r.id;
      f.mapId = r.mapId;
      f.titleKey = "misc.expeditionFloor" + std::to_string(r.id) + "Title";
      f.title = r.title;
      f.name = f.title + " Floor " + std::to_string(r.id);
      f.enemyCount = r.enemyCount;
      // Stores the address of a namespace constant, not a copy, so the pointer outlives this
      // function.
      f.bounds = r.id == 2 ? &FLOOR_2_RUN_BOUNDS : r.id == 7 ? &FLOOR_7_RUN_BOUNDS : &EXPEDITION_RUN_BOUNDS;
      // Portal and boss share one point on every floor: the horizontal middle of 160 to 1840, and
      // 50 above the lower bound of 3680.
      f.exitPortal = Vec2{1000, 3630};
      f.bossPosition = Vec2{1000, 3630};
      built.push_back(std::move(f));
    }
    return built;
  }();
  return floors;
}

// Null means either an id out of range or an id without a row, so callers have to test the result.
// The range check comes before the cast, which would turn a negative id into a huge index.
const MapInfo* getMapInfo(int mapId) {
  if (mapId < 0 || mapId >= 33) return nullptr;
  return registryIndex().byId[static_cast<size_t>(mapId)];
}

bool mapHasRole(int mapId, std::string_view role) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->role == role;
}

// Decided by the role's prefix, so indoor maps such as the nest workshop count as overworld. An id
// without a row does not, which also gives the right answer for floor map 6.
bool isOverworldMap(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && !info->role.starts_with("expedition-");
}

std::string_view getMapTransitionColor(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->transitionColor ? *info->transitionColor : kDefaultTransitionColor;
}

// The row's own key wins; run maps without one, with or without a row, share the expedition label.
std::optional<std::string_view> getMapLabelKey(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->labelKey) return info->labelKey;
  if (isExpeditionRunMap(mapId)) return std::string_view("maps.expedition");
  return std::nullopt;
}

// Floor maps without a mode of their own pan manually. Secret rooms get no such fallback, so their
// result can be empty.
std::optional<MapCameraMode> getMapCameraMode(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->cameraMode) return info->cameraMode;
  if (isExpeditionFloorMap(mapId)) return MapCameraMode::ManualPan;
  return std::nullopt;
}

// An anchor with a zoom limit applies only up to that limit: the echo field keeps its anchor at
// 0.9 and loses it at 1. The small tolerance lets a zoom that rounding pushed just past the limit
// still count as equal.
std::optional<MapCameraAnchor> getMapCameraAnchor(int mapId, double zoom) {
  const MapInfo* info = getMapInfo(mapId);
  if (!info || !info->cameraAnchor) return std::nullopt;
  const MapCameraAnchor& anchor = *info->cameraAnchor;
  if (anchor.maxZoom && zoom > *anchor.maxZoom + 0.000001) return std::nullopt;
  return anchor;
}

// The largest zoom that shows the whole world plus 64 units per axis, capped at 1 and at a numeric
// entry zoom. The echo field in a 1280 x 720 view gets 1280 / 1664 = 0.77 and 720 / 1264 = 0.57,
// so 0.57 wins over its 0.9. A view size of 0 is raised to 1, which keeps the zoom above zero.
std::optional<double> getFullOverviewZoom(int mapId, double viewW, double viewH) {
  const MapInfo* info = getMapInfo(mapId);
  if (!info || !info->allowFullOverview || !info->worldSize) return std::nullopt;
  const double entry = info->entryZoom && info->entryZoom->kind == Kind::Number ? info->entryZoom->value : 1.0;
  const double fitW = std::max(1.0, viewW) / (info->worldSize->width + 64);
  const double fitH = std::max(1.0, viewH) / (info->worldSize->height + 64);
  return std::min({1.0, entry, fitW, fitH});
}

bool mapUsesManualPan(int mapId) { return getMapCameraMode(mapId) == MapCameraMode::ManualPan; }

// Not the opposite of mapUsesManualPan: run maps count here whatever their camera mode, so map 28
// answers true to both.
bool mapUsesFixedStage(int mapId) {
  return getMapCameraMode(mapId) == MapCameraMode::FixedStage || isExpeditionRunMap(mapId);
}

// A map that fits the screen grows per axis and never shrinks below its own size: the fish market,
// 1504 x 1128, becomes 1920 x 1128 in a 1920 x 1080 view.
std::optional<MapSize> getMapWorldSize(int mapId, double viewW, double viewH) {
  const MapInfo* info = getMapInfo(mapId);
  if (!info || !info->worldSize) return std::nullopt;
  const MapWorldSize& size = *info->worldSize;
  if (size.fitToScreen) return MapSize{std::max(viewW, size.width), std::max(viewH, size.height)};
  return MapSize{size.width, size.height};
}

bool hasDefaultEntryZoom(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->entryZoom && info->entryZoom->kind == Kind::Default;
}

// Only a numeric zoom is held to minZoom: 0.9 with a minimum of 1 gives 1. The Default kind
// returns 1 even when the minimum is higher.
std::optional<double> getMapEntryZoom(int mapId, double minZoom) {
  const MapInfo* info = getMapInfo(mapId);
  if (!info || !info->entryZoom) return std::nullopt;
  switch (info->entryZoom->kind) {
    case Kind::Number:
      return std::max(minZoom, info->entryZoom->value);
    case Kind::Default:
      return 1.0;
    case Kind::Min:
      return minZoom;
  }
  // Reached only if kind holds a value outside the three cases.
  return std::nullopt;
}

// Raises a lower minimum to 0.7 and leaves a higher one alone: 0.5 becomes 0.7, 0.9 stays. Secret
// rooms are not included, so they return nothing.
std::optional<double> getMobileZoomFloor(int mapId, double minZoom) {
  if (mapId == map_id::kExpeditionHub || mapId == map_id::kSacrificeRoom || isExpeditionFloorMap(mapId)) {
    return std::max(minZoom, 0.7);
  }
  return std::nullopt;
}

std::optional<std::string_view> getMapMusicTrack(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info ? info->musicTrack : std::nullopt;
}

MapAmbience getMapAmbience(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->ambience ? *info->ambience : MapAmbience{};
}

double getPopcornClampPadding(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->popcornClampPadding ? *info->popcornClampPadding : 40.0;
}

PlayerClampMargins getPlayerClampMargins(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->playerClampMargins ? *info->playerClampMargins : PlayerClampMargins{};
}

// For the mine treasure room this is the default box; the widened one exists only in the result of
// computeMineTreasureRoomBounds.
std::optional<Rect> getPlayerBounds(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info ? info->playerBounds : std::nullopt;
}

// An empty result means the map asks for no particular zoom on resize, which is different from
// asking for 1.
std::optional<double> getResizeZoom(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->resizeZoomDefault) return 1.0;
  return std::nullopt;
}

bool isTransitionTarget(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->transitionTarget;
}

// The fallback is read from a default MapInfo, so it follows the struct's own default and is not
// repeated here.
std::string_view getMapBackdropColor(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info ? info->backdropColor : MapInfo{}.backdropColor;
}

std::optional<std::string_view> getMapViewportColor(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info ? info->viewportColor : std::nullopt;
}

bool mapShowsPopcornAndDust(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->popcornAndDust;
}

bool mapShowsButterflies(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->butterflies;
}

bool mapShowsDesertWind(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->desertWind;
}

// A row's margin comes first, then the secret room value, which also covers rooms without a row
// such as 18.
double getMapCullMargin(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->cullMargin) return *info->cullMargin;
  return isSecretRoomMap(mapId) ? 260 : 150;
}

// Culling is the default, also for ids without a row; a map has to opt out.
bool mapCullsObjects(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return !info || info->cullObjects;
}

// A row's value beats the run default: the mine room stays at 0.14 although it is a run map, where
// 0.34 would otherwise apply.
double getMapAmbientDarkness(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->ambientDarkness) return *info->ambientDarkness;
  return isExpeditionRunMap(mapId) ? 0.34 : 0.24;
}

// These tests read the id lists and not the roles, so they work for maps without a row.
bool isExpeditionFloorMap(int mapId) { return contains(EXPEDITION_FLOOR_MAPS, mapId); }
bool isSecretRoomMap(int mapId) { return contains(EXPEDITION_SECRET_ROOM_MAPS, mapId); }
bool isMineRoomMap(int mapId) { return mapId == map_id::kMineRoom || mapId == map_id::kMineTreasureRoom; }
bool isExpeditionRunMap(int mapId) { return contains(EXPEDITION_RUN_MAPS, mapId); }

int getSecretRoomMapForFloor(double floor) {
  double f = std::floor(floor);
  if (std::isnan(f) || f == 0) f = 1;
  f = std::clamp(f, 1.0, 8.0);
  if (f >= 5) return 21;
  if (f == 4) return 20;
  if (f == 3) return 19;
  if (f == 2) return 18;
  return 17;
}

// Night floors start at 10: floor 1 becomes 10 and floor 9 becomes 18, so they do not meet the day
// keys 1 to 9. A tenth floor by day would collide with floor 1 at night.
int getFloorKey(int floor, bool nightMode) { return nightMode ? 10 + floor - 1 : floor; }

}  // namespace qwib
