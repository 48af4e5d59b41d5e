#pragma once
// The sparks of a feeding (`feedingParticles`): each leaves the currency panel
// at its currency's row and flies to the monster on the screen.
#include <functional>
#include <string_view>
#include <vector>

#include "game/render/render_context.h"
#include "game/steps/update_step.h"

namespace qwib {

class FeedingParticles final : public UpdateStep {
 public:
  static constexpr double SPEED = 6;  // of the distance left, per second
  static constexpr double ARRIVED = 12;
  static constexpr size_t MAX = 120;

  struct Host {
    // The monster's point on the screen.
    std::function<Vec2()> target;
    std::function<double()> random01;
  };

  explicit FeedingParticles(Host host) : host_(std::move(host)) {}

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::FeedingParticles, *this); }
  // `spawnFeedingParticles` (count, type).
  void spawn(std::string_view type, int count = 1);
  bool run(double dt) override;
  void clear() { particles.clear(); }

  std::vector<FeedingParticle> particles;

 private:
  Host host_;
};

}  // namespace qwib
