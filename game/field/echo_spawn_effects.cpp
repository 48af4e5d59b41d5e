/*
 * Keeps the list of playing spawn effects: a start appends one, and each update advances them all
 * and drops the finished.
 */
#include "game/field/echo_spawn_effects.h"

#include <algorithm>
#include <cmath>

namespace qwib {

void EchoSpawnEffects::playEchoSpawnEffect(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (!onEchoField_ || !onEchoField_()) return;
  // At the cap the oldest effect gives way to the new one.
  if (playing_.size() >= kMaxPlaying) playing_.erase(playing_.begin());
  playing_.push_back({x, y});
  ++serial_;
}

bool EchoSpawnEffects::run(double dt) {
  if (playing_.empty()) return true;
  // Leaving the field ends what was playing there.
  if (!onEchoField_ || !onEchoField_()) {
    playing_.clear();
    return true;
  }
  if (!(dt > 0) || !std::isfinite(dt)) return true;
  for (EchoSpawn& s : playing_) {
    s.frameTimer += dt;
    // A long step can pass several frames: from zero, 0.2 s advances two and carries 0.04 s over.
    while (s.frameTimer >= kFrameSeconds && s.frame < kFrames) {
      s.frameTimer -= kFrameSeconds;
      ++s.frame;
    }
  }
  std::erase_if(playing_, [](const EchoSpawn& s) { return s.frame >= kFrames; });
  return true;
}

}  // namespace qwib
