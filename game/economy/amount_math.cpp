/*
 * Floors a product in plain doubles first and falls back to Decimal when that result is too large,
 * infinite or not a number.
 */
#include "game/economy/amount_math.h"

#include <cmath>

#include "game/base/amounts.h"

namespace qwib {

Decimal flooredProduct(const Decimal& amount, double factor) {
  const double a = amount.toNumber();
  if (std::isfinite(a) && std::isfinite(factor) && std::abs(a * factor) < MAX_SAFE_AMOUNT)
    return Decimal(std::floor(a * factor));
  return (amount * Decimal(factor)).floor();
}

Decimal flooredPower(double base, double multiplier, double power) {
  const double plain = base * std::pow(multiplier, power);
  // An overflowing power becomes infinity here, so 10 × 10^400 goes to Decimal.
  if (std::isfinite(plain) && std::abs(plain) < MAX_SAFE_AMOUNT) return Decimal(std::floor(plain));
  return (Decimal(base) * Decimal(multiplier).pow(power)).floor();
}

}  // namespace qwib
