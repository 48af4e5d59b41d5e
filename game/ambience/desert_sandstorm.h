#pragma once
// The desert sandstorm, the one weather with game effects: while it blows every kernel
// spawned on the desert meadow is golden. Its two timers are saved; everything else is
// derived from them and the sunflower upgrades each step.
#include <functional>
#include <string_view>
#include <vector>

namespace qwib {

struct Popcorn;

class DesertSandstorm {
 public:
  static constexpr double kDuration = 30;     // s
  static constexpr double kCooldown = 840;    // s
  static constexpr double kChancePerSecond = 0.0001;
  static constexpr double kFade = 1.2;        // s of visual fade at each end

  // The saved timers, as the state holds them now.
  struct Timers {
    double& remaining;
    double& cooldown;
  };
  struct Host {
    // The saved timers (desertSandstormTimeRemaining, desertSandstormCooldownRemaining).
    std::function<Timers()> timers;
    // Whether a sunflower upgrade is owned.
    std::function<bool(std::string_view id)> owns;
    // The map the bird is on.
    std::function<int()> currentMap;
    // Uniform in [0, 1).
    std::function<double()> random;
    // The desert meadow's kernels; null when there are none to turn.
    std::function<std::vector<Popcorn>*()> desertPopcorns;
    std::function<void()> requestSave;
  };

  explicit DesertSandstorm(Host host) : host_(std::move(host)) {}

  // One update step: clears the timers without the storm upgrades, counts the storm or the
  // cooldown down, and on the desert meadow may start a new storm.
  void update(double dt);
  // Starts a storm now: 30 s, no cooldown, the desert's kernels golden, a save requested.
  void start();
  // An upgrade is owned and more than a millisecond of storm remains.
  bool isActive() const;
  // 0..1: the storm's strength on screen, fading in and out over 1.2 s.
  double visualAlpha() const;

 private:
  bool upgradeOwned() const;
  Host host_;
};

}  // namespace qwib
