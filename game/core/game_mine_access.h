#pragma once
// The load sequence's repair of the floor-one mine entrance (game_mine_access.cpp).

namespace qwib {

struct GameState;

// A save with any mine progress but no open entrance gets the entrance opened.
void repairFloorOneMineEntranceIn(GameState& state);

}  // namespace qwib
