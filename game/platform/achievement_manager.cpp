#include "game/platform/achievement_manager.h"

#include "game/base/check.h"

namespace qwib {

void AchievementManager::initialize() {
  if (steamEnabled_) return;
  QWIB_ASSERT(host_.achievements, "the achievement host has no record getter");
  if (host_.achievements) host_.achievements().reset();
}

void AchievementManager::update(double simulatedSeconds) {
  (void)simulatedSeconds;  // achievements advance only with Steam
}

void AchievementManager::checkForUnlocks(std::string_view reason) {
  (void)reason;  // nothing is stamped or queued without Steam
}

}  // namespace qwib
