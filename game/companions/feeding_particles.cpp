/*
 * Launches feeding sparks from a narrow column and steers them toward the monster, slowing as they
 * near it and dropping them on arrival or once faded. spawn adds to the shared list up to its cap,
 * and run moves and prunes it.
 */
#include "game/companions/feeding_particles.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qwib {
namespace {

double startRow(std::string_view type) {
  if (type == "popcorn") return 35;
  if (type == "feather") return 95;
  if (type == "seed") return 155;
  if (type == "moneta") return 285;
  return 20;
}

}  // namespace

void FeedingParticles::spawn(std::string_view type, int count) {
  const Vec2 target = host_.target();
  for (int i = 0; i < count && particles.size() < MAX; ++i) {
    FeedingParticle p;
    p.x = 80 + 30 * host_.random01();
    p.y = startRow(type) + (host_.random01() * 20 - 10);
    p.targetX = target.x;
    p.targetY = target.y;
    p.type = std::string(type);
    particles.push_back(std::move(p));
  }
}

bool FeedingParticles::run(double dt) {
  if (particles.empty() || !(dt > 0)) return true;
  const Vec2 target = host_.target();
  // The share of the remaining distance to cover, capped at 1 so a long step lands on the target
  // instead of past it: dt 0.1 covers 60 percent, dt 0.5 all of it.
  const double step = std::min(1.0, SPEED * dt);
  for (FeedingParticle& p : particles) {
    p.targetX = target.x;
    p.targetY = target.y;
    p.x += (p.targetX - p.x) * step;
    p.y += (p.targetY - p.y) * step;
    // Fading starts within 48 of the target, at 3 alpha per second.
    if (std::hypot(p.targetX - p.x, p.targetY - p.y) < ARRIVED * 4) p.alpha = std::max(0.0, p.alpha - 3 * dt);
  }
  std::erase_if(particles, [](const FeedingParticle& p) {
    return p.alpha <= 0 || std::hypot(p.targetX - p.x, p.targetY - p.y) < ARRIVED;
  });
  return true;
}

}  // namespace qwib
