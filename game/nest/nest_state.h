#pragma once
// `state.nest` of a new state. The nest manager owns and normalises the record; until
// it is typed there, the state keeps it as JSON.
#include "game/base/json.h"

namespace qwib {

Json createDefaultNestState();
// The saved nest tier: a number, else 0.
double nestTierOf(const Json& nest);

}  // namespace qwib
