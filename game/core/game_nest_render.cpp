// The nest as the game shows it: the scene view filled from the nest manager each frame
// (trees, boxes, buildings, construction effects, smoke, flights and the build bar), the
// sawmill's walls, the great nest's entry and the twig room's way out, and the castle's
// kidnapped panel.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/audio/sound_manager.h"
#include "game/core/game.h"
#include "game/core/game_world_host.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/nest/nest_effects.h"
#include "game/nest/nest_manager.h"
#include "game/nest/nest_rules.h"
#include "game/render/game_assets.h"
#include "game/render/nest_scene_layout.h"
#include "game/render/render_context.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// A construction effect with its start on the game clock.
struct GameNestSceneEffect {
  // Its elapsed time is not kept here; fillNestScene works it out on the copy it passes to the
  // scene.
  NestEffectView view;
  double startedAt = 0;
};

constexpr double kNestSparkleSeconds = 1.2;
constexpr double kNestBuildSeconds = 1.4;
constexpr double kNestTierUpSeconds = 1.6;
// The great nest's entry (world px before the widening shift) and the twig room's way out.
constexpr double kNestEntryX = 528, kNestEntryHalfWidth = 56, kNestEntryTop = 140, kNestEntryBottom = 216;
constexpr double kTwigRoomExitStrip = 96;

NestBoxKind gameNestBoxKind(const NestTreeBox& box) {
  // Tested first, so a box that is both quadruple and specialized is shown as Quad.
  if (box.quadruple()) return NestBoxKind::Quad;
  return box.specialized ? NestBoxKind::Double : NestBoxKind::Plain;
}

NestTreeView gameNestTreeView(const NestRenderTree& t) {
  NestTreeView v;
  v.x = t.x;
  v.y = t.y;
  // A tree with no growth time counts as fully grown, which also avoids dividing by zero.
  // Otherwise 30 of 120 seconds gives 0.25.
  v.ageRatio = t.growthSeconds > 0 ? t.age / t.growthSeconds : 1;
  v.hp = t.hp;
  v.maxHp = t.maxHp;
  v.collapseTimer = t.collapseTimer.value_or(0);
  v.chopPulse = t.chopPulse;
  v.slashAngle = t.slashAngle.value_or(0);
  return v;
}

Vec2 gameNestFieldFoot(const std::string& id) {
  if (id == "cornfield") return nest_place::kCornfield;
  if (id == "sunflowerField") return nest_place::kSunflowerField;
  // Any other id ends up at the grain silo's place.
  return nest_place::kGrainSilo;
}

}  // namespace

// Kept between frames because the tree list is rebuilt only on a new revision and running effects
// outlast a frame. The render context points into view, so this object must live while that
// context is used.
struct Game::GameNestScene {
  NestSceneView view;
  uint64_t treeRevision = 0;
  std::vector<GameNestSceneEffect> effects;
};

void Game::GameNestSceneDeleter::operator()(GameNestScene* scene) const { delete scene; }

// Fills the view for one frame. Trees and boxes are reused until the manager's revision moves on,
// while effects, smoke, flights and the bar are written again on each call.
void Game::fillNestScene(RenderContext& c) {
  // Cleared first, so each early return leaves the renderer without a nest scene instead of last
  // frame's.
  c.nestScene = nullptr;
  NestManager* nest = nestManager();
  if (!nest) return;
  if (currentMap != map_id::kNest) {
    // What was built while the nest was not shown does not play on the next arrival.
    nest->consumeConstructionSpawnEffectSlots();
    nest->consumeFieldConstructionEffects();
    nest->consumeTierUpEffectTiers();
    nest->consumeGrainSiloConstructionEffect();
    // Effects already running are dropped as well, not only those still waiting in the manager.
    if (nestScene_) nestScene_->effects.clear();
    return;
  }
  if (!nestScene_) nestScene_.reset(new GameNestScene());
  GameNestScene& s = *nestScene_;
  NestSceneView& v = s.view;
  const NestState& record = nest->record();
  const double now = loop_ ? time() : 0;

  v.sheet = assets_ ? assets_->sheet("nestSceneSprite") : ImageId{};
  // Boxes are refreshed under the same revision as the trees, so a change to a box has to raise it
  // to become visible.
  if (nest->renderableTreeRevision() != s.treeRevision) {
    s.treeRevision = nest->renderableTreeRevision();
    const std::vector<NestRenderTree>& trees = nest->getRenderableForestTrees();
    v.trees.clear();
    v.activeTree = -1;
    const std::string_view active = nest->activeTreeId();
    for (const NestRenderTree& t : trees) {
      // The index is taken before the push, so it is the place this tree is about to get. It stays
      // -1 when no tree is active or the active one is not in the list.
      if (!active.empty() && t.id == active) v.activeTree = static_cast<int>(v.trees.size());
      v.trees.push_back(gameNestTreeView(t));
    }
    v.boxes.clear();
    for (const NestTreeBox& box : record.cultivation.treeBoxes)
      v.boxes.push_back({static_cast<int>(box.slotIndex), gameNestBoxKind(box)});
  }

  const NestSpecialUpgrades& special = record.cultivation.specialUpgrades;
  const NestRiversideUpgrades& river = record.riverside.upgrades;
  v.fertilizer = special.fertilizer;
  v.specializedFertilizer = special.specializedFertilizer;
  v.buildings.grainSilo = special.grainSilo;
  v.buildings.grainSiloMultiplier = nest->getGrainSiloMultiplier();
  v.buildings.cornfield = special.cornfield;
  v.buildings.sunflowerField = special.sunflowerField;
  v.buildings.lumberyard = river.lumberyard > 0;
  v.buildings.compost = river.compost > 0;
  v.buildings.pollinator = river.pollinator > 0;
  // Brought to a whole number from 0 to 4: 2.7 becomes 2, 9 becomes 4 and -1 becomes 0.
  v.buildings.grove = static_cast<int>(std::clamp(std::floor(river.grove), 0.0, 4.0));
  v.buildings.nursery = river.nursery > 0;
  fillNestSceneAmbience(v);

  // The manager hands each new construction over once; they run on the game clock.
  auto add = [&](NestEffectKind kind, Vec2 at, double duration) {
    GameNestSceneEffect e;
    e.view.kind = kind;
    e.view.x = at.x;
    e.view.y = at.y;
    e.view.duration = duration;
    e.startedAt = now;
    s.effects.push_back(e);
  };
  // Consuming empties the manager's list, so a slot sparkles once and not again on the next frame.
  for (int slot : nest->consumeConstructionSpawnEffectSlots()) {
    const NestPoint p = nestBoxSlotPosition(slot);
    add(NestEffectKind::Sparkle, {p.x, p.y}, kNestSparkleSeconds);
  }
  for (const std::string& id : nest->consumeFieldConstructionEffects())
    add(NestEffectKind::Build, gameNestFieldFoot(id), kNestBuildSeconds);
  if (nest->consumeGrainSiloConstructionEffect()) add(NestEffectKind::Build, nest_place::kGrainSilo, kNestBuildSeconds);
  for (int tier : nest->consumeTierUpEffectTiers()) {
    (void)tier;
    // The entry moves by half of what the world has beyond 1056: a width of 1600 shifts it by 272,
    // from 528 to 800. A narrower world does not shift it.
    add(NestEffectKind::TierUp, {kNestEntryX + std::max(0.0, (worldWidth - 1056) / 2), kNestEntryBottom},
        kNestTierUpSeconds);
  }
  // Finished effects are removed before the copy, so the scene gets none past its duration. One
  // added in this call has run for 0 seconds and stays.
  std::erase_if(s.effects, [&](const GameNestSceneEffect& e) { return now - e.startedAt >= e.view.duration; });
  v.effects.clear();
  for (const GameNestSceneEffect& e : s.effects) {
    NestEffectView ev = e.view;
    // Kept at 0 or above in case the clock reads earlier than the stored start, as it does when
    // now falls back to 0 without a loop.
    ev.elapsed = std::max(0.0, now - e.startedAt);
    v.effects.push_back(ev);
  }

  v.smoke.clear();
  for (const NestTreeSmokeEffect& e : nestTreeSmokeEffects().effects()) {
    // Smoke queued on another map is left out, because its position belongs to that map.
    if (e.mapId != map_id::kNest) continue;
    NestSmokeView sv;
    sv.kind = e.kind;
    sv.x = e.x;
    sv.y = e.y;
    sv.elapsed = e.elapsed;
    sv.duration = e.duration;
    sv.scale = e.scale;
    sv.opacity = e.opacity;
    sv.opaque = e.opaque;
    v.smoke.push_back(std::move(sv));
  }
  NestResourceFlights& flights = nestResourceFlights();
  v.flights.clear();
  for (const NestResourceFlight& f : flights.flights()) {
    NestResourceFlightView fv;
    // Anything that is not wood is shown as twigs.
    fv.wood = f.currency == "wood";
    fv.startX = f.startX;
    fv.startY = f.startY;
    fv.delay = f.delay;
    fv.duration = f.duration;
    fv.elapsed = f.elapsed;
    fv.arcHeight = f.arcHeight;
    fv.lateralBend = f.lateralBend;
    fv.rotation = f.rotation;
    fv.rotationSpeed = f.rotationSpeed;
    v.flights.push_back(fv);
  }

  const NestBuildProgress progress = nest->getNestBuildProgress();
  v.bar.shown = nest->isUnlocked();
  v.bar.tier = progress.tier;
  // Until the nest is maxed, the bar shows at least one tier beyond the current one, even if the
  // tier has reached kNestMaxTier. Once maxed, the current tier is the last.
  v.bar.maxTier = progress.isMaxed ? progress.tier : std::max(progress.tier + 1, kNestMaxTier);
  v.bar.progress = progress.current;
  // A requirement of 0 becomes 1, so progress can be divided by it.
  v.bar.required = progress.required > 0 ? progress.required : 1;
  v.bar.resourceMultiplier = nest->getResourceMultiplier();
  v.bar.forestIntroSeen = nest->hasSeenForestIntro();
  v.bar.firstTreeChopped = record.forest.firstTreeChopped;
  // The nest's forest has no night of its own.
  v.night = false;
  c.nestBuildBarPulse = flights.pulse();
  // Set last, once the view is complete.
  c.nestScene = &v;
}

// The centre of the build bar in screen pixels, which is where the resource flights end.
std::pair<double, double> Game::getNestBuildBarTargetScreen() const {
  const NestBuildBarLayout l = nestBuildBarLayout(screenWidth, desktopUiScale);
  return {l.centreX, l.centreY};
}

// ---- the great nest's entry and the twig room's way out ----

bool Game::isOnNestRoomEntry(double worldX, double worldY) const {
  if (currentMap != map_id::kNest) return false;
  // Uses the same shift as the tier-up effect. At a world width of 1600 the entry covers x from
  // 744 to 856 and y from 140 to 216, edges included.
  const double x = kNestEntryX + std::max(0.0, (worldWidth - 1056) / 2);
  return std::abs(worldX - x) <= kNestEntryHalfWidth && worldY >= kNestEntryTop && worldY <= kNestEntryBottom;
}

bool Game::isOnTwigRoomExit(double /*worldX*/, double worldY) const {
  // The strip spans the full width, so x is ignored: a room 600 high reacts from y 504 to 600. A
  // height of 0 means there is no exit to hit.
  return currentMap == map_id::kTwigNestRoom && worldHeight > 0 && worldY >= worldHeight - kTwigRoomExitStrip &&
         worldY <= worldHeight;
}

bool Game::handleNestRoomPointerDown(double worldX, double worldY) {
  // A second press during a map change must not start another one.
  if (isTransitioning) return false;
  if (isOnNestRoomEntry(worldX, worldY)) {
    const NestManager* nest = nestManager();
    if (!nest || nest->tier() < 1) return false;  // boarded up until the first tier
    if (soundManager_) soundManager_->playClick();
    return startMapTransition(1, map_id::kTwigNestRoom);
  }
  if (isOnTwigRoomExit(worldX, worldY)) {
    if (soundManager_) soundManager_->playClick();
    return startMapTransition(-1, map_id::kNest);
  }
  return false;
}

// ---- the forest's auto-collect ----

std::optional<Vec2> Game::nestAutoCollectInput(double x, double y, Vec2 input) {
  // The player's own input wins: any movement beyond 0.001 turns the automatic steering off for
  // this call.
  if (currentMap != map_id::kNest || std::hypot(input.x, input.y) > 0.001) return std::nullopt;
  NestManager* nest = nestManager();
  if (!nest || !nest->isForestAutoCollectEnabled()) return std::nullopt;
  const std::optional<NestPoint> target = nest->getForestAutoMoveTarget(x, y, nestForestContext(false));
  if (!target) return std::nullopt;
  // Keeps the target 4 pixels inside the world. The inner max is there because std::clamp needs an
  // upper bound no smaller than the lower one, which a tiny world would break.
  const double tx = std::clamp(target->x, 4.0, std::max(4.0, worldWidth - 4));
  const double ty = std::clamp(target->y, 4.0, std::max(4.0, worldHeight - 4));
  const double dx = tx - x, dy = ty - y, d = std::hypot(dx, dy);
  // Arrived: a zero vector means stand still, whereas no value means automatic steering does not
  // apply. It also keeps the division below away from a distance of 0.
  if (d <= 3) return Vec2{};
  // A direction of length 1: an offset of 30 and 40 has distance 50 and gives 0.6 and 0.8.
  return Vec2{dx / d, dy / d};
}

// ---- the sawmill's walls ----

MapObjectList GameWorldHost::lumberyardCollisionBoxes() const { return nestLumberyardCollisionBoxes(); }

// ---- the castle's kidnapped panel ----

void Game::fillCastleKidnappedPanel(RenderContext& c) {
  // Both fields are reset before the map check, so nothing from the castle lingers on other maps.
  c.castleKidnappedPanel.reset();
  c.castleMonsterRescued = false;
  if (currentMap != map_id::kCastle) return;
  const ExpeditionManager* expedition = expeditionManagerIfReady();
  // While the expedition is not ready, the monster counts as not rescued and floor nine as not
  // reached.
  const bool rescued = expedition && expedition->record().hasRescuedCastleMonster.value_or(false);
  const double evolution = state_.evolutionCount;
  // Set before the panel's own conditions, so it holds even when no panel is shown. From the sixth
  // evolution it is true whatever the expedition's record says.
  c.castleMonsterRescued = rescued || evolution >= 6;
  // From the fifth evolution until floor nine is reached the monster is gone.
  const bool floorNineReached = expedition && expedition->record().highestFloorReached >= 9;
  if (evolution < 5 || evolution >= 6 || rescued || floorNineReached || c.hideEvolutionUI) return;
  CastleKidnappedPanel p;
  p.stage = translateText("misc.monsterKidnappedStage");
  p.title = translateText("misc.monsterKidnappedTitle");
  p.body = translateText("misc.monsterKidnappedBody");
  p.destination = translateText("misc.monsterKidnappedDestination");
  p.nextEvolution = translateText("misc.monsterKidnappedNextEvolution");
  p.hint = translateText("misc.monsterKidnappedNextEvolutionHint");
  c.castleKidnappedPanel = std::move(p);
}

}  // namespace qwib
