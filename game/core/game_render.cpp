// The drawn frame: the camera, the one reused render record, the renderer's
// frame and the profiler's overlay.
#include <algorithm>

#include "game/cosmetics/hat_rules.h"
#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/browser/canvas2d.h"
#include "game/companions/sparrow_flock.h"
#include "game/core/game.h"
#include "game/core/game_world_host.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/mine/mine_load.h"
#include "game/render/game_assets.h"
#include "game/render/render_system.h"
#include "game/ui/game_messages.h"
#include "game/world/initial_map_data.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// In place: the texts keep their buffers from frame to frame.
void fillRenderStateView(RenderStateView& v, const GameState& s) {
  v.evolutionCount = s.evolutionCount;
  // find() on a value that is not an object finds nothing.
  v.nestTier = s.nest.tier;
  v.sunflowerTreeView = s.sunflowerTreeView;
  v.floorOneMineEntranceOpened = s.floorOneMineEntranceOpened;
  v.mineArea = mineHighestArea(s.mine);
  v.dungeonFogAlpha = s.dungeonFogAlpha;
  auto quality = s.settings.find("bridgeQuality");
  // A missing setting, or one that is not a string, falls back to "balanced". The type test has to
  // come before get, which throws on a JSON value of another type.
  v.bridgeQuality = quality != s.settings.end() && quality->is_string() ? quality->get<std::string>() : "balanced";
  v.pigeonTint = pigeonTintFrom(s.player.customization);
}

}  // namespace

// The live position goes in together with the clock and the map; the point that comes back is for
// drawing and leaves the stored player position unchanged.
Vec2 Game::getPlayerRenderPosition(double nowMs) {
  return playerDraw_.at(nowMs, currentMap, {state_.player.x, state_.player.y});
}

// Built on the first call that finds both a canvas and its id, and null until then. The images and
// map objects are dereferenced while building, so they must exist by that time.
RenderSystem* Game::renderSystem() {
  if (!renderSystem_ && canvas2d_ && canvasId_) {
    renderSystem_ =
        std::make_unique<RenderSystem>(RenderServices{*canvas2d_, canvasId_, *browser_.images, *mapObjects_,
                                                      browser_.timers, &profiler_, worldHost_.get(), &mapData()});
  }
  return renderSystem_.get();
}

void Game::resizeRenderer(int canvasWidth, int canvasHeight) {
  // Before there is a canvas this is null and the resize is dropped. Otherwise this call may
  // itself create the renderer.
  if (RenderSystem* renderer = renderSystem()) {
    renderer->resize(canvasWidth, canvasHeight, worldWidth, worldHeight);
    renderedMap_ = -1;  // the background is drawn for a view size
  }
}

// Refills one long-lived record, so a field that is not assigned here keeps its value from the
// previous frame. Optional parts must be cleared or reset explicitly, as the popcorn, the sparrows
// and the chat line are.
void Game::fillRenderContext(RenderContext& c, const Vec2& drawn) {
  c.width = screenWidth;
  c.height = screenHeight;
  c.zoom = zoom;
  c.zoomTransitionActive = isWheelZoomAnimating();
  c.zoomBarAlpha = zoomBarAlpha;
  c.minZoom = minZoom;
  // Keeps the range from turning over: if minZoom is above MAX_ZOOM, both ends become minZoom.
  c.maxZoom = std::max(minZoom, MAX_ZOOM);
  c.desktopUiScale = desktopUiScale;
  c.renderScale = canvasRenderScale;
  c.cameraX = cameraX;
  c.cameraY = cameraY;
  c.currentMap = currentMap;
  // The map is tested first, so the question about breaking the entrance is asked only in that
  // room.
  c.floorOneMineEntranceBreakAvailable = currentMap == map_id::kSecretRoom1 && canBreakFloorOneMineEntrance();
  c.isMobileLayout = mobileLayout_;
  c.multiplayerMessages = messages_->list();

  c.time = loop_->time();
  c.frame = loop_->frame();
  // The state view is created in the first frame and reused afterwards, which lets its strings
  // keep their storage.
  fillRenderStateView(c.state ? *c.state : c.state.emplace(), state_);
  c.state->wornHat = wornHatId();
  // Must follow the line above, since the hue is looked up for the hat id just stored.
  c.state->wornHatHue = hatHue(state_.player.customization, c.state->wornHat);

  // Emptied before the map test, so a map without popcorn shows neither kernels nor a counter left
  // over from the last one.
  c.popcorns.clear();
  c.popcornCounter.reset();
  if (isPopcornMap(currentMap)) {
    for (const Popcorn& p : popcorn_->system().getBucket(currentMap))
      c.popcorns.push_back(RenderPopcorn{p.id, p.x, p.y, p.type, p.isCaramelizedGolden});
    const bool echoLocked = currentMap == map_id::kEchoField && !hasSunflowerUpgrade("d_unlock_archivist_tree");
    // The count is the number of kernels just copied, so the counter agrees with what this frame
    // draws.
    c.popcornCounter = PopcornCounter::shown(static_cast<double>(c.popcorns.size()),
                                             popcorn_->rules().getMaxPopcorn(currentMap), echoLocked);
  }
  fillCollaredDoveView(c);
  fillQwibsmithView(c);
  fillRedPandaView(c);
  fillSeagullView(c);

  // The drawn position, not the one in the state, so the pigeon matches the camera computed from
  // the same frame.
  c.playerX = drawn.x;
  c.playerY = drawn.y;
  c.flyHeight = motion.flyHeight;
  c.facingRight = motion.facingRight;
  c.animFrame = motion.animFrame;
  c.currentAnim = motion.currentAnim;
  c.hidePigeon = false;
  c.movementMode = input_.movementMode();
  c.clickTargetX = input_.clickTargetX();
  c.clickTargetY = input_.clickTargetY();
  c.mouseX = input_.mouseX();
  c.mouseY = input_.mouseY();
  c.isMouseDown = input_.mouseDown();
  c.spriteSheet = assets_->sheet("spriteSheet");
  c.spriteLoaded = static_cast<bool>(c.spriteSheet);
  c.sparrows.clear();
  if (currentMap == map_id::kMeadow && sparrow_->isUnlocked()) {
    c.sparrowSprite = assets_->sheet("sparrowSprite");
    for (const ActiveSparrow& b : sparrow_->activeSparrows()) {
      // Anything other than flying or pecking is drawn as idle.
      const RenderSparrow::Pose pose = b.state == ActiveSparrow::State::Fly    ? RenderSparrow::Pose::Fly
                                       : b.state == ActiveSparrow::State::Peck ? RenderSparrow::Pose::Peck
                                                                               : RenderSparrow::Pose::Idle;
      c.sparrows.push_back({b.x, b.y, b.flyHeight, pose, b.facingRight});
    }
  }

  c.monsterSprite = monsterSprite;
  c.monsterAnim.row = monsterAnim.row;
  c.monsterAnim.frame = monsterAnim.frame;
  c.isMonsterEvolving = isMonsterEvolving;
  c.hasTalkedToMonster = state_.hasTalkedToMonster;
  if (const auto& line = pigeonSpeech_.line())
    c.localChatMessage = ChatBubble{line->text, {}, line->timer, line->elapsed};
  else
    c.localChatMessage.reset();
  fillSunflowerFieldContext(c);
  fillMineTreasureStationsContext(c);
  fillEchoFieldView(c);
  fillCastlePanels(c);
  fillCastleKidnappedPanel(c);
  fillNestScene(c);
  fillExpeditionDrawing(c);
  fillSacrificeRoomView(c);
  fillFishingHudView(c);
  fillAquariumScene(c);
  fillWorkshopView(c);
  fillMineHandView(c);
  fillFishMarketPenguinsView(c);
  fillParrotReqwibRoomView(c);
  fillMineJourneyView(c);
  fillAmbienceView(c);
}

// The order carries the frame: camera, then the record, then a background if needed, then the
// scene, and the profiler's overlay on top before the flush.
void Game::render() {
  // Drawing a second frame means the first is on screen: sound files and the sheets no first frame
  // draws may load from now on.
  if (loop_->frame() >= 2) {
    soundManager_->releaseFileLoads();
    if (assets_) assets_->loadLate();
  }
  // The file loads above are released even when there is no canvas. Past this test renderSystem()
  // can build its renderer, which is why the pointer is used below without another check.
  if (!canvas2d_ || !canvasId_) return;
  RenderSystem* renderer = renderSystem();
  // The record copies the camera, so the camera update and the three shakes have to run before it
  // is filled; later changes would miss this frame.
  const Vec2 drawn = updateCameraForFrame();
  addParrotReqwibRitualShake();
  addMineEntranceShake();
  addMineCollapseShake();

  profiler_.beginSection("RenderContext");
  fillRenderContext(renderContextScratch_, drawn);
  profiler_.endSection("RenderContext");

  // The background is redone only after a map change or a resize, which sets renderedMap_ to -1.
  // Its size is in world units: a 1200 wide screen at zoom 2 covers 600.
  if (renderedMap_ != currentMap) {
    renderer->generateBackground(currentMap, screenWidth / zoom, screenHeight / zoom, worldWidth, worldHeight);
    renderedMap_ = currentMap;
  }
  profiler_.beginSection("Canvas");
  renderer->render(renderContextScratch_);
  renderExpeditionFlowOverlay();
  profiler_.endSection("Canvas");

  CanvasContext ctx = canvas2d_->context(canvasId_);
  const CanvasSize size = canvas2d_->size(canvasId_);
  // Back to the identity transform, so the overlay is placed in canvas pixels whatever zoom or
  // shift the scene's drawing left behind.
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  profiler_.render(ctx, size.width, size.height);
  canvas2d_->flush();
}

}  // namespace qwib
