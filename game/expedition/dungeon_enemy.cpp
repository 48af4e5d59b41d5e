/*
 * Maps between enum values and text: enemy and parrot combat states become names, and an enemy's
 * type string becomes its family. The functions are pure lookups, independent of one another, and
 * each has a fallback for input it does not recognise.
 */
#include "game/expedition/dungeon_enemy.h"

#include "game/expedition/run_parrot.h"

namespace qwib {

// With no default label, a compiler that checks enum switches can point out a newly added state.
// The final return serves a value outside the enumerators.
std::string_view enemyStateName(EnemyState state) {
  switch (state) {
    case EnemyState::Idle: return "idle";
    case EnemyState::Move: return "move";
    case EnemyState::Walk: return "walk";
    case EnemyState::Attack: return "attack";
    case EnemyState::Hitting: return "hitting";
    case EnemyState::Hide: return "hide";
    case EnemyState::Scared: return "scared";
    case EnemyState::Respawn: return "respawn";
    case EnemyState::Transform: return "transform";
    case EnemyState::Ritual: return "ritual";
    case EnemyState::Sacrifice: return "sacrifice";
    case EnemyState::Death: return "death";
  }
  return "idle";
}

EnemyFamily enemyFamilyOf(std::string_view type) {
  // This family matches by substring, so prefixed or suffixed variants of the name belong to it
  // too; the table below needs the whole string.
  if (type.find("masked-forest-spirit") != std::string_view::npos) return EnemyFamily::MaskedSpirit;
  struct Row {
    std::string_view type;
    EnemyFamily family;
  };
  static constexpr Row kRows[] = {
      {"flower-monster", EnemyFamily::Flower},
      {"witch", EnemyFamily::Witch},
      {"fishfolk-archpriest", EnemyFamily::Archpriest},
      {"anubis-warrior", EnemyFamily::AnubisWarrior},
      {"anubis", EnemyFamily::Anubis},
      {"harpy", EnemyFamily::Harpy},
      {"ice-harpy", EnemyFamily::Harpy},
      {"cacodaemon", EnemyFamily::Cacodaemon},
      {"imp", EnemyFamily::Imp},
      {"twig-blight", EnemyFamily::TwigBlight},
      {"giant-fly", EnemyFamily::GiantFly},
      {"cultist", EnemyFamily::Cultist},
      {"mini-fly", EnemyFamily::MiniFly},
  };
  // Whole-string comparison keeps "anubis" from catching "anubis-warrior" in whatever order the
  // rows stand, and is why "ice-harpy" needs its own row.
  for (const Row& row : kRows) {
    if (row.type == type) return row.family;
  }
  // Types without a row land here, among them "the-archivist".
  return EnemyFamily::Melee;
}

std::string_view parrotCombatStateName(ParrotCombatState state) {
  switch (state) {
    case ParrotCombatState::Idle: return "idle";
    case ParrotCombatState::Follow: return "follow";
    case ParrotCombatState::Attack: return "attack";
    case ParrotCombatState::Attacking: return "attacking";
    case ParrotCombatState::AttackWait: return "attack_wait";
    case ParrotCombatState::Return: return "return";
    case ParrotCombatState::TakeDamage: return "take_damage";
    case ParrotCombatState::Death: return "death";
  }
  return "idle";
}

}  // namespace qwib
