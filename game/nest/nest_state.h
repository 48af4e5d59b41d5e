#pragma once
// `state.nest` of a new state and the reads other features make of a saved nest.
#include "game/base/json.h"
#include "game/nest/nest_record.h"

namespace qwib {

NestState createDefaultNestState();
// The saved nest tier, floored and at least 0.
double nestTierOf(const NestState& nest);
// The same for a nest record still in JSON form (a save before it is loaded): a number, else 0.
double nestTierOf(const Json& nest);

}  // namespace qwib
