/*
 * Runs a storm through three states: active, cooling down and ready, all held in timers supplied
 * by the host. A start turns the desert's kernels golden, and the fade is worked out from the time
 * left. Host callbacks are tested before use, so a missing one disables its part.
 */
#include "game/ambience/desert_sandstorm.h"

#include <algorithm>
#include <cmath>

#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {

namespace {

// A saved timer from outside input: not a number is none, and none runs past its full length
// (a 1e308 storm would never end).
double sandstormTimerIn(double value, double full) {
  if (!std::isfinite(value) || value < 0) return value == INFINITY ? full : 0;
  return std::min(value, full);
}

}  // namespace

bool DesertSandstorm::upgradeOwned() const {
  return host_.owns && (host_.owns("d_desert_sandstorm") || host_.owns("d_desert_dune_conductors"));
}

void DesertSandstorm::update(double dt) {
  if (!host_.timers) return;
  Timers t = host_.timers();
  if (!upgradeOwned()) {
    t.remaining = 0;
    t.cooldown = 0;
    return;
  }
  t.remaining = sandstormTimerIn(t.remaining, kDuration);
  t.cooldown = sandstormTimerIn(t.cooldown, kCooldown);
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  if (t.remaining > 0) {
    t.remaining = std::max(0.0, t.remaining - dt);
    if (t.remaining <= 0) {
      // The cooldown begins in full here and is first reduced on the next step.
      t.cooldown = kCooldown;
      if (host_.requestSave) host_.requestSave();
    }
    return;
  }
  if (t.cooldown > 0) {
    t.cooldown = std::max(0.0, t.cooldown - dt);
    return;
  }
  // Checked after the timers, so a storm or cooldown keeps running on other maps and only a new
  // start needs the desert.
  if (!host_.currentMap || host_.currentMap() != kDesertMeadowMap) return;
  if (host_.owns("d_desert_dune_conductors")) {
    start();
    return;
  }
  if (dt <= 0 || !host_.random) return;
  // Compounds the chance over dt, so the odds do not depend on the step rate: a chance of 0.1 per
  // second over 2 s would give 0.19.
  const double chance = 1 - std::pow(1 - kChancePerSecond, dt);
  if (host_.random() < chance) start();
}

void DesertSandstorm::start() {
  if (!host_.timers) return;
  Timers t = host_.timers();
  t.remaining = kDuration;
  t.cooldown = 0;
  const bool gourmet = host_.owns && host_.owns("d_desert_gourmet_golden_popcorn");
  if (std::vector<Popcorn>* kernels = host_.desertPopcorns ? host_.desertPopcorns() : nullptr) {
    for (Popcorn& k : *kernels) {
      // Kernels already golden are skipped, so they keep their caramelized flag and are not drawn
      // for again.
      if (k.type == "golden") continue;
      k.type = "golden";
      k.isCaramelizedGolden = gourmet && host_.random && host_.random() < 0.25;
    }
  }
  if (host_.requestSave) host_.requestSave();
}

bool DesertSandstorm::isActive() const {
  if (!host_.timers || !upgradeOwned()) return false;
  const double remaining = host_.timers().remaining;
  return std::isfinite(remaining) && remaining > 0.001;
}

double DesertSandstorm::visualAlpha() const {
  if (!isActive()) return 0;
  const double r = std::min(host_.timers().remaining, kDuration);
  // The smallest of three ramps wins: rising over the first kFade seconds, full in between,
  // falling over the last. Halfway through either fade it is 0.5.
  return std::clamp(std::min({1.0, (kDuration - r) / kFade, r / kFade}), 0.0, 1.0);
}

}  // namespace qwib
