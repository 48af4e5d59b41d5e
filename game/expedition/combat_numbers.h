#pragma once
// The floating combat numbers of a run or the training dummy, over a plain list the drawing reads.
// A burst of hits on one target becomes one growing number (same key, inside its merge window);
// other numbers near the same point take lanes so a crowd stays legible; the list is capped, the
// least important number going first.
#include <cstddef>
#include <string>
#include <vector>

#include "game/expedition/combat_number.h"

namespace qwib {

inline constexpr std::size_t kRunCombatNumberCap = 24;
inline constexpr std::size_t kTrainingCombatNumberCap = 12;
inline constexpr const char* kParrotHealthBarTarget = "parrot-health-bar";

// status 4, reward 3, incoming and heal 2, damage 1.
int defaultCombatNumberPriority(CombatNumberKind kind);

// The text `amount` shows as under `format` (`value` itself for Plain).
std::string formatCombatNumberValue(const CombatNumber& number);

// The incoming amount: two significant digits below 0.1, else the short number with one decimal.
std::string formatParrotIncomingAmount(double amount);

// Adds `entry`, its x and y being the point it is raised at (they become the anchor). With a merge
// key it first merges into a live same-key, same-target number whose window runs: amounts add, the
// hit count rises, the text is reformatted, the timer is kept at least 0.72 of the new duration,
// the window restarts, and the colour follows the new entry when its priority is at least the old.
// Otherwise the entry takes the first lane no live nearby number holds, offset by lane and kind.
void pushCombatNumber(std::vector<CombatNumber>& list, CombatNumber entry);

// Rises and ages every number by dt, drops the expired ones, then while over `cap` drops the one
// with the lowest 10 * priority + remaining fraction of its duration.
void updateCombatNumbers(std::vector<CombatNumber>& list, double dt, std::size_t cap);

// "-" and the amount at the parrot's health bar ("incoming:parrot"). Nothing for an amount that is
// not positive.
void pushParrotIncomingDamage(std::vector<CombatNumber>& list, double amount);

}  // namespace qwib
