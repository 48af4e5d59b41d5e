/*
 * Splits points into timed flights, moves them along curves and hands their value back when they
 * land. queue appends to flights_, update ages and removes them, and flushAll empties the list
 * early; the caller gets each value from one of the latter two. The pulse is separate: pulse()
 * charges a timer that update runs down, and target turns it into a small lift that pointOf also
 * follows.
 */
#include "game/expedition/skill_point_flights.h"

#include <algorithm>
#include <cmath>

#include "game/base/random.h"

namespace qwib {

SkillPointFlights::Target SkillPointFlights::target(double screenWidth) const {
  // Half a sine wave: the lift is 0 at a full timer, 4 px at 0.16 s left (y 50) and 0 again at the
  // end.
  const double progress = std::clamp(pulseTimer_ / PULSE_SECONDS, 0.0, 1.0);
  const double bump = 4 * std::sin(progress * 3.141592653589793);
  return {(screenWidth - 238) / 2 + 138, 54 - bump};
}

void SkillPointFlights::queue(double points, double x, double y, double screenWidth, double screenHeight,
                              Random& random) {
  // The negated test also turns away NaN.
  if (!(points > 0) || !std::isfinite(points)) return;
  const double whole = std::floor(points);
  const double rest = points - whole;  // a fraction rides on the first flight
  // 8.5 points give six flights with `each` 1 and `extra` 2, so the values are 2.5, 2, 1, 1, 1, 1.
  // For 0.4 points the one flight carries just the fraction.
  const int count = static_cast<int>(std::max(1.0, std::min(whole, double(MAX_FLIGHTS_PER_KILL))));
  const double each = std::floor(whole / count);
  const int extra = static_cast<int>(whole - each * count);
  // The inner max keeps the limits in order on a screen under 16 px, as std::clamp requires.
  const double sx = std::clamp(x, 8.0, std::max(8.0, screenWidth - 8));
  const double sy = std::clamp(y, 8.0, std::max(8.0, screenHeight - 8));
  const Target to = target(screenWidth);
  const double dx = to.x - sx, dy = to.y - sy;
  const double distance = std::sqrt(dx * dx + dy * dy);
  for (int k = 0; k < count; ++k) {
    const double u = random.next();
    SkillPointFlight f;
    f.id = nextId_++;
    f.value = each + (k < extra ? 1 : 0) + (k == 0 ? rest : 0);
    f.startX = sx;
    f.startY = sy;
    f.delay = 0.045 * k;
    f.duration = 0.44 + std::min(0.24, distance / 1600) + 0.02 * k + 0.06 * u;
    f.arcHeight = std::max(60.0, std::min(220.0, 0.5 * std::abs(dy) + 36)) + 24 * u;
    f.lateralBend = (u - 0.5) * (distance > 320 ? 96 : 56);
    flights_.push_back(f);
  }
}

double SkillPointFlights::update(double dt, double) {
  if (!(dt > 0)) return 0;
  pulseTimer_ = std::max(0.0, pulseTimer_ - dt);
  double landed = 0;
  for (SkillPointFlight& f : flights_) {
    f.elapsed += dt;
    f.frameTimer += dt;
    // A long step may pass several frames: 0.2 s from zero advances two and leaves 0.04 s.
    while (f.frameTimer >= FRAME_SECONDS) {
      f.frameTimer -= FRAME_SECONDS;
      f.frameIndex = (f.frameIndex + 1) % COIN_FRAMES;
    }
    if (f.elapsed >= f.delay + f.duration) landed += f.value;
  }
  // Must be the same test as the one that adds to `landed`, or points would be lost or counted
  // twice.
  std::erase_if(flights_, [](const SkillPointFlight& f) { return f.elapsed >= f.delay + f.duration; });
  return landed;
}

double SkillPointFlights::flushAll() {
  // Summed before the list is cleared.
  const double total = pendingPoints();
  flights_.clear();
  return total;
}

// Repeated calls add up to the cap: 0.12, 0.24, then 0.32.
void SkillPointFlights::pulse() { pulseTimer_ = std::min(PULSE_MAX, pulseTimer_ + PULSE_STEP); }

double SkillPointFlights::pendingPoints() const {
  double total = 0;
  for (const SkillPointFlight& f : flights_) total += f.value;
  return total;
}

SkillPointFlightPoint SkillPointFlights::pointOf(const SkillPointFlight& f, double screenWidth) const {
  SkillPointFlightPoint p;
  const double t = f.elapsed - f.delay;
  // A zero duration is caught here too, before the division.
  if (t < 0 || f.duration <= 0) {
    p.x = f.startX;
    p.y = f.startY;
    return p;
  }
  const double s = std::clamp(t / f.duration, 0.0, 1.0);
  const Target to = target(screenWidth);
  const double cx = (f.startX + to.x) / 2 + f.lateralBend, cy = (f.startY + to.y) / 2 - f.arcHeight;
  // The three weights sum to 1. Halfway they are 0.25, 0.5 and 0.25, so the curve there rises by
  // half the arc height.
  const double a = (1 - s) * (1 - s), b = 2 * s * (1 - s), c = s * s;
  p.x = a * f.startX + b * cx + c * to.x;
  p.y = a * f.startY + b * cy + c * to.y;
  p.progress = s;
  p.visible = true;
  return p;
}

}  // namespace qwib
