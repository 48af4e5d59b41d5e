#include "game/world/map_registry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <utility>

namespace qwib {
namespace {

using Kind = MapEntryZoom::Kind;
constexpr MapEntryZoom kDefaultZoom{Kind::Default, 1};
constexpr MapEntryZoom kMinZoom{Kind::Min, 1};
constexpr MapEntryZoom numberZoom(double z) { return MapEntryZoom{Kind::Number, z}; }

MapInfo row(int id, std::string_view role) {
  MapInfo info;
  info.id = id;
  info.role = role;
  return info;
}

std::vector<MapInfo> buildRegistry() {
  using M = MapCameraMode;
  std::vector<MapInfo> rows;
  auto add = [&rows](MapInfo info) { rows.push_back(std::move(info)); };

  MapInfo r = row(30, "echo-field");
  r.labelKey = "maps.echoField", r.transitionColor = "#813fa0", r.cameraMode = M::FixedStage;
  r.cameraAnchor = MapCameraAnchor{800, 600, 0.9}, r.allowFullOverview = true;
  r.worldSize = MapWorldSize{1600, 1200, false}, r.entryZoom = numberZoom(0.9);
  r.musicTrack = "general-echo", r.popcornClampPadding = 42, r.transitionTarget = true;
  r.backdropColor = "#813fa0", r.popcornAndDust = true;
  add(r);

  r = row(0, "meadow");
  r.labelKey = "maps.meadow", r.transitionColor = "#5e9d58", r.cameraMode = M::FixedStage;
  r.worldSize = MapWorldSize{1056, 792, false}, r.entryZoom = kDefaultZoom;
  r.popcornClampPadding = 42, r.transitionTarget = true;
  r.backdropColor = "#5e9d58", r.popcornAndDust = true, r.butterflies = true;
  r.ambientDarkness = 0.16;
  add(r);

  r = row(1, "sunflower-field");
  r.labelKey = "maps.sunflowerField", r.transitionColor = "#6b8c42", r.cameraMode = M::ManualPan;
  r.worldSize = MapWorldSize{4000, 2000, true}, r.transitionTarget = true;
  r.backdropColor = "#7fa650";
  add(r);

  r = row(2, "bridge");
  r.labelKey = "maps.bridge", r.transitionColor = "#2e1b2e";
  r.worldSize = MapWorldSize{3000, 1400, true}, r.entryZoom = kDefaultZoom;
  r.musicTrack = "bridge", r.transitionTarget = true;
  r.backdropColor = "#62abd4";
  r.ambientDarkness = 0.2;
  add(r);

  r = row(3, "castle");
  r.labelKey = "maps.castle", r.transitionColor = "#070707", r.cameraMode = M::FixedStage;
  r.cameraAnchor = MapCameraAnchor{640, 576, std::nullopt};
  r.worldSize = MapWorldSize{1600, 1152, false}, r.entryZoom = kDefaultZoom;
  r.musicTrack = "castle", r.transitionTarget = true;
  r.backdropColor = "#070707";
  add(r);

  r = row(9, "desert-meadow");
  r.labelKey = "maps.desert", r.transitionColor = "#edbe52", r.cameraMode = M::FixedStage;
  r.entryZoom = kMinZoom, r.musicTrack = "desert", r.popcornClampPadding = 42;
  r.transitionTarget = true;
  r.backdropColor = "#edbe52", r.popcornAndDust = true, r.butterflies = true, r.desertWind = true;
  r.ambientDarkness = 0.16;
  add(r);

  r = row(4, "nest");
  r.labelKey = "maps.nest", r.transitionColor = "#5a4a35", r.cameraMode = M::ManualPan;
  r.worldSize = MapWorldSize{1600, 2112, false};
  r.playerClampMargins = PlayerClampMargins{4, 4}, r.transitionTarget = true;
  r.backdropColor = "#6da03f";
  add(r);

  r = row(22, "aquarium");
  r.labelKey = "maps.aquarium", r.transitionColor = "#05070b";
  r.worldSize = MapWorldSize{3000, 1080, true}, r.entryZoom = kDefaultZoom;
  r.musicTrack = "abyss", r.resizeZoomDefault = true, r.transitionTarget = true;
  add(r);

  r = row(24, "fish-market");
  r.transitionColor = "#19222f";
  r.worldSize = MapWorldSize{1056, 792, true}, r.entryZoom = kDefaultZoom;
  r.resizeZoomDefault = true;
  r.viewportColor = "#19222f";
  add(r);

  r = row(31, "nest-workshop");
  r.labelKey = "maps.nest", r.transitionColor = "#252126", r.cameraMode = M::FixedStage;
  r.cameraAnchor = MapCameraAnchor{320, 256, std::nullopt}, r.allowFullOverview = true;
  r.worldSize = MapWorldSize{640, 512, false}, r.entryZoom = kMinZoom;
  r.playerBounds = Rect{80, 132, 560, 465}, r.transitionTarget = true;
  add(r);

  for (auto [id, role, color] :
       {std::tuple{14, "twig-nest-room", "#2b2b2a"}, std::tuple{15, "twig-nest-play-room", "#2b2b2a"},
        std::tuple{16, "qwibout-arena", "#62abd4"}}) {
    r = row(id, role);
    r.labelKey = "maps.nest", r.transitionColor = color, r.cameraMode = M::FixedStage;
    r.worldSize = MapWorldSize{1056, 792, false}, r.entryZoom = kDefaultZoom;
    r.transitionTarget = true;
    r.backdropColor = color;
    r.cullMargin = 260;
    add(r);
  }

  for (auto [id, role, backdrop] :
       {std::tuple{5, "expedition-hub", "#000000"}, std::tuple{8, "expedition-sacrifice", "#070707"}}) {
    r = row(id, role);
    r.backdropColor = backdrop;
    r.labelKey = "maps.expedition", r.transitionColor = "#34495e", r.cameraMode = M::FixedStage;
    r.worldSize = MapWorldSize{1056, 792, false};
    if (id == map_id::kExpeditionHub) r.ambientDarkness = 0.28;
    add(r);
  }

  r = row(7, "expedition-run-2");
  r.transitionColor = "#34495e";
  r.viewportColor = "#813fa0", r.butterflies = true;
  add(r);

  r = row(32, "expedition-eden-night");
  r.transitionColor = "#101a37";
  r.worldSize = MapWorldSize{2000 * std::numbers::sqrt2, 4000 * std::numbers::sqrt2, false};
  r.musicTrack = "night-ambience";
  r.viewportColor = "#3f61a0";  // (63, 97, 160)
  add(r);

  // Floors 5 and 6 show the viewport colour while their floor patterns are missing.
  for (auto [id, role, music, viewport] :
       {std::tuple{10, "expedition-run-3", "desert", ""}, std::tuple{11, "expedition-run-4", "waves", "#d6ba95"},
        std::tuple{12, "expedition-run-5", "abyss", "#6da03f"},
        std::tuple{13, "expedition-run-6", "freezing-winter", "#19222f"}}) {
    r = row(id, role);
    r.transitionColor = "#34495e", r.musicTrack = music;
    if (*viewport) r.viewportColor = viewport;
    r.desertWind = id == map_id::kFloor3;
    add(r);
  }

  r = row(23, "expedition-run-7");
  r.transitionColor = "#34495e", r.ambience = MapAmbience{true, true};
  r.viewportColor = "#6da03f";
  add(r);

  r = row(27, "expedition-run-8");
  r.transitionColor = "#34495e";
  r.viewportColor = "#746a2a";
  add(r);

  r = row(28, "expedition-run-9");
  r.transitionColor = "#1b0509", r.cameraMode = M::ManualPan;
  r.worldSize = MapWorldSize{2000, 4000, false}, r.musicTrack = "cavewind";
  r.viewportColor = "#d87431";
  add(r);

  r = row(17, "expedition-secret-room-1");
  r.transitionColor = "#34495e", r.musicTrack = "cavewind", r.transitionTarget = true;
  r.backdropColor = "#2f2f2e";
  r.cullObjects = false;
  add(r);

  r = row(19, "expedition-secret-room-3");
  r.transitionColor = "#34495e", r.cameraMode = M::FixedStage;
  r.cameraAnchor = MapCameraAnchor{528, 396, std::nullopt};
  r.playerBounds = Rect{32, 32, 1024, 760};
  add(r);

  r = row(25, "expedition-mine-room");
  r.transitionColor = "#34495e", r.musicTrack = "cavewind";
  r.backdropColor = "#2f2f2e", r.ambientDarkness = 0.14;
  add(r);

  // The mine tree's stations widen these bounds once the mine supplies them.
  r = row(26, "expedition-mine-treasure-room");
  r.cameraMode = M::ManualPan, r.worldSize = MapWorldSize{1056, 1400, false};
  r.musicTrack = "cavewind", r.playerBounds = computeMineTreasureRoomBounds({});
  r.transitionTarget = true;
  r.backdropColor = "#2f2f2e";
  add(r);

  return rows;
}

struct RegistryIndex {
  std::array<const MapInfo*, 33> byId{};
};

const RegistryIndex& registryIndex() {
  static const RegistryIndex index = [] {
    RegistryIndex built;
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

std::string_view mapCameraModeText(MapCameraMode mode) {
  return mode == MapCameraMode::FixedStage ? "fixed-stage" : "manual-pan";
}

const std::vector<MapInfo>& MapRegistry() {
  static const std::vector<MapInfo> rows = buildRegistry();
  return rows;
}

Rect computeMineTreasureRoomBounds(std::span<const Vec2> stationCorners) {
  Rect bounds{32, 32, 1024, 1368};
  for (const Vec2& s : stationCorners) {
    bounds.left = std::min(bounds.left, s.x - 80);
    bounds.right = std::max(bounds.right, s.x + 240 + 80);
    bounds.top = std::min(bounds.top, s.y - 80);
    bounds.bottom = std::max(bounds.bottom, s.y + 110 + 80);
  }
  return bounds;
}

const std::array<int, 10> EXPEDITION_FLOOR_MAPS{32, 6, 7, 10, 11, 12, 13, 23, 27, 28};
const std::array<int, 7> EXPEDITION_SECRET_ROOM_MAPS{17, 18, 19, 20, 21, 25, 26};
const std::array<int, 17> EXPEDITION_RUN_MAPS{32, 6, 7, 10, 11, 12, 13, 23, 27, 28, 17, 18, 19, 20, 21, 25, 26};

const Rect EXPEDITION_RUN_BOUNDS{160, 160, 1840, 3680};
const Rect FLOOR_2_RUN_BOUNDS{160, 160, 1840, 3680};
const Rect FLOOR_7_RUN_BOUNDS{160, 160, 1840, 3680};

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
      f.bounds = r.id == 2 ? &FLOOR_2_RUN_BOUNDS : r.id == 7 ? &FLOOR_7_RUN_BOUNDS : &EXPEDITION_RUN_BOUNDS;
      f.exitPortal = Vec2{1000, 3630};
      f.bossPosition = Vec2{1000, 3630};
      built.push_back(std::move(f));
    }
    return built;
  }();
  return floors;
}

const MapInfo* getMapInfo(int mapId) {
  if (mapId < 0 || mapId >= 33) return nullptr;
  return registryIndex().byId[static_cast<size_t>(mapId)];
}

bool mapHasRole(int mapId, std::string_view role) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->role == role;
}

bool isOverworldMap(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && !info->role.starts_with("expedition-");
}

std::string_view getMapTransitionColor(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->transitionColor ? *info->transitionColor : kDefaultTransitionColor;
}

std::optional<std::string_view> getMapLabelKey(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->labelKey) return info->labelKey;
  if (isExpeditionRunMap(mapId)) return std::string_view("maps.expedition");
  return std::nullopt;
}

std::optional<MapCameraMode> getMapCameraMode(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->cameraMode) return info->cameraMode;
  if (isExpeditionFloorMap(mapId)) return MapCameraMode::ManualPan;
  return std::nullopt;
}

std::optional<MapCameraAnchor> getMapCameraAnchor(int mapId, double zoom) {
  const MapInfo* info = getMapInfo(mapId);
  if (!info || !info->cameraAnchor) return std::nullopt;
  const MapCameraAnchor& anchor = *info->cameraAnchor;
  if (anchor.maxZoom && zoom > *anchor.maxZoom + 0.000001) return std::nullopt;
  return anchor;
}

std::optional<double> getFullOverviewZoom(int mapId, double viewW, double viewH) {
  const MapInfo* info = getMapInfo(mapId);
  if (!info || !info->allowFullOverview || !info->worldSize) return std::nullopt;
  const double entry = info->entryZoom && info->entryZoom->kind == Kind::Number ? info->entryZoom->value : 1.0;
  const double fitW = std::max(1.0, viewW) / (info->worldSize->width + 64);
  const double fitH = std::max(1.0, viewH) / (info->worldSize->height + 64);
  return std::min({1.0, entry, fitW, fitH});
}

bool mapUsesManualPan(int mapId) { return getMapCameraMode(mapId) == MapCameraMode::ManualPan; }

bool mapUsesFixedStage(int mapId) {
  return getMapCameraMode(mapId) == MapCameraMode::FixedStage || isExpeditionRunMap(mapId);
}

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
  return std::nullopt;
}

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

std::optional<Rect> getPlayerBounds(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info ? info->playerBounds : std::nullopt;
}

std::optional<double> getResizeZoom(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->resizeZoomDefault) return 1.0;
  return std::nullopt;
}

bool isTransitionTarget(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return info && info->transitionTarget;
}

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

double getMapCullMargin(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->cullMargin) return *info->cullMargin;
  return isSecretRoomMap(mapId) ? 260 : 150;
}

bool mapCullsObjects(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  return !info || info->cullObjects;
}

double getMapAmbientDarkness(int mapId) {
  const MapInfo* info = getMapInfo(mapId);
  if (info && info->ambientDarkness) return *info->ambientDarkness;
  return isExpeditionRunMap(mapId) ? 0.34 : 0.24;
}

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

int getFloorKey(int floor, bool nightMode) { return nightMode ? 10 + floor - 1 : floor; }

}  // namespace qwib
