#pragma once
// What the time-away rules read and call: the nest, the red panda and the
// expedition are not built yet, so their hooks answer nothing earned.
#include <string_view>

namespace qwib {

class OfflineHost {
 public:
  virtual ~OfflineHost() = default;

  virtual double lastActiveAt() const = 0;
  virtual void setLastActiveAt(double ms) = 0;
  virtual void requestSave() {}
  virtual void refreshCurrencyHud() {}
  virtual void refreshOfflineRewardsNotification() {}

  // --- the nest and the red panda ---
  virtual void advanceNestCultivation(double /*seconds*/) {}
  virtual bool nestLocked() const { return true; }
  virtual double nestTier() const { return 0; }
  virtual bool onNestMap() const { return false; }
  // The nest's own twigs per second while a forest tree is worked or auto-collect is on, else 0.
  virtual double nestOwnTwigRate() const { return 0; }
  virtual bool redPandaAssisting() const { return false; }  // intro seen and mode "assist"
  virtual double companionTwigRatePerSecond() const { return 0; }
  // To the nest's twigs and its build progress.
  virtual void addTwigs(double /*twigs*/) {}
  virtual void advanceBackgroundTreeWork(double /*seconds*/) {}
  virtual void reportGain(std::string_view /*key*/, double /*amount*/) {}
  virtual void settleBackgroundRate(std::string_view /*key*/, double /*ratePerSecond*/) {}

  // --- the expedition's field notes ---
  virtual double fieldNotesSkillPointsPerSecond() const { return 0; }  // 0 outside a run
  virtual void grantExpeditionSkillPoints(double /*points*/) {}
};

}  // namespace qwib
