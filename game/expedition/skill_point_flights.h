#pragma once
// Skill points flying from a kill to the level bar as coins: a kill's points split into up to
// six flights on arcs of their own; each banks its value as it lands, and whatever is still in
// the air banks at once when the run or its map is left. The caller banks what update and
// flush answer; the flights only move.
#include <vector>

namespace qwib {

class Random;

struct SkillPointFlight {
  int id = 0;
  double value = 0;
  double startX = 0, startY = 0;  // screen px
  double delay = 0, duration = 0, elapsed = 0;
  double arcHeight = 0, lateralBend = 0;
  int frameIndex = 0;
  double frameTimer = 0;
};

// A flight's drawn place.
struct SkillPointFlightPoint {
  double x = 0, y = 0;
  double progress = 0;   // 0 at the start, 1 on the bar
  bool visible = false;  // false while its delay runs
};

class SkillPointFlights {
 public:
  static constexpr int MAX_FLIGHTS_PER_KILL = 6;
  static constexpr double FRAME_SECONDS = 0.08;
  static constexpr int COIN_FRAMES = 4;
  static constexpr double PULSE_MAX = 0.32;
  static constexpr double PULSE_STEP = 0.12;
  static constexpr double PULSE_SECONDS = 0.32;

  // The level bar's point for a screen width (the pulse lifts it).
  struct Target {
    double x = 0, y = 0;
  };
  Target target(double screenWidth) const;

  // Queues `points` from a kill seen at (x, y) on a screen of the given size; each flight draws one u.
  void queue(double points, double x, double y, double screenWidth, double screenHeight, Random& random);
  // Moves every flight by dt; answers the points of those that landed (they are gone).
  double update(double dt, double screenWidth);
  // Every pending flight lands at once; answers their points.
  double flushAll();
  // The level bar's pulse after a banking.
  void pulse();

  const std::vector<SkillPointFlight>& flights() const { return flights_; }
  double pendingPoints() const;
  double levelBarPulseTimer() const { return pulseTimer_; }
  // On the quadratic curve from the start to the bar whose control point is the midpoint moved
  // sideways by the lateral bend and raised by the arc height.
  SkillPointFlightPoint pointOf(const SkillPointFlight& flight, double screenWidth) const;

 private:
  std::vector<SkillPointFlight> flights_;
  int nextId_ = 1;
  double pulseTimer_ = 0;
};

}  // namespace qwib
