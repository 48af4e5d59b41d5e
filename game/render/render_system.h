#pragma once
// The world on the game canvas, once per animation frame: the background, the
// map objects by layer (static background chunks on large run maps), the
// scenery, the actors in depth order, world particles, the lighting at a third
// of the resolution, the room messages, the chat bubble and the weather. It
// reads the game only through the RenderContext.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/random.h"
#include "game/browser/canvas2d.h"
#include "game/browser/images.h"
#include "game/field/desert_backdrop.h"
#include "game/field/echo_field_renderer.h"
#include "game/field/station_renderer.h"
#include "game/render/background_chunk_cache.h"
#include "game/render/canvas_caches.h"
#include "game/render/castle_panel_renderer.h"
#include "game/render/aquarium_scene_renderer.h"
#include "game/render/castle_rescued_monster.h"
#include "game/render/expedition_renderer.h"
#include "game/render/fishing_hud_renderer.h"
#include "game/render/crow_renderer.h"
#include "game/render/fish_market_penguin_renderer.h"
#include "game/render/seagull_renderer.h"
#include "game/render/map_background_renderer.h"
#include "game/render/map_lighting.h"
#include "game/render/map_sprite_cache.h"
#include "game/render/mine_station_renderer.h"
#include "game/render/nest_scene_renderer.h"
#include "game/render/parrot_reqwib_renderer.h"
#include "game/render/night_recolor.h"
#include "game/render/player_renderer.h"
#include "game/render/render_context.h"
#include "game/render/render_text.h"
#include "game/render/sunflower_sway_renderer.h"
#include "game/render/weather_overlays.h"
#include "game/render/workshop_renderer.h"
#include "game/render/mine_journey_renderer.h"
#include "game/render/mine_ore_renderer.h"
#include "game/world/map_object_store.h"
#include "game/world/map_object_views.h"
#include "game/world/quadtree.h"
#include "game/render/sacrifice_room_renderer.h"

namespace qwib {

class InitialMapData;
class Profiler;
class Timers;

struct RenderServices {
  Canvas2D& canvas;
  CanvasId target;  // the game canvas (bound without alpha)
  Images& images;
  MapObjectStore& mapObjects;             // the world's lists of the loaded maps, drawn and collided alike
  Timers* timers = nullptr;               // the frame clock; without it every frame counts 1/60 s
  Profiler* profiler = nullptr;           // sections around the named passes while it is on
  const MapViewHost* mapViews = nullptr;  // the state the visibility rules read; else the context's state
  InitialMapData* mapData = nullptr;      // default INITIAL_MAP_DATA()
  uint64_t seed = 0x51574942u;            // the renderer's own chance (grass tufts, sand grains)
};

// A quality profile of the bridge.
struct BridgeProfile {
  int sparkleNearMax = 36;
  int sparkleFarMax = 18;
  int birdStride = 2;
  double floatTextCooldownMs = 120;
  int backgroundUpdateStride = 2;
};

class RenderSystem {
 public:
  static constexpr double MAP_OBJECT_CHUNK_SIZE = BackgroundChunkCache::kChunkSize;
  static constexpr double LARGE_MAP_OBJECT_CHUNK_SIZE = BackgroundChunkCache::kLargeChunkSize;
  static constexpr std::array<int, 2> MINE_ROOM_MAP_IDS = {25, 26};
  static constexpr size_t MAX_CUSTOM_MAP_IMAGES = 64;
  static constexpr size_t MAX_CUSTOM_MAP_SPRITE_SLICES = 512;
  static constexpr int MAX_BRIDGE_SPARKLES_NEAR = 36;
  static constexpr int MAX_BRIDGE_SPARKLES_FAR = 18;
  static constexpr int BIRD_UPDATE_STRIDE = 2;
  static constexpr int LIGHTING_PIXEL_SIZE = MapLighting::LIGHTING_PIXEL_SIZE;
  static constexpr double LIGHTING_COLOR_BLOOM = MapLighting::LIGHTING_COLOR_BLOOM;
  static constexpr size_t MAX_CHUNK_CANVASES = 40;
  static constexpr double MAX_CHUNK_PIXELS = 12000000;
  static constexpr double CULL_MARGIN = 30;

  // "high", "balanced" or "low"; anything else is "balanced".
  static const BridgeProfile& bridgeProfile(std::string_view quality);

  explicit RenderSystem(const RenderServices& services);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void render(RenderContext& context);
  // The parrot-watch view: background, background objects, other players, foreground objects,
  // and the lighting on the night forest.
  void renderObservation(RenderContext& context);
  // The canvas size; the world size defaults to it. Drops every size-dependent cache.
  void resize(int canvasWidth, int canvasHeight, std::optional<double> worldWidth = std::nullopt,
              std::optional<double> worldHeight = std::nullopt);
  // Prepares a map for display: its background, and its objects when they are not loaded yet
  // (always for the nest).
  void generateBackground(int mapId, double viewWidth, double viewHeight, double worldWidth, double worldHeight);
  void invalidateBackgroundCache();
  void invalidateUiCaches();
  // Builds the chunk canvases the context's view shows, ahead of the first frame on a map.
  void prewarmVisibleBackgroundChunks(const RenderContext& context);

  MapObjectListPtr getObjectsForMap(int mapId) const;
  MapObjectListPtr getCollisionObjectsForMap(int mapId) const;
  MapObjectListPtr getPortalObjectsForMap(int mapId) const;
  MapObjectListPtr getLightObjectsForMap(int mapId) const;
  const MapObject* getLightingSettingsForMap(int mapId) const;

  std::optional<std::string> handleAquariumFishClick(double worldX, double worldY, const RenderContext& context);
  bool isMineBatAt(double, double) const { return false; }
  bool scareMineBat(double, double) { return false; }

  // One stored time per kind, refreshed when it is 0 or frame mod max(1, stride) is 0.
  double getSampledBridgeTime(const std::string& kind, int64_t frame, double time, int stride);

  // The renderer's visibility rules for one object in this frame. `stateRules` false skips the
  // state's rules (the object has none).
  bool shouldRenderSunflowerTreeMapObject(const MapObject& object, const RenderContext* context,
                                          bool stateRules = true);

  RenderText& text() { return text_; }
  MapBackgroundRenderer& backgroundRenderer() { return background_; }
  PlayerRenderer& playerRenderer() { return players_; }
  MapImageCache& customMapImages() { return mapImages_; }
  SpriteSliceCache& customMapSpriteSlices() { return slices_; }
  const MapLighting& lighting() const { return lighting_; }
  WeatherOverlays& weather() { return weather_; }
  ExpeditionRenderer& expedition() { return expedition_; }
  NestSceneRenderer& nestScene() { return nest_; }
  const ExpeditionRenderer& expedition() const { return expedition_; }
  double actualRenderDt() const { return actualRenderDt_; }
  // Whether the echo field's ground sheet or spawn frames are still on their way.
  bool echoImagesLoading() const { return echo_ && echo_->loading(); }
  // Static chunks on large run maps (default), on every map, or none.
  void setBackgroundChunking(bool enabled, bool everyMap = false);

  // What the last frame did (for tests and benchmarks).
  struct FrameStats {
    int objectsDrawn = 0;
    int chunksDrawn = 0;
    int chunksBuilt = 0;
    int bandsDrawnByObject = 0;
    int lightsDrawn = 0;
    size_t liveChunkCanvases = 0;
    double liveChunkPixels = 0;
  };
  const FrameStats& lastFrameStats() const { return stats_; }

  // Loads a map's objects into the store (once); a run floor fills before it is first drawn.
  void ensureMapLoaded(int mapId, double viewWidth, double viewHeight, double worldWidth);

 private:
  struct SunflowerRef {
    double x = 0;
    double y = 0;
    size_t index = 0;
  };

  void beginSection(const RenderContext& c, std::string_view name);
  void endSection(const RenderContext& c, std::string_view name);
  void frameClock();
  void clearFrame(CanvasContext ctx, const RenderContext& c);
  void applyWorldTransform(CanvasContext ctx, const RenderContext& c);
  void renderBackgroundPass(CanvasContext ctx, RenderContext& c);
  void renderBridgeBirds(CanvasContext ctx, const RenderContext& c);
  void renderSunflowers(CanvasContext ctx, const RenderContext& c);
  // The field: the seed platform, then pipes and cards with the sunflowers between them.
  StationFrame stationFrame(const RenderContext& c) const;
  void renderSunflowerField(CanvasContext ctx, RenderContext& c);
  // The base view's sunflowers in view, sorted by depth; drawn up to a depth.
  void collectSunflowers(const RenderContext& c);
  void drawSunflowersUpTo(CanvasContext ctx, const RenderContext& c, double maxY);
  void renderSeedPlatform(CanvasContext ctx, const RenderContext& c);
  void drawSeedPlatformFallback(CanvasContext ctx, const PlatformRect& p, double cx);
  void renderSeedPlatformMarks(CanvasContext ctx, const RenderContext& c, const PlatformRect& p, double cx);
  void renderScenery(CanvasContext ctx, const RenderContext& c);
  void renderWorldParticles(CanvasContext ctx, const RenderContext& c, bool foreground);
  EchoFieldRenderer& echoRenderer();
  void renderClickMarker(CanvasContext ctx, const RenderContext& c);
  void renderWorldActors(CanvasContext ctx, RenderContext& c);
  void renderCastleAtmosphere(CanvasContext ctx, const RenderContext& c);
  void renderCastleMonster(CanvasContext ctx, const RenderContext& c);
  void renderLightingPass(CanvasContext ctx, const RenderContext& c);
  void renderInterfacePass(CanvasContext ctx, RenderContext& c);
  void renderLocalChat(CanvasContext ctx, const RenderContext& c);
  void renderPopcornPointer(CanvasContext ctx, const RenderContext& c);
  void renderZoomBar(CanvasContext ctx, const RenderContext& c);
  void renderWeather(CanvasContext ctx, const RenderContext& c);
  // The expedition's passes: a floor scene with a run is drawn in one depth order.
  bool isDepthSortedRun(const RenderContext& c) const;
  void renderExpeditionActors(CanvasContext ctx, RenderContext& c);
  void renderExpeditionHud(CanvasContext ctx, RenderContext& c);

  // Layer "background", "ysort" (objects with sortY in [minY, maxY)) or "foreground".
  void renderMapObjects(CanvasContext ctx, double minY, double maxY, int mapId, std::string_view layer,
                        const RenderContext& c);
  void renderBackgroundEntries(CanvasContext ctx, std::vector<BackgroundRenderEntry>& entries,
                               const MapObjectBucket& bucket, const RenderContext& c);
  void renderMapObject(CanvasContext ctx, const MapObject& o, const RenderContext& c, double yShift,
                       const MapObjectBucket* bucket = nullptr);
  void renderMapObjectVisual(CanvasContext ctx, const MapObject& o, const RenderContext& c, double timeMs,
                             double yShift);
  void drawMushroom(CanvasContext ctx, const MapObject& o);
  void drawFireflies(CanvasContext ctx, const MapObject& o, double t);
  // Draws a world rectangle of `source` in screen space with its corners rounded outward.
  void drawSnapped(CanvasContext ctx, CanvasImageSource source, double sx, double sy, double sw, double sh, double left,
                   double top, double width, double height);
  bool buildChunk(BackgroundChunk& chunk, const MapObjectBucket& bucket, int mapId);
  void enforceChunkBudget();
  // The image a map sprite is drawn from this frame (recoloured on the night forest).
  bool spriteSource(const MapObject& o, int mapId, CanvasImageSource& source, std::string& slicePath, double& w,
                    double& h);
  void drawScreenEdgePointer(CanvasContext ctx, double fromX, double fromY, double toX, double toY,
                             std::string_view fill, std::string_view outline, double t, const RenderContext& c);

  // The frame's dynamic "ysort" objects of a map (the fish market's penguins), by depth; built
  // once per frame and map, merged with the map's own by renderMapObjects.
  struct DynamicYsortObject {
    double sortY = 0;
    double layerOrder = 0;
    size_t penguin = 0;  // into the context's fishMarketPenguins
    bool reqwibTable = false;  // the Reqwib room's table instead
    bool qwibsmith = false;    // the crow instead
  };
  void collectDynamicYsortObjects(const RenderContext& c, int mapId);
  void renderDynamicYsortObject(CanvasContext ctx, const DynamicYsortObject& o, const RenderContext& c);

  MapSize worldSizeOf(int mapId) const;
  MapViewState viewStateFor(const RenderContext& c) const;
  bool culled(const Rect& box) const;

  Canvas2D& canvas_;
  CanvasId target_;
  Images& images_;
  Timers* timers_;
  Profiler* profiler_;
  InitialMapData* mapData_;
  const MapViewHost* host_;
  Random random_;
  class NullViewHost;
  std::unique_ptr<NullViewHost> nullViewHost_;
  MapObjectViews views_;
  RenderText text_;
  MapObjectStore& store_;
  BackgroundChunkCache chunks_;
  MapObjectListPtr sceneryBase_;  // the list the scenery view's selection points into
  MapImageCache mapImages_;
  SpriteSliceCache slices_;
  NightRecolorCache night_;
  MapBackgroundRenderer background_;
  MapLighting lighting_;
  WeatherOverlays weather_;
  PlayerRenderer players_;
  SunflowerSwayRenderer sunflowerSway_;
  ImageId platformSprite_;  // loaded on the first platform drawn
  CastlePanelRenderer castlePanels_{canvas_, &images_};
  CastleRescuedMonster rescuedMonster_{images_};
  ExpeditionRenderer expedition_{canvas_, images_, text_};
  SacrificeRoomRenderer sacrificeRoom_{canvas_, text_};
  AquariumSceneRenderer aquariumScene_{canvas_, images_, random_};
  FishingHudRenderer fishingHud_{canvas_, images_, text_};
  FishMarketPenguinRenderer fishMarketPenguins_{images_, text_};
  CrowRenderer qwibsmith_{images_};
  ParrotReqwibRenderer parrotReqwib_{images_, text_};
  std::vector<DynamicYsortObject> dynamicYsort_;
  int64_t dynamicYsortFrame_ = -1;
  int dynamicYsortMap_ = -1;
  std::string aquariumDecorationFilter_;  // the active biome's, for this frame's decorations
  WorkshopRenderer workshop_;
  MineOreRenderer mineOres_{canvas_};
  MineJourneyRenderer mineJourney_{images_, text_};
  NestSceneRenderer nest_{canvas_, images_, text_};
  SeagullRenderer seagulls_{images_};
  CanvasChunkBudget chunkBudget_{MAX_CHUNK_CANVASES, MAX_CHUNK_PIXELS};
  SortedSceneryView sceneryView_;

  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  double worldWidth_ = 0;
  double worldHeight_ = 0;
  double lastFrameAt_ = -1;
  double actualRenderDt_ = 1.0 / 60;
  int64_t frameSerial_ = 0;
  std::map<std::string, double> sampledTimes_;

  // This frame: the world transform, the culling rectangle, the visibility state.
  double camX_ = 0;
  double camY_ = 0;
  double scale_ = 1;
  bool snapping_ = false;
  Rect cull_;
  bool cullEnabled_ = true;
  MapViewState viewState_;
  std::vector<CanvasBudgetEntry*> drawnChunks_;
  std::vector<LightSpec> visibleLights_;
  std::vector<const FieldSunflower*> visibleSunflowers_;
  std::vector<SunflowerRef> sunflowerHits_;
  size_t sunflowersDrawn_ = 0;
  std::unique_ptr<StationRenderer> stations_;
  std::unique_ptr<MineStationRenderer> mineStations_;  // the treasure room's, made on its first frame
  std::unique_ptr<DesertBackdrop> desertSand_;
  std::unique_ptr<EchoFieldRenderer> echo_;
  std::unique_ptr<Quadtree<SunflowerRef>> sunflowerIndex_;
  const std::vector<FieldSunflower>* indexedSunflowers_ = nullptr;
  size_t indexedSunflowerCount_ = 0;
  uint64_t indexedSunflowerRevision_ = 0;
  std::string sliceKeyScratch_;
  CanvasId atmosphere_;
  double atmosphereFog_ = -1;
  FrameStats stats_;
};

}  // namespace qwib
