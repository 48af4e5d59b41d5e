#pragma once
// What the Reqwib, the golden cascade and the seed bank read and call in the
// game. Factors of features not built yet are neutral hooks.
#include <string>
#include <string_view>

#include "game/base/decimal.h"
#include "game/base/json.h"

namespace qwib {

class UpgradeManager;

class PrestigeHost {
 public:
  virtual ~PrestigeHost() = default;

  virtual UpgradeManager& upgrades() = 0;
  virtual Decimal currency(std::string_view key) const = 0;
  virtual void setCurrency(std::string_view key, const Decimal& amount) = 0;
  virtual void reportGain(std::string_view key, const Decimal& amount) = 0;
  virtual double playTime() const = 0;
  virtual double evolutionCount() const = 0;
  virtual double rebirthCount() const = 0;
  virtual void setRebirthCount(double count) = 0;
  virtual double goldenCascadeBestReqwib() const = 0;
  virtual void setGoldenCascadeBestReqwib(double best) = 0;
  virtual void deleteShopLevel(std::string_view id) = 0;
  virtual void clearPopcornMaps() = 0;
  virtual void resetCurrencyRates() = 0;
  virtual void requestSave() {}
  virtual void saveNow() {}
  // After a Reqwib: rebuild the interface, resize and draw.
  virtual void refreshAfterReqwib() {}
  virtual void floatTextAbovePlayer(std::string_view /*text*/) {}
  virtual std::string translate(std::string_view /*key*/, std::string_view fallback) const {
    return std::string(fallback);
  }
  virtual std::string formatNumber(const Decimal& amount) const;
  virtual void recordAnalytics(std::string_view /*event*/, const Json& /*data*/) {}
  virtual void checkAchievements(std::string_view /*event*/) {}

  // --- features not built yet ---
  virtual double fishMultiplier(std::string_view /*key*/) const { return 1; }  // "feather_mult"
  virtual double questBonus(std::string_view /*key*/) const { return 0; }      // "feather_gain_mult"
  virtual double roomMultiplier() const { return 1; }
  // Fishing equipment that needs a higher evolution is dropped.
  virtual void validateEquipment() {}
};

}  // namespace qwib
