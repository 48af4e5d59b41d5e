/*
 * Keeps one list of short-lived particles, told apart by their effectType string, and applies each
 * kind's motion and end condition in a single pass. Spawners copy a strip's frame data into a new
 * particle, tag it with the current map and append it; they return false when the sheet they need
 * is absent. Desert wind and fog have countdown timers that decide when to spawn, while the other
 * kinds are spawned by direct calls. The strings set by the spawners must match those tested in
 * update, or a particle only moves and ages.
 */
#include "game/ambience/ambient_particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/random.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// Used both for the distance at which a fog bank is dropped and for the life it is given, so the
// two stay in step.
constexpr double kFogViewMargin = 64;

bool finitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

double drawnWidth(const Particle& p) { return p.frameWidth * p.scale.value_or(1); }
double drawnHeight(const Particle& p) { return p.frameHeight * p.scale.value_or(1); }

void useStrip(Particle& p, const AmbientStrip& s) {
  p.sprite = s.image;
  p.frameCount = s.frameCount;
  p.frameWidth = s.frameWidth;
  p.frameHeight = s.frameHeight;
}

}  // namespace

// Requiring at least one pixel per column and row keeps each frame size at 1 or more. Sizes are
// rounded down: 100 px in 12 columns gives frames of 8 px and leaves 4 px unused.
std::optional<AmbientStrip> AmbientStrip::of(ImageId image, int w, int h, int columns, int rows) {
  if (!image || columns <= 0 || rows <= 0 || w < columns || h < rows) return std::nullopt;
  AmbientStrip s;
  s.image = image;
  s.frameCount = columns;
  s.rows = rows;
  s.frameWidth = std::floor(static_cast<double>(w) / columns);
  s.frameHeight = std::floor(static_cast<double>(h) / rows);
  return s;
}

double AmbientParticles::range(double lo, double hi) { return lo + (hi - lo) * random_.next(); }

int AmbientParticles::count(std::string_view effectType) const {
  int n = 0;
  for (const Particle& p : particles) n += p.effectType == effectType;
  return n;
}

// With both timers at zero, the next timer step may spawn at once where its effect applies.
void AmbientParticles::clear() {
  particles.clear();
  desertWindTimer_ = 0;
  fogTimer_ = 0;
}

// Carries leftover time over, so a slow step skips frames rather than slowing the animation. With
// 0.1 s frames, a timer at 0.09 and dt 0.25 make 0.34: three frames forward and 0.04 kept. A
// particle with no frames or no duration counts as still running.
bool AmbientParticles::advanceParticleAnimation(Particle& p, double dt) {
  if (p.frameCount <= 0 || !(p.frameDuration > 0) || !(dt > 0)) return true;
  p.frameTimer += dt;
  if (p.frameTimer < p.frameDuration) return true;
  const double steps = std::floor(p.frameTimer / p.frameDuration);
  p.frameTimer -= steps * p.frameDuration;
  const double next = p.frameIndex + steps;
  if (p.destroyOnAnimationEnd) {
    // Stays on the last frame instead of running past the strip, and the false result tells update
    // to drop the particle.
    if (next >= p.frameCount) {
      p.frameIndex = p.frameCount - 1;
      return false;
    }
    p.frameIndex = static_cast<int>(next);
    return true;
  }
  p.frameIndex = static_cast<int>(std::fmod(next, p.frameCount));
  return true;
}

void AmbientParticles::update(double dt, const AmbientFrame& f) {
  // A bad dt becomes 0 instead of ending the call, so particles of other maps are still removed.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  const bool onNest = f.map == map_id::kNest;
  const bool onArena = f.map == map_id::kQwiboutArena;
  size_t i = 0;
  while (i < particles.size()) {
    Particle& p = particles[i];
    // A particle without a mapId belongs to no particular map and survives a map change.
    bool alive = !(p.mapId && *p.mapId != f.map);
    if (alive) {
      p.x += p.vx * dt;
      p.y += p.vy * dt;
      const std::string& kind = p.effectType;
      if (kind.empty()) {
        // Gravity is added after the move, so it first shows in the next step's position.
        p.vy += kGravity * dt;
      } else if (kind == "nest_leaf") {
        alive = onNest;
        const double dir = p.vx < 0 ? -1 : 1;
        // The sideways speed wanders by up to 4.5 px/s per second but stays within 28 to 82; the
        // sign is held apart so a leaf never turns round.
        const double speed = std::clamp(std::fabs(p.vx) + 9 * (random_.next() - 0.5) * dt, 28.0, 82.0);
        p.vx = dir * speed;
        p.vy = std::min(42.0, p.vy + 15 * dt);
        p.rotation += p.rotationSpeed * dt;
        advanceParticleAnimation(p, dt);
        if (p.y > f.worldHeight + 48) alive = false;
      } else if (kind == "nest_wind") {
        alive = onNest;
        advanceParticleAnimation(p, dt);
      } else if (kind == "desert_wind") {
        alive = f.desertWindApplies;
        advanceParticleAnimation(p, dt);
      } else if (kind == "qwibout_wind") {
        advanceParticleAnimation(p, dt);
        // Must stay wider than the offset used when the streak is spawned, or a new one would be
        // removed on its first step.
        const double margin = std::max(120.0, 1.5 * drawnWidth(p));
        if (p.x < f.arena.x - margin || p.x > f.arena.right() + margin) alive = false;
      } else if (kind == "qwibout_fog") {
        alive = onArena;
        p.bobClock += dt;
        // The height is rebuilt from baseY, so the bob swings 8 px either way without building up
        // drift.
        p.y = p.baseY + 8 * std::sin(p.bobClock);
        // Gone once it has crossed past the far side of both the arena and the view.
        const double half = drawnWidth(p) / 2;
        if (p.vx >= 0) {
          if (p.x - half > std::max(f.view.right(), f.arena.right()) + kFogViewMargin) alive = false;
        } else if (p.x + half < std::min(f.view.x, f.arena.x) - kFogViewMargin) {
          alive = false;
        }
      } else if (kind == "qwibout_foot_dust") {
        advanceParticleAnimation(p, dt);
        // Floored at zero because a step longer than about 0.133 s would otherwise turn the dust
        // back on itself.
        const double damp = std::max(0.0, 1 - 7.5 * dt);
        p.vx *= damp;
        p.vy *= damp;
      } else if (kind == "qwibout_death_explosion" || kind == "qwibout_hit_effect" ||
                 kind == "expedition_storm_chain" || kind == "expedition_parrot_hit" ||
                 kind == "echo_popcorn_spawn") {
        if (!advanceParticleAnimation(p, dt)) alive = false;
      }
      p.life -= dt;
      // Written as a negated test so that a life that is not a number also ends the particle.
      if (!(p.life > 0)) alive = false;
    }
    if (alive) {
      ++i;
      continue;
    }
    // The last particle fills the gap and i stays put, so the one moved in still gets its own
    // step. List order is not kept. The size test avoids moving the last element onto itself.
    if (i + 1 < particles.size()) particles[i] = std::move(particles.back());
    particles.pop_back();
  }
}

// The timer is reset wherever the wind does not apply, so arriving where it does brings a streak
// on the first step if the sheets are loaded.
void AmbientParticles::updateDesertWind(double dt, const AmbientFrame& f) {
  if (!f.desertWindApplies) {
    desertWindTimer_ = 0;
    return;
  }
  if (std::isfinite(dt) && dt > 0) desertWindTimer_ -= dt;
  if (desertWindTimer_ > 0) return;
  const bool field = f.desertWindOnField;
  if (count("desert_wind") >= (field ? kDesertWindFieldCap : kDesertWindCap)) {
    // At the cap the timer is set afresh, so waiting at a full list leaves no debt of streaks to
    // spawn later.
    desertWindTimer_ = field ? range(0.8, 1.7) : range(0.45, 1.05);
    return;
  }
  if (!spawnDesertWindParticle(f)) {
    desertWindTimer_ = field ? range(0.8, 1.7) : range(0.45, 1.05);
    return;
  }
  // A long step spawns one a step until the timer is paid back, never a burst.
  desertWindTimer_ = std::max(desertWindTimer_, -1.0) + (field ? range(0.95, 1.9) : range(0.5, 1.1));
}

bool AmbientParticles::spawnDesertWindParticle(const AmbientFrame& f) {
  if (sprites.desertWinds.empty()) return false;
  const bool field = f.desertWindOnField;
  const AmbientStrip& strip = sprites.desertWinds[random_.below(sprites.desertWinds.size())];
  Particle p;
  p.effectType = "desert_wind";
  p.mapId = f.map;
  useStrip(p, strip);
  p.scale = field ? range(1.8, 2.45) : range(2.2, 3.2);
  const double w = p.frameWidth * *p.scale, h = p.frameHeight * *p.scale;
  // The spawn area is the view widened by a quarter of its width on the left and 15% on the other
  // sides, then cut to the world. Streaks travel right, so those starting left of the view drift
  // into it.
  const double left = std::max(0.0, f.view.x - 0.25 * f.view.w);
  const double right = std::min(f.worldWidth, f.view.right() + 0.15 * f.view.w);
  const double top = std::max(0.0, f.view.y - 0.15 * f.view.h);
  const double bottom = std::min(f.worldHeight, f.view.bottom() + 0.15 * f.view.h);
  // A view lying wholly outside the world leaves no area, and nothing is spawned.
  if (!(right >= left) || !(bottom >= top)) return false;
  // Looks for a spot clear of other streaks. If all 24 tries overlap, the last one is used anyway,
  // so spacing is a preference and not a rule.
  for (int attempt = 0; attempt < 24; ++attempt) {
    p.x = range(left, right);
    p.y = range(top, bottom);
    bool overlaps = false;
    for (const Particle& o : particles) {
      if (o.effectType != "desert_wind") continue;
      // Boxes count as overlapping at 55% of their touching distance: two streaks 100 px wide may
      // come as near as 55 px in x. Both axes must be close for a clash.
      if (std::fabs(o.x - p.x) < 0.55 * (w + drawnWidth(o)) / 2 &&
          std::fabs(o.y - p.y) < 0.55 * (h + drawnHeight(o)) / 2) {
        overlaps = true;
        break;
      }
    }
    if (!overlaps) break;
  }
  p.vx = field ? range(88, 160) : range(120, 220);
  p.life = field ? range(1.15, 1.95) : range(0.95, 1.85);
  // A random first frame keeps streaks of the same sheet from animating in unison.
  p.frameIndex = static_cast<int>(random_.below(static_cast<uint64_t>(std::max(1, strip.frameCount))));
  p.frameDuration = range(0.065, 0.1);
  p.alpha = field ? 0.58 : 0.8;
  particles.push_back(std::move(p));
  return true;
}

void AmbientParticles::updateQwiboutFog(double dt, const AmbientFrame& f) {
  if (f.map != map_id::kQwiboutArena) {
    fogTimer_ = 0;
    return;
  }
  if (std::isfinite(dt) && dt > 0) fogTimer_ -= dt;
  if (fogTimer_ > 0) return;
  if (count("qwibout_fog") >= kQwiboutFogCap) {
    fogTimer_ = range(2.2, 4.6);
  } else if (spawnQwiboutFogParticle(f)) {
    fogTimer_ = range(2.6, 5.8);
  } else {
    // A failed spawn, such as when the sheet is still absent, is tried again after half a second.
    fogTimer_ = 0.5;
  }
}

bool AmbientParticles::spawnQwiboutFogParticle(const AmbientFrame& f) {
  if (!sprites.qwiboutFog || !(f.arena.w > 0)) return false;
  const AmbientStrip& strip = *sprites.qwiboutFog;
  Particle p;
  p.effectType = "qwibout_fog";
  p.mapId = f.map;
  useStrip(p, strip);
  // The bank is a still picture: the row is chosen through sourceY, and the single frame leaves
  // nothing to animate.
  p.frameCount = 1;
  // A row no other bank shows, where one is left within the tries.
  int row = static_cast<int>(random_.below(static_cast<uint64_t>(strip.rows)));
  for (int attempt = 0; attempt < 16; ++attempt) {
    bool used = false;
    // Both sides come from the same row and frame height product, so comparing them exactly works.
    for (const Particle& o : particles) used = used || (o.effectType == "qwibout_fog" && o.sourceY == row * strip.frameHeight);
    if (!used) break;
    row = static_cast<int>(random_.below(static_cast<uint64_t>(strip.rows)));
  }
  p.sourceY = row * strip.frameHeight;
  p.scale = range(2.9, 5);
  const double w = p.frameWidth * *p.scale;
  const double dir = random_.next() < 0.5 ? -1 : 1;
  const double speed = range(16, 32);
  // Starts with its inner edge on the arena's border, so it slides in from outside.
  p.x = dir > 0 ? f.arena.x - w / 2 : f.arena.right() + w / 2;
  p.baseY = range(120, std::max(120.0, 0.7 * f.worldHeight));
  p.bobClock = range(0, 2 * std::numbers::pi);
  p.y = p.baseY + 8 * std::sin(p.bobClock);
  p.vx = dir * speed;
  // Long enough to cross the arena and leave by the margin, with some to spare. An arena of 800, a
  // bank 400 wide and speed 20 give (800 + 400 + 128) / 20 + 1 = 67.4 s.
  p.life = (f.arena.w + w + 2 * kFogViewMargin) / speed + 1;
  p.alpha = range(0.2, 0.32);
  p.flipX = dir < 0;
  particles.push_back(std::move(p));
  return true;
}

bool AmbientParticles::spawnQwiboutWindParticle(double strength, const AmbientFrame& f) {
  if (!std::isfinite(strength)) return false;
  // Rounded to a whole number first, so a strength of 0.4 counts as still air and spawns nothing.
  strength = std::clamp(std::round(strength), -12.0, 12.0);
  if (strength == 0 || sprites.qwiboutWinds.empty()) return false;
  const double s = std::fabs(strength) / 12;
  const size_t n = sprites.qwiboutWinds.size();
  // Maps strength to a sheet: with four sheets, strength 6 gives s = 0.5 and index 1, and only 12
  // reaches the last. If that sheet is absent, the next stronger one present is taken; weaker ones
  // are not tried.
  size_t index = std::min(n - 1, static_cast<size_t>(std::floor(s * static_cast<double>(n - 1))));
  while (index < n && !sprites.qwiboutWinds[index]) ++index;
  if (index >= n) return false;
  const AmbientStrip& strip = *sprites.qwiboutWinds[index];
  const double dir = strength < 0 ? -1 : 1;
  Particle p;
  p.effectType = "qwibout_wind";
  p.mapId = f.map;
  useStrip(p, strip);
  p.scale = 1.35 + 1.1 * s + range(0, 0.25);
  const double w = p.frameWidth * *p.scale;
  // Less than the margin at which update drops a streak (72 against 120, 0.65 against 1.5 widths),
  // so it lives to enter the arena.
  const double out = std::max(72.0, 0.65 * w);
  p.x = dir > 0 ? f.arena.x - out : f.arena.right() + out;
  p.y = range(f.arena.y - 48, f.arena.bottom() + 48);
  // At strength 6 this gives 128 to 156 px/s, to the right for positive strength and to the left
  // for negative.
  p.vx = dir * (56 + 144 * s + range(0, 28));
  p.vy = range(-1, 1) * (4 + 5 * s);
  p.life = 4.4 + 1.6 * s + range(0, 0.6);
  p.alpha = 0.3 + 0.42 * s;
  p.frameIndex = static_cast<int>(random_.below(static_cast<uint64_t>(std::max(1, strip.frameCount))));
  p.frameDuration = range(0.06, 0.09);
  p.flipX = dir < 0;
  particles.push_back(std::move(p));
  return true;
}

void AmbientParticles::clearQwiboutWindParticles() {
  std::erase_if(particles, [](const Particle& p) { return p.effectType == "qwibout_wind"; });
}

// Shared by the hit and explosion effects. The caller's frame time, scale and alpha are used
// unchecked, so they must be sensible; only the point and the sheet are tested.
bool AmbientParticles::spawnOneShot(const std::optional<AmbientStrip>& strip, std::string_view kind, double x,
                                    double y, double frameSeconds, double scale, double alpha,
                                    const AmbientFrame& f) {
  if (!strip || !finitePoint(x, y)) return false;
  Particle p;
  p.effectType = std::string(kind);
  p.mapId = f.map;
  useStrip(p, *strip);
  p.scale = scale;
  p.alpha = alpha;
  p.frameDuration = frameSeconds;
  p.destroyOnAnimationEnd = true;
  p.renderLayer = "foreground";  // a hit shows over what it struck
  // Slightly longer than the strip takes to play, so in ordinary steps the animation's end removes
  // the particle and life is a backstop.
  p.life = strip->frameCount * frameSeconds + range(0.03, 0.04);
  // Kept inside the world by a quarter of its drawn size, 16 to 32 px.
  const double margin = std::clamp(0.25 * std::min(p.frameWidth, p.frameHeight) * scale, 16.0, 32.0);
  // A world too narrow for both margins has no valid clamp range, so the effect goes in the
  // middle.
  p.x = f.worldWidth > 2 * margin ? std::clamp(x, margin, f.worldWidth - margin) : f.worldWidth / 2;
  p.y = f.worldHeight > 2 * margin ? std::clamp(y, margin, f.worldHeight - margin) : f.worldHeight / 2;
  particles.push_back(std::move(p));
  return true;
}

bool AmbientParticles::spawnQwiboutDeathExplosion(double x, double y, const AmbientFrame& f,
                                                  std::optional<double> scale) {
  // A missing, non-finite or non-positive scale falls back to 4.4.
  const double s = scale && std::isfinite(*scale) && *scale > 0 ? *scale : 4.4;
  return spawnOneShot(sprites.explosion, "qwibout_death_explosion", x, y, 0.095, s, 0.95, f);
}

bool AmbientParticles::spawnQwiboutHitEffect(double x, double y, double rotation, const AmbientFrame& f) {
  if (!spawnOneShot(sprites.hit, "qwibout_hit_effect", x, y, 0.065, 2.9, 0.92, f)) return false;
  // The new particle is the last in the list only because the spawn just succeeded; after a
  // failure this would turn some other one.
  particles.back().rotation = std::isfinite(rotation) ? rotation : 0;
  return true;
}

bool AmbientParticles::spawnExpeditionStormChainEffect(double x, double y, const AmbientFrame& f) {
  return spawnOneShot(sprites.stormChain, "expedition_storm_chain", x, y, 0.055, 0.5, 0.96, f);
}

bool AmbientParticles::spawnExpeditionParrotHitEffect(double x, double y, const AmbientFrame& f) {
  return spawnOneShot(sprites.parrotHit, "expedition_parrot_hit", x, y, 0.075, 2, 0.95, f);
}

bool AmbientParticles::spawnQwiboutFootDust(double x, double y, double dirX, double dirY, double power,
                                            const AmbientFrame& f) {
  if (!sprites.footDust || !finitePoint(x, y)) return false;
  power = std::isfinite(power) ? std::clamp(power, 1.0, 10.0) : 1;
  // A zero or non-finite direction gives length 0, which skips the division below and leaves the
  // velocity unset.
  const double length = finitePoint(dirX, dirY) ? std::hypot(dirX, dirY) : 0;
  Particle p;
  p.effectType = "qwibout_foot_dust";
  p.mapId = f.map;
  useStrip(p, *sprites.footDust);
  p.x = x;
  p.y = y;
  const double speed = 18 + 3 * power;
  if (length > 0) {
    p.vx = -dirX / length * speed;
    p.vy = -dirY / length * speed;
  }
  // More power means shorter frames: 0.089 s at power 1 and 0.062 s at power 10.
  p.frameDuration = std::max(0.04, 0.092 - 0.003 * power);
  // Exactly one pass of the frames. Foot dust is not marked to end with its animation, so this
  // life is what stops it from looping.
  p.life = p.frameCount * p.frameDuration;
  p.scale = 2;
  p.alpha = 0.85;
  p.flipX = dirX > 0;
  particles.push_back(std::move(p));
  return true;
}

void AmbientParticles::spawnRisingSparkle(double x, double y, std::string_view color, double life, int map) {
  if (!finitePoint(x, y) || !std::isfinite(life) || life <= 0) return;
  Particle p;
  p.x = x;
  p.y = y;
  // Negative y is up. Under the gravity that update gives plain particles, a start of 40 px/s
  // slows to nothing after 0.2 s and then turns into a fall.
  p.vy = -range(30, 50);
  p.life = life;
  p.color = std::string(color);
  p.size = 3;
  p.mapId = map;
  particles.push_back(std::move(p));
}

}  // namespace qwib
