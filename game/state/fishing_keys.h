#pragma once
// The fishing keys of a state, borrowed for the fishing code (which never sees GameState).
#include "game/fishing/fishing_load.h"
#include "game/state/saved_state.h"

namespace qwib {

FishingKeys fishingKeysOf(GameState& state);

}  // namespace qwib
