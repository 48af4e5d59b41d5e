#pragma once
// The castle's fog in the update step: once the monster was talked to, it thins
// by 0.5 a second down to 0.2.
#include <algorithm>
#include <functional>

#include "game/steps/update_step.h"

namespace qwib {

class CastleFogStep final : public UpdateStep {
 public:
  struct Host {
    std::function<bool()> hasTalkedToMonster;
    std::function<double&()> fogAlpha;  // the saved dungeonFogAlpha
  };

  explicit CastleFogStep(Host host) : host_(std::move(host)) {}

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::CastleGate, *this); }
  bool run(double dt) override {
    double& alpha = host_.fogAlpha();
    if (host_.hasTalkedToMonster() && alpha > 0.2) alpha = std::max(0.2, alpha - 0.5 * dt);
    return true;
  }

 private:
  Host host_;
};

}  // namespace qwib
