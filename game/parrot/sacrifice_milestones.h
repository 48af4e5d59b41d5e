#pragma once
// The sacrifice altar's rules: the 18 common milestones (costs, running thresholds, which are
// reachable, the level, the next target and its progress), the bonus profile of a level, the
// offer sizes, the stored record's migrations and the mythic sacrifice's record. Plain functions
// over the stored records; the altar (sacrifice_altar.h) applies them.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

struct SacrificeMilestoneProfile {
  const char* label;
  double cost;
  double auraQuantity, auraChance, skillPoints, popcorn, seeds, radius, speed, promotion;
};

inline constexpr int COMMON_SACRIFICE_MILESTONE_COUNT = 18;
inline constexpr int SACRIFICE_MILESTONE_PAGE_SIZE = 3;
inline constexpr double COMMON_SACRIFICE_CHAIN_MILESTONE = 1000;
inline constexpr double COMMON_SACRIFICE_GRAND_MILESTONE = 10000;
inline constexpr double COMMON_SACRIFICE_MILESTONE_EXPANSION_UNLOCK_COST = 50;
inline constexpr double COMMON_SACRIFICE_PROGRESS_VERSION = 3;
inline constexpr int MYTHIC_SACRIFICE_MAX_LEVEL = 3;
inline constexpr double MYTHIC_SACRIFICE_ELITE_GOAL = 12;
inline constexpr double SACRIFICE_CAST_DURATION = 1.6;
inline constexpr double SACRIFICE_MILESTONE_UNLOCK_DURATION = 1.2;
inline constexpr double SACRIFICE_MILESTONE_PAGE_TRANSITION_DURATION = 0.35;
inline constexpr double SACRIFICE_HOLD_PAUSE_AFTER_UNLOCK = 0.85;
inline constexpr std::size_t SACRIFICE_POINT_FLIGHT_LIMIT = 24;

// Rows 1..18 (index 0 is milestone I).
const std::array<SacrificeMilestoneProfile, COMMON_SACRIFICE_MILESTONE_COUNT>& sacrificeMilestoneProfiles();
// Level 0 (and anything out of range) is the neutral profile.
const SacrificeMilestoneProfile& sacrificeMilestoneProfile(int level);
// The sum of the costs of milestones 1..level (0 for level <= 0).
double commonSacrificeMilestoneThreshold(int level);
// The older scale (progress version 2): cost and running threshold of milestone 1..18.
double commonSacrificeMilestoneV2Cost(int level);
double commonSacrificeMilestoneV2Threshold(int level);

// What the milestone rules read.
struct SacrificeStanding {
  double count = 0;             // skillPointsSacrificed
  bool expansionUnlocked = false;
  double parrotReqwibs = 0;
};
// The standing from the stored record and the parrot's Reqwib count.
SacrificeStanding sacrificeStandingOf(const Json& record, double parrotReqwibs);

// 3, 6 with the expansion, 18 from the first parrot Reqwib.
int commonSacrificeMaxAvailableLevel(const SacrificeStanding& s);
// 6, 12 or 18 in the same three cases.
int commonSacrificeVisibleMilestones(const SacrificeStanding& s);
// The last page index (pages of three).
int commonSacrificeMilestoneMaxPage(const SacrificeStanding& s);
int commonSacrificeMilestoneLevel(const SacrificeStanding& s);
// The first reachable threshold above the count, else 0.
double commonSacrificeMilestoneTarget(const SacrificeStanding& s);
// The milestone of a target: the first threshold at or above it (0 for none).
int commonSacrificeMilestoneLevelByTarget(double target);
double commonSacrificeMilestoneStartByTarget(double target);
double commonSacrificeMilestoneCostByTarget(double target);
// count - start, clamped to 0..cost.
double commonSacrificeMilestoneProgressByTarget(double count, double target);
bool canUnlockCommonMilestoneExpansion(const SacrificeStanding& s);

// The bonuses of the current level.
struct SacrificeBonuses {
  double auraQuantity = 1, auraChance = 1, skillPoints = 1, popcorn = 1, seeds = 1;
  double radius = 1, attackSpeed = 1, moveSpeed = 1, promotion = 0;
  double multiplierBonus = 0;    // aura quantity - 1 (also the chest reward bonus)
  double chestChanceBonus = 0;   // the legacy bonus, capped asymptotically
};
SacrificeBonuses sacrificeBonuses(const SacrificeStanding& s, const Json& record);
// t up to c, else c + c ln(1 + (t - c) / c).
double sacrificeSoftCap(double t, double c);
// Up to 0.12 unchanged, beyond it 0.12 + 0.08 (1 - e^(-(t - 0.12) / 0.12)).
double sacrificeChestChanceCap(double t);

// The one-shot offer: min(remaining, max(1, floor(min(available, remaining) x fraction))); 0 when
// nothing is available or remaining.
double sacrificeOfferAmount(double available, double remaining, double fraction);
// "all" 1, "half" 0.5, "quarter" 0.25; 0 for anything else.
double sacrificeOfferFraction(std::string_view mode);
// Point flights of one offer: max(8, min(18, 6 + floor(3 log10(offer + 1)))), 4 with reduced motion.
int sacrificeOfferFlightCount(double offer, bool reducedMotion);

// The stored `sacrifice` record at version 3 (the count's scale), from any stored value: the
// legacy keys, the two older scales and the old bonus marks read as above; never throws.
Json migrateSacrificeRecord(const Json& stored);

// --- the mythic sacrifice ---
struct MythicSacrificeCost {
  double skillPoints = 0, aura = 0;
};
// Level 1..3's cost; zero outside.
MythicSacrificeCost mythicSacrificeCost(int level);
// Milestone XVIII reached and three parrot Reqwibs.
bool isMythicSacrificeOpen(const SacrificeStanding& s);
struct MythicSacrificeContribution {
  double skillPoints = 0, aura = 0;
};
struct MythicSacrificeRecord {
  int level = 0;
  std::array<MythicSacrificeContribution, MYTHIC_SACRIFICE_MAX_LEVEL> contributions{};
  double eliteKills = 0, relicDrops = 0, pendingAura = 0;
  std::string claimedRelicId;
};
// What a load drops: contributions beyond the current level (and beyond a cost) go back.
struct MythicSacrificeRefund {
  double skillPoints = 0, aura = 0;
};
// The record from any stored value. The level is the number of fully paid records in order.
MythicSacrificeRecord readMythicSacrifice(const Json& stored, MythicSacrificeRefund* refund = nullptr);
Json toJson(const MythicSacrificeRecord& record);
// The relic the elite count drops next: "veil_heart", "watcher_oath", alternating.
const char* nextMythicRelicId(double relicDrops);

// The ready button's numbers: progress = the target's progress plus the available points, capped
// at the cost; ready at the cost (mythic: points and mythic aura both owed are held).
struct SacrificeReadiness {
  bool shown = false;
  bool ready = false;
  double progress = 0, cost = 0;
};
SacrificeReadiness sacrificeReadiness(const SacrificeStanding& s, double availableSkillPoints,
                                      const MythicSacrificeRecord& mythic, double mythicAuraOwned);

// The press-and-hold stream: a per-target rate, steps capped at 0.05 s, whole points offered
// every 0.1 s and never more than held or owed, and a pause after an unlock.
class SacrificeStream {
 public:
  // `minimumRate` 10 for the common hold, 1 for each mythic part.
  explicit SacrificeStream(double minimumRate = 10) : minimumRate_(minimumRate) {}
  void reset();
  // Sets the rate for a new target: max(minimum, min(held, owed) / 2.4) per second.
  void retarget(double held, double owed);
  // Advances the accumulation; answers the whole points due at this tick (0 between ticks).
  double advance(double dt, double held, double owed);
  double rate() const { return rate_; }

 private:
  double minimumRate_;
  double rate_ = 0, accumulated_ = 0, tick_ = 0;
};

// The common hold: the stream, its target and its pause.
class SacrificeHold {
 public:
  void start();
  void stop();
  bool active() const { return active_; }
  // Points to offer now for the current target (0 while paused, between ticks, or without a target).
  double advance(double dt, double available, double target, double remaining);
  void pause(double seconds) { pause_ = std::max(pause_, seconds); }
  bool paused() const { return pause_ > 0; }

 private:
  bool active_ = false;
  double target_ = -1, pause_ = 0;
  SacrificeStream stream_{10};
};

}  // namespace qwib
