#pragma once
// What hurts the run parrot outside the blow batch: cobra venom ticking once a second, a giant fly
// it touches, and the artifacts that soften every blow (the damage-taken multiplier enemies apply).
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "game/expedition/combat_number.h"
#include "game/expedition/dungeon_enemy.h"
#include "game/expedition/run_parrot.h"

namespace qwib {

inline constexpr int kCobraVenomTicks = 3;
inline constexpr double kCobraVenomTickSeconds = 1.0;
inline constexpr double kGiantFlyContactRange = 25;
inline constexpr double kGiantFlyContactShare = 0.5;  // of the fly's attack
inline constexpr double kGiantFlyContactStun = 0.3;
inline constexpr double kGiantFlyContactCooldown = 2.0;

// A cobra blow: three ticks, the first a second away, each as strong as the strongest blow of the
// venom still running. A non-positive blow, or a dead parrot, is ignored.
void applyCobraVenom(RunParrot& parrot, double blowDamage);

// Counts the venom down by dt (real time). Each elapsed second deals one tick: health drops (kept at
// least 1 with keepParrotAlive; at 0 the parrot dies), an incoming number shows, and onHurt runs
// (the caller starts its regeneration penalty there). Venom on a dead parrot is dropped.
void tickParrotPoison(RunParrot& parrot, double dt, std::vector<CombatNumber>& numbers,
                      const std::function<void()>& onHurt, bool keepParrotAlive = false);

// The first living giant fly within 25 px of a parrot that is neither staggered nor on hit cooldown
// deals half its attack times the multiplier. Unless attacking the parrot staggers 0.3 s; its hit
// cooldown becomes 2 s. Answers whether the parrot was hit (the caller runs its hurt reactions).
bool applyGiantFlyContactDamage(RunParrot& parrot, std::span<const DungeonEnemy> enemies, double damageTakenMultiplier,
                                std::vector<CombatNumber>& numbers);

// 0.95 for each "dmg_reduce_5" among the names (the run's and the equipped artifacts' accepted ones).
double getParrotDamageTakenMultiplier(std::span<const std::string> artifactNames);

}  // namespace qwib
