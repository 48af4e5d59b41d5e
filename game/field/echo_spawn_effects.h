#pragma once
// The echo field's spawn effect: where an echo kernel is placed, a six-frame purple
// strip plays once at double size above the actors, 0.08 s a frame, and is gone.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/steps/update_step.h"

namespace qwib {

// One effect playing: its centre, the frame shown and the time spent on it.
struct EchoSpawn {
  double x = 0, y = 0;
  int frame = 0;  // 0..kFrames-1
  double frameTimer = 0;
};

// What the echo rules call when they place an echo kernel.
class EchoSpawnEffect {
 public:
  virtual ~EchoSpawnEffect() = default;
  // Starts the effect at a field point; call it for every echo kernel placed. It shows
  // only while the player is on the echo field (elsewhere nothing starts).
  virtual void playEchoSpawnEffect(double x, double y) = 0;
};

class EchoSpawnEffects final : public EchoSpawnEffect, public UpdateStep {
 public:
  static constexpr int kFrames = 6;
  static constexpr double kFrameSeconds = 0.08;
  static constexpr double kScale = 2;
  // A burst far beyond any field's cap cannot pile up effects.
  static constexpr size_t kMaxPlaying = 64;

  // `onEchoField`: whether the player is on the echo field now.
  explicit EchoSpawnEffects(std::function<bool()> onEchoField) : onEchoField_(std::move(onEchoField)) {}

  void playEchoSpawnEffect(double x, double y) override;
  // Steps every effect's frames by dt; an effect past its last frame is removed.
  bool run(double dt) override;

  const std::vector<EchoSpawn>& playing() const { return playing_; }
  // How many effects were ever started: the drawing retries a failed strip on a new one.
  uint64_t serial() const { return serial_; }
  void clear() { playing_.clear(); }

 private:
  std::function<bool()> onEchoField_;
  std::vector<EchoSpawn> playing_;
  uint64_t serial_ = 0;
};

}  // namespace qwib
