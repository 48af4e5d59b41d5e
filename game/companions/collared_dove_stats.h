#pragma once
// What the collared dove's level, training and instincts make of it: the figures the automation text
// reports, and the instinct edits the debugging hooks make.
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/companions/collared_dove_state.h"

namespace qwib {

struct CollaredDoveStats {
  double xpNeeded = 0;
  double seedTrainingCost = 0;
  double sweepSize = 0;
  double xpGainMultiplier = 1;
  double speedMultiplier = 1;
  double goldenPopcornMultiplier = 1;
};

CollaredDoveStats collaredDoveStats(const CollaredDoveState& dove);

// The Reqwib part of the record, as the debugging hooks answer it.
Json collaredDoveReqwibJson(const CollaredDoveState& dove);
// Sets the instincts a record names, each floored and clamped to 0..100. A record that names an
// unknown instinct or a value that is not a finite number changes nothing: the answer says why
// (empty when applied).
std::string setCollaredDoveInstincts(CollaredDoveState& dove, const Json& instincts);
// Adds levels to one instinct, clamped the same way; refused likewise.
std::string addCollaredDoveInstinctLevels(CollaredDoveState& dove, std::string_view instinct, double levels);

}  // namespace qwib
