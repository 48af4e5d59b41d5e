#pragma once
// `state.fishing`: level, rods and tackle. The fishing code normalises it on load;
// this is its typed form and its default.
#include <optional>
#include <string>
#include <vector>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

struct FishingState {
  double level = 1;
  double xp = 0;
  std::string equippedRodId = "rod_simple";
  std::vector<std::string> ownedRods{"rod_simple"};
  std::string equippedLureId = "lure_basic";
  std::vector<std::string> unlockedLures{"lure_basic"};
  std::vector<std::string> unlockedHooks;
  Json baitInventory = Json::array();  // [{baitId, count}]
  Json monetaWealthPeak = 0;           // stored amount
  IdRef unpinnedNextRodId;
  std::optional<std::string> equippedBaitId;
  std::optional<std::string> equippedHookId;
  std::optional<double> seagullMonetaRemainder;
  RecordKeys keys;
};

bool readValue(const Json& in, FishingState& out);
Json toJson(const FishingState& value);
void writeJsonText(JsonTextWriter& w, const FishingState& value);

}  // namespace qwib
