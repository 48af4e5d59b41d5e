#pragma once
// `state.expedition.questMerchant` as the merchant models it. The stored object stays the source
// of truth for what others write into it (the flock farm samples, the expedition's flock progress,
// the community's fields and ticket data): `writeQuestMerchantState` replaces only the merchant's own keys.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/base/json.h"

namespace qwib {

struct ExpeditionQuestStats;

// A questStats snapshot, by floor 1..9 and tracked type.
struct QuestStatsSnapshot {
  double killsByFloor[10] = {};
  double bossClearsByFloor[10] = {};
  std::map<std::string, double, std::less<>> killsByEnemyType;
  double typeCount(std::string_view type) const;
};
QuestStatsSnapshot snapshotQuestStats(const ExpeditionQuestStats& stats);

struct FlockOrder {
  std::string id;
  std::string questId;
  double cycle = 0;
  int slot = 0;
  double revision = 2;
  double rulesVersion = 2;
  double issuedAt = 0;
  double serverIssuedAt = 0;
  std::vector<int> eligibleFloors;
  double target = 1;
  double baseline = 0;
  double progress = 0;
  double completedAt = 0;
  bool rewarded = false, replaced = false, rerolled = false, acknowledged = false, communityRejected = false;
  Json reward = Json::object();
  // The community's fields, kept as stored.
  Json ticket = nullptr;
  Json ticketUserId = nullptr;
};

struct QuestMerchantState {
  std::vector<std::string> activeQuestIds, completedQuestIds, pinnedQuestIds;
  bool pinDefaultsInitialized = false;
  std::vector<std::string> dailyQuestIds, dailyCompletedQuestIds, mainCompletedQuestIds;
  std::map<std::string, double, std::less<>> dailyCompletionCounts;
  double dailySeed = 0;
  double dailyCycle = -1;
  QuestStatsSnapshot dailyBaselineStats;
  double lastRefreshAt = 0, nextRefreshAt = 0, unlockedAt = 0, lastViewedAt = 0;
  double rewardRulesVersion = 2;
  double dailyRulesVersion = 1;
  std::map<std::string, double, std::less<>> mainRewardOverrides;
  std::map<std::string, double, std::less<>> legacyDailyBonuses;
  std::map<std::string, FlockOrder, std::less<>> flockOrders;  // quest id -> order
  std::vector<FlockOrder> flockOrderHistory;
  double flockRerolledCycle = -1;
  double flockRulesVersion = 2;
};

// 1 to 100 characters of letters, digits, "_", ":", ".", "-".
bool isValidFlockOrderId(std::string_view id);

// The stored order as a valid one, or nothing when it cannot be (see the merchant's rules).
std::optional<FlockOrder> normalizeFlockOrder(const Json& stored);
Json flockOrderToJson(const FlockOrder& order);
// A reward as stored, checked: skill points (number or numeric text) above 0, floor 1..9, at
// most five spirit auras of whole positive amounts; rules 3 with a 10-minute reference and no auras.
bool isValidFlockReward(const Json& reward, double rulesVersion);
double flockRewardSkillPoints(const Json& reward);

// Never throws; any stored value gives a valid state. Lists keep known quest ids once each; the
// legacy migration (reward rules below 2) is applied here.
QuestMerchantState readQuestMerchantState(const Json& stored);
void writeQuestMerchantState(const QuestMerchantState& state, Json& stored);

// d(n): the daily count's weight; the loot value quest's diminishes past 5.
double dailyCompletionWeight(std::string_view stat, double count);

}  // namespace qwib
