// The game's ambience: the desert sandstorm's rules on their step, the particle list and the
// creatures on theirs, the sheets the spawners draw from, and what the renderer reads of them.
#include <cmath>
#include <memory>
#include <string>

#include "game/ambience/ambient_creatures.h"
#include "game/ambience/ambient_particles.h"
#include "game/ambience/castle_spiders.h"
#include "game/ambience/desert_sandstorm.h"
#include "game/ambience/nest_weather.h"
#include "game/browser/browser.h"
#include "game/browser/images.h"
#include "game/browser/media.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/main_loop.h"
#include "game/core/update_step_table.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/expedition/expedition_combat.h"
#include "game/field/station_status.h"
#include "game/i18n/localization.h"
#include "game/expedition/expedition_manager.h"
#include "game/nest/nest_manager.h"
#include "game/render/nest_scene_view.h"
#include "game/render/render_context.h"
#include "game/world/map_object_collision_resolver.h"
#include "game/world/map_object_views.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The ambience's sheets (tools/spritebuild: assets/sprites/ambience.sprite).
constexpr const char* kDesertWindUrls[] = {"assets/effects/desert-wind-1.png", "assets/effects/desert-wind-2.png"};
constexpr int kDesertWindFrames = 12;
constexpr const char* kNestWindUrl = "assets/effects/nest-wind.png";
constexpr int kNestWindFrames = 6;
constexpr const char* kNestLeavesUrl = "assets/effects/nest-leaves.png";
// Side of one leaf cell in pixels. The leaf sheet has no fixed frame count here:
// refreshAmbientSprites divides the sheet's width by this, so a sheet 512 wide gives 8 columns.
constexpr int kNestLeafCell = 64;
constexpr const char* kSiloSailsUrl = "assets/effects/silo-sails.png";
constexpr const char* kBeeUrl = "assets/effects/bee.png";
constexpr const char* kSpiderUrl = "assets/effects/castle-spider.png";
constexpr const char* kParrotHitUrl = "assets/effects/parrot-hit.png";  // 8 frames of 32 x 32
constexpr int kParrotHitFrames = 8;
constexpr const char* kStormChainUrl = "assets/effects/storm-chain.png";  // 6 frames of 96 x 96
constexpr int kStormChainFrames = 6;

}  // namespace

// Holds what the ambience keeps between steps. Members are built in declaration order and nest is
// constructed with particles, so particles must stay declared above nest. The struct also owns the
// two step objects that createAmbience hands to the step table.
struct Game::GameAmbience {
  explicit GameAmbience(Random& random)
      : particles(random), creatures(random), nest(random, particles), spiders(random) {}
  std::unique_ptr<DesertSandstorm> sandstorm;
  AmbientParticles particles;
  AmbientCreatures creatures;
  NestWeather nest;
  CastleSpiders spiders;
  AmbientFrame frame;
  std::unique_ptr<FunctionStep> sandstormStep, ambienceStep;
  // The sheets asked for, and whether each is settled (loaded or failed).
  std::vector<ImageId> desertWinds;
  ImageId nestWind, nestLeaves, siloSails, parrotHit, stormChain, bee, spider;
  // Becomes true once the five sheets polled by refreshAmbientSprites have each loaded or failed,
  // which ends the polling. The bee, spider and silo sheets are outside it and are asked for by
  // the view fillers.
  bool spritesSettled = false;
  // The nest's mature trees, kept while the forest's revision stands.
  std::vector<NestTreeSpot> trees;
  // Starts at the largest value so that the first comparison with the nest's revision differs and
  // the tree list gets filled.
  uint64_t treesRevision = ~0ull;
  // A size no world has, so the first updateAmbience finds a mismatch and spawns the creatures.
  double spawnedWidth = -1, spawnedHeight = -1;
  std::string spawnedView;
};

void Game::GameAmbienceDeleter::operator()(GameAmbience* ambience) const { delete ambience; }

// Builds the ambience and gives the sandstorm its rules' inputs as closures. They read the game
// when called, so a map change or a new upgrade is seen without rewiring. The sandstorm draws from
// the same random_ as the particles and creatures, so an extra draw in one shifts the numbers the
// others get.
void Game::createAmbience() {
  ambience_.reset(new GameAmbience(random_));
  DesertSandstorm::Host host;
  host.timers = [this] {
    return DesertSandstorm::Timers{state_.desertSandstormTimeRemaining, state_.desertSandstormCooldownRemaining};
  };
  host.owns = [this](std::string_view id) { return hasSunflowerUpgrade(id); };
  host.currentMap = [this] { return currentMap; };
  host.random = [this] { return random_.next(); };
  host.desertPopcorns = [this]() -> std::vector<Popcorn>* {
    // Null until the popcorn collector exists. Otherwise it is the desert meadow's bucket,
    // whichever map the player is on.
    return popcorn_ ? &popcorn_->system().getBucket(map_id::kDesertMeadow) : nullptr;
  };
  host.requestSave = [this] { requestSave(); };
  ambience_->sandstorm = std::make_unique<DesertSandstorm>(std::move(host));
  ambience_->sandstormStep = std::make_unique<FunctionStep>([this](double dt) {
    updateDesertSandstorm(dt);
    return true;
  });
  ambience_->ambienceStep = std::make_unique<FunctionStep>([this](double dt) {
    updateAmbience(dt);
    return true;
  });
  // The step ids do not name what runs here: the particles and creatures are registered under
  // Grass, the sandstorm's rules under CompanionPickupRadius. Moving either id in the table moves
  // these updates too.
  steps_->add(UpdateStepId::Grass, *ambience_->ambienceStep);
  steps_->add(UpdateStepId::CompanionPickupRadius, *ambience_->sandstormStep);
}

bool Game::isDesertSandstormActive() const { return ambience_ && ambience_->sandstorm->isActive(); }

// Before createAmbience the storm reads as inactive with alpha 0, so callers need no check of
// their own.
double Game::getDesertSandstormVisualAlpha() const { return ambience_ ? ambience_->sandstorm->visualAlpha() : 0; }

void Game::startDesertSandstorm() {
  if (ambience_) ambience_->sandstorm->start();
}

void Game::updateDesertSandstorm(double dt) {
  if (ambience_) ambience_->sandstorm->update(dt);
}

// Two maps depend on more than their id: the sunflower field shows the wind with the "desert" view
// chosen, and floor 3 during an expedition run. Other maps are answered by mapShowsDesertWind.
bool Game::shouldUseDesertWindEffect() const {
  if (currentMap == map_id::kSunflowerField) return state_.sunflowerTreeView == "desert";
  if (currentMap == map_id::kFloor3) return expedition_ && expedition_->isInRun();
  return mapShowsDesertWind(currentMap);
}

// This and the next two accessors dereference ambience_ directly, so createAmbience must have run
// before they are called.
AmbientParticles& Game::ambientParticles() { return ambience_->particles; }

const AmbientCreatures& Game::ambientCreatures() const { return ambience_->creatures; }

const std::vector<CastleSpider>& Game::castleSpiders() const { return ambience_->spiders.spiders; }

// Refills the one shared frame from the current map, camera and world size and returns a reference
// to it. The next call overwrites the same object, so a caller that needs the values later must
// copy them.
const AmbientFrame& Game::ambientFrame() {
  AmbientFrame& f = ambience_->frame;
  f.map = currentMap;
  f.worldWidth = worldWidth;
  f.worldHeight = worldHeight;
  // A zoom of zero or less counts as 1, which keeps the divisions below finite. The view is in
  // world units: a screen 1920 wide at zoom 2 covers 960.
  const double z = zoom > 0 ? zoom : 1;
  f.view = {cameraX, cameraY, screenWidth / z, screenHeight / z};
  f.desertWindApplies = shouldUseDesertWindEffect();
  f.desertWindOnField = currentMap == map_id::kSunflowerField;
  f.arena = {0, 0, worldWidth, worldHeight};
  return f;
}

void Game::spawnPlatformParticle(double x, double y, std::string_view color, double life) {
  if (ambience_) ambience_->particles.spawnRisingSparkle(x, y, color, life, currentMap);
}

void Game::spawnAmbientCreatures() {
  if (!ambience_) return;
  GameAmbience& a = *ambience_;
  a.creatures.spawnAmbientCreatures(currentMap, worldWidth, worldHeight, state_.sunflowerTreeView == "archivist");
  // The size and view used for this spawn are remembered, and updateAmbience compares them with
  // the present ones to decide on a respawn. Skipping this would respawn the creatures on each
  // step.
  a.spawnedWidth = worldWidth;
  a.spawnedHeight = worldHeight;
  a.spawnedView = state_.sunflowerTreeView;
  // Spiders belong to the castle; clearing them elsewhere keeps a list from an earlier castle
  // visit from being drawn on another map.
  if (currentMap == map_id::kCastle) a.spiders.spawn(worldWidth);
  else a.spiders.clear();
}

// Polls the sheets and rebuilds the particle system's strips until they are settled. The caller
// must have checked ambience_ first, as this dereferences it at once.
void Game::refreshAmbientSprites() {
  GameAmbience& a = *ambience_;
  Images* images = browser_.images;
  if (!images || a.spritesSettled) return;
  // Asked for once, on the first step that needs them; the spawners spawn nothing until then.
  if (a.desertWinds.empty()) {
    for (const char* url : kDesertWindUrls) a.desertWinds.push_back(images->load(url, {}));
    a.nestWind = images->load(kNestWindUrl, {});
    a.nestLeaves = images->load(kNestLeavesUrl, {});
    a.parrotHit = images->load(kParrotHitUrl, {});
    a.stormChain = images->load(kStormChainUrl, {});
  }
  AmbientSprites& s = a.particles.sprites;
  bool settled = true;
  // Turns a sheet into a strip, or into nothing while it is not loaded. A failed sheet gives no
  // strip but still counts as settled, so a missing image does not keep the polling going.
  const auto strip = [&](ImageId id, int columns, int rows, int cell) -> std::optional<AmbientStrip> {
    const ImageInfo info = images->info(id);
    if (info.state != ImageState::Loaded && info.state != ImageState::Failed) settled = false;
    if (info.state != ImageState::Loaded) return std::nullopt;
    // A cell size overrides the columns passed in, which is why the leaf sheet can pass 1.
    if (cell > 0) columns = info.width / cell;
    return AmbientStrip::of(id, info.width, info.height, columns, rows);
  };
  // The list is rebuilt on each poll; without the clear, a wind sheet already loaded would be
  // added again while another is still pending.
  s.desertWinds.clear();
  for (ImageId id : a.desertWinds)
    if (auto w = strip(id, kDesertWindFrames, 1, 0)) s.desertWinds.push_back(*w);
  s.nestWind = strip(a.nestWind, kNestWindFrames, 1, 0);
  s.nestLeaf = strip(a.nestLeaves, 1, 1, kNestLeafCell);
  s.parrotHit = strip(a.parrotHit, kParrotHitFrames, 1, 0);
  s.stormChain = strip(a.stormChain, kStormChainFrames, 1, 0);
  a.spritesSettled = settled;
}

void Game::updateAmbience(double dt) {
  if (!ambience_) return;
  GameAmbience& a = *ambience_;
  // In the background the effects are a backlog nobody sees: they go, and nothing spawns.
  if (browser_.media && browser_.media->documentHidden()) {
    a.particles.clear();
    a.nest.reset();
    // Returns before the creatures and spiders move, so they stay where they are and carry on from
    // there when the page is shown again.
    return;
  }
  refreshAmbientSprites();
  const AmbientFrame& f = ambientFrame();
  // Respawns when the map, either world dimension or the sunflower view differs from the last
  // spawn, so a field that grows gets creatures spread over its new size.
  if (a.creatures.lastAmbientSpawnMap != currentMap || a.spawnedWidth != worldWidth ||
      a.spawnedHeight != worldHeight || a.spawnedView != state_.sunflowerTreeView) {
    spawnAmbientCreatures();
  }
  if (currentMap == map_id::kNest) {
    NestManager* nest = nestManager();
    if (nest && nest->renderableTreeRevision() != a.treesRevision) {
      // Rebuilt only when the nest's revision has moved. Trees that are young, felled or without
      // hit points are left out. The list survives leaving the nest and is reused on return if the
      // revision is the same.
      a.trees.clear();
      for (const NestRenderTree& t : nest->getRenderableForestTrees())
        if (t.mature && !t.felled && t.hp > 0) a.trees.push_back({t.x, t.y});
      a.treesRevision = nest->renderableTreeRevision();
    }
  }
  a.nest.update(dt, f, false, a.trees);
  a.particles.updateDesertWind(dt, f);
  a.particles.updateQwiboutFog(dt, f);
  a.particles.update(dt, f);
  a.creatures.update(dt, loop_ ? loop_->time() : 0, worldWidth, worldHeight,
                     {state_.player.x, state_.player.y, motion.flyHeight});
  if (currentMap == map_id::kCastle && !a.spiders.spiders.empty()) {
    // The spider's position and speed go into a temporary collision entity, but only the position
    // is copied back: a speed changed by the resolver is dropped, and the returned flag tells the
    // spider update that it was pushed. Without map views nothing collides.
    a.spiders.update(dt, worldWidth, [this](CastleSpider& s) {
      if (!mapViews_) return false;
      CollisionEntity e{s.x, s.y, s.vx, s.vy};
      const bool pushed = mapViews_->resolveEntityCollision(e, CastleSpiders::kWidth, CastleSpiders::kHeight);
      s.x = e.x;
      s.y = e.y;
      return pushed;
    });
  }
}

// Hands the renderer pointers to the live lists, not copies, so they hold only while ambience_
// does. The two sandstorm fields are set first because they have valid values even without an
// ambience.
void Game::fillAmbienceView(RenderContext& c) {
  c.isDesertSandstormActive = isDesertSandstormActive();
  c.desertSandstormAlpha = getDesertSandstormVisualAlpha();
  if (!ambience_) return;
  c.particles = &ambience_->particles.particles;
  c.butterflies = &ambience_->creatures.butterflies;
  c.dustMotes = &ambience_->creatures.dustMotes;
  c.sunflowers = &ambience_->creatures.sunflowers;
  c.sunflowersRevision = ambience_->creatures.sunflowerRevision;
  c.spiders = &ambience_->spiders.spiders;
  if (currentMap == map_id::kCastle && browser_.images) {
    // Loaded on the first castle frame that has images; the stored id keeps later frames from
    // asking again.
    if (!ambience_->spider) ambience_->spider = browser_.images->load(kSpiderUrl, {});
    c.spiderSprite = ambience_->spider;
  }
}

}  // namespace qwib

namespace qwib {

bool GameEconomyHost::sandstormActive() const { return game_.isDesertSandstormActive(); }

double GameFieldHost::roll() { return game_.random().next(); }

void GameFieldHost::platformParticle(double x, double y, std::string_view color, double life) {
  game_.spawnPlatformParticle(x, y, color, life);
}

}  // namespace qwib

namespace qwib {

// The time and the player's position are filled before the early return, so they are set even when
// there are no images. Bee and silo sheets are loaded when a building first needs them: either
// field brings the bee, the silo its sails.
void Game::fillNestSceneAmbience(NestSceneView& view) {
  view.time = loop_ ? loop_->time() : 0;
  view.birdX = state_.player.x;
  view.birdY = state_.player.y;
  view.birdFlyHeight = motion.flyHeight;
  if (!ambience_ || !browser_.images) return;
  GameAmbience& a = *ambience_;
  if (view.buildings.cornfield || view.buildings.sunflowerField) {
    if (!a.bee) a.bee = browser_.images->load(kBeeUrl, {});
    view.bee = a.bee;
  }
  if (!view.buildings.grainSilo) return;
  if (!a.siloSails) a.siloSails = browser_.images->load(kSiloSailsUrl, {});
  view.siloSails = a.siloSails;
}

}  // namespace qwib

namespace qwib {

// Both hooks test ambience_ when they fire, so they can be connected before createAmbience has
// run.
void Game::connectAmbienceToCombat(ExpeditionCombatHost& host) {
  host.onParrotHit = [this](double x, double y) {
    if (!ambience_) return;
    // A hit can come before the next ambience step, so the sheets are brought up to date here as
    // well; once they are settled the call returns at once.
    refreshAmbientSprites();
    ambience_->particles.spawnExpeditionParrotHitEffect(x, y, ambientFrame());
  };
  host.onStormChainHit = [this](double x, double y) {
    if (!ambience_) return;
    refreshAmbientSprites();
    ambience_->particles.spawnExpeditionStormChainEffect(x, y, ambientFrame());
  };
}

}  // namespace qwib

namespace qwib {

void Game::fillSandstormStationStatus(StationStatusFacts& status) {
  // Reads the saved cooldown each time it is called, so the station shows the running value and
  // not the one at wiring time.
  status.sandstormSeconds = [this] { return state_.desertSandstormCooldownRemaining; };
  status.sandstormReadyText = [] { return translateText("misc.sandstormReady"); };
}

}  // namespace qwib

namespace qwib {

// The start screen's lighter update: the creatures move, while particles, nest weather and spiders
// stand still. A respawn follows a map change alone, not a change of size or view as in
// updateAmbience.
void Game::updateStartScreenScenery(double dt) {
  if (!ambience_) return;
  GameAmbience& a = *ambience_;
  if (a.creatures.lastAmbientSpawnMap != currentMap) spawnAmbientCreatures();
  a.creatures.update(dt, loop_ ? loop_->time() : 0, worldWidth, worldHeight,
                     {state_.player.x, state_.player.y, motion.flyHeight}, true);
}

}  // namespace qwib
