/*
 * Flies bats across the view as timed straight lines with a sideways arc and a bob, and prices the
 * scaring of one. A flight keeps its ends, speed and elapsed seconds, and its position is
 * recomputed from them, not accumulated. Entering a map seeds flights partway along; update then
 * ages them, removes finished ones and counts down to the next arrival. Scaring rewrites a
 * flight's path, and the same update carries it out.
 */
#include "game/mine/mine_bats.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/random.h"
#include "game/mine/mine_formulas.h"

namespace qwib {
namespace {

// Must stay above the end margin, or a finished bat would not be removed, and below the lost
// margin, or a new one would vanish at its start.
constexpr double kBatEdgeOut = 80;      // flights start and end this far outside the view
constexpr double kBatEndMargin = 32;    // gone once past its end and this far out
constexpr double kBatLostMargin = 240;  // gone at any time this far out

double batUniform(Random& random, double lo, double hi) { return lo + random.next() * (hi - lo); }

// A point `out` px beyond an edge (0 left, 1 top, 2 right, 3 bottom), `along` of the way along it.
void batEdgePoint(const MineBatView& v, int edge, double along, double out, double& x, double& y) {
  switch (edge) {
    case 0:
      x = v.left - out;
      y = v.top + along * v.height;
      break;
    case 1:
      x = v.left + along * v.width;
      y = v.top - out;
      break;
    case 2:
      x = v.left + v.width + out;
      y = v.top + along * v.height;
      break;
    default:
      x = v.left + along * v.width;
      y = v.top + v.height + out;
      break;
  }
}

// How far a point lies outside the view (0 inside).
double batOutside(const MineBatView& v, double x, double y) {
  const double dx = std::max({v.left - x, x - (v.left + v.width), 0.0});
  const double dy = std::max({v.top - y, y - (v.top + v.height), 0.0});
  return std::max(dx, dy);
}

void placeBat(MineBatFlight& f) {
  const double p = f.progress();
  const double dx = f.endX - f.startX, dy = f.endY - f.startY, len = std::max(1e-9, f.length());
  // The sine is 0 at both ends, so the arc leaves and rejoins the straight line and reaches the
  // full bend halfway. The offset runs along (−dy, dx) / len: on a flight to the right, a positive
  // bend raises y.
  const double side = f.fleeing ? 0 : f.bend * std::sin(std::numbers::pi * p);
  const double bob = 3 * std::sin(f.bobPhase + 6 * f.elapsed);
  f.x = f.startX + dx * p - dy / len * side;
  f.y = f.startY + dy * p + dx / len * side + bob;
}

}  // namespace

double MineBatFlight::length() const { return std::hypot(endX - startX, endY - startY); }

double MineBatFlight::progress() const {
  const double len = length();
  return len > 0 ? std::min(1.0, elapsed * speed / len) : 1;
}

int MineBatFlight::frame() const {
  return static_cast<int>(std::floor(std::max(0.0, wingClock) * wingSpeed)) % MineBatFlights::kFrames;
}

double MineBatFlight::alpha() const { return fade < 0 ? 1 : std::clamp(fade / MineBatFlights::kFadeSeconds, 0.0, 1.0); }

void MineBatFlights::enterMap(int mapId, int maxFlights, const MineBatView& view, Random& random) {
  flights_.clear();
  mapId_ = mapId;
  maxFlights_ = std::max(1, maxFlights);
  const int underWay = std::min(maxFlights_, static_cast<int>(random.nextInt(1, 3)));
  for (int i = 0; i < underWay; ++i) spawn(view, random, true);
  nextArrival_ = batUniform(random, 1.5, 5);
}

void MineBatFlights::scheduleSoon(Random& random) { nextArrival_ = batUniform(random, 1, 4); }

void MineBatFlights::spawn(const MineBatView& view, Random& random, bool underWay) {
  MineBatFlight f;
  const int from = static_cast<int>(random.nextInt(0, 3));
  // The opposite edge in 70% of flights, else one of the two neighbours at even odds, so a bat
  // does not leave by the edge it came from.
  int to = (from + 2) % 4;
  if (random.next() >= 0.7) to = (from + (random.next() < 0.5 ? 1 : 3)) % 4;
  batEdgePoint(view, from, batUniform(random, 0.12, 0.88), kBatEdgeOut, f.startX, f.startY);
  batEdgePoint(view, to, batUniform(random, 0.12, 0.88), kBatEdgeOut, f.endX, f.endY);
  f.speed = batUniform(random, 38, 66);
  f.bend = batUniform(random, -0.18, 0.18) * std::min(view.width, view.height);
  f.bobPhase = batUniform(random, 0, 2 * std::numbers::pi);
  f.wingSpeed = batUniform(random, 9, 13);
  // Length / speed is the whole flight in seconds: 1216 px across the default view at 50 px/s take
  // about 24.3 s, so such a bat starts 4.9 to 19.5 s in.
  if (underWay) f.elapsed = batUniform(random, 0.2, 0.8) * f.length() / f.speed;
  f.wingClock = f.elapsed;
  placeBat(f);
  flights_.push_back(f);
}

void MineBatFlights::update(double dt, const MineBatView& view, bool reducedMotion, Random& random) {
  if (!std::isfinite(dt) || dt <= 0) return;
  dt = std::min(dt, kMaxStep);
  for (MineBatFlight& f : flights_) {
    // Clamped to exactly 0, the value the removal below tests for; a flight that is not fading
    // stays at −1.
    if (f.fade >= 0) f.fade = std::max(0.0, f.fade - dt);
    if (reducedMotion) continue;
    f.elapsed += dt;
    f.wingClock += dt;
    placeBat(f);
  }
  std::erase_if(flights_, [&](const MineBatFlight& f) {
    if (f.fade == 0) return true;
    const double out = batOutside(view, f.x, f.y);
    return out > kBatLostMargin || (f.progress() >= 1 && out > kBatEndMargin);
  });
  if (reducedMotion) return;
  nextArrival_ -= dt;
  if (nextArrival_ > 0) return;
  // Redrawn before the limit is checked, so an arrival that finds the map full is dropped, not
  // queued.
  nextArrival_ = batUniform(random, 3, 8);
  const int count = random.next() < 0.25 ? 2 : 1;
  for (int i = 0; i < count && static_cast<int>(flights_.size()) < maxFlights_; ++i) spawn(view, random, false);
}

std::optional<size_t> MineBatFlights::batAt(double x, double y, double zoom, const MineBatView& view) const {
  // 18 screen px in world px, but at least 14: zoom 0.5 gives 36, zoom 2 gives 14.
  const double reach = std::max(14.0, 18 / (zoom > 0 ? zoom : 1));
  std::optional<size_t> best;
  double bestDistance = reach;
  for (size_t i = 0; i < flights_.size(); ++i) {
    const MineBatFlight& f = flights_[i];
    if (f.fade >= 0 || batOutside(view, f.x, f.y) > 0) continue;
    const double d = std::hypot(f.x - x, f.y - y);
    if (d <= bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

bool MineBatFlights::scare(double x, double y, double zoom, const MineBatView& view, bool reducedMotion) {
  const std::optional<size_t> hit = batAt(x, y, zoom, view);
  if (!hit) return false;
  MineBatFlight& f = flights_[*hit];
  if (f.fleeing) return false;
  f.fleeing = true;
  if (reducedMotion) {
    f.fade = kFadeSeconds;
    return true;
  }
  // Straight out through the nearest edge.
  const double toEdge[4] = {f.x - view.left, f.y - view.top, view.left + view.width - f.x, view.top + view.height - f.y};
  // The distances follow the edge numbers of batEdgePoint, and a tie goes to the lower one. Just
  // one coordinate changes, so a bat 100 px from the left edge flies 180 px straight out, about
  // 0.64 s at flee speed.
  const int edge = static_cast<int>(std::min_element(toEdge, toEdge + 4) - toEdge);
  f.startX = f.x;
  f.startY = f.y;
  f.endX = edge == 0 ? view.left - kBatEdgeOut : edge == 2 ? view.left + view.width + kBatEdgeOut : f.x;
  f.endY = edge == 1 ? view.top - kBatEdgeOut : edge == 3 ? view.top + view.height + kBatEdgeOut : f.y;
  f.speed = kFleeSpeed;
  f.wingSpeed = kFleeWingSpeed;
  f.elapsed = 0;
  f.bend = 0;
  return true;
}

double mineBatReward(const MineBatRewardInputs& in) {
  const double area = std::isfinite(in.area) ? std::max(0.0, in.area) : 0;
  const double base = mineOreBaseHp(area);
  const double value = std::isfinite(in.oreValue) ? std::max(0.0, in.oreValue) : 0;
  const double v = mineAreaRewardMult(area) * value * base;
  const double peck = std::isfinite(in.peckDamage) && in.peckDamage > 0 ? in.peckDamage : 1;
  const double interval = std::isfinite(in.crowInterval) && in.crowInterval > 0 ? in.crowInterval : 0.55;
  const double pause = std::isfinite(in.breakPause) ? std::max(0.0, in.breakPause) : 0;
  // Whole pecks, at least one, plus the pause. At area 0 with ore value 10 and the other inputs at
  // their defaults, V is about 100 and T is 8 × 0.55 + 0.5 = 4.9 s, so the pay is 10.
  const double t = std::max(1.0, std::ceil(base / peck)) * interval + pause;
  const double reward = std::floor(std::min(v * std::min(1.0, 0.5 / t), std::numeric_limits<double>::max()));
  return std::isfinite(reward) ? std::max(1.0, reward) : 1;
}

double MineBatRewards::claim(double nowMs, const MineBatRewardInputs& in) {
  // A refused claim leaves the cooldown alone, so repeated scares do not push the next payment
  // back.
  if (!std::isfinite(nowMs) || nowMs < nextRewardAt) return 0;
  nextRewardAt = nowMs + kCooldownMs;
  return mineBatReward(in);
}

}  // namespace qwib
