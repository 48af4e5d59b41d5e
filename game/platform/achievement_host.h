#pragma once
// What the achievement manager reaches of the game, and nothing more: its saved
// record and a save request. The Game fills it; the getter is live, so a replaced
// state is seen at once.
#include <functional>
#include <optional>

#include "game/base/json.h"

namespace qwib {

struct AchievementHost {
  // The saved `achievements` record (absent until written).
  std::function<std::optional<Json>&()> achievements;
  std::function<void()> requestSave;
};

}  // namespace qwib
