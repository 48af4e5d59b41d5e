/*
 * Moves each spider through a cycle of waiting and running, using two countdown timers. When the
 * wait runs out a random direction and speed are drawn, and the run lasts until its timer ends or
 * something blocks it, after which stop begins the next wait. Spawning gives random waits, so the
 * spiders do not all set off together.
 */
#include "game/ambience/castle_spiders.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/random.h"

namespace qwib {

double CastleSpiders::range(double lo, double hi) { return lo + (hi - lo) * random_.next(); }

void CastleSpiders::spawn(double worldWidth) {
  spiders.clear();
  // There must be room between the two side margins, so a width of 96 or less leaves the list
  // empty.
  if (!(worldWidth > 2 * kSide) || !std::isfinite(worldWidth)) return;
  for (int i = 0; i < kCount; ++i) {
    CastleSpider s;
    s.x = range(kSide, worldWidth - kSide);
    s.y = range(kTop, kBottom);
    s.waitTimer = range(0, 2.5);
    spiders.push_back(s);
  }
}

void CastleSpiders::stop(CastleSpider& s) {
  s.vx = s.vy = 0;
  s.walkTimer = 0;
  s.waitTimer = range(0.5, 2.5);
}

void CastleSpiders::update(double dt, double worldWidth, const Resolve& resolve) {
  if (!std::isfinite(dt) || dt <= 0) return;
  for (CastleSpider& s : spiders) {
    if (s.waitTimer > 0) {
      s.waitTimer -= dt;
      // When the wait ends, the step carries on and the spider moves with the full dt at once.
      if (s.waitTimer > 0) continue;
      // A new run: any direction, a scuttle of 1 to 3 s.
      const double a = range(0, 2 * std::numbers::pi), speed = range(26, 46);
      s.vx = std::cos(a) * speed;
      s.vy = std::sin(a) * speed;
      s.walkTimer = range(1, 3);
      // A run that is almost straight up or down keeps the old facing.
      if (std::fabs(s.vx) > 1) s.facingRight = s.vx > 0;
    }
    s.x += s.vx * dt;
    s.y += s.vy * dt;
    bool hit = false;
    // The max keeps the clamp bounds in order if the world is narrower than both margins.
    const double left = kSide, right = std::max(kSide, worldWidth - kSide);
    if (s.x < left || s.x > right || s.y < kTop || s.y > kBottom) {
      s.x = std::clamp(s.x, left, right);
      s.y = std::clamp(s.y, kTop, kBottom);
      hit = true;
    }
    // Called after the clamp, so it sees a position inside the hall; an empty callback is skipped.
    if (resolve && resolve(s)) hit = true;
    s.frameTimer += dt;
    if (s.frameTimer >= 0.09) {
      s.frameTimer = std::fmod(s.frameTimer, 0.09);
      s.frame = (s.frame + 1) % 4;
    }
    s.walkTimer -= dt;
    if (hit || s.walkTimer <= 0) stop(s);
  }
}

}  // namespace qwib
