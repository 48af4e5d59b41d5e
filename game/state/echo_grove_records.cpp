/*
 * Runs the grove's normaliser on one state, lending it the echo popcorn and a callback that
 * removes a sunflower upgrade and tells whether it was owned.
 */
#include "game/state/echo_grove_records.h"

namespace qwib {

bool normalizeEchoGroveIn(GameState& state) {
  return ensureEchoGroveState(state.echoGrove, {state.resources.echoPopcorn, [&state](std::string_view id) {
                                                  // Ownership is read first, since the erase would
                                                  // destroy the answer.
                                                  const bool owned = state.sunflowerUpgrades.owns(id);
                                                  state.sunflowerUpgrades.erase(id);
                                                  return owned;
                                                }});
}

}  // namespace qwib
