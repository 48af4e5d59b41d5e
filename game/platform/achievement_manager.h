#pragma once
// The achievements that features notify. Without Steam they are off: nothing is
// checked, stamped or synced, and a loaded record of them is dropped.
#include <string_view>

#include "game/platform/achievement_host.h"

namespace qwib {

class AchievementManager {
 public:
  AchievementManager(AchievementHost host, bool steamEnabled) : host_(std::move(host)), steamEnabled_(steamEnabled) {}

  // From the game's start: drops state.achievements when Steam is not enabled.
  void initialize();
  // Simulated seconds, from the logic tick while the start screen is closed.
  void update(double simulatedSeconds);
  // Re-checks the achievements of one reason ("popcorn-collected", "evolution", ...).
  void checkForUnlocks(std::string_view reason);

  bool steamEnabled() const { return steamEnabled_; }

 private:
  AchievementHost host_;
  bool steamEnabled_;
};

}  // namespace qwib
