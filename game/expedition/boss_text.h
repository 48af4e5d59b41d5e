#pragma once
// What the text view tells of a boss mid-pattern: the archivist's phase, its sacrifices, the ritual's
// living cultists and the spell under way with its marks; Anubis's action and live summons; the
// guardian's attack.
#include <span>

#include "game/base/json.h"
#include "game/expedition/dungeon_enemy.h"

namespace qwib {

// Adds the boss's pattern fields to `entry` (nothing for a boss without a pattern).
void addBossPatternText(Json& entry, const DungeonEnemy& boss, std::span<const DungeonEnemy> floor);

}  // namespace qwib
