#pragma once
// Floored products of amounts, exact in the plain number range: Decimal's mantissa
// product is a hair low on exact integers (1.4 × 1.5 gives 2.0999…), so while the
// result is below 2^53 the double product is floored instead.
#include "game/base/decimal.h"

namespace qwib {

// floor(amount × factor).
Decimal flooredProduct(const Decimal& amount, double factor);
// floor(base × multiplier^power).
Decimal flooredPower(double base, double multiplier, double power);

}  // namespace qwib
