#pragma once
// Small number rules the state normalisers share. A value that is not finite
// counts as the fallback.
#include <algorithm>
#include <cmath>

namespace qwib {

inline double clampNumber(double value, double lo, double hi) { return std::min(hi, std::max(lo, value)); }
inline double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }
// max(0, floor(value)); 0 when not finite.
inline double floorAtLeastZero(double value) { return std::isfinite(value) ? std::max(0.0, std::floor(value)) : 0; }
// max(0, value); 0 when not finite.
inline double atLeastZero(double value) { return std::isfinite(value) ? std::max(0.0, value) : 0; }

}  // namespace qwib
