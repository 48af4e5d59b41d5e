/*
 * Keeps two capped lists of timed visual records, resource flights and smoke puffs, and draws
 * nothing itself. Queueing appends records with fresh ids; update() adds the frame time and erases
 * what has run its course. Arriving flights also feed a pulse, which fades in the same update()
 * and which barPulseOffset() turns into a bar movement. A negative or non-finite time step counts
 * as zero.
 */
#include "game/nest/nest_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/world/map_registry.h"

namespace qwib {

int NestResourceFlights::queue(std::string_view currency, double count, double startX, double startY, double targetX,
                               double targetY, double screenWidth, double screenHeight, Random& random) {
  if (!std::isfinite(count) || count < 1) return 0;
  const int wanted = static_cast<int>(std::min<double>(kMaxFlights, std::floor(count)));
  if (currency == "wood") {
    int room = kMaxFlights - static_cast<int>(flights_.size());
    // Room is made only as far as needed. With 35 flights in the air and 3 wood wanted, room is 1,
    // so two non-wood flights are dropped from the front.
    for (auto it = flights_.begin(); room < wanted && it != flights_.end();) {
      if (it->currency != "wood") {
        it = flights_.erase(it);
        ++room;
      } else {
        ++it;
      }
    }
  }
  const int n = std::min(kMaxFlights - static_cast<int>(flights_.size()), wanted);
  const double x = clampNumber(finiteOr(startX, 0), 8, std::max(8.0, screenWidth - 8));
  const double y = clampNumber(finiteOr(startY, 0), 8, std::max(8.0, screenHeight - 8));
  const double d = std::hypot(targetX - x, targetY - y);
  for (int g = 0; g < n; ++g) {
    NestResourceFlight f;
    f.id = nextId_++;
    f.currency = std::string(currency);
    f.startX = x;
    f.startY = y;
    f.delay = 0.055 * g;
    // Travel time grows with distance up to 374 px, where d / 1700 reaches its 0.22 cap.
    f.duration = 0.48 + std::min(0.22, d / 1700) + 0.025 * g + 0.05 * random.next();
    f.arcHeight = clampNumber(0.48 * std::abs(y - targetY) + 34, 56, 200) + 22 * random.next();
    f.lateralBend = (random.next() - 0.5) * (d > 320 ? 86 : 50);
    f.rotation = random.next() * 2 * std::numbers::pi;
    const double speed = 8 + 5 * random.next();
    f.rotationSpeed = random.next() < 0.5 ? -speed : speed;
    flights_.push_back(std::move(f));
  }
  return std::max(0, n);
}

int NestResourceFlights::update(double dt) {
  const double step = std::max(0.0, finiteOr(dt, 0));
  pulse_ = std::max(0.0, pulse_ - step);
  int arrived = 0;
  for (NestResourceFlight& f : flights_) {
    f.elapsed += step;
    f.rotation += f.rotationSpeed * step;
  }
  std::erase_if(flights_, [&](const NestResourceFlight& f) {
    // elapsed runs from queueing, so the stagger is taken off first: the third flight of a batch
    // has a delay of 0.11 s.
    if (f.elapsed - f.delay < f.duration) return false;
    ++arrived;
    return true;
  });
  if (arrived > 0) pulse_ = std::min(0.32, pulse_ + 0.08 + 0.02 * arrived);
  return arrived;
}

void NestResourceFlights::clear() {
  flights_.clear();
  pulse_ = 0;
}

double NestResourceFlights::barPulseOffset(double interfaceScale) const {
  if (pulse_ <= 0) return 0;
  // A pulse of 0.26 or more gives sin(pi), about 0, so the offset rises as the pulse decays, peaks
  // at 0.13 and returns to 0. At scale 1 the peak is 4.
  return std::sin(std::min(1.0, pulse_ / 0.26) * std::numbers::pi) *
         std::max(1.0, std::round(4 * finiteOr(interfaceScale, 1)));
}

void NestTreeSmokeEffects::queue(double x, double y, double scale, bool opaque, double opacity, std::string_view kind,
                                 int mapId) {
  if (mapId != map_id::kNest && mapId != map_id::kMineRoom) return;
  NestTreeSmokeEffect e;
  e.kind = std::string(kind);
  e.id = nextId_++;
  e.x = x;
  e.y = y;
  e.scale = scale;
  e.mapId = mapId;
  e.opaque = opaque;
  e.opacity = opacity;
  effects_.push_back(std::move(e));
  if (effects_.size() > kMaxEffects) effects_.erase(effects_.begin(), effects_.end() - kMaxEffects);
}

void NestTreeSmokeEffects::update(double dt, int shownMap) {
  const double step = std::max(0.0, finiteOr(dt, 0));
  if (shownMap != map_id::kNest && shownMap != map_id::kMineRoom) {
    effects_.clear();
    return;
  }
  for (NestTreeSmokeEffect& e : effects_) e.elapsed += step;
  std::erase_if(effects_, [&](const NestTreeSmokeEffect& e) { return e.mapId != shownMap || e.elapsed >= e.duration; });
}

}  // namespace qwib
