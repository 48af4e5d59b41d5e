#pragma once
// What the popcorn rules read and call in the game. Every factor of a feature that
// is not built yet is one named hook here, neutral until its feature fills it
// (1 for a multiplier, 0 for a chance, a bonus or a count).
#include <string_view>

#include "game/base/decimal.h"

namespace qwib {

class UpgradeManager;
class Random;

class PopcornHost {
 public:
  virtual ~PopcornHost() = default;

  virtual UpgradeManager& upgrades() = 0;
  virtual Random& random() = 0;
  virtual double evolutionCount() const = 0;
  virtual Decimal currency(std::string_view key) const = 0;
  virtual void addCurrency(std::string_view key, const Decimal& amount) = 0;
  virtual void addTotalPopcornCollected(const Decimal& amount) = 0;
  // The rate sampler's report ("popcorn", "goldenpopcorn").
  virtual void reportGain(std::string_view key, const Decimal& amount) = 0;
  // The game clock the per-step caches are keyed on.
  virtual double gameTime() const = 0;
  virtual int currentMap() const = 0;
  virtual double playerX() const = 0;
  virtual double playerY() const = 0;
  virtual double flyHeight() const { return 0; }
  virtual bool hasSeenDesertMapIntro() const { return false; }
  virtual bool isAutoCollecting() const { return false; }
  virtual void startPeck() {}
  virtual void floatText(std::string_view /*text*/, double /*x*/, double /*y*/, std::string_view /*color*/) {}
  virtual void refreshCurrencyHud() {}
  virtual void requestSave() {}
  // The speed buff of d_hyper_metabolism (the bird's motion record).
  virtual double speedBuff() const { return 0; }
  virtual void setSpeedBuff(double /*buff*/, double /*timer*/) {}

  // --- features not built yet ---
  // Fish multipliers and buffs: "popcorn_mult", "pickup_mult", "golden_popcorn_mult", "speed_mult".
  virtual double fishMultiplier(std::string_view /*key*/) const { return 1; }
  virtual double heaviestFishKg() const { return 0; }
  // Quests: "popcorn_gain_mult", "pickup_radius_mult".
  virtual double questBonus(std::string_view /*key*/) const { return 0; }
  virtual double nestGrainSiloMultiplier() const { return 1; }
  virtual double nestWateringWellMultiplier() const { return 1; }
  virtual double nestPopcornRespawnMultiplier() const { return 1; }
  virtual double sparrowDrainMultiplier() const { return 1; }
  virtual bool sparrowUnlocked() const { return false; }
  virtual double sparrowLevel() const { return 0; }
  virtual double sparrowReqwibCount() const { return 0; }
  virtual void sparrowGainXpForKernel(const char* /*kind*/) {}
  virtual double doveReqwibCount() const { return 0; }
  virtual double doveGoldenMultiplier() const { return 1; }
  virtual void doveCollected(bool /*golden*/, const Decimal& /*golden amount*/, double /*xp*/) {}
  virtual double redPandaNapMultiplier() const { return 1; }
  virtual double communityBonus() const { return 0; }
  virtual void countCommunityGoal(std::string_view /*metric*/, double /*count*/) {}
  virtual double roomMultiplier() const { return 1; }
  virtual bool sandstormActive() const { return false; }
  virtual bool echoFieldActive() const { return false; }
  // The echo rule of a plain kernel eaten on the echo field, and an echo kernel's pay.
  virtual void echoKernelEaten(double /*x*/, double /*y*/) {}
  virtual void echoKernelPaid(double /*x*/, double /*y*/) {}
  virtual double echoGoldenMemoryMultiplier() const { return 1; }  // echo node V2
  virtual double expeditionSacrificePopcornMultiplier() const { return 1; }
  // Cosmetics and achievements: the owned-popcorn peak, the golden total, "popcorn-collected".
  virtual void recordPopcornPeak() {}
  virtual void recordGoldenTotal(const Decimal& /*amount*/) {}
  virtual void checkAchievements(std::string_view /*event*/) {}
};

}  // namespace qwib
