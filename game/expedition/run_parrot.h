#pragma once
// The parrot of a run: made when the run's first floor fills, follows the pigeon and fights for
// it, gone with the run. Its stats come from the parrot's bonuses (refreshed on level-up).
#include <cstdint>
#include <string_view>

#include "game/expedition/dungeon_enemy.h"

namespace qwib {

enum class ParrotCombatState : uint8_t {
  Idle,
  Follow,
  Attack,
  Attacking,
  AttackWait,
  Return,
  TakeDamage,
  Death,
};
std::string_view parrotCombatStateName(ParrotCombatState state);

struct RunParrot {
  double x = 0, y = 0;  // placed next to the player on the first step
  EnemyId targetEnemyId = 0;
  EnemyId manualTargetEnemyId = 0;
  int preferredFollowSide = -1;  // -1 left, 1 right
  int preferredStrikeSide = -1;
  bool facingRight = true;
  int animFrame = 0;
  double animTimer = 0;
  double attackWaitTimer = 0;  // left of the wait in "attack_wait"
  double speed = 90;           // px/s
  double vx = 0, vy = 0;
  double health = 100, maxHealth = 100;
  double damage = 100;
  double lifeRegen = 0;
  ParrotCombatState state = ParrotCombatState::Idle;
  double hitCooldown = 0;
  double stunTimer = 0;
  int maxInventorySize = 33;
  double potionCooldown = 0, maxPotionCooldown = 3;
  int poisonTicksRemaining = 0;
  double poisonTickTimer = 0, poisonDamagePerTick = 0;
  double potionEffectTimer = 0, witchHexEffectTimer = 0, anubisWarriorRangeEffectTimer = 0;
  bool deathHandled = false;

  bool isAlive() const { return health > 0 && state != ParrotCombatState::Death; }
  bool isStaggered() const { return state == ParrotCombatState::TakeDamage; }
};

}  // namespace qwib
