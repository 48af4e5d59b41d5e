#pragma once
// The echo field's runtime: whether the field is active, the mushroom collectors
// (which keep it producing while the player is elsewhere), the echo rule of a
// plain kernel and the pay of an echo kernel, batched into one float text.
#include <string_view>

#include "game/base/decimal.h"
#include "game/economy/echo/echo_rules.h"
#include "game/steps/update_step.h"

namespace qwib {

class EchoFieldHost;

class EchoField final : public UpdateStep {
 public:
  static constexpr double kMaxSlice = 0.1;        // s: the longest collector step
  static constexpr double kFloatInterval = 0.3;   // s: how often the collected amount shows
  static constexpr std::string_view kFloatColor = "#d3a1eb";
  static constexpr std::string_view kModalOverlaySelector = ".qwib-modal-overlay";

  // Not saved; recreated when the game takes another state.
  struct Runtime {
    double collectorCredit = 0;
    double textClock = 0;
    Decimal floatAmount = 0;
    bool active = false;
  };

  explicit EchoField(EchoFieldHost& host);

  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::EchoCollector, *this); }
  // The collector step: migration, credit, pickup and the batched float text.
  bool run(double dt) override;

  // The player is on the field or mushrooms exist, E0 is owned, nothing holds or pauses the field.
  bool isEchoFieldActive();
  bool isEchoGrovePaused();

  // The award's two echo hooks: a plain kernel eaten on the field, an echo kernel paid.
  void onPlainKernelEaten(const Popcorn& kernel);
  void payEchoKernel();

  void resetRuntime() { runtime_ = {}; }
  const Runtime& runtime() const { return runtime_; }
  EchoNodeOwned owned() const;

 private:
  const Popcorn* kernelInReach();

  EchoFieldHost& host_;
  Runtime runtime_;
  long pauseFrame_ = -1;
  bool paused_ = false;
};

}  // namespace qwib
