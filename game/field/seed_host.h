#pragma once
// What the seed generator reads and calls in the game. The factors of features not
// built yet are named hooks here, neutral until their feature fills them (1 for a
// multiplier, 0 for a bonus).
#include <string_view>

#include "game/base/decimal.h"
#include "game/field/upgrade_station.h"

namespace qwib {

class SeedHost {
 public:
  virtual ~SeedHost() = default;

  virtual bool ownsSunflower(std::string_view id) const = 0;
  virtual double shopLevel(std::string_view id) const = 0;
  virtual double goldenFeathers() const = 0;
  virtual double totalFishCaught() const = 0;
  virtual double evolutionCount() const = 0;
  // The bird on the platform (isPlayerOnSunflowerPlatform).
  virtual bool onPlatform() const = 0;
  // On the sunflower field, in its base view.
  virtual bool inFieldBaseView() const = 0;
  virtual PlatformRect platform() const = 0;
  virtual void addSeeds(const Decimal& amount) = 0;
  virtual void reportGain(std::string_view /*key*/, const Decimal& /*amount*/) {}
  virtual void refreshCurrencyHud() {}
  virtual void floatText(std::string_view /*text*/, double /*x*/, double /*y*/, std::string_view /*color*/) {}
  // A rising particle at the platform; `roll` in [0, 1) decides whether one rises.
  virtual double roll() { return 1; }
  virtual void platformParticle(double /*x*/, double /*y*/, std::string_view /*color*/, double /*life*/) {}

  // --- features not built yet ---
  virtual double nestSeedProductionMultiplier() const { return 1; }
  virtual double roomMultiplier() const { return 1; }
  virtual double fishMultiplier(std::string_view /*key*/) const { return 1; }  // "seed_mult"
  virtual double sparrowDrainMultiplier() const { return 1; }
  virtual double questBonus(std::string_view /*key*/) const { return 0; }  // "seed_gain_mult"
  virtual double communityBonus() const { return 0; }
  virtual double redPandaNapMultiplier() const { return 1; }
  virtual double nestGrainSiloMultiplier() const { return 1; }
  virtual double expeditionSacrificeSeedMultiplier() const { return 1; }  // the sacrifice milestones'
};

}  // namespace qwib
