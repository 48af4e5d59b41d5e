#pragma once
// The quests the merchant gives: 13 dailies, 19 main quests and the four flock-order quests.
#include <span>
#include <string_view>

namespace qwib {

enum class QuestType { Daily, Main };
enum class QuestFamily { FloorKill, BossClear, EnemyHunt };

struct QuestDefinition {
  std::string_view id;
  QuestType type;
  QuestFamily family;
  int floor;                   // 0 for enemy hunts
  std::string_view enemyType;  // enemy hunts only
  double target;
  std::string_view rewardStat;
  double rewardValue;
  int sortOrder;
  int requiredHighestFloor;  // 0: always visible
  bool flockOrder = false;   // one of the four flock-order quests
};

// Catalogue order: dailies, main quests, then the flock-order quests.
std::span<const QuestDefinition> questCatalogue();
const QuestDefinition* findQuest(std::string_view id);

inline constexpr std::string_view kFlockPatrolQuest = "daily_flock_patrol";
inline constexpr std::string_view kFlockEliteQuest = "daily_flock_elite";
inline constexpr std::string_view kFlockBossQuest = "daily_flock_boss";
inline constexpr std::string_view kFlockDeepQuest = "daily_flock_deep";

// The flock table's target of a flock-order quest for a reward floor (clamped to 1..9).
double flockOrderTarget(std::string_view questId, int rewardFloor);
// Under the legacy daily rules three floor dailies ask for less.
double legacyDailyTarget(const QuestDefinition& quest);

// "floor_kill", "boss_clear", "enemy_hunt".
std::string_view questFamilyName(QuestFamily family);

// The statistics the bonuses tab lists, in its order.
std::span<const std::string_view> questBonusStats();

// The enemy types the statistics track ("ice-harpy" counts as "harpy", any masked forest spirit
// as one); "" for a type that is not tracked.
std::string_view normalizeTrackedEnemyType(std::string_view type);

// The six spirit aura tiers an order may pay.
bool isSpiritAuraId(std::string_view id);

}  // namespace qwib
