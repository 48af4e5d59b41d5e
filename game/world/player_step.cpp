/*
 * Moves the bird for one update: input and speed factors come from the host, then motion,
 * collisions, bounds and the bridge timer follow in that order. The position is handed back before
 * the collision pass and read again after it, because that pass works on the host's position and
 * not on the local copy.
 */
#include "game/world/player_step.h"

#include <cmath>

namespace qwib {

bool PlayerStep::run(double dt) {
  Vec2 position = host_.position();
  PlayerStepInput in;
  in.direction = host_.movementInput(position.x, position.y);
  if (host_.isTransitioning()) in.direction = {};  // input that moves the bird waits for the new map
  const int map = host_.currentMap();
  in.mapId = map;
  in.speed.swiftWings = host_.hasSunflowerUpgrade("d_swift_wings");
  in.speed.platinumWings = host_.hasSunflowerUpgrade("d_platinum_wings");
  in.speed.hyperMetabolism = host_.hasSunflowerUpgrade("d_hyper_metabolism");
  // An unset callback, or a zero, negative or non-finite result, counts as 1, so it cannot freeze
  // the bird or put NaN in its position.
  const auto factor = [](const std::function<double()>& f) {
    const double v = f ? f() : 1;
    return std::isfinite(v) && v > 0 ? v : 1;
  };
  in.speed.upgradeSpeed = factor(host_.upgradeSpeed);
  in.speed.fishSpeed = factor(host_.fishSpeed);

  PlayerMotion::step(motion, position, in, dt);
  host_.setPosition(position);
  host_.resolveCollisions();
  position = host_.position();
  const double worldWidth = host_.worldWidth();
  PlayerMotion::applyBounds(motion, position, map, worldWidth, host_.worldHeight());
  host_.setPosition(position);

  if (auto crossing = bridgeCrossing.update(map, position.x, worldWidth, host_.nowMs())) {
    Json& progress = host_.hatUnlockProgress();
    if (progress.is_object()) {
      auto best = progress.find("bestBridgeCrossingMs");
      const double held = best != progress.end() && best->is_number() ? best->get<double>() : 0;
      // Lower is better: 9000 replaces 12000, while a missing or non-numeric record yields to the
      // crossing.
      if (!(held > 0) || *crossing < held) {
        progress["bestBridgeCrossingMs"] = *crossing;
        host_.requestSave();
      }
    }
  }
  return true;
}

}  // namespace qwib
