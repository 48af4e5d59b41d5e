// What the renderer reads of the expedition each frame: the run floor's live lists, the hub's
// training dummy, the heads-up display's numbers and the creature sheets.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/browser/browser.h"
#include "game/browser/timers.h"
#include "game/core/game.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The map's portals, read again only on another map (or while its objects have not loaded: a
// floor holds thousands of objects, too many to walk every frame).
void refreshPortals(const ExpeditionCombat& combat, int mapId, int64_t frame,
                    std::vector<ExpeditionPortalObject>& portals, int& portalsMapId) {
  // On the same map a list with portals in it is kept as it is. An empty one is tried again on
  // frames 30, 60, 90 and so on, so a map that has no portals still costs one walk in every thirty
  // frames.
  if (portalsMapId == mapId && (!portals.empty() || frame % 30 != 0)) return;
  portals = combat.portalsOf(mapId);
  portalsMapId = mapId;
}

bool endsWith(std::string_view s, std::string_view tail) {
  // The length is compared first; without that, a shorter text would make the unsigned subtraction
  // wrap round.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The creature sheets of the asset table: every "...Sprite" field under the enemies folder, with
// the frames field its asset names.
void fillEnemySheets(RenderContext& c, const GameAssets& assets) {
  // Runs again on each call, so existing entries are overwritten in place and a new key is created
  // only the first time.
  for (const SheetAsset& a : sheetAssets()) {
    const std::string_view url = a.url;
    if (url.find("/enemies/") == std::string_view::npos || !endsWith(a.field, "Sprite")) continue;
    const ImageId image = assets.sheet(a.field);
    if (auto it = c.enemySprites.find(std::string_view(a.field)); it != c.enemySprites.end()) {
      it->second = image;
    } else {
      c.enemySprites.emplace(a.field, image);
    }
    if (!a.frames) continue;
    // The context keeps a pointer to the list inside the assets, so the assets must outlive its
    // use.
    const SheetFrameLists* lists = &assets.frameLists(a.frames);
    if (auto it = c.enemyFrames.find(std::string_view(a.frames)); it != c.enemyFrames.end()) {
      it->second = lists;
    } else {
      c.enemyFrames.emplace(a.frames, lists);
    }
  }
}

// The text is tried as an id first and then as a name. An unknown artifact, or one with no rarity,
// counts as common.
std::string_view artifactRarityOf(std::string_view itemId) {
  const ArtifactDefinition* def = findArtifactById(itemId);
  if (!def) def = findArtifactByName(itemId);
  return def && def->rarity ? std::string_view(def->rarity) : std::string_view("common");
}

}  // namespace

// The run, hub and display views are optional: each is refilled in place while it applies and
// reset when it does not, so the renderer can tell by its presence whether to draw it.
void Game::fillExpeditionDrawing(RenderContext& c) {
  c.hideExpeditionPlayerActorsAndCombatUi = flow_.floorNineIntroRunning;
  c.expeditionEnemyInspectAll = input_.isKeyDown("shift");
  c.pointerOverPageInterface = input_.pointerOverPageInterface();
  if (!c.translate) c.translate = [](std::string_view key) { return translateText(key); };
  const ExpeditionManager* manager = expedition_.get();
  const ExpeditionCombat* combat = expeditionCombat_.get();
  const ExpeditionRun* run = manager ? manager->getActiveRun() : nullptr;
  const bool runMap = isExpeditionRunMap(currentMap);
  const bool hub = currentMap == map_id::kExpeditionHub;

  if (assets_ && (runMap || hub)) {
    fillEnemySheets(c, *assets_);
    c.parrotSprite = assets_->sheet("parrotSprite");
    c.trainingDummySprite = assets_->sheet("trainingDummySprite");
    c.expeditionBossFootEffectSprite = assets_->sheet("expeditionBossFootEffectSprite");
    c.expeditionStatusEffectSprite = assets_->sheet("expeditionStatusEffectSprite");
    c.witchHexSprite = assets_->sheet("witchHexSprite");
    c.archivistSpellsSprite = assets_->sheet("archivistSpellsSprite");
    c.lootChestIcon = assets_->sheet("lootChestIcon");
    c.pointHoardCoinSprite = assets_->sheet("pointHoardCoinSprite");
    c.woodenSignSprite = assets_->sheet("woodenSignSprite");
    c.expeditionIntroMonsterAppearSprite = assets_->sheet("expeditionIntroMonsterAppearSprite");
    c.expeditionIntroMonsterIdleSprite = assets_->sheet("expeditionIntroMonsterIdleSprite");
    c.expeditionIntroMonsterDisappearSprite = assets_->sheet("expeditionIntroMonsterDisappearSprite");
  }

  if (run && combat && runMap) {
    // The existing view is reused because it holds the portal list and its map id; a fresh one
    // each frame would make refreshPortals walk the map again.
    ExpeditionRunView& v = c.expeditionRunView ? *c.expeditionRunView : c.expeditionRunView.emplace();
    // Pointers to the combat's own lists, not copies, so they show its changes and are valid only
    // while the combat exists.
    v.enemies = &combat->floorEnemies();
    v.parrot = combat->runParrot();
    v.lootDrops = &combat->rewards().lootDrops();
    v.numbers = &combat->damageNumbers();
    refreshPortals(*combat, currentMap, c.frame, v.portals, v.portalsMapId);
    v.exitPortal = run->exitPortal;
    v.currentFloor = run->currentFloor;
    v.nightMode = run->nightMode;
    const int next = run->currentFloor + 1;
    // Stays 0 when the next floor is already open to the player or lies beyond the last floor.
    v.nextFloorEvolutionRequired = 0;
    if (next <= ExpeditionManager::MAX_EXPEDITION_FLOOR &&
        next > ExpeditionManager::getMaxFloorForEvolution(state_.evolutionCount)) {
      // Searches upwards from the present count, rounded down, for the first evolution that opens
      // the next floor. From 2.7 it tries 2, then 3 and so on, and it ends at 12 even if that is
      // not enough.
      int evo = static_cast<int>(std::max(0.0, std::floor(state_.evolutionCount)));
      while (evo < 12 && ExpeditionManager::getMaxFloorForEvolution(evo) < next) ++evo;
      v.nextFloorEvolutionRequired = evo;
    }
    v.floorBounds = {0, 0, worldWidth, worldHeight};
    if (!v.artifactRarity) v.artifactRarity = artifactRarityOf;
    v.nowMs = browser_.timers ? browser_.timers->wallClockMs() : 0;
    fillParrotTotemDrawing(c, v);
  } else {
    // Also drops the cached portals, so the next run floor reads its own.
    c.expeditionRunView.reset();
  }

  if (hub && combat) {
    ExpeditionHubView& h = c.expeditionHubView ? *c.expeditionHubView : c.expeditionHubView.emplace();
    const TrainingDummy& dummy = combat->trainingDummy();
    h.dummy = dummy.getTrainingDummyRenderState();
    h.trainingParrot = dummy.getTrainingParrotRenderState();
    h.dummyNumbers = &dummy.numbers();
    refreshPortals(*combat, currentMap, c.frame, h.portals, h.portalsMapId);
    h.parrotShown = state_.parrot.unlocked && !isParrotTotemGuarding();
    const ExpeditionIntroMonster& m = flow_.introMonster;
    if (m.visible) {
      using Phase = ExpeditionIntroMonsterView::Phase;
      // Any phase text other than idle or disappear is drawn as the appearing monster.
      const Phase phase = m.phase == "idle" ? Phase::Idle : m.phase == "disappear" ? Phase::Disappear : Phase::Appear;
      h.introMonster = ExpeditionIntroMonsterView{phase, m.frame, m.x, m.y};
    } else {
      h.introMonster.reset();
    }
  } else {
    c.expeditionHubView.reset();
  }

  // The hub shows these numbers without a run; a run floor needs an active one.
  if (manager && ((run && runMap) || hub)) {
    ExpeditionHudView& hud = c.expeditionHudView ? *c.expeditionHudView : c.expeditionHudView.emplace();
    const ExpeditionProgress& p = manager->getProgress();
    // Rounded down and kept at 1 or more: 4.8 shows as 4, and 0.5 as 1.
    hud.parrotLevel = static_cast<int>(std::max(1.0, std::floor(p.level)));
    hud.xp = p.xp;
    hud.xpNeeded = p.xpToNextLevel;
    hud.reqwibCount = static_cast<int>(std::max(0.0, state_.parrot.reqwibCount));
    hud.floorSevenReached = manager->getHighestFloorReached() >= 7;
    // A value of -1 means there is no run clock to show, which also holds in the hub while a run
    // is active.
    hud.runSeconds = run && runMap ? run->elapsedTime : -1;
    // Read from the context itself, so that field has to be filled before this method is called.
    hud.pointsBonus = c.parrotLevelSkillPointBonusMultiplier;
  } else {
    c.expeditionHudView.reset();
  }
}

}  // namespace qwib
