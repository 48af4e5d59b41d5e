#pragma once
// `state.mine` with the fields of a new state. Everything the mine adds later
// (journey, campaign, gold ore, ...) is kept as loaded until the mine code types it.
#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

struct MineState {
  bool autoCollectEnabled = false;
  double milestoneLevel = 0;
  Json runBruteOreEarned = 0;  // stored amount
  double collapseLevel = 0;
  double totalCollapses = 0;
  Json collapseRewardsClaimed = Json::array();
  double deepCoreMigrationVersion = 3;
  double crowLevel = 1;
  double crowXp = 0;
  std::string crowDrainTarget = "armor";
  double crowArmorLevel = 0;
  double crowArmorXp = 0;
  double crowDamageLevel = 0;
  double crowDamageXp = 0;
  double crowRegenLevel = 0;
  double crowRegenXp = 0;
  double armorDrainRatePercent = 0;
  RecordKeys keys;
};

bool readValue(const Json& in, MineState& out);
Json toJson(const MineState& value);
void writeJsonText(JsonTextWriter& w, const MineState& value);

}  // namespace qwib
