#pragma once
// The quest merchant's rules over `questMerchant` and `questStats` of the expedition record: the
// daily refresh at each UTC day, main and daily completions, the flock orders (frozen when
// issued, paid once, swapped once a day) and the permanent bonuses the completions give.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/quests/quest_catalogue.h"
#include "game/quests/quest_merchant_state.h"

namespace qwib {

class Random;
struct ExpeditionState;

inline constexpr double kQuestDayMs = 86400000.0;

// What the game gives the merchant for flock orders.
class QuestOrderServices {
 public:
  virtual ~QuestOrderServices() = default;
  // The order's `reward` record; nothing when it cannot be built.
  virtual std::optional<Json> createReward(std::string_view orderId, int rulesVersion) = 0;
  // Pays a reward; false when it is refused (it is then retried).
  virtual bool grantReward(const Json& reward) = 0;
  virtual bool canIssue() const = 0;
  virtual int getRulesVersion() const = 0;
};

struct QuestView {
  const QuestDefinition* definition = nullptr;
  double current = 0;
  double target = 1;
  double progressRatio = 0;
  bool isActive = false;
  bool isCompleted = false;
  bool canReroll = false;
  const FlockOrder* order = nullptr;  // today's order of the quest, if any
};

struct QuestBonusEntry {
  std::string_view stat;
  double value = 0;
  double legacy = 0;  // the frozen legacy daily part of the value
};

uint32_t mixQuestSeed(double seed, double cycle);
// Shuffles with mulberry32 and picks one of each family, filled up to `count` and sorted.
std::vector<const QuestDefinition*> pickQuestsFromCandidates(std::vector<const QuestDefinition*> candidates,
                                                              uint32_t seed, size_t count);

class QuestMerchantManager {
 public:
  // `contractBonus` gives the fish market's undiminished bonus per stat (the loot value preview);
  // `services` may be null (no orders); `log` hears an order that could not be made.
  QuestMerchantManager(ExpeditionState& expedition, Random& random, QuestOrderServices* services,
                       std::function<double(std::string_view stat)> contractBonus = {},
                       std::function<void(std::string_view)> log = {});

  void setState(ExpeditionState& expedition);
  const QuestMerchantState& getState() const { return m_; }
  bool isUnlocked() const { return m_.unlockedAt > 0; }
  bool unlock(double nowMs);
  // False while locked; true when anything changed (the record was written back).
  bool sync(double nowMs);
  void markViewed(double nowMs);

  std::vector<QuestView> getActiveQuestViews() const;
  std::vector<QuestView> getPinnedQuestViews() const;
  std::vector<QuestView> getQuestIndexViews(QuestFamily family) const;
  bool isQuestPinned(std::string_view id) const;
  bool togglePinnedQuest(std::string_view id);
  bool rerollOrder(std::string_view questId, double nowMs);
  size_t getCompletedQuestCount() const;
  size_t getTotalQuestCount() const;
  double getTimeUntilRefresh(double nowMs) const;
  double getBonus(std::string_view stat) const;
  std::vector<QuestBonusEntry> getBonusEntries() const;
  double getProgressForQuest(const QuestDefinition& quest) const;
  double getQuestTarget(const QuestDefinition& quest) const;
  // The relative gain of finishing (or having finished) a plain quest, 1 = none.
  double getQuestRewardGain(const QuestDefinition& quest) const;
  // Completed, unpaid orders waiting for their grant.
  size_t pendingRewardCount() const;
  bool usesOrders() const { return m_.dailyRulesVersion == 2; }
  bool isVisible(const QuestDefinition& quest) const;
  QuestView viewOf(const QuestDefinition& quest) const;

  static QuestStatsSnapshot createEmptyQuestStats() { return {}; }
  static QuestMerchantState createEmptyMerchantState() { return {}; }

  // The order metric of an order now (its floors, its quest).
  double orderMetric(const FlockOrder& order) const;
  // The floors an order of the quest would count now.
  std::vector<int> orderFloors(const QuestDefinition& quest, int rewardFloor) const;
  std::vector<const QuestDefinition*> pickDailyQuests(uint32_t seed, size_t count) const;

 private:
  void commit();
  bool grantPending(double nowMs);
  bool ensureSeed(double nowMs);
  bool completeQuests(double nowMs);
  void refreshDaily(double nowMs);
  void issueMissingOrders(double nowMs);
  bool rebuildActive();
  bool cleanPins();
  bool bossCleared(int floor) const;
  int highestFloor() const;
  const FlockOrder* orderFor(std::string_view questId) const;
  std::vector<const QuestDefinition*> referenceQuests(int rewardFloor) const;
  double flockCounter(int floor, const char* counter) const;

  ExpeditionState* expedition_;
  Random& random_;
  QuestOrderServices* services_;
  std::function<double(std::string_view)> contractBonus_;
  std::function<void(std::string_view)> log_;
  QuestMerchantState m_;
  double lastPendingGrantAt_ = -1e18;
  std::set<std::string> loggedFailures_;  // "cycle:slot"
  std::optional<Json> referenceReward_;   // today's shared reward under reference rules
};

}  // namespace qwib
