#pragma once
// Selling an item of the gear grid for its aura value (shift-click in the grid or the
// hotbar): only an unlocked item that is equipped nowhere, is no aura tier and has an aura
// value sells. Plain function over the record; the game adds the refreshes and the float.
#include <string_view>

#include "game/parrot/artifact_loot.h"

namespace qwib {

class Random;
struct ParrotState;

enum class ParrotSellResult { Sold, NotFound, Locked, Equipped, AuraTier, NoValue, InventoryFull };

struct ParrotSale {
  ParrotSellResult result = ParrotSellResult::NotFound;
  ArtifactAuraValue value;     // what it paid, when sold
  std::string_view rarity;     // the sold item's
};

// What a sale would pay, or why it is refused, leaving the record as it is (the aura's room is
// only known when it is added).
ParrotSale parrotItemSale(const ParrotState& parrot, std::string_view instanceId);
// On a sale the aura is added, the record removed and the layouts normalised; on a
// refusal nothing changes ("INVENTORY FULL" when the aura finds no room).
ParrotSale sellParrotItem(ParrotState& parrot, std::string_view instanceId, double nowMs, Random& random);

}  // namespace qwib
