#pragma once
// The Reqwib (popcorn into golden feathers), the golden cascade and the seed bank.
#include "game/base/decimal.h"
#include "game/steps/update_step.h"

namespace qwib {

class PrestigeHost;

struct PrestigePayout {
  Decimal base;
  Decimal final;
  double playtimeMult = 1;
  double featherMult = 0;
  double featherEffect = 1;
  double payoutMult = 1;
};

class PrestigeManager {
 public:
  static constexpr double popcornPerPoint = 1000;

  explicit PrestigeManager(PrestigeHost& host);

  double getPlaytimeMultiplier() const;
  double getPrestigePayoutMultiplier() const;
  PrestigePayout getPotentialPrestigePoints() const;
  bool canReqwib() const { return getPotentialPrestigePoints().final >= Decimal(1); }
  // False when the payout is below 1 (nothing changes then).
  bool performRebirth();

  // The cascade's and the bank's steps.
  void updateGoldenCascade(double dt);
  void updateSeedBank(double dt);
  static Decimal seedBankRatePerSecond(const Decimal& seeds);
  void registerSteps(UpdateStepRegistry& steps);

  Decimal goldenRainAccumulator = 0;
  double seedBankTimer = 0;

 private:
  class CascadeStep final : public UpdateStep {
   public:
    explicit CascadeStep(PrestigeManager& m) : m_(m) {}
    bool run(double dt) override {
      m_.updateGoldenCascade(dt);
      return true;
    }

   private:
    PrestigeManager& m_;
  };
  class SeedBankStep final : public UpdateStep {
   public:
    explicit SeedBankStep(PrestigeManager& m) : m_(m) {}
    bool run(double dt) override {
      m_.updateSeedBank(dt);
      return true;
    }

   private:
    PrestigeManager& m_;
  };

  PrestigeHost& host_;
  CascadeStep cascade_{*this};
  SeedBankStep seedBank_{*this};
};

// x(v) of the auric Reqwib: 0 for v ≤ 0; t = log10(v + 1)/16; 6t up to t = 1, then 6(1 + ln t / 10).
double auricReqwibBonus(const Decimal& value);

}  // namespace qwib
