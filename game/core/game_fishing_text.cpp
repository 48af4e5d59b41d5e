// The fishing part of render_game_to_text: what a browser test reads of a cast, its catch and
// the buffs of the fish eaten.
#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/core/game.h"
#include "game/fishing/fish_buffs.h"
#include "game/fishing/fishing_timeline.h"

namespace qwib {

// The cast is there because fishingTimeline() is not const; the flag is only read. Without fishing
// the answer is false.
bool Game::isReelingFish() const { return fishing_ && const_cast<Game*>(this)->fishingTimeline().isFishing; }

// Gives null as a whole when fishing has not been created.
Json Game::fishingText() {
  if (!fishing_) return nullptr;
  const FishingTimeline& t = fishingTimeline();
  // Stays null while no popup is flagged, so a test can tell no catch from a catch.
  Json popup = nullptr;
  if (t.showFishCatchUI) {
    popup = {{"fishId", t.caughtFish}, {"weightKg", js::mathRoundTo(t.lastCaughtFishWeight, 3)},
             {"isRecord", t.lastCaughtFishIsRecord}};
    // The key exists only for a double catch.
    if (t.showDoubleCatchUI) popup["secondFishId"] = t.caughtFish2;
  }
  Json buffs = Json::array();
  if (fishBuffs_ && state_.activeFishIds.is_array())
    for (const Json& id : state_.activeFishIds)
      if (id.is_string())
        buffs.push_back({{"id", id}, {"value", js::mathRoundTo(fishBuffs_->getDisplayedActiveFishBuffValue(
                                                                   id.get_ref<const std::string&>()), 4)}});
  // Numbers are rounded to keep the output steady: a cooldown of 1.23456 reads 1.23.
  return {{"isCasting", t.isCasting},
          {"isReeling", t.isFishing},
          {"cooldown", js::mathRoundTo(t.fishingCooldown, 2)},
          {"catchPopup", popup},
          {"level", state_.fishing.level},
          {"xp", state_.fishing.xp},
          {"activeBuffs", buffs}};
}

}  // namespace qwib
