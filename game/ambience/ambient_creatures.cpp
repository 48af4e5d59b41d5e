/*
 * Fills a map with drifting decoration in one call and then moves it a step at a time. A spawn
 * empties the lists first, then refills them according to the map and the world's area, so calling
 * it again replaces the old set. Each update advances the grass phase, steers butterflies toward
 * their targets and lets dust drift; sunflowers are placed but not stepped here. All randomness is
 * drawn from the one shared generator, so adding or reordering draws changes the results that
 * follow.
 */
#include "game/ambience/ambient_creatures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/random.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr const char* kButterflyColors[] = {"#e76f51", "#f4a261", "#e9c46a", "#94d2bd", "#9b59b6", "#f2e8cf"};
constexpr double kTargetMargin = 50;

bool mapHasNoCreatures(int map, bool archivistView) {
  using namespace map_id;
  if (map == kSacrificeRoom || map == kTwigNestRoom || map == kTwigNestPlayRoom || map == kQwiboutArena ||
      map == kNestWorkshop)
    return true;
  if (map >= kSecretRoom1 && map <= kSecretRoom5) return true;
  return map == kSunflowerField && archivistView;
}

// Moves a coordinate by one world size at most, so it relies on steps shorter than the world. With
// size 800, -5 becomes 795 and 803 becomes 3. A size that is zero, negative or not a number leaves
// the value as it is.
double wrapped(double v, double size) {
  if (!(size > 0)) return v;
  if (v < 0) return v + size;
  if (v > size) return v - size;
  return v;
}

// Scales both parts by the same factor, which keeps the direction: (30, 40) has speed 50, and a
// cap of 25 makes it (15, 20).
void capSpeed(double& vx, double& vy, double cap) {
  const double speed = std::hypot(vx, vy);
  if (speed > cap && speed > 0) {
    vx *= cap / speed;
    vy *= cap / speed;
  }
}

}  // namespace

double AmbientCreatures::range(double lo, double hi) { return lo + (hi - lo) * random_.next(); }

void AmbientCreatures::clear() {
  butterflies.clear();
  dustMotes.clear();
  grassBlades.clear();
  // The revision moves only if there were flowers to drop, so clearing an already empty field does
  // not signal a change.
  if (!sunflowers.empty()) ++sunflowerRevision;
  sunflowers.clear();
}

void AmbientCreatures::spawnAmbientCreatures(int map, double w, double h, bool archivistView) {
  clear();
  lastAmbientSpawnMap = map;
  // Testing the product also catches two finite sides whose area overflows. The counts below are
  // cast to int, which needs a finite area.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w * h)) return;
  if (mapHasNoCreatures(map, archivistView)) return;
  const double area = w * h;
  const auto targetIn = [&](Butterfly& b) {
    // The inner max keeps the upper bound from falling below the lower one in a world under 100
    // wide, where the target's x is then simply 50.
    b.targetX = range(kTargetMargin, std::max(kTargetMargin, w - kTargetMargin));
    b.targetY = range(kTargetMargin, std::max(kTargetMargin, h - kTargetMargin));
  };
  if (map == map_id::kBridge) {
    for (int i = 0; i < 15; ++i) {
      Butterfly b;
      b.x = range(0, w);
      b.y = range(0, h);
      b.color = "#9b59b6";
      b.wingPhase = range(0, 2 * std::numbers::pi);
      b.wingSpeed = range(2, 4);
      b.moveSpeed = range(10, 25);
      b.restTimer = range(0, 3);
      targetIn(b);
      butterflies.push_back(b);
    }
  } else if (map != map_id::kCastle && map != map_id::kExpeditionHub) {
    // One butterfly per 110000 square px, and at least two: 1056 × 792 is 836352, which gives 7.
    const int n = std::max(2, static_cast<int>(std::floor(area / 110000)));
    for (int i = 0; i < n; ++i) {
      Butterfly b;
      b.x = range(0, w);
      b.y = range(0, h);
      b.color = kButterflyColors[random_.below(std::size(kButterflyColors))];
      b.wingPhase = range(0, 2 * std::numbers::pi);
      b.wingSpeed = range(8, 16);
      b.moveSpeed = range(20, 60);
      b.restTimer = range(0, 3);
      targetIn(b);
      butterflies.push_back(b);
    }
  }
  // The same 1056 × 792 world gives 27 + 3 = 30 motes; the added 3 keep a tiny map from having
  // none.
  const int motes = static_cast<int>(std::floor(area / 30000)) + 3;
  for (int i = 0; i < motes; ++i) {
    DustMote m;
    m.x = range(0, w);
    m.y = range(0, h);
    m.size = random_.next() < 0.5 ? 2 : 4;
    m.alpha = range(0.2, 0.5);
    m.vx = range(-5, 5);
    m.vy = range(-5, 5);
    dustMotes.push_back(m);
  }
  // Rounds the offset down to a multiple of 4 px: with lo 32 and a draw of 10.7 the result is 40.
  const auto onGrid = [&](double lo, double span) { return lo + std::floor(range(0, span) / 4) * 4; };
  if (map == map_id::kMeadow) {
    const double innerW = w - 64, innerH = h - 64;
    if (innerW > 0 && innerH > 0) {
      // The 32 px border is left out on each side, so 1056 × 792 has 992 × 728 px to fill and gets
      // 481 blades.
      const int n = static_cast<int>(std::floor(innerW * innerH / 1500));
      constexpr double kHeights[] = {4, 6, 8};
      for (int i = 0; i < n; ++i) {
        GrassBlade g;
        g.x = onGrid(32, innerW);
        g.y = onGrid(32, innerH);
        g.height = kHeights[random_.below(3)];
        g.phase = range(0, 2 * std::numbers::pi);
        g.speed = range(1.5, 3);
        grassBlades.push_back(g);
      }
    }
  }
  if (map == map_id::kSunflowerField) {
    const int n = static_cast<int>(std::floor(area / 20000));
    for (int i = 0; i < n; ++i) {
      FieldSunflower s;
      s.x = onGrid(0, w);
      s.y = onGrid(0, h);
      s.scale = range(1, 1.9);
      s.phase = range(0, 2 * std::numbers::pi);
      s.speed = range(1, 2);
      sunflowers.push_back(s);
    }
    // Counted once for the whole field, after it is filled. Replacing an old field therefore
    // raises the revision twice, once in clear and once here.
    ++sunflowerRevision;
  }
}

void AmbientCreatures::updateButterfly(Butterfly& b, double dt, double w, double h, bool calm) {
  b.wingPhase += b.wingSpeed * dt;
  // A resting butterfly still beats its wings and glides to a halt: this 0.9 and the 0.95 below
  // leave 85.5% of its speed after each step.
  if (b.restTimer > 0) {
    b.restTimer -= dt;
    b.vx *= 0.9;
    b.vy *= 0.9;
  } else {
    const double dx = b.targetX - b.x, dy = b.targetY - b.y;
    const double d = std::hypot(dx, dy);
    // Arriving within 30 px picks a new target, with a 30% chance of a rest first. The branch also
    // keeps d well above zero for the divisions below.
    if (d < 30) {
      b.targetX = range(kTargetMargin, std::max(kTargetMargin, w - kTargetMargin));
      b.targetY = range(kTargetMargin, std::max(kTargetMargin, h - kTargetMargin));
      if (random_.next() < 0.3) b.restTimer = range(1, 4);
    } else {
      b.vx += dx / d * b.moveSpeed * dt;
      b.vy += dy / d * b.moveSpeed * dt;
      if (!calm) {
        b.vx += range(-1, 1) * b.moveSpeed * dt;
        b.vy += range(-1, 1) * b.moveSpeed * dt;
      }
    }
  }
  // This drag is applied per step and not scaled by dt, so the glide depends on the step rate as
  // well as on time.
  b.vx *= 0.95;
  b.vy *= 0.95;
  capSpeed(b.vx, b.vy, 1.5 * b.moveSpeed);
  b.x = wrapped(b.x + b.vx * dt, w);
  b.y += b.vy * dt;
  if (!calm) b.y = wrapped(b.y, h);
}

void AmbientCreatures::updateDustMote(DustMote& m, double dt, double time, double w, double h, bool calm) {
  if (!calm) {
    m.vx += range(-10, 10) * dt;
    m.vy += range(-10, 10) * dt;
  }
  m.vx *= 0.99;
  m.vy *= 0.99;
  capSpeed(m.vx, m.vy, 20);
  m.x = wrapped(m.x + m.vx * dt, w);
  m.y += m.vy * dt;
  if (!calm) m.y = wrapped(m.y, h);
  // Replaces the alpha given at spawn with a shimmer between 0.1 and 0.3. Using x shifts the
  // phase, so motes in different places do not pulse together.
  m.alpha = 0.2 + 0.1 * std::sin(2 * time + 0.01 * m.x);
}

double AmbientCreatures::grassSwayBoost(double distance, double flyHeight) {
  // Inside 80 px the boost falls evenly with distance: 6 at 0, 4 at 40 and close to 2 just short
  // of 80, where it drops to 1. The bird must be higher than 5.
  if (!(flyHeight > 5) || !(distance < 80) || !std::isfinite(distance)) return 1;
  return 2 + 4 * (1 - std::max(0.0, distance) / 80);
}

void AmbientCreatures::update(double dt, double time, double w, double h, const Bird& bird, bool calm) {
  if (!std::isfinite(dt) || dt <= 0) return;
  for (GrassBlade& g : grassBlades) {
    const double boost = bird.flyHeight > 5 ? grassSwayBoost(std::hypot(g.x - bird.x, g.y - bird.y), bird.flyHeight) : 1;
    // The boost speeds up the phase instead of setting it, so a blade changes pace without a jump
    // when the bird comes or goes.
    g.phase = std::fmod(g.phase + g.speed * boost * dt, 2 * std::numbers::pi);
  }
  for (Butterfly& b : butterflies) updateButterfly(b, dt, w, h, calm);
  for (DustMote& m : dustMotes) updateDustMote(m, dt, time, w, h, calm);
}

}  // namespace qwib
