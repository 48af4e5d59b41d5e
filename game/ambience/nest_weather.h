#pragma once
// The nest's wind: gusts that sweep across the view aimed at its densest stand of mature
// trees, with a few wind streaks riding each gust and leaves shaken off the trees it passes.
// Elsewhere, and while the page is in the background, it rests and starts over on arrival.
#include <span>
#include <vector>

#include "game/ambience/ambient_particles.h"

namespace qwib {

class Random;

// A mature tree of the nest: its trunk's x and the y of its base.
struct NestTreeSpot {
  double x = 0, y = 0;
};

struct NestGust {
  double timer = 0.75;  // s until the next gust while none blows
  double elapsed = -1;  // s into the gust; −1 when none blows
  double duration = 0;
  double direction = 1;  // +1 blows right, −1 left
  double speed = 0;      // px/s
  double radiusX = 0, radiusY = 0;
  double x = 0, y = 0;  // its centre
  double streakTimer = 0, leafTimer = 0;
};

class NestWeather {
 public:
  static constexpr int kStreakCap = 3, kLeafCap = 10;
  static constexpr double kFirstGust = 0.75;

  NestWeather(Random& random, AmbientParticles& particles) : random_(random), particles_(particles) {}

  // One step. `trees`: the nest's mature living trees (any, the visible ones are picked here).
  void update(double dt, const AmbientFrame& f, bool background, std::span<const NestTreeSpot> trees);
  // The trees within the view plus 48 px sideways, 24 above and 72 below.
  static std::vector<NestTreeSpot> visibleTrees(std::span<const NestTreeSpot> trees, const AmbientRect& view);
  // A new gust: its direction, speed and size, aimed at the visible trees with the most
  // neighbours (or the middle of the view), starting upwind of the aim.
  void startNestWeatherGust(const AmbientFrame& f, std::span<const NestTreeSpot> visible);
  bool spawnNestWindParticle(const AmbientFrame& f);
  bool spawnNestLeafParticle(const AmbientFrame& f, std::span<const NestTreeSpot> visible);
  void reset();

  const NestGust& gust() const { return gust_; }
  // The point the last gust aimed at.
  double aimX() const { return aimX_; }
  double aimY() const { return aimY_; }

 private:
  double range(double lo, double hi);
  Random& random_;
  AmbientParticles& particles_;
  NestGust gust_;
  double aimX_ = 0, aimY_ = 0;
  std::vector<NestTreeSpot> visible_;
};

}  // namespace qwib
