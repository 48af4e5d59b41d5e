#pragma once
// Load repairs of the fish inventory and the active fish buffs (`fishInventory`,
// `activeFishIds`, `activeFishId`, `activeFishBuffs`, `fishBuffThirdSlotUnlocked`).
namespace qwib {

struct GameState;

// Once at construction: entries and active fish of species the catalogue no longer
// knows go to an "unsupported-fish-content" snapshot; a legacy single active fish
// becomes the list; running shiny buffs get their start time; expired ones are
// normalised. `shinyBuffDurationMs` is the aquarium's shiny buff duration.
void cleanupFishInventory(GameState& state, double nowMs, double shinyBuffDurationMs);

// Rebuilds the active list: unknown and empty ids dropped, an expired shiny becomes its
// species' normal buff in the same slot, a running shiny without a valid start starts
// now, duplicates dropped; `activeFishId` is the last entry. True when anything changed.
bool normalizeExpiredActiveFishBuffs(GameState& state, double nowMs, double shinyBuffDurationMs);

}  // namespace qwib
