// The combat's construction and what runs once per floor or per respawn: the floor's enemies made
// from the planner's list, a respawn's shiny roll. Built for size; the fight's step is in
// expedition_combat.cpp.
#include <algorithm>
#include <string>

#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/combat_numbers.h"
#include "game/expedition/enemy_combat_ranges.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/floor_plans.h"
#include "game/expedition/parrot_afflictions.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_state.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// The pattern is taken by value and edited in place. Only the first placeholder is replaced, and a
// pattern without one yields the bare name, so an enemy is not left nameless by a bad translation.
std::string withShinyEnemyName(std::string pattern, std::string_view name) {
  const size_t at = pattern.find("{name}");
  if (at == std::string::npos) return std::string(name);
  pattern.replace(at, 6, name);
  return pattern;
}

}  // namespace

// Each helper gets this same object, seen through the one interface it needs. The lambda and the
// helpers refer back to it by address, so the combat must not be moved while they live.
ExpeditionCombat::ExpeditionCombat(ExpeditionManager& manager, ExpeditionCombatHost host, Random& random)
    : manager_(manager), host_(std::move(host)), random_(random) {
  FloorPopulationHost& population = *this;
  DungeonEnemyRuntimeHost& enemyHost = *this;
  ParrotCombatHost& combatHost = *this;
  ParrotRewardHost& rewardHost = *this;
  planner_ = std::make_unique<FloorPopulationPlanner>(population);
  runtime_ = std::make_unique<DungeonEnemyRuntime>(enemyHost);
  combat_ = std::make_unique<ParrotCombat>(combatHost);
  rewards_ = std::make_unique<ParrotRewards>(rewardHost);
  const auto hit = [this](double x, double y) { onParrotHit(x, y); };
  dummy_ = std::make_unique<TrainingDummy>(hit);
  mineEntrance_ = std::make_unique<FloorOneMineEntranceBreak>(hit);
  // The manager stores this as a plain pointer without owning it; passing null there later brings
  // back its neutral sources.
  manager_.setFlockRewardSources(this);
}

// Turns one planned row into a live enemy and takes the next id, so calling it has a side effect
// beyond the returned value. idsBySerial translates the planner's serials into ids; populateFloor
// builds it beforehand.
DungeonEnemy ExpeditionCombat::makeEnemy(const PlannedEnemy& p, const std::vector<EnemyId>& idsBySerial) {
  DungeonEnemy e;
  e.id = nextEnemyId_++;
  // The cast drops any fraction of the start time: start 5000 and id 12 give "enemy_5000_12", and
  // without a run the middle part is 0.
  e.textId = "enemy_" + std::to_string(static_cast<long long>(run_ ? run_->startTime : 0)) + "_" + std::to_string(e.id);
  e.type = std::string(p.type);
  e.family = enemyFamilyOf(e.type);
  e.role = getEnemyRole(e.type);
  const std::string name = host_.translate ? host_.translate(p.nameKey) : std::string(p.nameKey);
  e.isShiny = p.numbers.isShiny;
  e.depthRatio = p.numbers.depthRatio;
  e.name = e.isShiny && host_.translate ? withShinyEnemyName(host_.translate(kEnemyShinyNameKey), name) : name;
  e.x = e.renderX = e.targetX = p.x;
  e.y = e.renderY = e.targetY = p.y;
  e.originalX = p.originalX;
  e.originalY = p.originalY;
  e.speed = p.numbers.speed;
  e.health = p.numbers.health;
  e.maxHealth = p.numbers.maxHealth;
  e.attack = p.numbers.attack;
  e.defense = p.numbers.defense;
  e.shinyHealthMultiplier = p.numbers.shinyHealthMultiplier;
  e.xpReward = p.numbers.xpReward;
  e.skillPointReward = p.numbers.skillPointReward;
  e.attackRange = p.attackRange;
  e.attackCooldown = p.attackCooldown;
  e.facingRight = p.facingRight;
  e.isBoss = p.isBoss;
  e.isElite = p.isElite;
  e.respawnKey = p.respawnKey;
  e.groupId = p.groupId;
  e.groupCenterX = p.groupCenterX;
  e.groupCenterY = p.groupCenterY;
  // Serial 0 or below means no leader. The upper bound keeps a serial outside the table from being
  // read.
  if (p.leaderSerial > 0 && static_cast<size_t>(p.leaderSerial) < idsBySerial.size()) {
    e.leaderId = idsBySerial[static_cast<size_t>(p.leaderSerial)];
  }
  if (p.state == "hide") e.state = EnemyState::Hide;
  if (p.state == "respawn") e.state = EnemyState::Respawn;
  if (e.type == "doppelganger") e.doppelgangerForm = "human";
  initEnemyBehaviourState(e, random_);
  // Comes after the state and behaviour setup so that its values have the last word: a planned
  // hide or respawn state ends as idle here.
  if (p.spawnedDeadFromCooldown) {
    // Its deadline still runs: it waits dead, already paid for.
    e.health = 0;
    e.respawnTimer = p.respawnTimer;
    e.xpGranted = true;
    e.spawnedDeadFromCooldown = true;
    e.state = EnemyState::Idle;
  }
  return e;
}

// Sets the run, floor and geometry first, because the planner request and makeEnemy read them.
// run_ points at the manager's own run, so it is valid only until that run is dropped.
void ExpeditionCombat::populateFloor(ExpeditionRun& run, int mapId) {
  run_ = &run;
  floor_ = run.currentFloor;
  night_ = run.nightMode;
  loadFloorGeometry(mapId);
  // The nonce makes a reset floor differ from its earlier self: start 5000, floor 3, one reset
  // gives "5000:3:1".
  runKey_ = std::to_string(static_cast<long long>(run.startTime)) + ":" + std::to_string(floor_) + ":" +
            std::to_string(static_cast<long long>(run.floorResetNonce));
  primaryBossKey_ = primaryBossRespawnKey(mapId, floor_);
  ensureParrot(run, mapId);
  enemies_.clear();
  runtime_->clear();

  FloorPopulationRequest request;
  request.floor = floor_;
  request.night = night_;
  request.runStartTimeMs = run.startTime;
  request.floorResetNonce = static_cast<int>(run.floorResetNonce);
  request.mapObjects = geometry_->objects();
  request.archivistDefeated = manager_.record().archivistDefeated.value_or(false);
  request.shinyChance = host_.shinyChance ? host_.shinyChance() : 0;
  const FloorPopulation population = planner_->populate(request, random_);

  std::vector<EnemyId> idsBySerial;
  // Leaders' ids are worked out before any enemy exists, since a follower may come ahead of its
  // leader in the list. makeEnemy hands out ids in list order, so with the next id at 40 the row
  // at index 3 will get 43. Nothing may take an id between this loop and the one that makes the
  // enemies.
  for (const PlannedEnemy& p : population.enemies) {
    const size_t serial = static_cast<size_t>(std::max(0, p.serial));
    if (idsBySerial.size() <= serial) idsBySerial.resize(serial + 1, 0);
    idsBySerial[serial] = nextEnemyId_ + static_cast<EnemyId>(&p - population.enemies.data());
  }
  enemies_.reserve(population.enemies.size());
  for (const PlannedEnemy& p : population.enemies) enemies_.push_back(makeEnemy(p, idsBySerial));
  // Must follow the enemies: the ritual may fall back on the archivist's place in enemies_, and
  // its cultists take ids that the forecast above counted on.
  if (floor_ == 9) placeArchivistRitual();
}

// Works on maxHealth only; current health is left alone. With multiplier 3 a shiny's 300 goes back
// to 100 before the roll, then to 300 again if it wins, so repeated respawns don't pile up the
// bonus.
void ExpeditionCombat::rerollShiny(DungeonEnemy& enemy) {
  // A shiny's health was raised by its multiplier: the respawn starts from the plain one.
  if (enemy.isShiny && enemy.shinyHealthMultiplier > 0) enemy.maxHealth /= enemy.shinyHealthMultiplier;
  // A chance of 0 draws no random number, so the random sequence stays where it was.
  const double chance = host_.shinyChance ? std::clamp(host_.shinyChance(), 0.0, 1.0) : 0;
  const bool shiny = chance > 0 && random_.next() < chance;
  // The name is rebuilt from the type instead of edited, which drops the shiny wording of the
  // former life.
  const std::string plain = host_.translate ? host_.translate(enemySpawnNameKey(enemy.type, enemy.isBoss)) : enemy.type;
  enemy.isShiny = shiny;
  enemy.mineralTrackerShiny = false;
  if (shiny) {
    enemy.maxHealth *= enemy.shinyHealthMultiplier;
    enemy.name = host_.translate ? withShinyEnemyName(host_.translate(kEnemyShinyNameKey), plain) : plain;
  } else {
    enemy.name = plain;
  }
}

}  // namespace qwib
