#pragma once
// The laws of the nest's moving decorations, apart from their drawing: the grain-silo
// windmill's spin, the cornfield's lean and the riverside bees' orbits. Sway uses a sine
// table, so a field of tiles costs no trigonometry per frame.
namespace qwib {

// sin over a 360-entry table with linear interpolation between degrees.
double tableSin(double radians);

// The cornfield tile's lean in pixels at time t. `flying`: the bird is above 5 px; then within
// 110 px the tile also leans away from it (`side` −1: the bird is to the tile's right).
double cornfieldLean(double t, double seed, bool flying, double distance, double side);

// The windmill's sails: the speed eases toward the silo multiplier's target.
struct WindmillSpin {
  double angle = 0;  // rad
  double speed = 0;  // rad/s
  // 2π × (0.05 + 0.035 × log2(max(1, multiplier))) rad/s.
  static double targetSpeed(double siloMultiplier);
  // dt is capped at 0.1 s; the speed eases with rate 3 per second.
  void step(double dt, double siloMultiplier);
};

// Where a bee orbiting its home is at time t.
struct BeePosition {
  double x = 0, y = 0;
  bool facingRight = true;
};
BeePosition beeOrbit(double homeX, double homeY, double radiusX, double radiusY, double phase, double t);

}  // namespace qwib
