#pragma once
// The echo grove's normaliser over the records it reads and changes: the grove,
// the echo popcorn held and the sunflower levels of the retired nodes. The load
// sequence's echo field hook and the echo field's own step both run it.
#include "game/state/saved_state.h"

namespace qwib {

// True when the migration ran (a save is due).
bool normalizeEchoGroveIn(GameState& state);

}  // namespace qwib
