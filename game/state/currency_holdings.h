#pragma once
// How much of a currency the player holds, by the rate sampler's currency key. The currencies live in
// several records (resources, the mine, the nest, the companions, the parrot), so this reads the whole state.
#include <string_view>

#include "game/base/decimal.h"

namespace qwib {

struct GameState;

// 0 for an unknown key or an unreadable amount.
Decimal currencyHolding(const GameState& state, std::string_view key);

}  // namespace qwib
