#pragma once
// The steps of the plain story scripts, their texts translated at the call.
#include <string>
#include <vector>

#include "game/tutorial/tutorial_manager.h"

namespace qwib {

// The first floor of a run: one box, "LET'S GO!".
std::vector<GuidedTutorialStep> expeditionFloorOneSteps();
// The fish market: welcome, baits, contracts.
std::vector<GuidedTutorialStep> fishMarketTutorialSteps();
// On the meadow once the desert is unlocked: three boxes, the last "LET'S GO!".
std::vector<GuidedTutorialStep> desertMeadowDialogueSteps();
// The sacrifice room: the altar, the milestone rule ({amount}: the first threshold, as shown), the spending rule.
std::vector<GuidedTutorialStep> sacrificeRoomSteps(const std::string& firstThreshold);

}  // namespace qwib
