// The expedition's fight in the game: the parrot's items, the run content that fills and fights a
// floor, the step that runs them and the text view's expedition block.
#include <algorithm>
#include <cmath>

#include "game/base/decimal.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/parrot/parrot_gear.h"
#include "game/core/game_parrot_host.h"
#include "game/core/update_step_table.h"
#include "game/economy/prestige/offline_earnings.h"
#include "game/expedition/boss_text.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/sacrifice_altar.h"
#include "game/render/render_system.h"
#include "game/world/map_object_store.h"
#include "game/world/map_registry.h"

namespace qwib {

// Called by the load sequence once the expedition manager exists.
void Game::createExpeditionCombat() {
  // The host comes first because the manager is built on a reference to it.
  parrotHost_ = std::make_unique<GameParrotHost>(*this);
  parrotManager_ = std::make_unique<ParrotManager>(*parrotHost_);
  // The callbacks capture the game and look up its fields when called, so they follow later
  // changes. They all have to be set before the table is moved into the combat below.
  ExpeditionCombatHost h;
  h.mapObjects = [this](int mapId) -> const MapObjectList* {
    // A run floor fills as the map change starts, before the map is drawn.
    if (RenderSystem* renderer = renderSystem()) {
      // Screen size divided by zoom is the visible size in world units: 1200 pixels at zoom 2 show
      // 600 units.
      renderer->ensureMapLoaded(mapId, screenWidth / zoom, screenHeight / zoom, worldWidth);
    }
    // Without a renderer nothing is loaded first, so the list may be missing; without an object
    // store the answer is null.
    return mapObjects_ ? mapObjects_->mapObjects(mapId) : nullptr;
  };
  h.translate = [](std::string_view key) { return translateText(key); };
  h.parrotRecord = [this] { return &state_.parrot; };
  h.parrotLoadout = [this] { return parrotLoadoutInputs(); };
  // The quest merchant's reward terms (its quests, the market's buffs, the desert nodes).
  h.externalSkillPointMult = [this] { return composedQuestExpeditionBonuses().skillPointMult; };
  h.externalChestRewardMult = [this] { return composedQuestExpeditionBonuses().chestRewardMult; };
  h.questRewardModifiers = [this](ParrotRewardModifiers& m) {
    // The bonuses are composed once for all four fields. They are assigned, not added, so values
    // already in those fields are replaced.
    const QuestExpeditionBonuses b = composedQuestExpeditionBonuses();
    m.chestChanceFlat = b.chestChanceFlat;
    m.lootAuraChanceFlat = b.lootAuraChanceFlat;
    m.contractChestRewardBonus = b.contractChestRewardBonus;
    m.mythicAuraCopyChance = b.mythicAuraCopyChance;
  };
  h.currentMap = [this] { return currentMap; };
  h.sacrificeRewards = [this](ParrotRewardModifiers& m) { applySacrificeRewardModifiers(m); };
  h.sacrificeRadiusMultiplier = [this] { return sacrificeRadiusFactor(); };
  h.onNightEliteKill = [this](bool isBoss) {
    if (SacrificeAltar* altar = sacrificeAltar()) altar->recordMythicEliteKill(isBoss);
  };
  h.hasLegendaryKeyOrDesertUnlock = [this] {
    return state_.hasUnlockedDesertMap || (parrotManager_ && parrotManager_->getStrangeKeyCount() > 0);
  };
  h.commonKillsWithoutShiny = [this] {
    // A missing record, one that is not an object, or an entry that is not a number all count as
    // zero kills: a stored text "5" reads as 0.
    if (!state_.desertMineProgress || !state_.desertMineProgress->is_object()) return 0.0;
    const auto it = state_.desertMineProgress->find("commonKillsWithoutShiny");
    return it != state_.desertMineProgress->end() && it->is_number() ? it->get<double>() : 0.0;
  };
  h.setCommonKillsWithoutShiny = [this](double count) {
    // The indexed write below needs an object, so anything else is replaced by an empty one. An
    // existing object keeps its other entries.
    if (!state_.desertMineProgress || !state_.desertMineProgress->is_object()) state_.desertMineProgress = Json::object();
    (*state_.desertMineProgress)["commonKillsWithoutShiny"] = count;
  };
  h.parrotManager = [this] { return parrotManager_.get(); };
  h.ownsSunflower = [this](std::string_view id) { return hasSunflowerUpgrade(id); };
  connectAmbienceToCombat(h);
  h.shinyChance = [this] {
    const bool node = hasSunflowerUpgrade("d_desert_shiny_enemies") || hasSunflowerUpgrade("d_desert_mineral_tracker");
    return expeditionShinyEnemyChance(node, 0);
  };
  h.onParrotSkillPointsAwarded = [this](double points, double x, double y) {
    queueExpeditionSkillPointFlights(points, x, y);
  };
  h.onParrotDeath = [this] { endExpeditionWithTransition(); };
  // The callback's last number is unnamed and unused: text, place and colour are all that is
  // passed on.
  h.showWorldText = [this](std::string_view text, double x, double y, std::string_view color, double) {
    showFloatText(text, x, y, color);
  };
  connectParrotTotemToCombat(h);
  // The expedition manager is dereferenced here, so it must exist already. The callback table is
  // moved from and must not be used after this line.
  expeditionCombat_ = std::make_unique<ExpeditionCombat>(*expedition_, std::move(h), random_);
  // The manager gets a plain pointer while the game keeps ownership, so the combat has to live as
  // long as the manager may call it.
  expedition_->setRunContent(expeditionCombat_.get());
  createParrotTotem();
}

void Game::grantExpeditionSkillPointsDirect(double points) {
  // Written as a negation so that NaN is turned away too, since every comparison with NaN is
  // false; the second test stops infinity.
  if (!(points > 0) || !std::isfinite(points)) return;
  addParrotSkillPoints(state_.parrot, Decimal(points));
  reportCurrencyGain("parrotsp", points);
  // The same points also advance the expedition's progress. Without a manager that part is
  // skipped, yet the points are still credited and saved.
  if (expedition_) expedition_->awardProgressFromSkillPoints(points);
  requestSave();
}

// The bare rate, without asking whether a run is on; fieldNotesSkillPointsPerSecond adds that
// condition.
double Game::fieldNotesRate() const {
  // The passive multiplier's sacrifice, skill and quest terms are neutral until they exist.
  const double progressLevel = expedition_ ? expedition_->getProgress().level : 1;
  return qwib::fieldNotesSkillPointsPerSecond(hasSunflowerUpgrade("d_desert_field_notes"),
                                               parrotArtifactSkillPointMultiplier() * sacrificeSkillPointFactor(),
                                               parrotReqwibSkillPointMultiplier(state_.parrot, progressLevel));
}

double Game::fieldNotesSkillPointsPerSecond() const {
  // Two things must hold for a rate above zero: a run is active, and the current map is a run
  // floor or a secret room. During a run, any other map gives 0.
  if (!expedition_ || !expedition_->isInRun()) return 0;
  const bool runMap = ExpeditionManager::getFloorForRunMap(currentMap) > 0;
  return runMap || isSecretRoomMap(currentMap) ? fieldNotesRate() : 0;
}

void Game::registerExpeditionSteps() {
  const auto own = [this](UpdateStepId id, std::function<bool(double)> run) {
    // The step table is handed a reference to the step. Each step sits behind its own pointer, so
    // it does not move in memory when the vector grows.
    ownSteps_.push_back(std::make_unique<FunctionStep>(std::move(run)));
    steps_->add(id, *ownSteps_.back());
  };
  own(UpdateStepId::Expedition, [this](double dt) {
    if (!expedition_) return true;
    expedition_->update(dt, currentMap, state_.player.x, state_.player.y);
    // Asked after the update, so a run that ended in this very step no longer advances the
    // automatic potion.
    if (parrotManager_ && expedition_->isInRun()) parrotManager_->advanceAutoPotion(dt);
    return true;
  });
  own(UpdateStepId::FieldNotes, [this](double dt) {
    // A reference into the offline record, so the fraction left over carries on from one frame to
    // the next.
    double& carry = offline_->expeditionPassiveSkillPointAccumulator;
    const double rate = fieldNotesSkillPointsPerSecond();
    if (!(rate > 0) || !std::isfinite(rate)) {
      // Leaving the field notes' maps or the run drops the unfinished fraction. Returning here
      // also keeps an unusable rate from spoiling the sum.
      carry = 0;
      return true;
    }
    carry += dt * rate;
    // Only whole points are granted: with 0.9 carried, a rate of 0.5 and a step of 0.4 seconds the
    // sum is 1.1, so 1 is granted and about 0.1 stays.
    const double whole = std::floor(carry);
    if (whole >= 1) {
      carry -= whole;
      grantExpeditionSkillPointsDirect(whole);
    }
    return true;
  });
}

bool Game::isExpeditionRunActive() { return expedition_ && expedition_->isInRun(); }

// The answer has two shapes: outside a run the night mode, boss, shiny and hovered entries are
// absent, not null, so a reader should check inRun first.
Json Game::expeditionText() const {
  const ExpeditionRun* run = expedition_ ? expedition_->getActiveRun() : nullptr;
  if (!run || !expeditionCombat_) {
    // Outside a run the floor comes from the saved record, or is 0 if any level of that record is
    // missing or of another type.
    double savedFloor = 0;
    if (state_.expedition && state_.expedition->is_object()) {
      const auto stored = state_.expedition->find("activeRun");
      if (stored != state_.expedition->end() && stored->is_object()) {
        const auto floor = stored->find("currentFloor");
        if (floor != stored->end() && floor->is_number()) savedFloor = floor->get<double>();
      }
    }
    return {{"inRun", false},        {"currentFloor", savedFloor}, {"enemyCount", 0},
            {"enemies", Json::array()}, {"lootDropCount", 0},        {"parrotHealth", nullptr},
            {"floorWheel", expeditionFloorWheelText()}};
  }
  const std::vector<DungeonEnemy>& enemies = expeditionCombat_->floorEnemies();
  Json living = Json::array();
  for (const DungeonEnemy& e : enemies) {
    // The dead are skipped before the limit of eight is tested, so they use up none of the places.
    if (!e.isAlive()) continue;
    if (living.size() >= 8) break;
    living.push_back({{"id", e.textId},
                      {"type", e.type},
                      {"x", js::mathRound(e.x)},
                      {"y", js::mathRound(e.y)},
                      {"health", js::mathRound(e.health)},
                      {"maxHealth", js::mathRound(e.maxHealth)},
                      {"state", std::string(enemyStateName(e.state))},
                      {"isBoss", e.isBoss},
                      {"isShiny", e.isShiny}});
  }
  // The living boss and shinies wherever they stand in the floor's order.
  Json boss = nullptr;
  Json shinies = Json::array();
  // A second pass is needed because the first stops at eight: a boss standing tenth in the list is
  // found only here.
  for (const DungeonEnemy& e : enemies) {
    if (!e.isAlive() || (!e.isBoss && !e.isShiny)) continue;
    Json entry = {{"id", e.textId}, {"type", e.type}, {"x", js::mathRound(e.x)}, {"y", js::mathRound(e.y)}};
    if (e.isBoss && boss.is_null()) {
      // Copied, not moved, because a shiny boss also goes into the shiny list below, there without
      // the health fields. Only the first living boss is reported.
      boss = entry;
      boss["health"] = js::mathRound(e.health);
      boss["maxHealth"] = js::mathRound(e.maxHealth);
      addBossPatternText(boss, e, enemies);
    }
    if (e.isShiny) shinies.push_back(std::move(entry));
  }
  // The enemy under the pointer on the last frame: the one its inspection label names.
  Json hovered = nullptr;
  if (const RenderSystem* render = existingRenderSystem()) {
    // An id of 0 stands for no enemy. If the enemy has left the list by now, the entry stays null.
    const EnemyId id = render->expedition().hoveredEnemy();
    for (const DungeonEnemy& e : enemies)
      if (id != 0 && e.id == id) hovered = e.textId;
  }
  const RunParrot* parrot = expeditionCombat_->runParrot();
  return {{"inRun", true},
          {"currentFloor", run->currentFloor},
          {"nightMode", run->nightMode},
          {"enemyCount", enemies.size()},
          {"enemies", std::move(living)},
          {"boss", std::move(boss)},
          {"shinyEnemies", std::move(shinies)},
          {"hoveredEnemy", std::move(hovered)},
          {"lootDropCount", expeditionCombat_->rewards().lootDrops().size()},
          {"parrotHealth", parrot ? Json(js::mathRound(parrot->health)) : Json(nullptr)},
          {"floorWheel", expeditionFloorWheelText()}};
}

}  // namespace qwib
