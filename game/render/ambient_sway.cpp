/*
 * Computes the motion of the decorations from time alone, except for the windmill, which carries
 * its angle and speed from step to step. The cornfield's lean adds two table sines and a push from
 * a low bird.
 */
#include "game/render/ambient_sway.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qwib {

namespace {

const std::array<double, 361>& swaySineTable() {
  static const std::array<double, 361> table = [] {
    std::array<double, 361> t{};
    for (int i = 0; i <= 360; ++i) t[i] = std::sin(i * std::numbers::pi / 180);
    return t;
  }();
  return table;
}

}  // namespace

double tableSin(double radians) {
  if (!std::isfinite(radians)) return 0;
  double degrees = std::fmod(radians * 180 / std::numbers::pi, 360.0);
  if (degrees < 0) degrees += 360;
  // Adding 360 to a tiny negative angle can round to exactly 360; the cap then keeps i + 1 inside
  // the 361 entries.
  const int i = std::min(359, static_cast<int>(degrees));
  const double f = degrees - i;
  const auto& t = swaySineTable();
  return t[i] + (t[i + 1] - t[i]) * f;
}

double cornfieldLean(double t, double seed, bool flying, double distance, double side) {
  double lean = 2.8 * tableSin(1.35 * t + seed) + 1.1 * tableSin(0.72 * t + 1.8 * seed);
  if (flying && std::isfinite(distance) && distance < 110) {
    // The push fades linearly with distance: at 55 it is half of a strength that wavers between
    // 4.5 and 6.
    const double push = (1 - std::max(0.0, distance) / 110) * (3.5 + 2.5 * (0.7 + 0.3 * tableSin(8 * t + seed)));
    lean += (side < 0 ? -1 : 1) * push;
  }
  return lean;
}

double WindmillSpin::targetSpeed(double siloMultiplier) {
  const double m = std::isfinite(siloMultiplier) ? std::max(1.0, siloMultiplier) : 1;
  return 2 * std::numbers::pi * (0.05 + 0.035 * std::log2(m));
}

void WindmillSpin::step(double dt, double siloMultiplier) {
  if (!std::isfinite(dt) || dt <= 0) return;
  dt = std::min(dt, 0.1);
  const double target = targetSpeed(siloMultiplier);
  // The exponential makes the easing independent of how time is split into steps; a full 0.1 step
  // closes about 26 % of the gap.
  speed += (target - speed) * (1 - std::exp(-3 * dt));
  angle = std::fmod(angle + speed * dt, 2 * std::numbers::pi);
}

BeePosition beeOrbit(double homeX, double homeY, double radiusX, double radiusY, double phase, double t) {
  const double e = t / 2.7 + phase;
  BeePosition p;
  p.x = homeX + std::sin(e) * radiusX;
  p.y = homeY + std::sin(1.4 * e) * radiusY + 2 * std::sin(4 * t + phase);
  // dx/dt has the sign of cos(e): it faces where it goes.
  p.facingRight = std::cos(e) * radiusX >= 0;
  return p;
}

}  // namespace qwib
