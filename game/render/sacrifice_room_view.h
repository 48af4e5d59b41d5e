#pragma once
// What a frame draws of the sacrifice room: the altar's timers, its point flights, the
// milestone standing and the mythic record, borrowed for the frame (filled by the game).
#include <functional>
#include <string>
#include <vector>

#include "game/browser/images.h"
#include "game/parrot/sacrifice_altar.h"
#include "game/parrot/sacrifice_milestones.h"
#include "game/render/sprite_frame.h"

namespace qwib {

struct SacrificeRoomView {
  ImageId mageSprite, cauldronSprite, burstSprite, coinSprite;
  FrameList mageIdle, mageCast;
  double castTimer = 0, castDuration = SACRIFICE_CAST_DURATION;
  bool flowActive = false;
  double unlockTimer = 0, unlockDuration = SACRIFICE_MILESTONE_UNLOCK_DURATION, unlockTarget = 0;
  const std::vector<SacrificePointFlight>* flights = nullptr;
  double spiritAuraOwned = 0, skillPointsOwned = 0, mythicAuraOwned = 0;
  SacrificeStanding standing;
  double expansionCost = COMMON_SACRIFICE_MILESTONE_EXPANSION_UNLOCK_COST;
  MythicSacrificeRecord mythic;
  int page = 0, previousPage = 0;
  double pageTransitionTimer = 0, pageTransitionDuration = SACRIFICE_MILESTONE_PAGE_TRANSITION_DURATION;
  double pageDirection = 1;
  bool reducedMotion = false;
  std::function<std::string(double)> formatNumber;
};

}  // namespace qwib
