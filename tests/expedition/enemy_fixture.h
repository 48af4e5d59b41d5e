#pragma once
// A live enemy for the fight's tests: a kind at a point, standing where it spawned, with the
// family and role its kind gives it.
#include <string>
#include <utility>

#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/enemy_catalog.h"

namespace qwib {

inline DungeonEnemy fixtureEnemy(EnemyId id, std::string type, double x, double y, double health = 1000) {
  DungeonEnemy e;
  e.id = id;
  e.textId = "enemy_1765000000000_" + std::to_string(id);
  e.type = std::move(type);
  e.family = enemyFamilyOf(e.type);
  e.role = getEnemyRole(e.type);
  e.attackRange = getEnemyAttackRange(e.type);
  e.x = e.renderX = e.originalX = e.groupCenterX = x;
  e.y = e.renderY = e.originalY = e.groupCenterY = y;
  e.health = e.maxHealth = health;
  return e;
}

}  // namespace qwib
