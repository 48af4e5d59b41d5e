/*
 * Supplies a default nest record and reads a nest's tier, falling back to 0 when the tier is
 * missing or not a number.
 */
#include "game/nest/nest_state.h"

#include <cmath>

namespace qwib {

NestState createDefaultNestState() { return NestState{}; }

double nestTierOf(const NestState& nest) {
  return std::isfinite(nest.tier) && nest.tier > 0 ? std::floor(nest.tier) : 0;
}

double nestTierOf(const Json& nest) {
  if (!nest.is_object()) return 0;
  auto it = nest.find("tier");
  return it != nest.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace qwib
