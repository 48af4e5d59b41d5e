#pragma once
// Time away: offline earnings at load (capped at eight hours), the hidden-tab
// earnings when the page shows again, and the timed buffs paused while away.
#include <optional>
#include <string>
#include <vector>

#include "game/base/json.h"

namespace qwib {

class OfflineHost;

struct OfflineReward {
  std::string key;
  std::string label;  // a translation key
  double amount = 0;
  std::string description;  // a translation key
  std::string color;
  std::string icon;
};

struct OfflineRewardSummary {
  double offlineMinutes = 0;
  double awayMinutes = 0;
  std::vector<OfflineReward> rewards;
};

class OfflineEarnings {
 public:
  static constexpr double OFFLINE_CAP_SECONDS = 28800;
  static constexpr double RED_PANDA_OFFLINE_SHARE = 0.55;
  // An absence this long is summed up even when nothing was paid.
  static constexpr double OFFLINE_SUMMARY_MIN_SECONDS = 60;

  explicit OfflineEarnings(OfflineHost& host) : host_(host) {}

  // Offline rewards need nest tier 1.
  bool isOfflineRewardsUnlocked() const;
  void applyOfflineEarnings(double nowMs);
  // The part of the hidden time the loop did not simulate is paid here.
  void applyHiddenTabEarnings(double realSeconds, double simulatedSeconds);
  void resetOfflineProgressForEvolution(double nowMs);

  std::optional<OfflineRewardSummary> pendingOfflineRewardSummary;
  double expeditionPassiveSkillPointAccumulator = 0;

 private:
  double twigRate() const;
  OfflineHost& host_;
};

// Moves every timed buff still running at `lastActiveAt` later by the time away:
// the fish buffs' `activatedAt` (running while activation + duration is later than
// lastActiveAt) and the market's parrot and contract buffs' `expiresAt`. Values that
// are not positive finite numbers are left alone. True when something moved.
bool shiftTimedBuffsForAbsence(Json& activeFishBuffs, Json& market, double lastActiveAt, double nowMs,
                               double fishBuffDurationMs);

}  // namespace qwib
