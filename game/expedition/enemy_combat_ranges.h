#pragma once
// The distances a fight is measured by: how near an enemy engages and strikes (its retaliation
// range), the point the parrot aims at (its combat anchor, lifted above tall kinds' feet) and how
// far beside that point the parrot strikes from. Pure functions of the enemy record.
#include "game/base/vec2.h"
#include "game/expedition/dungeon_enemy.h"

namespace qwib {

double getEnemyRetaliationTriggerRange(const DungeonEnemy& enemy);
// How far above its position an enemy is struck: 90 for the ice-fire guardian boss; harpies 50,
// frogfolk wizards 3, brutes 27, chieftains 30 (x1.8 rounded on bosses, x1.4 on elites); else 0.
double getEnemyCombatAnchorOffset(const DungeonEnemy& enemy);
// The position (or the drawn one) lifted by the anchor offset.
Vec2 getEnemyCombatAnchor(const DungeonEnemy& enemy, bool useRender = false);
// Where hit effects show: the drawn position lifted by the offset, harpies unlifted.
Vec2 getEnemyHitEffectAnchor(const DungeonEnemy& enemy);
// The kind's strike distance, +4 elite, +16 boss, within [18, max(18, retaliation range - 2)].
double getParrotStrikeDistance(const DungeonEnemy& enemy);

}  // namespace qwib
