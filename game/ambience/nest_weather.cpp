/*
 * Runs the nest's wind as a cycle of pause and gust. Each update on the nest map either counts
 * down the pause or moves the current gust along, and a moving gust adds streaks and leaves to the
 * particle list it shares with the other ambience. The gust record carries the whole cycle between
 * steps, with a negative elapsed time meaning that no gust blows. Starting a gust picks its size
 * first, because both the choice of target tree and the starting distance are measured in its
 * radii.
 */
#include "game/ambience/nest_weather.h"

#include <algorithm>
#include <cmath>

#include "game/base/random.h"
#include "game/world/map_registry.h"

namespace qwib {

double NestWeather::range(double lo, double hi) { return lo + (hi - lo) * random_.next(); }

// Goes back to the idle state with the first-gust delay; the last aim point and particles already
// spawned are left as they are.
void NestWeather::reset() { gust_ = NestGust{}; }

std::vector<NestTreeSpot> NestWeather::visibleTrees(std::span<const NestTreeSpot> trees, const AmbientRect& view) {
  std::vector<NestTreeSpot> out;
  for (const NestTreeSpot& t : trees) {
    // The y tested is the trunk's base, so the margin is larger below: a tree rooted a little
    // under the view can still reach up into it.
    if (t.x >= view.x - 48 && t.x <= view.right() + 48 && t.y >= view.y - 24 && t.y <= view.bottom() + 72)
      out.push_back(t);
  }
  return out;
}

void NestWeather::update(double dt, const AmbientFrame& f, bool background, std::span<const NestTreeSpot> trees) {
  if (f.map != map_id::kNest || background) {
    reset();
    return;
  }
  // A NaN step would stick in the timers, and since NaN <= 0 is false, no gust would start again
  // until a reset.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  visible_ = visibleTrees(trees, f.view);
  NestGust& g = gust_;
  if (g.elapsed < 0) {
    g.timer -= dt;
    // A gust started here first moves and spawns on the next update.
    if (g.timer <= 0) startNestWeatherGust(f, visible_);
    return;
  }
  g.elapsed += dt;
  g.x += g.direction * g.speed * dt;
  g.streakTimer -= dt;
  if (g.streakTimer <= 0) {
    // A refused spawn (no sprite, or the cap reached) is retried after 0.1 s instead of on every
    // step.
    g.streakTimer = spawnNestWindParticle(f) ? range(0.32, 0.52) : 0.1;
  }
  g.leafTimer -= dt;
  if (g.leafTimer <= 0) {
    g.leafTimer = spawnNestLeafParticle(f, visible_) ? range(0.14, 0.24) : 0.1;
  }
  if (g.elapsed >= g.duration) {
    g.elapsed = -1;
    g.timer = range(0.9, 3.3);
  }
}

void NestWeather::startNestWeatherGust(const AmbientFrame& f, std::span<const NestTreeSpot> visible) {
  NestGust& g = gust_;
  g.direction = random_.next() < 0.5 ? -1 : 1;
  g.speed = range(120, 166);
  g.radiusX = range(150, 230);
  g.radiusY = range(105, 170);
  if (!visible.empty()) {
    std::vector<int> neighbours(visible.size(), 0);
    int best = 0;
    for (size_t i = 0; i < visible.size(); ++i) {
      for (const NestTreeSpot& o : visible) {
        // The tree itself passes this test, so each count is at least 1. With radiusX 200 the
        // sideways reach is 230 px.
        if (std::fabs(o.x - visible[i].x) <= 1.15 * g.radiusX && std::fabs(o.y - visible[i].y) <= g.radiusY)
          ++neighbours[i];
      }
      best = std::max(best, neighbours[i]);
    }
    std::vector<size_t> dense;
    // Trees within one neighbour of the best also qualify, which varies the target: counts 4, 3, 1
    // leave the first two. The best tree always qualifies, so the draw below has at least one
    // candidate.
    for (size_t i = 0; i < visible.size(); ++i)
      if (neighbours[i] >= best - 1) dense.push_back(i);
    const NestTreeSpot& t = visible[dense[random_.below(dense.size())]];
    aimX_ = t.x;
    aimY_ = t.y;
  } else {
    aimX_ = f.view.x + f.view.w * range(0.2, 0.8);
    aimY_ = f.view.y + f.view.h * range(0.2, 0.8);
  }
  // Starts the gust upwind, with its edge 22 to 56 px short of the aim, and lasts until it has
  // fully crossed it. With radiusX 200, offset 240 and speed 150, it lasts 468 / 150 = 3.12 s and
  // its centre ends 228 px past the aim.
  const double offset = g.radiusX + range(22, 56);
  g.x = aimX_ - g.direction * offset;
  g.y = aimY_ + range(-16, 16);
  g.duration = std::max(1.25, (offset + g.radiusX + 28) / g.speed);
  g.elapsed = 0;
  // Zero timers make the next update with the gust blowing try a streak and a leaf at once.
  g.streakTimer = 0;
  g.leafTimer = 0;
}

bool NestWeather::spawnNestWindParticle(const AmbientFrame& f) {
  const std::optional<AmbientStrip>& strip = particles_.sprites.nestWind;
  if (!strip || particles_.count("nest_wind") >= kStreakCap) return false;
  const NestGust& g = gust_;
  Particle p;
  p.effectType = "nest_wind";
  p.mapId = f.map;
  p.sprite = strip->image;
  p.frameCount = strip->frameCount;
  p.frameWidth = strip->frameWidth;
  p.frameHeight = strip->frameHeight;
  const double margin = 24;
  p.x = g.x + range(-12, 12);
  p.y = g.y - 48 + range(-0.72, 0.72) * g.radiusY;
  // std::clamp needs its low bound not above its high one, so a world no wider than both margins
  // is left unclamped.
  if (f.worldWidth > 2 * margin) p.x = std::clamp(p.x, margin, f.worldWidth - margin);
  if (f.worldHeight > 2 * margin) p.y = std::clamp(p.y, margin, f.worldHeight - margin);
  p.vx = g.direction * g.speed * range(0.88, 1.12);
  p.vy = range(-3, 3);
  p.life = range(1.15, 1.6);
  p.scale = range(2.5, 3.9);
  p.alpha = range(0.22, 0.36);
  // Starts on one of the first three frames at most; the inner max keeps the random bound above
  // zero.
  p.frameIndex = static_cast<int>(random_.below(static_cast<uint64_t>(std::min(3, std::max(1, strip->frameCount)))));
  p.frameDuration = range(0.075, 0.095);
  p.flipX = g.direction < 0;
  particles_.particles.push_back(std::move(p));
  return true;
}

bool NestWeather::spawnNestLeafParticle(const AmbientFrame& f, std::span<const NestTreeSpot> visible) {
  const std::optional<AmbientStrip>& strip = particles_.sprites.nestLeaf;
  if (!strip || particles_.count("nest_leaf") >= kLeafCap) return false;
  const NestGust& g = gust_;
  std::vector<const NestTreeSpot*> near;
  for (const NestTreeSpot& t : visible) {
    if (std::fabs(t.x - g.x) <= 0.9 * g.radiusX && std::fabs(t.y - g.y) <= g.radiusY) near.push_back(&t);
  }
  // With no tree under the gust nothing is shed, and update asks again 0.1 s later, when the gust
  // has moved on.
  if (near.empty()) return false;
  const NestTreeSpot& t = *near[random_.below(near.size())];
  Particle p;
  p.effectType = "nest_leaf";
  p.mapId = f.map;
  p.sprite = strip->image;
  p.frameCount = strip->frameCount;
  p.frameWidth = strip->frameWidth;
  p.frameHeight = strip->frameHeight;
  const double margin = 12;
  p.x = t.x + range(-18, 18);
  p.y = t.y - range(26, 48);
  if (f.worldWidth > 2 * margin) p.x = std::clamp(p.x, margin, f.worldWidth - margin);
  if (f.worldHeight > 2 * margin) p.y = std::clamp(p.y, margin, f.worldHeight - margin);
  p.vx = g.direction * range(38, 72);
  p.vy = range(-12, 2);
  p.life = range(2.35, 3.25);
  p.scale = range(0.72, 1.06);
  p.rotation = range(-0.12, 0.12);
  p.rotationSpeed = range(-0.2, 0.2);
  p.alpha = range(0.78, 0.98);
  p.frameIndex = static_cast<int>(random_.below(static_cast<uint64_t>(std::max(1, strip->frameCount))));
  p.frameDuration = 0.12;
  if (random_.next() < 0.35) p.renderLayer = "foreground";
  particles_.particles.push_back(std::move(p));
  return true;
}

}  // namespace qwib
