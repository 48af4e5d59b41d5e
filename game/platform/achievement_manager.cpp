#include "game/platform/achievement_manager.h"

#include "game/state/saved_state.h"

namespace qwib {

void AchievementManager::initialize() {
  if (!steamEnabled_ && host_.state) host_.state().achievements.reset();
}

void AchievementManager::update(double simulatedSeconds) {
  (void)simulatedSeconds;  // achievements advance only with Steam
}

void AchievementManager::checkForUnlocks(std::string_view reason) {
  (void)reason;  // nothing is stamped or queued without Steam
}

}  // namespace qwib
