#pragma once
// The late-game state the benchmarks share, natively and in the page: every fish
// caught (shiny ones too) with records, housed and researched in the aquarium,
// every upgrade bought, big amounts, the companions far along, a long expedition
// history and full recovery lists.
#include "game/base/json.h"

namespace qwib::bench {

inline constexpr double kBenchNowMs = 1767225600000;  // a fixed "now": the same draws every run

Json lateGameState();

}  // namespace qwib::bench
