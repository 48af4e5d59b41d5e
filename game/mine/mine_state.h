#pragma once
// `state.mine`. A new state holds the first block of fields; the mine's normaliser
// (ensureMineState, game/mine/mine_load.h) fills the optional ones in, so a state
// that never met the mine keeps its short record.
#include <array>
#include <map>
#include <optional>
#include <string>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

// One area's rarity bookkeeping (`campaign.oreDiscoveries[area]`).
struct MineOreDiscovery {
  double breaks = 0;
  double surveyWork = 0;
  std::optional<double> pendingSurveyWork;
  std::array<double, 5> drought{};  // by rarity rank, each capped at its guarantee
  std::optional<std::string> pending;  // a rarity id rolled for the next ore
  double goldWork = 0;                 // 0..30
  std::optional<bool> pendingGolden;
};

// `state.mine.campaign` (version 2). Area maps are keyed by the area index; a JSON
// object with canonical integer keys enumerates them in ascending order, as std::map does.
struct MineCampaign {
  double version = 2;
  std::map<int, double> areaDamage;
  std::map<int, double> areaMilestones;  // 0..4
  double normalBreaks = 0;
  double chargeHits = 0;  // 0..3
  bool freeTreasureClaimed = false;
  std::map<int, MineOreDiscovery> oreDiscoveries;
  double cofferBreaks = 0;  // 0..5
  double cofferIncome = 0;
  Json extras = Json::object();  // keys this code does not know, kept as loaded
};

// `state.mine.expeditionCycle` (version 1).
struct MineExpeditionCycle {
  double version = 1;
  double projects = 0;  // 0..3
  double rewardedGiants = 0;
  double refineBeak = 0, refineArmor = 0, refineAura = 0;
  Json extras = Json::object();
};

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
  // Filled in by ensureMineState.
  std::optional<double> goldOre;
  std::optional<double> journeyVersion;
  std::optional<double> highestArea;
  std::optional<double> bossRespawnAt;
  std::optional<double> currencyVersion;
  std::optional<bool> playerAutoEnabled;
  std::optional<double> crowTrainingLevel;
  std::optional<double> crowReqwibCount;
  std::optional<double> crowReqwibLegacyCount;
  std::optional<MineCampaign> campaign;
  std::optional<MineExpeditionCycle> expeditionCycle;
  RecordKeys keys;
};

bool readValue(const Json& in, MineState& out);
Json toJson(const MineState& value);
void writeJsonText(JsonTextWriter& w, const MineState& value);

bool readValue(const Json& in, MineCampaign& out);
Json toJson(const MineCampaign& value);
bool readValue(const Json& in, MineExpeditionCycle& out);
Json toJson(const MineExpeditionCycle& value);

// Gold ore, for the forge and the shop: whole counts, never below 0. Spending is
// all-or-nothing: false (and nothing changes) when `amount` is not a positive whole
// number or more than is held.
double mineGoldOre(const MineState& mine);
bool spendMineGoldOre(MineState& mine, double amount);
// Adds a positive amount (floored, capped at the largest finite number); others are ignored.
void addMineGoldOre(MineState& mine, double amount);

// The forge's refinement level of a slot ("beak", "armor", "aura"); 0 without a cycle
// or for another slot. Setting creates nothing: false without a cycle or for another slot.
double mineRefinementLevel(const MineState& mine, std::string_view slot);
bool setMineRefinementLevel(MineState& mine, std::string_view slot, double level);

}  // namespace qwib
