/*
 * Draws a frame of the game from a RenderContext onto the target canvas. The world is painted back
 * to front under a camera transform, from the ground through map objects and actors to particles,
 * and then lighting, interface and weather follow in screen space. Camera, scale, cull box and
 * view state are members set at the start of a frame, and the later passes read them, so that
 * setup has to come first. Background objects are baked into chunk canvases when they come into
 * view, and a budget is applied after the last world objects. Standing objects are drawn in depth
 * slices so that actors can go between them.
 */
#include "game/render/render_system.h"

#include "game/render/sacrifice_room_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/js_text.h"
#include "game/browser/timers.h"
#include "game/diagnostics/profiler.h"
#include "game/fishing/aquarium_rules.h"
#include "game/render/game_assets.h"
#include "game/render/mine_bat_renderer.h"
#include "game/render/pickaxe_renderer.h"
#include "game/render/nest_scene_layout.h"
#include "game/render/sprite_assets.h"
#include "game/world/initial_map_data.h"
#include "game/world/map_registry.h"

namespace qwib {

// Without a game behind it the renderer's visibility rules read the context's state.
class RenderSystem::NullViewHost final : public MapViewHost {
 public:
  // The empty answers let views_ hold a host reference even when the services bring none. The
  // state used for drawing then comes from viewStateFor, which reads the context.
  MapViewState mapViewState() const override { return {}; }
  MapObjectListPtr carpentryCollisionObjects() const override { return nullptr; }
  MapObjectList lumberyardCollisionBoxes() const override { return {}; }
};

namespace {

constexpr double kPi = std::numbers::pi;

// Alpha is held to 0..1 and rounded to three decimals, so 0.12345 is written as 0.123 and 1.4 as
// 1.
std::string rgba(int r, int g, int b, double a) {
  return "rgba(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
         js::numberToString(std::round(std::clamp(a, 0.0, 1.0) * 1000) / 1000) + ")";
}

bool hasTransparentGrass(const MapObject& o) { return o.transparentGrassBackground; }

// Mushroom colour sets: main, dim, light.
struct MushroomColors {
  const char* main;
  const char* dim;
  const char* light;
};

// The first colour found in the type wins, so a type naming both purple and blue is purple. A type
// without a known colour word gets the red set.
MushroomColors mushroomColors(std::string_view type) {
  if (type.find("purple") != std::string_view::npos) return {"#9b59b6", "#8e44ad", "#d2b4de"};
  if (type.find("teal") != std::string_view::npos) return {"#1abc9c", "#16a085", "#a3e4d7"};
  if (type.find("orange") != std::string_view::npos) return {"#d35400", "#a04000", "#f5b041"};
  if (type.find("blue") != std::string_view::npos) return {"#2980b9", "#2471a3", "#aed6f1"};
  return {"#e74c3c", "#c0392b", "#f4d03f"};
}

// The floor makes the result 0 or more for negative input too: -0.25 gives 0.75.
double fraction(double v) { return v - std::floor(v); }

}  // namespace

// A name other than "high" or "low", the empty one included, means balanced. The profiles are
// function statics, so the returned reference stays valid between frames.
const BridgeProfile& RenderSystem::bridgeProfile(std::string_view quality) {
  static const BridgeProfile high{36, 18, 1, 90, 1};
  static const BridgeProfile balanced{36, 18, 2, 120, 2};
  static const BridgeProfile low{24, 12, 3, 160, 3};
  if (quality == "high") return high;
  if (quality == "low") return low;
  return balanced;
}

// Members are built in the order the class declares them, not in the order written here.
// nullViewHost_ must therefore be declared before views_, which dereferences it, and random_ and
// text_ before the renderers that receive them.
RenderSystem::RenderSystem(const RenderServices& s)
    : canvas_(s.canvas),
      target_(s.target),
      images_(s.images),
      timers_(s.timers),
      profiler_(s.profiler),
      mapData_(s.mapData ? s.mapData : &INITIAL_MAP_DATA()),
      host_(s.mapViews),
      random_(s.seed),
      nullViewHost_(std::make_unique<NullViewHost>()),
      views_(s.mapViews ? *s.mapViews : *nullViewHost_, s.mapObjects, nullptr),
      text_(s.canvas),
      store_(s.mapObjects),
      mapImages_(s.images, MAX_CUSTOM_MAP_IMAGES),
      slices_(s.canvas, MAX_CUSTOM_MAP_SPRITE_SLICES),
      night_(s.canvas, s.images),
      background_(s.canvas, s.images, random_),
      lighting_(s.canvas),
      weather_(s.canvas, s.images),
      players_(s.canvas, s.images, text_),
      sunflowerSway_(s.canvas, s.images) {
  const CanvasSize size = canvas_.size(target_);
  canvasWidth_ = size.width;
  canvasHeight_ = size.height;
  // The callback works the size out on each call, so after a resize it answers with the new canvas
  // size. It captures this, so the object must stay where it is while chunks_ can call back.
  chunks_.setWorldSizeFunction([this](int mapId) { return worldSizeOf(mapId); });
}

// These handles are given back by hand. The atmosphere and the platform sprite are made at first
// use, so either may still be empty here.
RenderSystem::~RenderSystem() {
  chunks_.releaseChunkCanvases(canvas_);
  if (atmosphere_) canvas_.release(atmosphere_);
  if (platformSprite_) images_.release(platformSprite_);
}

// endSection tests the same two conditions, so a section stays paired as long as disableProfiler
// does not change between the two calls.
void RenderSystem::beginSection(const RenderContext& c, std::string_view name) {
  if (profiler_ && !c.disableProfiler) profiler_->beginSection(name);
}

void RenderSystem::endSection(const RenderContext& c, std::string_view name) {
  if (profiler_ && !c.disableProfiler) profiler_->endSection(name);
}

// Before the canvas has a size the default world size stands in for the view, and a map without a
// size of its own gets the default as well.
MapSize RenderSystem::worldSizeOf(int mapId) const {
  const double vw = canvasWidth_ > 0 ? canvasWidth_ : DEFAULT_WORLD_SIZE.width;
  const double vh = canvasHeight_ > 0 ? canvasHeight_ : DEFAULT_WORLD_SIZE.height;
  return getMapWorldSize(mapId, vw, vh).value_or(DEFAULT_WORLD_SIZE);
}

// A host's state replaces the context's completely. Without a host, a context with no saved state
// still sets the current map and leaves the other fields at their defaults.
MapViewState RenderSystem::viewStateFor(const RenderContext& c) const {
  if (host_) return host_->mapViewState();
  MapViewState s;
  s.currentMapId = c.currentMap;
  if (c.state) {
    s.evolutionCount = c.state->evolutionCount;
    s.nestTier = c.state->nestTier;
    s.sunflowerTreeView = c.state->sunflowerTreeView;
    s.floorOneMineEntranceOpened = c.state->floorOneMineEntranceOpened;
  }
  return s;
}

void RenderSystem::setBackgroundChunking(bool enabled, bool everyMap) {
  chunks_.setChunking(enabled, everyMap);
  // Existing chunks were cut under the previous setting, so they are dropped.
  chunks_.clear(canvas_);
}

// --- Objects of the maps ---

void RenderSystem::ensureMapLoaded(int mapId, double viewWidth, double viewHeight, double worldWidth) {
  // When loadMap reports false the method stops here, so existing chunks are kept.
  if (!mapData_ || !store_.loadMap(mapId, *mapData_, viewWidth, viewHeight, worldWidth)) return;
  // Every map's chunks are cut again for the current world size, as they are drawn.
  chunks_.clear(canvas_);
}

void RenderSystem::generateBackground(int mapId, double viewWidth, double viewHeight, double worldWidth,
                                      double worldHeight) {
  // The world size is stored before anything is generated because later passes read it too: the
  // aquarium shift, the tank and the desert sand.
  worldWidth_ = worldWidth;
  worldHeight_ = worldHeight;
  background_.resize(worldWidth, worldHeight, viewWidth, viewHeight);
  background_.generate(mapId, viewWidth, viewHeight, worldWidth, worldHeight);
  ensureMapLoaded(mapId, viewWidth, viewHeight, worldWidth);
}

MapObjectListPtr RenderSystem::getObjectsForMap(int mapId) const { return store_.objects(mapId); }

MapObjectListPtr RenderSystem::getCollisionObjectsForMap(int mapId) const { return store_.collisionObjects(mapId); }

MapObjectListPtr RenderSystem::getPortalObjectsForMap(int mapId) const { return store_.portalObjects(mapId); }

MapObjectListPtr RenderSystem::getLightObjectsForMap(int mapId) const { return store_.lightObjects(mapId); }

const MapObject* RenderSystem::getLightingSettingsForMap(int mapId) const { return store_.lightingSettings(mapId); }

std::optional<std::string> RenderSystem::handleAquariumFishClick(double worldX, double worldY,
                                                                 const RenderContext& context) {
  // The click is in world coordinates. On other maps the background pass releases the tank, so
  // there is nothing to hit.
  if (context.currentMap != map_id::kAquarium) return std::nullopt;
  return aquariumScene_.handleFishClick(worldX, worldY);
}

void RenderSystem::resize(int canvasWidth, int canvasHeight, std::optional<double> worldWidth,
                          std::optional<double> worldHeight) {
  canvasWidth_ = canvasWidth;
  canvasHeight_ = canvasHeight;
  // Without a world size the world is taken to be as large as the canvas.
  worldWidth_ = worldWidth.value_or(canvasWidth);
  worldHeight_ = worldHeight.value_or(canvasHeight);
  canvas_.resize(target_, canvasWidth, canvasHeight);
  background_.resize(worldWidth_, worldHeight_, canvasWidth, canvasHeight);
  // The bridge, lighting and text caches are dropped together with the old canvas size, so the
  // next frame makes them anew.
  background_.bridge().invalidate();
  lighting_.invalidate();
  text_.invalidate();
}

void RenderSystem::invalidateBackgroundCache() {
  background_.invalidateCache();
  // Later frames build the chunks again through buildChunk as they come into view.
  chunks_.releaseChunkCanvases(canvas_);
  nest_.invalidateBoxLayer();
}

void RenderSystem::invalidateUiCaches() {
  text_.invalidate();
  expedition_.invalidateTexts();
}

double RenderSystem::getSampledBridgeTime(const std::string& kind, int64_t frame, double time, int stride) {
  // Holds the time still between samples. With a stride of 2, frame 10 stores its time and frame
  // 11 gets that same time back. A stored 0 counts as not sampled yet, which covers a kind seen
  // for the first time, and the stride is raised to at least 1 so the remainder is defined.
  double& stored = sampledTimes_[kind];
  if (stored == 0 || frame % std::max(1, stride) == 0) stored = time;
  return stored;
}

// --- Visibility ---

bool RenderSystem::shouldRenderSunflowerTreeMapObject(const MapObject& o, const RenderContext* c, bool stateRules) {
  if (!c) return true;
  const MapViewState& s = viewState_;
  // From evolution 6 on, the castle sprite cut from this source rectangle is hidden where it
  // stands within half a pixel of the castle's centre. The centre falls back to the monster's x
  // and then to 1020, and copies of the sprite elsewhere stay visible.
  if (c->currentMap == map_id::kCastle && s.evolutionCount >= 6 && hasSource(o, 32, 512, 96, 128)) {
    const double centre = c->castleCenterX.value_or(c->castleMonsterX.value_or(1020));
    if (std::fabs(o.x - centre) < 0.5) return false;
  }
  // An object without a map id is judged by the current map. A missing tree view counts as
  // "desert" on both sides, so an unmarked object shows in the desert view and is hidden in
  // "base".
  if (o.mapId == map_id::kSunflowerField || (!o.mapId && c->currentMap == map_id::kSunflowerField)) {
    const std::string current = s.sunflowerTreeView.value_or("desert");
    if (o.sunflowerTreeView.value_or("desert") != current) return false;
  }
  // Callers that already know an object has no evolution rules pass false and save this lookup.
  return !stateRules || views_.isMapObjectEvolutionVisible(o, s);
}

bool RenderSystem::culled(const Rect& b) const {
  // Switched off by renderMapObjects on maps that do not cull. A box that just touches the cull
  // edge still counts as visible.
  if (!cullEnabled_) return false;
  return b.right < cull_.left || b.left > cull_.right || b.bottom < cull_.top || b.top > cull_.bottom;
}

// --- The frame ---

void RenderSystem::frameClock() {
  // Without timers each frame advances the clock by a sixtieth of a second, so the step stays
  // constant.
  const double now = timers_ ? timers_->now() : (lastFrameAt_ < 0 ? 0 : lastFrameAt_ + 1000.0 / 60);
  // The first frame has no predecessor and counts as 1/60 s. Later steps are held to 1..100 ms, so
  // after a pause of five seconds the animations move on by 0.1 s.
  actualRenderDt_ = lastFrameAt_ < 0 ? 1.0 / 60 : std::clamp((now - lastFrameAt_) / 1000, 0.001, 0.1);
  lastFrameAt_ = now;
}

void RenderSystem::clearFrame(CanvasContext ctx, const RenderContext& c) {
  // The transform goes first: the fills below are in canvas pixels and must cover the whole target
  // whatever the last frame left set.
  ctx.resetTransform();
  ctx.setImageSmoothingEnabled(false);
  ctx.setGlobalAlpha(1);
  ctx.setGlobalCompositeOperation(CompositeOp::SourceOver);
  const CanvasSize size = canvas_.size(target_);
  // These maps start from an opaque colour, while the others start transparent.
  if (c.currentMap == map_id::kDesertMeadow) {
    ctx.setFillStyle("#edbe52");
    ctx.fillRect(0, 0, size.width, size.height);
  } else if (c.currentMap == map_id::kSecretRoom1 || isMineRoomMap(c.currentMap)) {
    ctx.setFillStyle("#2F2F2E");
    ctx.fillRect(0, 0, size.width, size.height);
  } else {
    ctx.clearRect(0, 0, size.width, size.height);
  }
}

void RenderSystem::applyWorldTransform(CanvasContext ctx, const RenderContext& c) {
  // A zoom of zero or less would make the divisions below meaningless, so it counts as 1. The
  // other methods that divide by the zoom guard it in the same way.
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  scale_ = getRenderScale(c) * zoom;
  // At rest the camera is cut to whole world pixels to keep sprites steady. During a zoom
  // transition the fraction is kept so that the movement stays smooth.
  camX_ = c.zoomTransitionActive ? c.cameraX : std::floor(c.cameraX);
  camY_ = c.zoomTransitionActive ? c.cameraY : std::floor(c.cameraY);
  // Under a fractional scale sprite edges fall between canvas pixels, so objects and chunks then
  // go through drawSnapped.
  snapping_ = c.zoomTransitionActive || isFractionalScale(scale_);
  // With a scale of 2 and the camera at 100, world x 150 lands on canvas x 2 * 150 - 200 = 100.
  ctx.setTransform(scale_, 0, 0, scale_, -camX_ * scale_, -camY_ * scale_);
  ctx.setShadowBlur(0);
  ctx.setShadowColor("rgba(0, 0, 0, 0)");
  const double viewW = c.width / zoom, viewH = c.height / zoom;
  // In world pixels, with a margin so that things whose anchor lies just outside the view are
  // still drawn. renderMapObjects swaps in a margin of its own while it runs.
  cull_ = {camX_ - CULL_MARGIN, camY_ - CULL_MARGIN, camX_ + viewW + CULL_MARGIN, camY_ + viewH + CULL_MARGIN};
}

// The context is not const because button rectangles are written back into it. They are cleared
// first, so a button that is not drawn this frame leaves no old rectangle for the input code.
void RenderSystem::render(RenderContext& c) {
  c.sacrificeMilestonePageLeftArrow.reset();
  c.sacrificeMilestonePageRightArrow.reset();
  c.sacrificeActionButton.reset();
  stats_ = {};
  // The serial stamps the chunks drawn and tells collectDynamicYsortObjects that its list is old,
  // so it must grow before the first object pass.
  ++frameSerial_;
  frameClock();
  // Read once per frame, so the visibility rules give the same answer in every pass.
  viewState_ = viewStateFor(c);
  // The list holds pointers into the chunks and is filled again by this frame's background pass.
  drawnChunks_.clear();
  CanvasContext ctx = canvas_.context(target_);

  clearFrame(ctx, c);
  ctx.save();
  applyWorldTransform(ctx, c);

  renderBackgroundPass(ctx, c);
  // In the arena the remote players are split. The "back" group is drawn here under the map's
  // background objects, and the "front" group comes in renderWorldActors.
  if (!c.hidePigeon && c.currentMap == map_id::kQwiboutArena) {
    players_.renderOtherPlayers(ctx, c, "back", c.otherPlayersLocal, actualRenderDt_);
  }
  renderMapObjects(ctx, -INFINITY, INFINITY, c.currentMap, "background", c);
  if (c.parrotReqwibRoom && c.currentMap == PARROT_REQWIB_ROOM_MAP_ID)
    parrotReqwib_.drawFloor(ctx, *c.parrotReqwibRoom, c.time);
  if (c.sacrificeRoom) sacrificeRoom_.renderScene(ctx, c, *c.sacrificeRoom);
  // The scene is used on the nest map only, even if the record still carries one from an earlier
  // frame.
  const NestSceneView* nest = c.currentMap == map_id::kNest ? c.nestScene : nullptr;
  if (nest) nest_.drawGround(ctx, *nest);
  if (c.currentMap == map_id::kExpeditionHub) expedition_.renderHub(ctx, c, actualRenderDt_);
  if (c.currentMap == map_id::kSunflowerField) {
    beginSection(c, "Sunflowers");
    renderSunflowerField(ctx, c);
    endSection(c, "Sunflowers");
  }
  if (c.currentMap == map_id::kMineTreasureRoom && c.mineStations) {
    // The mine's stations: the field's cards and pipes in the treasure room.
    if (!mineStations_) mineStations_ = std::make_unique<MineStationRenderer>(canvas_, &images_);
    StationFrame f = stationFrame(c);
    beginSection(c, "SunflowerTree.Cards");
    mineStations_->render(ctx, *c.mineStations, f);
    endSection(c, "SunflowerTree.Cards");
  }
  renderScenery(ctx, c);
  renderClickMarker(ctx, c);
  if (c.mineJourney) mineJourney_.drawScene(ctx, *c.mineJourney, c.time);
  if (!c.hidePigeon) {
    beginSection(c, "WorldActors");
    renderWorldActors(ctx, c);
    endSection(c, "WorldActors");
    if (c.expeditionRunView || c.expeditionHubView) expedition_.renderPortalTexts(ctx, c);
    if (c.parrotReqwibRoom && c.currentMap == PARROT_REQWIB_ROOM_MAP_ID)
      parrotReqwib_.drawRitual(ctx, *c.parrotReqwibRoom, c.time);
  }
  if (c.currentMap == map_id::kCastle) {
    // The shift moves what is drawn after it in world space: the monster, the foreground and the
    // panels. The two axes swing at different rates, whole pixels avoid blur, and the restore at
    // the end of the world part undoes it.
    if (c.evolutionShake > 0) {
      // The portal's arrival shakes the castle.
      ctx.translate(std::round(c.evolutionShake * std::sin(c.time * 90)),
                    std::round(c.evolutionShake * std::cos(c.time * 70)));
    }
    renderCastleMonster(ctx, c);
    // renderWorldActors leaves out the castle's foreground, so it can be drawn here over the
    // monster.
    renderMapObjects(ctx, -INFINITY, INFINITY, c.currentMap, "foreground", c);
    castlePanels_.render(ctx, c);
  }
  // Runs after the last pass that draws map objects, when the list of chunks used this frame is
  // complete.
  enforceChunkBudget();
  background_.renderAquariumWaterOverlay(ctx, c);
  // The second half of the particles. Those not marked "foreground" were drawn with the scenery,
  // below the actors.
  renderWorldParticles(ctx, c, true);
  if (c.sacrificeRoom) sacrificeRoom_.renderPanel(ctx, c, *c.sacrificeRoom);
  if (c.currentMap == map_id::kEchoField && c.echoField) echoRenderer().drawSpawns(ctx, *c.echoField);
  if (c.mineJourney) mineJourney_.drawLabels(ctx, *c.mineJourney);
  ctx.restore();

  ctx.save();
  const double rs = getRenderScale(c);
  // From here on, coordinates are logical screen pixels: the render scale stays, while zoom and
  // camera are gone. World points must be converted by hand, as renderLocalChat does.
  ctx.setTransform(rs, 0, 0, rs, 0, 0);
  beginSection(c, "MapLighting");
  // The darkness goes over the world but under the interface, which therefore keeps its full
  // brightness.
  renderLightingPass(ctx, c);
  endSection(c, "MapLighting");
  if (c.mineJourney) mineJourney_.drawOverlay(ctx, *c.mineJourney, c.width, c.height, c.time);
  renderInterfacePass(ctx, c);
  renderExpeditionHud(ctx, c);
  players_.drawRedPandaRoomControls(ctx, c);
  if (c.fishingHudView) {
    beginSection(c, "FishingHud");
    fishingHud_.renderHud(ctx, c, *c.fishingHudView);
    endSection(c, "FishingHud");
  }
  renderWeather(ctx, c);
  expedition_.renderInspection(ctx, c);
  // Drawn last, so the pickaxe pointer lies over the interface and the weather.
  if (c.mineHand) PickaxeRenderer().drawCursor(ctx, *c.mineHand);
  ctx.restore();
  ctx.resetTransform();
}

// A reduced frame with map, remote players, lighting on one map, and no screen interface.
// frameClock is not called, so the animations reuse the step of the last full render.
void RenderSystem::renderObservation(RenderContext& c) {
  stats_ = {};
  ++frameSerial_;
  viewState_ = viewStateFor(c);
  // As in render, the list must be empty before the background pass, because enforceChunkBudget
  // reads it further down.
  drawnChunks_.clear();
  CanvasContext ctx = canvas_.context(target_);
  clearFrame(ctx, c);
  ctx.save();
  applyWorldTransform(ctx, c);
  renderBackgroundPass(ctx, c);
  renderMapObjects(ctx, -INFINITY, INFINITY, c.currentMap, "background", c);
  players_.renderOtherPlayers(ctx, c, "all", c.otherPlayersLocal, actualRenderDt_);
  if (isDepthSortedRun(c)) {
    renderExpeditionActors(ctx, c);  // the foreground objects with it
  } else {
    renderMapObjects(ctx, -INFINITY, INFINITY, c.currentMap, "ysort", c);
    renderMapObjects(ctx, -INFINITY, INFINITY, c.currentMap, "foreground", c);
  }
  enforceChunkBudget();
  ctx.restore();
  // The other maps are shown without their lighting here.
  if (c.currentMap == map_id::kEdenNight) {
    ctx.save();
    const double rs = getRenderScale(c);
    ctx.setTransform(rs, 0, 0, rs, 0, 0);
    renderLightingPass(ctx, c);
    ctx.restore();
  }
  ctx.resetTransform();
}

void RenderSystem::renderBackgroundPass(CanvasContext ctx, RenderContext& c) {
  beginSection(c, "Background");
  if (c.currentMap == map_id::kBridge) {
    const BridgeProfile& profile = bridgeProfile(c.state ? std::string_view(c.state->bridgeQuality) : "balanced");
    beginSection(c, "bridge.render.backdrop");
    background_.renderBridgeBackdrop(ctx, c);
    endSection(c, "bridge.render.backdrop");
    beginSection(c, "bridge.render.birds");
    // The sampled time makes the birds move in steps of birdStride frames.
    const double t = getSampledBridgeTime("birds", c.frame, c.time, profile.birdStride);
    ctx.save();
    ctx.setStrokeStyle("rgba(0, 0, 0, 0.4)");
    ctx.setLineWidth(2);
    for (int i = 0; i < 5; ++i) {
      // Bird i flies at 25 + 12i pixels per second and wraps at 3400. After 100 s the first is at
      // 2500, and the last, at 73 per second, has covered 7300 and stands at 500.
      const double x = std::fmod((25 + 12 * i) * t, 3400.0);
      const double y = 60 + 45 * i + 20 * std::sin(0.4 * t + i);
      ctx.beginPath();
      ctx.moveTo(x - 5, y - 3);
      ctx.lineTo(x, y);
      ctx.lineTo(x + 5, y - 3);
      ctx.stroke();
    }
    ctx.restore();
    endSection(c, "bridge.render.birds");
  } else {
    const CanvasSize size = canvas_.size(target_);
    const MapBackgroundRenderer::ViewTransform view{scale_, camX_, camY_, size.width, size.height,
                                                    !c.zoomTransitionActive};
    background_.render(ctx, c, &view);
  }
  // Emptied each frame so a biome's filter does not outlast its tank. spriteSource reads it in the
  // object passes that follow, which is why it is set this early.
  aquariumDecorationFilter_.clear();
  if (c.currentMap == map_id::kAquarium && c.aquariumScene) {
    aquariumDecorationFilter_ = aquariumBiomeVisual(c.aquariumScene->biomeId).decorationFilter;
    const double zoom = c.zoom > 0 ? c.zoom : 1;
    aquariumScene_.draw(ctx, *c.aquariumScene, c.time, worldWidth_, worldHeight_, camX_, camY_, c.width / zoom,
                        c.height / zoom, c.isMobileLayout);
  } else if (c.currentMap != map_id::kAquarium) {
    // The tank is released once another map is current. On the aquarium itself, a frame without a
    // view keeps it.
    aquariumScene_.release();
  }
  if (c.currentMap == map_id::kNestWorkshop && c.workshopView) workshop_.renderRoom(ctx, *c.workshopView);
  // The archivist view of the sunflower field stands on the echo field's ground, so both cases
  // share the call below.
  const bool archivistView =
      c.currentMap == map_id::kSunflowerField && c.state && c.state->sunflowerTreeView == "archivist";
  if ((c.currentMap == map_id::kEchoField && c.echoField) || archivistView) {
    const double zoom = c.zoom > 0 ? c.zoom : 1;
    echoRenderer().drawGround(ctx, camX_ - 2, camY_ - 2, camX_ + c.width / zoom + 2, camY_ + c.height / zoom + 2);
  }
  if (c.currentMap == map_id::kSunflowerField && c.state && c.state->sunflowerTreeView == "desert") {
    // Created when the desert view is first shown and kept afterwards.
    if (!desertSand_) desertSand_ = std::make_unique<DesertBackdrop>(canvas_);
    const double zoom = c.zoom > 0 ? c.zoom : 1;
    desertSand_->draw(ctx, static_cast<int>(worldWidth_), static_cast<int>(worldHeight_), camX_, camY_,
                      camX_ + c.width / zoom, camY_ + c.height / zoom);
  }
  endSection(c, "Background");
}

EchoFieldRenderer& RenderSystem::echoRenderer() {
  // One instance serves the ground, the props and the spawn effects, made by whichever call comes
  // first.
  if (!echo_) echo_ = std::make_unique<EchoFieldRenderer>(canvas_, images_);
  return *echo_;
}

void RenderSystem::collectSunflowers(const RenderContext& c) {
  // The hits and the cursor are cleared before the early returns. When no flowers are to be shown,
  // drawSunflowersUpTo then finds an empty list.
  sunflowerHits_.clear();
  sunflowersDrawn_ = 0;
  if (!c.sunflowers || c.sunflowers->empty()) return;
  // A frame without saved state counts as the base view, the one view that shows flowers.
  const std::string view = c.state ? c.state->sunflowerTreeView : "base";
  if (view != "base") return;
  const auto& list = *c.sunflowers;
  // Building the index is the expensive part, so it is kept while the list's address, length and
  // revision stay the same. The revision catches flowers made anew in the same vector with an
  // equal count. Positions changed without raising it would not reach the index.
  if (!sunflowerIndex_ || indexedSunflowers_ != &list || indexedSunflowerCount_ != list.size() ||
      indexedSunflowerRevision_ != c.sunflowersRevision) {
    // The range is written as centre and half size, like the query below, so the index spans 0 to
    // 4000 on both axes.
    sunflowerIndex_ = std::make_unique<Quadtree<SunflowerRef>>(QuadtreeRange{2000, 2000, 2000, 2000}, 8);
    for (size_t i = 0; i < list.size(); ++i) sunflowerIndex_->insert({list[i].x, list[i].y, i});
    indexedSunflowers_ = &list;
    indexedSunflowerCount_ = list.size();
    indexedSunflowerRevision_ = c.sunflowersRevision;
  }
  // The search box is wider than the cull box by 40 sideways and 80 up and down, because a flower
  // reaches beyond its anchor. A cull box from 0 to 800 has its centre at 400 and a half width of
  // 440, so it finds anchors from -40 to 840.
  const QuadtreeRange range{(cull_.left + cull_.right) / 2, (cull_.top + cull_.bottom) / 2,
                            (cull_.right - cull_.left) / 2 + 40, (cull_.bottom - cull_.top) / 2 + 80};
  sunflowerIndex_->query(range, sunflowerHits_);
  // drawSunflowersUpTo needs rising y. The x decides between equal depths, so overlapping flowers
  // keep their order from frame to frame.
  std::sort(sunflowerHits_.begin(), sunflowerHits_.end(),
            [](const SunflowerRef& a, const SunflowerRef& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
}

void RenderSystem::drawSunflowersUpTo(CanvasContext ctx, const RenderContext& c, double maxY) {
  if (!c.sunflowers) return;
  const auto& list = *c.sunflowers;
  // The cursor carries on where the last call stopped, so one frame's calls must come with rising
  // maxY. With flowers at 100, 200 and 300, a call with 150 draws the first, one with 250 the
  // second, and one with infinity the rest.
  while (sunflowersDrawn_ < sunflowerHits_.size() && sunflowerHits_[sunflowersDrawn_].y <= maxY) {
    sunflowerSway_.draw(ctx, list[sunflowerHits_[sunflowersDrawn_].index], c);
    ++sunflowersDrawn_;
  }
}

void RenderSystem::renderSunflowers(CanvasContext ctx, const RenderContext& c) {
  collectSunflowers(c);
  drawSunflowersUpTo(ctx, c, INFINITY);
}

// The camera, cull box and pointer every station drawing shares.
StationFrame RenderSystem::stationFrame(const RenderContext& c) const {
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  StationFrame f;
  // The bare view, without the margin that cull_ carries.
  f.cullLeft = camX_;
  f.cullTop = camY_;
  f.cullRight = camX_ + c.width / zoom;
  f.cullBottom = camY_ + c.height / zoom;
  f.scale = scale_;
  f.cameraX = camX_;
  f.cameraY = camY_;
  f.zoomTransition = c.zoomTransitionActive;
  f.hover = Vec2{c.mouseX, c.mouseY};
  return f;
}

void RenderSystem::renderSunflowerField(CanvasContext ctx, RenderContext& c) {
  const std::string_view view = c.state ? std::string_view(c.state->sunflowerTreeView) : "base";
  if (view == "base") renderSeedPlatform(ctx, c);
  // Without stations there is nothing to sort the flowers against, so they are drawn in one go.
  if (!c.upgradeStations || !c.stationCard) {
    renderSunflowers(ctx, c);
    return;
  }
  // Has to run before the stations are drawn, since the callback set below works through the hits
  // collected here.
  collectSunflowers(c);
  if (!stations_) stations_ = std::make_unique<StationRenderer>(canvas_, &images_);
  StationFrame f = stationFrame(c);
  f.stations = c.upgradeStations;
  f.generation = c.upgradeStationsGeneration;
  f.view = view;
  f.activeStationId = c.activeStationId;
  f.card = c.stationCard;
  f.parentsOf = c.stationParents;
  // Lets the station renderer bring in the flowers up to a given depth between its own drawings.
  // It captures by reference, so it must not be kept after render returns.
  f.drawFlowersUpTo = [&](double maxY) { drawSunflowersUpTo(ctx, c, maxY); };
  f.questMerchantSign = c.questMerchantSign;
  beginSection(c, "SunflowerTree.Cards");
  stations_->render(ctx, f);
  endSection(c, "SunflowerTree.Cards");
}

void RenderSystem::renderSeedPlatform(CanvasContext ctx, const RenderContext& c) {
  if (!c.seedPlatform) return;
  const PlatformRect& p = *c.seedPlatform;
  const double cx = std::round(p.x + p.width / 2);
  // Requested once. The fallback drawing stands in on each frame until the image has loaded.
  if (!platformSprite_) platformSprite_ = images_.load(kFieldPlatformUrl, nullptr);
  ctx.save();
  if (images_.info(platformSprite_).state == ImageState::Loaded) {
    ctx.setImageSmoothingEnabled(false);
    // The 90 × 62 picture is drawn at double size, starting 44 pixels above the platform's top to
    // leave room for the hopper.
    ctx.drawImage(platformSprite_, 0, 0, 90, 62, std::round(p.x), std::round(p.y) - 44, 180, 124);
  } else {
    drawSeedPlatformFallback(ctx, p, cx);
  }
  renderSeedPlatformMarks(ctx, c, p, cx);
  ctx.restore();
}

// Until the sheet has arrived: the stage in stepped rows (the pixel ellipse) and the hopper.
void RenderSystem::drawSeedPlatformFallback(CanvasContext ctx, const PlatformRect& p, double cx) {
  // Pairs of vertical offset and share of the half width. The last pair just closes the seventh
  // row and is not drawn itself. At a width of 180 the first row is round(49.5) = 50 to each side
  // and 8 tall.
  const double rows[][2] = {{0, 0.55}, {8, 0.8}, {16, 0.95}, {24, 1}, {48, 1}, {56, 0.95}, {64, 0.8}, {72, 0.55}};
  ctx.setFillStyle("#0a0a0a");
  // The outline needs its own loop. Each dark row sticks out by 2 pixels on every side, so in a
  // single loop it would paint over the lower edge of the coloured row above it.
  for (size_t i = 0; i + 1 < std::size(rows); ++i) {
    const double half = std::round(p.width / 2 * rows[i][1]);
    ctx.fillRect(cx - half - 2, p.y + rows[i][0] - 2, 2 * half + 4, rows[i + 1][0] - rows[i][0] + 4);
  }
  for (size_t i = 0; i + 1 < std::size(rows); ++i) {
    const double half = std::round(p.width / 2 * rows[i][1]);
    // From offset 48 down the darker colour shows the side of the stage.
    ctx.setFillStyle(rows[i][0] >= 48 ? "#7a4a23" : "#b87333");
    ctx.fillRect(cx - half, p.y + rows[i][0], 2 * half, rows[i + 1][0] - rows[i][0]);
  }
  ctx.setFillStyle("#d9904a");
  ctx.fillRect(cx - std::round(p.width * 0.38), p.y + 10, std::round(p.width * 0.76), 4);
  // The hopper: a seed funnel with a yellow flower on top.
  ctx.setFillStyle("#0a0a0a");
  ctx.fillRect(cx - 18, p.y - 30, 36, 40);
  ctx.setFillStyle("#8b9280");
  ctx.fillRect(cx - 16, p.y - 28, 32, 36);
  ctx.setFillStyle("#b7bea9");
  ctx.fillRect(cx - 16, p.y - 28, 32, 4);
  ctx.setFillStyle("#f1c40f");
  ctx.fillRect(cx - 8, p.y - 44, 16, 16);
  ctx.setFillStyle("#7a4a23");
  ctx.fillRect(cx - 4, p.y - 40, 8, 8);
}

// The auto badge, the arrow and the caption over the platform.
void RenderSystem::renderSeedPlatformMarks(CanvasContext ctx, const RenderContext& c, const PlatformRect& p,
                                           double cx) {
  if (!c.seedPlatformAutoLabel.empty()) {
    ctx.setFont(text_.remapFont("12px Tiny5"));
    // Measured with the same remapped font that draws it, plus 5 pixels of padding at each end.
    const double tw = std::ceil(canvas_.measureText(text_.remapFont("12px Tiny5"), c.seedPlatformAutoLabel)) + 10;
    ctx.setFillStyle("#10141f");
    // The badge runs from 4 pixels above the platform's bottom edge to 12 below it, which puts its
    // middle at +4, where the text is centred.
    ctx.fillRect(cx - tw / 2, p.y + p.height - 4, tw, 16);
    ctx.setFillStyle("#f1c40f");
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Middle);
    ctx.fillText(c.seedPlatformAutoLabel, cx, p.y + p.height + 4);
  }
  // Whole steps from -4 to 4. The arrow and the caption share the value, so they move together.
  const double bob = std::round(4 * std::sin(c.time * 4));
  // A caption brings the arrow with it, even when the arrow was not asked for.
  if (c.seedPlatformArrow || !c.seedPlatformCaption.empty()) {
    const double ay = p.y - 64 + bob;
    ctx.setFillStyle("#0a0a0a");
    ctx.fillRect(cx - 10, ay - 2, 20, 14);
    ctx.fillRect(cx - 2, ay + 12, 4, 4);
    ctx.setFillStyle("#f1c40f");
    // Three bars of 16, 12 and 8 pixels, with the outline's stub beneath them, make a downward
    // arrow.
    ctx.fillRect(cx - 8, ay, 16, 4);
    ctx.fillRect(cx - 6, ay + 4, 12, 4);
    ctx.fillRect(cx - 4, ay + 8, 8, 4);
  }
  if (!c.seedPlatformCaption.empty()) {
    const std::string font = text_.remapFont("16px Tiny5");
    ctx.setFont(font);
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Middle);
    ctx.setStrokeStyle("#000000");
    ctx.setLineWidth(4);
    // The stroke goes first, so the fill covers the half of the line that falls inside the
    // letters.
    ctx.strokeText(c.seedPlatformCaption, cx, p.y - 80 + bob);
    ctx.setFillStyle("#ffffff");
    ctx.fillText(c.seedPlatformCaption, cx, p.y - 80 + bob);
  }
}

void RenderSystem::renderScenery(CanvasContext ctx, const RenderContext& c) {
  const int map = c.currentMap;
  if (mapShowsPopcornAndDust(map) && c.dustMotes) {
    ctx.save();
    ctx.setFillStyle("rgb(255, 255, 240)");
    for (const DustMote& m : *c.dustMotes) {
      // The lists in this method are tested by anchor point alone. The margin in cull_ makes up
      // for their size.
      if (m.x < cull_.left || m.x > cull_.right || m.y < cull_.top || m.y > cull_.bottom) continue;
      ctx.setGlobalAlpha(std::clamp(m.alpha, 0.0, 1.0));
      ctx.fillRect(std::floor(m.x), std::floor(m.y), m.size, m.size);
    }
    ctx.restore();
  }
  if (mapShowsButterflies(map) && c.butterflies) {
    for (const Butterfly& b : *c.butterflies) {
      if (b.x < cull_.left || b.x > cull_.right || b.y < cull_.top || b.y > cull_.bottom) continue;
      const double x = std::floor(b.x), y = std::floor(b.y);
      // Between 1 and 4 pixels, so a wing does not vanish at the middle of the beat.
      const double wing = std::floor(std::fabs(3 * std::sin(b.wingPhase))) + 1;
      ctx.setFillStyle(b.color);
      ctx.fillRect(x - wing - 1, y - 2, wing, 3);
      ctx.fillRect(x + 2, y - 2, wing, 3);
      ctx.setFillStyle("#1a1c2c");
      ctx.fillRect(x, y - 2, 2, 4);
    }
  }
  if (map == map_id::kCastle && c.spiders && c.spiderSprite && images_.info(c.spiderSprite).state == ImageState::Loaded) {
    for (const CastleSpider& s : *c.spiders) {
      if (s.x < cull_.left || s.x > cull_.right || s.y < cull_.top || s.y > cull_.bottom) continue;
      ctx.save();
      ctx.translate(std::floor(s.x), std::floor(s.y));
      if (!s.facingRight) ctx.scale(-1, 1);
      // The frame number wraps after four cells of 12 pixels. The picture is set with its bottom
      // centre on the spider's point, so mirroring turns it in place.
      ctx.drawImage(c.spiderSprite, (s.frame % 4) * 12, 0, 12, 8, -12, -16, 24, 16);
      ctx.restore();
    }
  }
  if (mapShowsPopcornAndDust(map)) {
    for (const RenderPopcorn& p : c.popcorns) {
      if (p.x < cull_.left || p.x > cull_.right || p.y < cull_.top || p.y > cull_.bottom) continue;
      players_.drawPopcorn(ctx, p, c.time);
    }
  }
  renderWorldParticles(ctx, c, false);
}

void RenderSystem::renderWorldParticles(CanvasContext ctx, const RenderContext& c, bool foreground) {
  if (!c.particles) return;
  const int map = c.currentMap;
  const bool desertView = c.state && c.state->sunflowerTreeView == "desert";
  const bool desertWindShows = mapShowsDesertWind(map) || (map == map_id::kSunflowerField && desertView);
  for (const Particle& p : *c.particles) {
    // The method runs twice per frame and a particle passes this test in just one of the runs. Any
    // layer name other than "foreground" belongs to the earlier run.
    if ((p.renderLayer == "foreground") != foreground) continue;
    // A particle without a map id shows on whatever map is current, unless its kind is held back
    // below.
    if (p.mapId && *p.mapId != map) continue;
    const std::string& kind = p.effectType;
    if ((kind == "nest_wind" || kind == "nest_leaf") && map != map_id::kNest) continue;
    if (kind == "desert_wind" && !desertWindShows) continue;
    if (kind == "qwibout_fog") continue;
    // These kinds stay in the arena unless the particle names a map itself, in which case the test
    // above has already matched it.
    if ((kind == "qwibout_wind" || kind == "qwibout_death_explosion" || kind == "qwibout_hit_effect" ||
         kind == "qwibout_foot_dust") &&
        map != map_id::kQwiboutArena && !p.mapId) {
      continue;
    }
    if (p.x < cull_.left || p.x > cull_.right || p.y < cull_.top || p.y > cull_.bottom) continue;
    const double alpha = std::clamp(p.alpha, 0.0, 1.0);
    if (alpha <= 0) continue;
    // While the sheet is loading, the particle is drawn as the plain square below instead.
    if (p.sprite && p.frameCount > 0 && images_.info(p.sprite).state == ImageState::Loaded) {
      const bool leaf = kind == "nest_leaf";
      const double fw = leaf ? 64 : p.frameWidth, fh = leaf ? 64 : p.frameHeight;
      if (fw <= 0 || fh <= 0) continue;
      // The lower limit of 0.02 keeps the transform from collapsing to zero. A scale of one axis,
      // where given, replaces the common one.
      const double base = std::max(0.02, p.scale.value_or(1));
      const double sx = std::max(0.02, p.scaleX.value_or(base)), sy = std::max(0.02, p.scaleY.value_or(base));
      // The second remainder makes negative frame numbers count from the end: with 4 frames, -1
      // gives -1 + 4 = 3.
      const int column = ((p.frameIndex % p.frameCount) + p.frameCount) % p.frameCount;
      ctx.save();
      ctx.setGlobalAlpha(alpha);
      ctx.translate(p.x, p.y);
      if (p.rotation != 0) ctx.rotate(p.rotation);
      ctx.scale(p.flipX ? -sx : sx, sy);
      ctx.drawImage(p.sprite, column * fw, p.sourceY, fw, fh, -fw / 2, -fh / 2, fw, fh);
      ctx.restore();
    } else {
      ctx.save();
      ctx.setGlobalAlpha(alpha);
      ctx.setFillStyle(p.color);
      ctx.fillRect(std::floor(p.x - p.size / 2), std::floor(p.y - p.size / 2), p.size, p.size);
      ctx.restore();
    }
  }
}

void RenderSystem::renderClickMarker(CanvasContext ctx, const RenderContext& c) {
  if (c.movementMode != MovementMode::Click || !c.clickTargetX || !c.clickTargetY) return;
  // The cross pulses between 4 and 8 pixels from its centre.
  const double s = 6 + 2 * std::sin(10 * c.time);
  const double x = *c.clickTargetX, y = *c.clickTargetY;
  ctx.save();
  ctx.setStrokeStyle("rgba(255, 255, 255, 0.5)");
  ctx.setLineWidth(2);
  ctx.beginPath();
  ctx.moveTo(x - s, y - s);
  ctx.lineTo(x + s, y + s);
  ctx.moveTo(x + s, y - s);
  ctx.lineTo(x - s, y + s);
  ctx.stroke();
  ctx.restore();
}

void RenderSystem::renderWorldActors(CanvasContext ctx, RenderContext& c) {
  const int map = c.currentMap;
  // On these three maps the remote players have to come at another point of the order: after the
  // bridge deck, split around the arena's objects, or after the castle's standing objects.
  if (map != map_id::kBridge && map != map_id::kCastle && map != map_id::kQwiboutArena) {
    players_.renderOtherPlayers(ctx, c, "all", c.otherPlayersLocal, actualRenderDt_);
  }
  if (map == map_id::kDesertMeadow) players_.drawCollaredDove(ctx, c);
  if (map == map_id::kBridge) {
    // The deck lies over the backdrop but under the players and the seagull, so it is drawn right
    // here.
    if (CanvasId deck = background_.bridge().deckCanvas()) {
      ctx.drawImage(deck, 0, BridgeTextureRenderer::kDeckTop);
    }
    players_.renderOtherPlayers(ctx, c, "all", c.otherPlayersLocal, actualRenderDt_);
    seagulls_.drawSeagull(ctx, c);
  }
  // On such a run the expedition renderer does the sorting and also brings the foreground, so the
  // rest of this method must not run.
  if (isDepthSortedRun(c)) {
    renderExpeditionActors(ctx, c);
    return;
  }
  const bool deepDepth = map == map_id::kNest || map == map_id::kNestWorkshop || map == map_id::kMineRoom;
  // The bird's sorting depth. On these three maps it is taken 12.8 pixels below its position.
  const double depth = c.playerY + (deepDepth ? 12.8 : 0);
  // The red panda: on the nest it sorts with the map's objects (its depth y + 8), elsewhere only
  // against the bird.
  const bool panda = c.redPanda && c.redPanda->shown;
  const bool nestPanda = panda && map == map_id::kNest;
  const double pandaDepth = panda ? c.redPanda->y + (nestPanda ? 8 : 0) : 0;
  // The two depths cut the standing objects into three slices. On the nest, with the bird at y 100
  // (depth 112.8) and the panda at y 90 (depth 98), the order is objects below 98, the panda,
  // objects from 98 to 112.8, the bird, then the rest. On other maps both depths equal the bird's,
  // and the middle slice is not drawn.
  const double nearDepth = nestPanda ? std::min(depth, pandaDepth) : depth;
  const double farDepth = nestPanda ? std::max(depth, pandaDepth) : depth;
  // At equal depth the bird goes first and the panda is drawn over it.
  const bool pandaFirst = panda && pandaDepth < depth;
  const NestSceneView* nest = map == map_id::kNest ? c.nestScene : nullptr;
  // The map's standing objects and the nest's trees and buildings between two depths.
  auto drawStandingBetween = [&](double from, double to) {
    // The lower bound is included and the upper one is not, so an object lying exactly on a cut is
    // drawn in one slice only.
    renderMapObjects(ctx, from, to, map, "ysort", c);
    if (nest) nest_.drawStanding(ctx, *nest, from, to, cullEnabled_ ? &cull_ : nullptr);
  };
  drawStandingBetween(-INFINITY, nearDepth);
  const bool echoProps = map == map_id::kEchoField && c.echoField;
  if (echoProps) echoRenderer().drawProps(ctx, *c.echoField, c.time, -INFINITY, depth);
  if (map == map_id::kQwiboutArena) {
    players_.renderOtherPlayers(ctx, c, "front", c.otherPlayersLocal, actualRenderDt_);
  }
  players_.drawSparrows(ctx, c);
  // The hub's training dummy: behind the bird when it stands above it, else in front.
  if (pandaFirst) {
    players_.drawRedPanda(ctx, c);
    // The middle slice follows the nearer of the two actors and precedes the other. In the
    // opposite case it is drawn below, after the bird.
    if (nestPanda) drawStandingBetween(nearDepth, farDepth);
  }
  const bool dummyFirst = map == map_id::kExpeditionHub && expedition_.trainingDummyAbove(c, depth);
  if (dummyFirst) expedition_.renderTrainingDummy(ctx, c);
  const WorkshopView* workshop = map == map_id::kNestWorkshop && c.workshopView ? &*c.workshopView : nullptr;
  if (workshop) workshop_.renderProps(ctx, *workshop, -INFINITY, depth);
  // The rod goes under the bird, and the leaping fish further down go over it.
  if (c.fishingHudView) fishingHud_.renderRod(ctx, c, *c.fishingHudView);
  players_.drawPigeon(ctx, c);
  if (workshop) workshop_.renderProps(ctx, *workshop, depth, INFINITY);
  if (c.fishingHudView) fishingHud_.renderJumps(ctx, c, *c.fishingHudView);
  if (panda && !pandaFirst) {
    if (nestPanda) drawStandingBetween(nearDepth, farDepth);
    players_.drawRedPanda(ctx, c);
  }
  if (map == map_id::kExpeditionHub && !dummyFirst) expedition_.renderTrainingDummy(ctx, c);
  if (c.expeditionRunView && !c.hideExpeditionPlayerActorsAndCombatUi) {
    expedition_.renderRunParrot(ctx, c, actualRenderDt_);
  }
  if (echoProps) echoRenderer().drawProps(ctx, *c.echoField, c.time, depth, INFINITY);
  // Starts where the last slice ended. Together the slices cover each standing object once.
  drawStandingBetween(farDepth, INFINITY);
  if (workshop) workshop_.renderOverlay(ctx, *workshop);
  for (const MineOreDrawing& ore : c.mineOres) mineOres_.drawOre(ctx, ore);
  if (c.mineOreSheet) mineOres_.drawSheet(ctx, *c.mineOreSheet);
  if (c.mineHand) {
    // The pickaxe after the ores: it strikes the rock's face beside the bird.
    PickaxeRenderer().drawHeld(ctx, *c.mineHand, c.playerX, c.playerY, c.facingRight);
    PickaxeRenderer().drawEffects(ctx, *c.mineHand);
    MineBatRenderer().draw(ctx, *c.mineHand);
  }
  if (nest) nest_.drawEffects(ctx, *nest, c.nestTreeHealthBarsVisible);
  // render draws the castle's foreground itself, after the monster.
  if (map != map_id::kCastle) renderMapObjects(ctx, -INFINITY, INFINITY, map, "foreground", c);
  if (map == map_id::kCastle) {
    players_.renderOtherPlayers(ctx, c, "all", c.otherPlayersLocal, actualRenderDt_);
    renderCastleAtmosphere(ctx, c);
  }
}

void RenderSystem::renderCastleAtmosphere(CanvasContext ctx, const RenderContext& c) {
  const double fog = c.state ? c.state->dungeonFogAlpha : 1;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  // One world pixel more on each side, so that rounding leaves no bright line at the edge of the
  // view.
  const double x = camX_ - 1, y = camY_ - 1, w = c.width / zoom + 2, h = c.height / zoom + 2;
  ctx.save();
  ctx.setFillStyle(rgba(0, 0, 0, 0.35 * fog));
  ctx.fillRect(x, y, w, h);
  // The darkening around the player is drawn once into a canvas (a full-view radial gradient is
  // slow to fill in software); beyond its reach the last stop holds, a plain fill.
  constexpr double kReach = 450;
  // Painted again only when the fog strength changes. The canvas itself, 900 × 900, is created
  // once and reused.
  if (!atmosphere_ || atmosphereFog_ != fog) {
    if (!atmosphere_) atmosphere_ = canvas_.createCanvas(2 * kReach, 2 * kReach);
    atmosphereFog_ = fog;
    CanvasContext a = canvas_.context(atmosphere_);
    a.clearRect(0, 0, 2 * kReach, 2 * kReach);
    const GradientId g = canvas_.createRadialGradient(kReach, kReach, 60, kReach, kReach, kReach);
    canvas_.addColorStop(g, 0, rgba(0, 0, 0, 0));
    // The middle of the player's circle stays clear up to a radius of 60. This stop lies at 60 +
    // 0.4 * 390 = 216 pixels, and the darkness grows from there to its full value at 450.
    canvas_.addColorStop(g, 0.4, rgba(0, 0, 0, 0.2 * fog));
    canvas_.addColorStop(g, 1, rgba(0, 0, 0, 0.7 * fog));
    a.setFillStyle(g);
    a.fillRect(0, 0, 2 * kReach, 2 * kReach);
    canvas_.releaseGradient(g);
  }
  // Whole pixels let the canvas and the plain fills around it meet without a seam.
  const double left = std::floor(c.playerX) - kReach, top = std::floor(c.playerY) - kReach;
  const double right = left + 2 * kReach, bottom = top + 2 * kReach;
  ctx.drawImage(atmosphere_, left, top);
  // The same value as the gradient's last stop, so the join does not show.
  ctx.setFillStyle(rgba(0, 0, 0, 0.7 * fog));
  if (top > y) ctx.fillRect(x, y, w, top - y);
  if (bottom < y + h) ctx.fillRect(x, bottom, w, y + h - bottom);
  // Above and below, the fills take the full width, so the side fills are limited to the band
  // between them. Overlapping strips would darken the same pixels twice.
  const double bandTop = std::max(y, top), bandBottom = std::min(y + h, bottom);
  if (bandBottom > bandTop) {
    if (left > x) ctx.fillRect(x, bandTop, left - x, bandBottom - bandTop);
    if (right < x + w) ctx.fillRect(right, bandTop, x + w - right, bandBottom - bandTop);
  }
  ctx.restore();
}

void RenderSystem::renderCastleMonster(CanvasContext ctx, const RenderContext& c) {
  // From the rescue on another renderer with its own sheets takes over, and nothing below applies.
  if (c.castleMonsterRescued) {
    rescuedMonster_.render(ctx, c, actualRenderDt_);
    return;
  }
  if (!c.monsterSprite || images_.info(c.monsterSprite).state != ImageState::Loaded) return;
  const ImageInfo info = images_.info(c.monsterSprite);
  const auto f =
      monsterFrameLayout(c.monsterAnim.row, c.monsterAnim.frame, c.isMonsterEvolving, info.width, info.height);
  // Without a layout for this row and frame nothing is drawn.
  if (!f) return;
  // The layout's vertical offset is added to the given y as well as to the default, which is 553.
  // The point is the centre of the picture, not its feet.
  const double x = c.castleMonsterX.value_or(1138), y = c.castleMonsterY.value_or(425 + 128) + f->offsetY;
  const double w = f->sw * f->scale, h = f->sh * f->scale;
  ctx.save();
  ctx.setGlobalAlpha(std::clamp(c.monsterAlpha, 0.0, 1.0));
  ctx.drawImage(c.monsterSprite, f->sx, f->sy, f->sw, f->sh, std::floor(x - w / 2), std::floor(y - h / 2), w, h);
  ctx.restore();
}

// --- Map object layers ---

void RenderSystem::renderMapObjects(CanvasContext ctx, double minY, double maxY, int mapId, std::string_view layer,
                                    const RenderContext& c) {
  const MapObjectBucket* bucket = store_.bucket(mapId);
  const double margin = getMapCullMargin(mapId);
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  // The cull box is exchanged for one with this map's margin. Each way out must put the old box
  // and the flag back, because the other passes keep using them.
  const Rect saved = cull_;
  cull_ = {camX_ - margin, camY_ - margin, camX_ + c.width / zoom + margin, camY_ + c.height / zoom + margin};
  cullEnabled_ = mapCullsObjects(mapId);
  if (!bucket || !bucket->all) {
    // A map without objects of its own may still have the frame's dynamic ones.
    if (layer == "ysort") {
      collectDynamicYsortObjects(c, mapId);
      for (const DynamicYsortObject& d : dynamicYsort_)
        if (d.sortY >= minY && d.sortY < maxY) renderDynamicYsortObject(ctx, d, c);
    }
    cull_ = saved;
    cullEnabled_ = true;
    return;
  }
  // Aquarium objects are laid out for a world 1080 high and move down by the surplus: in a world
  // of 1500 they shift by 420. Lower worlds are not shifted.
  const double shift = mapId == map_id::kAquarium ? std::max(0.0, std::floor(worldHeight_ - 1080)) : 0;
  // With the entrance open, renderMapObject hides certain sprites. A baked chunk could still
  // contain them, so the objects are then drawn singly.
  const bool mineOpen = mapId == map_id::kSecretRoom1 && viewState_.floorOneMineEntranceOpened;

  if (layer == "background") {
    std::vector<BackgroundRenderEntry>& entries = chunks_.entries(mapId, *bucket, canvas_);
    if (!entries.empty() && !mineOpen) {
      renderBackgroundEntries(ctx, entries, *bucket, c);
    } else {
      for (const MapObject& o : bucket->background()) renderMapObject(ctx, o, c, shift, bucket);
    }
  } else if (layer == "ysort" && isExpeditionFloorMap(mapId) && shift == 0) {
    // A floor scene's long list is first narrowed to the view.
    if (sceneryBase_ != bucket->all) {
      sceneryView_.reset();  // its selection points into the old list
      sceneryBase_ = bucket->all;
    }
    const auto& selected = sceneryView_.select(bucket->ysortObjects,
                                               {camX_, camY_, camX_ + c.width / zoom, camY_ + c.height / zoom}, margin);
    // The search relies on the selection being in sort order. This branch is for expedition floors
    // and does not add the dynamic objects.
    auto it = std::lower_bound(selected.begin(), selected.end(), minY,
                               [](const MapObject* o, double y) { return mapObjectSortY(*o) < y; });
    for (; it != selected.end() && mapObjectSortY(**it) < maxY; ++it) renderMapObject(ctx, **it, c, 0, bucket);
  } else if (layer == "ysort") {
    const auto ysort = bucket->ysort();
    const auto& keys = bucket->ysortKeys;
    // The keys are stored without the shift, so the bound is moved back instead: with a shift of
    // 420, a minY of 1000 is looked up as 580.
    size_t i = static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), minY - shift) - keys.begin());
    // The frame's dynamic objects join by depth; at equal depth by layer order, the map's first.
    collectDynamicYsortObjects(c, mapId);
    auto d = std::lower_bound(dynamicYsort_.begin(), dynamicYsort_.end(), minY,
                              [](const DynamicYsortObject& o, double y) { return o.sortY < y; });
    for (; i < ysort.size(); ++i) {
      const double key = keys[i] + shift;
      if (key >= maxY) break;
      const double order = ysort[i].layerOrder.value_or(0);
      for (; d != dynamicYsort_.end() && (d->sortY < key || (d->sortY == key && d->layerOrder < order)); ++d)
        renderDynamicYsortObject(ctx, *d, c);
      renderMapObject(ctx, ysort[i], c, shift, bucket);
    }
    // What remains lies in front of the last map object of this slice but still within it.
    for (; d != dynamicYsort_.end() && d->sortY < maxY; ++d) renderDynamicYsortObject(ctx, *d, c);
  } else {
    for (const MapObject& o : bucket->foreground()) renderMapObject(ctx, o, c, shift, bucket);
  }
  cull_ = saved;
  cullEnabled_ = true;
}

void RenderSystem::collectDynamicYsortObjects(const RenderContext& c, int mapId) {
  // renderWorldActors asks for several depth slices per frame. The list is built for the first of
  // them and reused until the frame serial or the map changes.
  if (dynamicYsortFrame_ == frameSerial_ && dynamicYsortMap_ == mapId) return;
  dynamicYsortFrame_ = frameSerial_;
  dynamicYsortMap_ = mapId;
  dynamicYsort_.clear();
  // A y that is not a number would upset the comparison that sorts the list and searches it, so it
  // is kept out here.
  if (c.qwibsmith && c.qwibsmith->mapId == mapId && std::isfinite(c.qwibsmith->y))
    dynamicYsort_.push_back({c.qwibsmith->y, CrowRenderer::kLayerOrder, 0, false, true});
  if (mapId == map_id::kFishMarket) {
    for (size_t i = 0; i < c.fishMarketPenguins.size(); ++i)
      if (c.fishMarketPenguins[i].visible && std::isfinite(c.fishMarketPenguins[i].y))
        dynamicYsort_.push_back({c.fishMarketPenguins[i].y, FishMarketPenguinRenderer::kLayerOrder, i});
  }
  if (mapId == PARROT_REQWIB_ROOM_MAP_ID && c.parrotReqwibRoom)
    dynamicYsort_.push_back({kParrotReqwibTableAnchor.y - ParrotReqwibRenderer::kTableSortOffset,
                             ParrotReqwibRenderer::kTableLayerOrder, 0, true});
  // Stable, so entries of equal depth and layer order stay in the order they were added.
  std::stable_sort(dynamicYsort_.begin(), dynamicYsort_.end(),
                   [](const DynamicYsortObject& a, const DynamicYsortObject& b) {
                     return a.sortY != b.sortY ? a.sortY < b.sortY : a.layerOrder < b.layerOrder;
                   });
}

void RenderSystem::renderDynamicYsortObject(CanvasContext ctx, const DynamicYsortObject& o, const RenderContext& c) {
  // The flags say which kind of object the entry stands for. With neither set it is a penguin, and
  // the index is checked against the context's list.
  if (o.qwibsmith) {
    if (!c.qwibsmith || culled(CrowRenderer::bounds(*c.qwibsmith))) return;
    ++stats_.objectsDrawn;
    qwibsmith_.draw(ctx, c.qwibsmithSprite, *c.qwibsmith);
    return;
  }
  if (o.reqwibTable) {
    if (!c.parrotReqwibRoom || culled(ParrotReqwibRenderer::tableBounds())) return;
    ++stats_.objectsDrawn;
    parrotReqwib_.drawTable(ctx, *c.parrotReqwibRoom, c.time);
    return;
  }
  if (o.penguin >= c.fishMarketPenguins.size()) return;
  const RenderFishMarketPenguin& p = c.fishMarketPenguins[o.penguin];
  if (culled(FishMarketPenguinRenderer::bounds(p))) return;
  ++stats_.objectsDrawn;
  fishMarketPenguins_.draw(ctx, c, p);
}

void RenderSystem::renderMapObject(CanvasContext ctx, const MapObject& o, const RenderContext& c, double yShift,
                                   const MapObjectBucket* bucket) {
  if (isHiddenMapObjectType(o.type)) return;
  // Once the entrance is open, the two tileset cells that closed it are skipped.
  if (o.mapId == map_id::kSecretRoom1 && viewState_.floorOneMineEntranceOpened &&
      (hasSourceAt(o, 96, 512) || hasSourceAt(o, 128, 512)) && spriteIs(o, "tileset12.png")) {
    return;
  }
  Rect box = mapObjectBox(o);
  // The box is shifted before the cull test, so the test is made where the object will really
  // appear.
  box.top += yShift;
  box.bottom += yShift;
  if (culled(box)) return;
  bool stateRules = true;
  if (bucket && bucket->all) {
    const MapObject* first = bucket->all->data();
    // The bucket knows in advance which of its objects have visibility rules, in an array parallel
    // to the object list. The address test makes sure the object lives in that list before its
    // index is formed. An object from elsewhere keeps the full check.
    if (&o >= first && &o < first + bucket->all->size()) stateRules = bucket->visibilityRules[&o - first] != 0;
  }
  if (!shouldRenderSunflowerTreeMapObject(o, &c, stateRules)) return;
  if (o.mapId == map_id::kAquarium && c.aquariumScene && !aquariumKeepsMapObject(o, c.aquariumScene->biomeId)) return;
  renderMapObjectVisual(ctx, o, c, c.time * 1000, yShift);
}

bool RenderSystem::spriteSource(const MapObject& o, int mapId, CanvasImageSource& source, std::string& slicePath,
                                double& w, double& h) {
  // The object must have a sprite path. False means that nothing can be drawn yet: a single object
  // is then skipped this time, and a chunk stays unbuilt.
  const ImageId image = mapImages_.loaded(*o.spriteSrc);
  if (!image) return false;
  const ImageInfo info = mapImages_.info(image);
  w = info.width;
  h = info.height;
  source = image;
  slicePath = *o.spriteSrc;
  if (mapId == map_id::kEdenNight && !o.preserveSpriteColors) {
    const CanvasId night = night_.get(*o.spriteSrc, image, hasTransparentGrass(o));
    if (!night) return false;
    source = night;
    // The path serves as the key for cut slices. The suffix keeps recoloured cells apart from
    // plain ones of the same sheet.
    slicePath += hasTransparentGrass(o) ? "|night-clear" : "|night";
  }
  // The aquarium's decorations in a filtered biome: a baked copy, never the context's filter.
  if (mapId == map_id::kAquarium && !aquariumDecorationFilter_.empty() && isAquariumDecorationSprite(*o.spriteSrc)) {
    // If no copy could be made, the unfiltered image is used. The night variant above differs,
    // because there a missing copy means no drawing.
    if (const CanvasId baked = aquariumScene_.bakedCopy(image, info.width, info.height, aquariumDecorationFilter_)) {
      source = baked;
      slicePath += "|" + aquariumDecorationFilter_;
    }
  }
  return true;
}

void RenderSystem::drawSnapped(CanvasContext ctx, CanvasImageSource source, double sx, double sy, double sw, double sh,
                               double left, double top, double width, double height) {
  // The rectangle is widened to whole canvas pixels, so neighbouring tiles overlap rather than
  // leave a gap. At a scale of 1.5 with the camera at 0, a tile from 33 to 65 covers 49 to 98, and
  // the next one starts at 97.
  const double x0 = std::floor((left - camX_) * scale_), y0 = std::floor((top - camY_) * scale_);
  const double x1 = std::ceil((left + width - camX_) * scale_), y1 = std::ceil((top + height - camY_) * scale_);
  // The screen rectangle mapped back through the world transform: one command, where
  // switching to the identity transform and back costs three more per sprite.
  ctx.drawImage(source, sx, sy, sw, sh, camX_ + x0 / scale_, camY_ + y0 / scale_, (x1 - x0) / scale_,
                (y1 - y0) / scale_);
}

void RenderSystem::renderMapObjectVisual(CanvasContext ctx, const MapObject& o, const RenderContext& c, double timeMs,
                                         double yShift) {
  const std::string& type = o.type;
  if (type == map_object_type::kSprite) {
    if (!o.spriteSrc) return;
    CanvasImageSource source = ImageId{};
    // Refers to a shared member, which saves a new string per sprite. Its content lasts only until
    // the next sprite is drawn.
    std::string& path = sliceKeyScratch_;
    double imageW = 0, imageH = 0;
    if (!spriteSource(o, c.currentMap, source, path, imageW, imageH)) return;
    SpriteGeometry g = spriteGeometry(o, imageW, imageH);
    // The top is worked out again from the shifted and floored anchor, so shifted sprites stay on
    // whole pixels.
    if (yShift != 0) {
      const double ay = std::floor(o.y + yShift);
      g.top = std::floor(ay - g.height);
    }
    if (g.sw <= 0 || g.sh <= 0) return;
    // At least one frame and at least 1 ms per frame, which keeps the two divisions below defined.
    const int frames = std::max(1, static_cast<int>(o.frameCount.value_or(1)));
    const double speed = std::max(1.0, o.animSpeed.value_or(100));
    // With 4 frames of 100 ms, at 950 ms nine steps have passed and frame 1 shows.
    const int frame = static_cast<int>(std::fmod(std::floor(timeMs / speed), frames));
    // Frames that would run past the sheet stay on its last cell. On a sheet 128 wide with cells
    // of 32 starting at 64, frame 3 asks for 160 and gets 96.
    const double sx = std::min(g.sx + frame * g.sw, std::max(0.0, imageW - g.sw));
    ++stats_.objectsDrawn;
    // The slice holds this one cell, already flipped. Stretching it to snapped edges cannot pull
    // in pixels from the neighbouring cells of the sheet.
    if (o.flipX || o.flipY || snapping_) {
      SpriteSliceKey key{path,
                         static_cast<int>(sx),
                         static_cast<int>(g.sy),
                         static_cast<int>(std::ceil(g.sw)),
                         static_cast<int>(std::ceil(g.sh)),
                         o.flipX,
                         o.flipY};
      const CanvasId slice = slices_.get(key, source);
      if (!slice) return;
      if (snapping_) {
        drawSnapped(ctx, slice, 0, 0, key.sw, key.sh, g.left, g.top, g.width, g.height);
      } else {
        ctx.drawImage(slice, 0, 0, key.sw, key.sh, g.left, g.top, g.width, g.height);
      }
      return;
    }
    ctx.drawImage(source, sx, g.sy, g.sw, g.sh, g.left, g.top, g.width, g.height);
    return;
  }
  // A test of the prefix, as the rest of the type name carries the colour.
  if (type.rfind("mushroom", 0) == 0) {
    ++stats_.objectsDrawn;
    drawMushroom(ctx, o);
    return;
  }
  // Types not handled up to here draw nothing and are not counted.
  if (type == map_object_type::kEdenNightFireflies) {
    ++stats_.objectsDrawn;
    drawFireflies(ctx, o, timeMs / 1000);
  }
}

void RenderSystem::drawMushroom(CanvasContext ctx, const MapObject& o) {
  const MushroomColors col = mushroomColors(o.type);
  const double s = o.scale.value_or(1), seed = o.seed.value_or(0);
  ctx.save();
  // The origin is the foot of the stem, so scaling lets the mushroom grow upward from the ground.
  ctx.translate(std::floor(o.x), std::floor(o.y));
  ctx.scale(s, s);
  ctx.setFillStyle("rgba(23, 14, 14, 0.15)");
  ctx.beginPath();
  ctx.ellipse(0, -1, 10, 3, 0, 0, 2 * kPi);
  ctx.fill();
  ctx.setFillStyle("#fdfefe");
  ctx.fillRect(-5, -18, 10, 18);
  ctx.setFillStyle("#dbece3");
  ctx.fillRect(2, -18, 3, 18);
  // A stepped cap, 36 × 18.
  ctx.setFillStyle(col.dim);
  ctx.fillRect(-18, -24, 36, 6);
  ctx.setFillStyle(col.main);
  ctx.fillRect(-16, -30, 32, 8);
  ctx.fillRect(-12, -34, 24, 4);
  ctx.fillRect(-6, -36, 12, 2);
  ctx.setFillStyle(col.light);
  // The seed decides which spots this mushroom has, the same ones in every frame. Seed 1 gives
  // fractions of 0.45, 0.9 and 0.21, so the first two spots are drawn, and seed 0 gives none.
  if (fraction(123.45 * seed) > 0.3) ctx.fillRect(-10, -30, 4, 4);
  if (fraction(678.9 * seed) > 0.3) ctx.fillRect(4, -33, 5, 3);
  if (fraction(543.21 * seed) > 0.4) ctx.fillRect(-2, -27, 3, 3);
  ctx.restore();
}

void RenderSystem::drawFireflies(CanvasContext ctx, const MapObject& o, double t) {
  const double seed = o.seed.value_or(0);
  for (int n = 0; n < 4; ++n) {
    // The offset differs by seed and by fly, so the four do not blink or drift in step.
    const double p = std::fmod(seed, 997.0) * 0.13 + 2.7 * n;
    // The brightness follows the positive half of a sine, and the flies pulse at slightly
    // different rates. Each is dark for more than half of its cycle, as values below 0.16 are
    // skipped as well.
    const double b = std::max(0.0, std::sin(t * (0.8 + 0.09 * n) + p));
    if (b < 0.16) continue;
    // Rounded to even coordinates, which moves the fly in steps of its 2 pixel grid. Before
    // rounding it strays at most 54 pixels sideways and 45 up or down.
    const double x = 2 * std::round((o.x + 42 * std::sin(1.8 * p) + 12 * std::sin(0.35 * t + p)) / 2);
    const double y = 2 * std::round((o.y + 35 * std::cos(p) + 10 * std::cos(0.28 * t + p)) / 2);
    ctx.save();
    ctx.setGlobalAlpha(0.14 * b);
    ctx.setFillStyle("#ffc267");
    ctx.fillRect(x - 6, y - 4, 12, 8);
    ctx.fillRect(x - 4, y - 6, 8, 12);
    ctx.setGlobalAlpha(std::min(1.0, 0.5 + 0.5 * b));
    ctx.setFillStyle("#efaa56");
    ctx.fillRect(x - 2, y - 2, 4, 4);
    ctx.setFillStyle("#ffe5a0");
    ctx.fillRect(x - 1, y - 1, 2, 2);
    ctx.restore();
  }
}

// --- Static background chunks ---

bool RenderSystem::buildChunk(BackgroundChunk& chunk, const MapObjectBucket& bucket, int mapId) {
  // All images are checked before a canvas is created, so waiting for a download costs no canvas.
  for (const std::string& path : chunk.images) {
    if (!mapImages_.loaded(path)) return false;
  }
  const int w = static_cast<int>(chunk.w), h = static_cast<int>(chunk.h);
  const CanvasId canvas = canvas_.createCanvas(w, h);
  if (!canvas) return false;
  CanvasContext c = canvas_.context(canvas);
  c.setImageSmoothingEnabled(false);
  const MapObjectList& all = *bucket.all;
  for (uint32_t i : chunk.objects) {
    const MapObject& o = all[i];
    CanvasImageSource source = ImageId{};
    std::string path;
    double imageW = 0, imageH = 0;
    if (!spriteSource(o, mapId, source, path, imageW, imageH)) {
      // A recoloured copy can still be lacking at this point. The unfinished canvas is released,
      // so the chunk remains unbuilt and can be tried again.
      canvas_.release(canvas);
      return false;
    }
    const SpriteGeometry g = spriteGeometry(o, imageW, imageH);
    // No frame is added here, so a baked object shows the first cell of its strip.
    const double sx = std::min(g.sx, std::max(0.0, imageW - g.sw));
    // The canvas starts at the chunk's corner, so world positions are made relative to it.
    const double left = g.left - chunk.x, top = g.top - chunk.y;
    if (o.flipX || o.flipY) {
      SpriteSliceKey key{path,
                         static_cast<int>(sx),
                         static_cast<int>(g.sy),
                         static_cast<int>(std::ceil(g.sw)),
                         static_cast<int>(std::ceil(g.sh)),
                         o.flipX,
                         o.flipY};
      if (const CanvasId slice = slices_.get(key, source)) {
        c.drawImage(slice, 0, 0, key.sw, key.sh, left, top, g.width, g.height);
      }
    } else {
      c.drawImage(source, sx, g.sy, g.sw, g.sh, left, top, g.width, g.height);
    }
  }
  // The entry is filled in only at the end, so a ready entry has a finished canvas.
  chunk.entry.canvas = canvas;
  chunk.entry.width = w;
  chunk.entry.height = h;
  chunk.entry.ready = true;
  ++stats_.chunksBuilt;
  return true;
}

void RenderSystem::renderBackgroundEntries(CanvasContext ctx, std::vector<BackgroundRenderEntry>& entries,
                                           const MapObjectBucket& bucket, const RenderContext& c) {
  // Chunks are built lazily, so the entries change as they are drawn.
  const MapObjectList& all = *bucket.all;
  for (BackgroundRenderEntry& e : entries) {
    if (e.kind == BackgroundRenderEntry::Kind::Object) {
      renderMapObject(ctx, all[e.object], c, 0, &bucket);
      continue;
    }
    bool ready = true;
    // First the chunks in view are made ready, then they are drawn in a second loop. If one fails,
    // the whole band falls back to single objects, so none of them appears twice. Chunks already
    // built stay for a later frame.
    for (BackgroundChunk& chunk : e.chunks) {
      if (culled({chunk.x, chunk.y, chunk.x + chunk.w, chunk.y + chunk.h})) continue;
      if (!chunk.entry.ready && !buildChunk(chunk, bucket, c.currentMap)) {
        ready = false;
        break;
      }
    }
    if (!ready) {
      ++stats_.bandsDrawnByObject;
      for (uint32_t i = e.bandFirst; i < e.bandEnd; ++i) {
        // The band's index range may also contain objects that were not baked, and these are left
        // out here.
        if (isChunkableBackgroundObject(all[i])) renderMapObject(ctx, all[i], c, 0, &bucket);
      }
      continue;
    }
    for (BackgroundChunk& chunk : e.chunks) {
      if (culled({chunk.x, chunk.y, chunk.x + chunk.w, chunk.y + chunk.h})) continue;
      // Records the frame in which the chunk was last used.
      chunk.entry.lastTouchedAt = static_cast<double>(frameSerial_);
      // The pointer is used again in enforceChunkBudget, so the chunks must stay where they are
      // until then.
      drawnChunks_.push_back(&chunk.entry);
      ++stats_.chunksDrawn;
      if (snapping_) {
        drawSnapped(ctx, chunk.entry.canvas, 0, 0, chunk.w, chunk.h, chunk.x, chunk.y, chunk.w, chunk.h);
      } else {
        ctx.drawImage(chunk.entry.canvas, chunk.x, chunk.y);
      }
    }
  }
}

void RenderSystem::enforceChunkBudget() {
  // The budget is told which chunks this frame drew before it sees the full list.
  chunkBudget_.begin(drawnChunks_);
  size_t live = 0;
  double pixels = 0;
  chunks_.forEachChunk([&](BackgroundChunk& chunk) { chunkBudget_.track(&chunk.entry); });
  chunkBudget_.enforce(canvas_);
  // Counted after enforcing, because some canvases may have been released by then.
  chunks_.forEachChunk([&](BackgroundChunk& chunk) {
    if (chunk.entry.canvas) {
      ++live;
      // Multiplied as doubles, so large chunks cannot overflow an int.
      pixels += double(chunk.entry.width) * chunk.entry.height;
    }
  });
  stats_.liveChunkCanvases = live;
  stats_.liveChunkPixels = pixels;
}

void RenderSystem::prewarmVisibleBackgroundChunks(const RenderContext& c) {
  const MapObjectBucket* bucket = store_.bucket(c.currentMap);
  if (!bucket || !bucket->all) return;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  // Takes the camera from the context rather than from the members, which still hold the values of
  // the last frame drawn.
  const double left = std::floor(c.cameraX), top = std::floor(c.cameraY);
  const Rect view{left - 150, top - 150, left + c.width / zoom + 150, top + c.height / zoom + 150};
  for (BackgroundRenderEntry& e : chunks_.entries(c.currentMap, *bucket, canvas_)) {
    for (BackgroundChunk& chunk : e.chunks) {
      if (chunk.entry.ready || !Rect{chunk.x, chunk.y, chunk.x + chunk.w, chunk.y + chunk.h}.touches(view)) continue;
      // The result can be ignored: a chunk whose images have not arrived stays unbuilt and is
      // tried again when it is drawn.
      buildChunk(chunk, *bucket, c.currentMap);
    }
  }
}

// --- Screen space ---

void RenderSystem::renderLightingPass(CanvasContext ctx, const RenderContext& c) {
  visibleLights_.clear();
  const MapObjectBucket* bucket = store_.bucket(c.currentMap);
  const MapObject* settings = nullptr;
  if (bucket) {
    // Settings hidden by the view rules count as absent, and mapDarkness is then called with a
    // null pointer.
    if (bucket->lightingSettings && shouldRenderSunflowerTreeMapObject(*bucket->lightingSettings, &c)) {
      settings = &*bucket->lightingSettings;
    }
    const MapObjectList& lights = bucket->lights ? *bucket->lights : *emptyMapObjectList();
    for (const MapObject& light : lights) {
      // Lights without a radius, or hidden in the current view, are dropped before their flicker
      // and position are computed.
      if (light.lightRadius.value_or(0) <= 0 || !shouldRenderSunflowerTreeMapObject(light, &c)) continue;
      visibleLights_.push_back(computeLight(light, c.time));
    }
  }
  if (c.expeditionRunView) {
    for (const LightSpec& glow : expedition_.glowLights()) visibleLights_.push_back(glow);  // the guardian's glow
  }
  // On this map the parrot's totem adds a light of its own, and only if parrotTotemLight returns
  // one.
  if (c.currentMap == map_id::kEdenNight && c.expeditionRunView && c.expeditionRunView->parrotTotem) {
    if (const std::optional<MapObject> totem = parrotTotemLight(*c.expeditionRunView->parrotTotem))
      visibleLights_.push_back(computeLight(*totem, c.time));
  }
  const double darkness = mapDarkness(c.currentMap, settings);
  // The count stays 0 when the lighting pass reports that it drew nothing, since render has reset
  // the statistics.
  if (lighting_.render(ctx, c, visibleLights_, darkness)) stats_.lightsDrawn = static_cast<int>(visibleLights_.size());
}

void RenderSystem::renderInterfacePass(CanvasContext ctx, RenderContext& c) {
  players_.renderMultiplayerMessages(ctx, c);
  players_.renderQwiboutKillFeed(ctx, c);
  if (!c.hidePigeon) renderLocalChat(ctx, c);
  renderPopcornPointer(ctx, c);
  if (c.popcornCounter) {
    PopcornCounter::draw(ctx, *c.popcornCounter, c.width, c.desktopUiScale,
                         text_.remapFont(PopcornCounter::font(c.desktopUiScale)));
  }
  if (c.currentMap == map_id::kCastle) castlePanels_.renderScreen(ctx, c);
  if (c.currentMap == map_id::kNest && c.nestScene) {
    const NestSceneView& nest = *c.nestScene;
    const double zoom = c.zoom > 0 ? c.zoom : 1;
    // Works in world coordinates and may find no tree, in which case no pointer is drawn.
    if (const auto tree = nestPointerTree(nest, c.playerX, c.playerY, c.cameraX, c.cameraY, c.cameraX + c.width / zoom,
                                          c.cameraY + c.height / zoom)) {
      const NestTreeView& t = nest.trees[*tree];
      // Both ends are turned into screen pixels here, because the pointer is laid out against the
      // screen's edges.
      drawScreenEdgePointer(ctx, (c.playerX - c.cameraX) * zoom, (c.playerY - c.cameraY) * zoom,
                            (t.x - c.cameraX) * zoom, (t.y - c.cameraY) * zoom, "#a8c66c", "#6b4423", c.time, c);
    }
    nest_.drawBuildBar(ctx, c, nest, c.nestBuildBarPulse);
  }
  renderZoomBar(ctx, c);
}

void RenderSystem::renderLocalChat(CanvasContext ctx, const RenderContext& c) {
  if (!c.localChatMessage || c.localChatMessage->timer <= 0) return;
  const ChatBubble& m = *c.localChatMessage;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  const PigeonPose pose = PlayerRenderer::pigeonPose(c);
  // Uses the same, possibly floored, camera as the world transform, so the bubble does not jitter
  // against the bird.
  const double x = (c.playerX - camX_) * zoom;
  const double y = (pose.bodyY - PlayerRenderer::kChatRise - camY_) * zoom;
  // An emote wins over a text in the same message.
  if (!m.emote.empty()) {
    // The bubble reaches full size after an eighth of a second: at 0.05 s it is at 0.4.
    const double pop = std::clamp(m.elapsed * 8, 0.0, 1.0);
    players_.drawEmoteBubble(ctx, x, y, m.emote, PlayerRenderer::emoteBubbleSize(zoom), pop);
  } else if (!m.text.empty()) {
    players_.drawChatText(ctx, x, y, m.text);
  }
}

void RenderSystem::drawScreenEdgePointer(CanvasContext ctx, double fromX, double fromY, double toX, double toY,
                                         std::string_view fill, std::string_view outline, double t,
                                         const RenderContext& c) {
  const double dx = toX - fromX, dy = toY - fromY;
  const double len = std::hypot(dx, dy);
  // With both points in the same place there is no direction, and the division below would fail.
  if (len < 1e-6) return;
  const double ux = dx / len, uy = dy / len;
  const double inset = 34;
  const double left = inset, top = inset, right = c.width - inset, bottom = c.height - inset;
  // Where the ray from the bird leaves the inset screen.
  double k = INFINITY;
  // The nearest of the edges ahead sets the distance. From (400, 300) on an 800 × 600 screen,
  // straight to the right, it is 766 - 400 = 366. A component of zero is skipped, so there is no
  // division by it.
  if (ux > 0) k = std::min(k, (right - fromX) / ux);
  if (ux < 0) k = std::min(k, (left - fromX) / ux);
  if (uy > 0) k = std::min(k, (bottom - fromY) / uy);
  if (uy < 0) k = std::min(k, (top - fromY) / uy);
  // A negative distance means the start already lies beyond the inset edge, and the arrow is then
  // drawn at the start itself.
  if (!std::isfinite(k) || k < 0) k = 0;
  // From 0 to 4 pixels further out, well within the inset of 34.
  const double bob = 2 * (std::sin(6 * t) + 1);
  const double px = fromX + ux * (k + bob), py = fromY + uy * (k + bob);
  ctx.save();
  ctx.translate(std::round(px), std::round(py));
  ctx.rotate(std::atan2(uy, ux));
  auto shape = [&] {
    ctx.beginPath();
    ctx.moveTo(13, 0);
    ctx.lineTo(-8, -9);
    ctx.lineTo(-4, 0);
    ctx.lineTo(-8, 9);
    ctx.closePath();
  };
  // The path stays current through all three steps. The wide dark line comes first, the fill
  // covers its inner half, and the thin coloured outline is drawn on top.
  shape();
  ctx.setLineJoin(LineJoin::Round);
  ctx.setLineWidth(5);
  ctx.setStrokeStyle("#1a1c2c");
  ctx.stroke();
  ctx.setFillStyle(fill);
  ctx.fill();
  ctx.setLineWidth(2);
  ctx.setStrokeStyle(outline);
  ctx.stroke();
  ctx.restore();
}

void RenderSystem::renderPopcornPointer(CanvasContext ctx, const RenderContext& c) {
  // The pointer is for the mobile layout and the two meadow maps.
  if (!c.isMobileLayout || c.popcorns.empty()) return;
  if (c.currentMap != map_id::kMeadow && c.currentMap != map_id::kDesertMeadow) return;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  // Ten world pixels more on each side, so a kernel just past the edge still counts as seen.
  const double left = c.cameraX - 10, top = c.cameraY - 10;
  const double right = c.cameraX + c.width / zoom + 10, bottom = c.cameraY + c.height / zoom + 10;
  const RenderPopcorn* nearest = nullptr;
  double best = INFINITY;
  for (const RenderPopcorn& p : c.popcorns) {
    if (p.x >= left && p.x <= right && p.y >= top && p.y <= bottom) return;  // one is on screen
    const double d = std::hypot(p.x - c.playerX, p.y - c.playerY);
    if (d < best) {
      best = d;
      nearest = &p;
    }
  }
  if (!nearest) return;
  const double fromX = (c.playerX - c.cameraX) * zoom, fromY = (c.playerY - c.cameraY) * zoom;
  const double toX = (nearest->x - c.cameraX) * zoom, toY = (nearest->y - c.cameraY) * zoom;
  drawScreenEdgePointer(ctx, fromX, fromY, toX, toY, nearest->type == "golden" ? "#ffd166" : "#f2e8cf", "#e76f51",
                        c.time, c);
}

void RenderSystem::renderZoomBar(CanvasContext ctx, const RenderContext& c) {
  if (c.zoomBarAlpha <= 0.01) return;
  const double x = c.width - 20 - 8, top = std::round(c.height / 2 - 75);
  const double span = c.maxZoom - c.minZoom;
  // With equal limits there is nothing to divide by, and the knob rests at the bottom.
  const double f = span > 0 ? std::clamp((c.zoom - c.minZoom) / span, 0.0, 1.0) : 0;
  // The knob is 20 high on a track of 150, which leaves 130 to travel. With limits of 1 and 3, a
  // zoom of 2 puts it 65 below the top, and the largest zoom is at the top.
  const double knobY = top + 130 * (1 - f);
  ctx.save();
  ctx.setGlobalAlpha(std::clamp(c.zoomBarAlpha, 0.0, 1.0));
  ctx.setFillStyle("rgba(26, 28, 44, 0.7)");
  ctx.fillRect(x, top, 8, 150);
  ctx.setFillStyle("#ffffff");
  ctx.fillRect(x + 1, std::round(knobY), 6, 20);
  text_.setCanvasFont(ctx, "12px Tiny5");
  ctx.setTextAlign(TextAlign::Right);
  ctx.setTextBaseline(TextBaseline::Middle);
  text_.drawDirectCanvasOutlinedText(ctx, js::toFixed(c.zoom, 1) + "x", x - 6, knobY + 10, "#ffffff", "#1a1c2c", 3);
  ctx.restore();
}

void RenderSystem::renderWeather(CanvasContext ctx, const RenderContext& c) {
  // The three effects are painted one over another in this order, over the heads-up displays drawn
  // before.
  weather_.renderSandstorm(ctx, c);
  weather_.renderSnow(ctx, c);
  weather_.renderRain(ctx, c);
}

// --- Expedition ---

bool RenderSystem::isDepthSortedRun(const RenderContext& c) const {
  // Secret rooms use the ordinary order even during a run, and so does a floor while its intro
  // hides the actors.
  return c.expeditionRunView && isExpeditionFloorMap(c.currentMap) && !isSecretRoomMap(c.currentMap) &&
         !c.hideExpeditionPlayerActorsAndCombatUi;
}

void RenderSystem::renderExpeditionActors(CanvasContext ctx, RenderContext& c) {
  const int map = c.currentMap;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  // Comes first, to give the expedition renderer this frame's time step and the bare view before
  // its drawing calls.
  expedition_.prepare(c, actualRenderDt_, {camX_, camY_, camX_ + c.width / zoom, camY_ + c.height / zoom});
  expedition_.renderAggroCircle(ctx, c);
  const ParrotTotemView* totem = c.expeditionRunView && c.expeditionRunView->parrotTotem ? &*c.expeditionRunView->parrotTotem : nullptr;
  beginSection(c, "Expedition.Actors");
  ExpeditionRenderer::WorldHooks hooks;
  // The expedition renderer calls these back with its own depth ranges. They capture locals by
  // reference and must not be used after this method returns.
  hooks.drawScenery = [&](double minY, double maxY) { renderMapObjects(ctx, minY, maxY, map, "ysort", c); };
  hooks.drawPlayer = [&] {
    // The rod goes under the bird, as in renderWorldActors.
    if (c.fishingHudView) fishingHud_.renderRod(ctx, c, *c.fishingHudView);
    players_.drawPigeon(ctx, c);
  };
  if (totem) hooks.drawTotem = [&] { drawParrotTotem(ctx, *totem, images_, text_); };
  expedition_.renderDepthSortedWorld(ctx, c, hooks);
  if (totem) drawParrotTotemOverlay(ctx, *totem, images_, text_);
  seagulls_.drawAssignedExpeditionSeagulls(ctx, c);
  endSection(c, "Expedition.Actors");
  // renderWorldActors returns early and renderObservation skips its own call on such a run, so the
  // foreground has to be drawn here.
  renderMapObjects(ctx, -INFINITY, INFINITY, map, "foreground", c);
}

void RenderSystem::renderExpeditionHud(CanvasContext ctx, RenderContext& c) {
  if (!c.expeditionHudView) return;
  beginSection(c, "Expedition.HUD");
  expedition_.renderHud(ctx, c);
  // The floor wheel and the skill-point flights are drawn here, by their own renderers.
  endSection(c, "Expedition.HUD");
}

}  // namespace qwib
