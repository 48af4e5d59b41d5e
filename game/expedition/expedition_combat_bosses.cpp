// The fight's side of the boss patterns: new enemies made like any spawn, names, whether a click
// could reach an enemy, floor 9's ritual and the archivist's final defeat.
#include <algorithm>

#include "game/base/random.h"
#include "game/expedition/boss_patterns.h"
#include "game/expedition/enemy_catalog.h"
#include "game/expedition/enemy_depth_balance.h"
#include "game/expedition/enemy_floor_scaling.h"
#include "game/expedition/enemy_spawn_numbers.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/parrot_tactics.h"
#include "game/data/artifact_catalogue.h"
#include "game/parrot/parrot_state.h"

namespace qwib {

// Fails before out is touched or a random number is drawn: an unknown type or one without stats
// for this floor returns false and leaves out as it was. With no floor set, the stats are those of
// floor key 1. On success the planned row goes through makeEnemy, the same path as the floor's own
// enemies.
bool ExpeditionCombat::makeSpawnedEnemy(std::string_view type, Vec2 at, DungeonEnemy& out) {
  const EnemyKind* kind = findEnemyKind(type);
  const double floorKey = floor_ > 0 ? runFloorKey() : 1;
  const auto stats = kind ? resolveEnemyStatsForMapSpawn(kind->type, floorKey, false) : std::nullopt;
  if (!stats) return false;
  PlannedEnemy p;
  p.type = kind->type;
  p.nameKey = enemySpawnNameKey(kind->type, false);
  // The spawn point is also written as home and group centre, since this enemy joins no planned
  // group.
  p.x = p.originalX = p.groupCenterX = at.x;
  p.y = p.originalY = p.groupCenterY = at.y;
  p.floorStats = *stats;
  p.numbers = buildEnemySpawnNumbers(EnemyDepthBalance(), kind->type, *stats, {mapId_, at.x, at.y, floorKey, 0}, random_);
  p.attackRange = kind->attackRange;
  p.facingRight = random_.next() < 0.5;
  // An empty id list means no leader, whatever serial the row holds.
  out = makeEnemy(p, {});
  return true;
}

// Without a translator the raw key comes back, shiny or not. With one, a pattern such as "Shiny
// {name}" and the name "Rat" give "Shiny Rat"; a pattern lacking the placeholder falls back to the
// plain name.
std::string ExpeditionCombat::enemyDisplayName(std::string_view key, bool shiny) {
  std::string name = host_.translate ? host_.translate(key) : std::string(key);
  if (!shiny || !host_.translate) return name;
  std::string pattern = host_.translate(kEnemyShinyNameKey);
  const size_t at = pattern.find("{name}");
  if (at == std::string::npos) return name;
  pattern.replace(at, 6, name);
  return pattern;
}

bool ExpeditionCombat::reachableByParrotCommand(const DungeonEnemy& enemy) const {
  if (!parrot_ || !parrot_->isAlive()) return false;
  return isParrotTargetReachable(enemy, ParrotReach{lastPlayer_, combat_->rangeMultiplier(combatRun_), bounds_});
}

void ExpeditionCombat::placeArchivistRitual() {
  const MapObjectList* objects = geometry_ ? geometry_->objects() : nullptr;
  std::optional<Vec2> center = getArchivistRitualCenter(objects);
  if (!center) {
    // Uses the archivist's home rather than where it has walked to, so the circle doesn't drift
    // with the fight.
    for (const DungeonEnemy& e : enemies_)
      if (e.type == "the-archivist") center = Vec2{e.originalX, e.originalY};
  }
  if (!center) return;
  const std::string name = host_.translate ? host_.translate("misc.enemyCultistName") : std::string("cultist");
  // Cultists draw ids from the same counter as makeEnemy, which keeps ids unique on the floor.
  // Without geometry no point counts as blocked.
  ensureArchivistCultists(
      enemies_, *center, bounds_, [this](Vec2 p) { return !geometry_ || !geometry_->isBlocked(p.x, p.y); },
      [this] { return nextEnemyId_++; }, name, manager_.record().archivistDefeated.value_or(false));
}

void ExpeditionCombat::finalizeArchivistDefeat(DungeonEnemy& archivist) {
  // Rewards are paid and the quest tracking marked it; it never comes back.
  archivist.respawnTimer = 0;
  // Runs while respawnKey is still filled; the key is emptied only afterwards.
  clearEnemyRespawnCooldown(archivist);
  archivist.respawnKey.clear();
  manager_.clearBossRespawnKeys(mapId_);
  if (ParrotState* record = host_.parrotRecord ? host_.parrotRecord() : nullptr) {
    // A match on either name or instance id counts as owning the book, so a second defeat adds no
    // second copy.
    const bool has = std::any_of(record->artifactInventory.begin(), record->artifactInventory.end(), [](const ParrotItem& i) {
      return i.name == ARCHIVIST_BOOK_NAME || i.instanceId == ARCHIVIST_BOOK_INSTANCE_ID;
    });
    if (!has) {
      ParrotItem book;
      book.instanceId = ARCHIVIST_BOOK_INSTANCE_ID;
      book.name = std::string(ARCHIVIST_BOOK_NAME);
      book.count = 1;
      book.locked = true;
      record->artifactInventory.push_back(std::move(book));
      const std::string name(ARCHIVIST_BOOK_NAME);
      // Checked apart from the inventory: the book may be known already though the parrot no
      // longer holds it.
      if (std::find(record->discoveredArtifacts.begin(), record->discoveredArtifacts.end(), name) ==
          record->discoveredArtifacts.end())
        record->discoveredArtifacts.push_back(name);
    }
  }
  if (host_.onArchivistDefeated) host_.onArchivistDefeated();
}

}  // namespace qwib
