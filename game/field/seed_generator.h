#pragma once
// The sunflower machine: while the bird sits on the platform (or everywhere with
// d_auto_gen) whole seeds are paid as `seedTimer` fills, fractions carried over.
#include <string>

#include "game/base/decimal.h"
#include "game/field/seed_host.h"
#include "game/steps/update_step.h"

namespace qwib {

class SeedGenerator final : public UpdateStep {
 public:
  explicit SeedGenerator(SeedHost& host) : host_(host) {}

  bool run(double dt) override;
  void registerSteps(UpdateStepRegistry& steps) { steps.add(UpdateStepId::SeedMachine, *this); }

  // Seeds per tick of the timer: every gain factor, the grain silo included.
  double seedGain() const;
  // Timer ticks per second.
  double seedSpeed() const;
  // The same figure per second for displays: 0 without the machine, and with
  // `requireActive` 0 unless the generator runs now.
  double getEstimatedSeedGenPerSecond(bool requireActive = true) const;
  // `seeds` of the profile multipliers.
  double profileSeedsMultiplier() const;
  bool isActive() const;

  static double seedFertiliser(double goldenFeathers);
  static double fishSeedsFactor(double totalFishCaught);
  // At most one decimal below 10000 ("1,234.5"), else the number format with one digit.
  static std::string formatSeedGeneratorFloatAmount(double amount);

  double seedTimer = 0;  // not saved

 private:
  // The gain factors the generator and the profile share.
  double sharedGain() const;

  SeedHost& host_;
};

}  // namespace qwib
