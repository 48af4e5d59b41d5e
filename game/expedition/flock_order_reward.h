#pragma once
// What a flock order pays. Tier 3 (the reference reward) is ten minutes of farming the deepest
// floor whose boss fell: at the pace the flock farm samples observed there, else at the floor's
// stage pace. Other tiers pay twenty kills' worth and two spirit auras rolled from the order id,
// so every player of one order sees the same auras. Never throws: a reward that cannot be made
// is an error result, and its caller skips it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/expedition/flock_farm.h"
#include "game/expedition/parrot_rewards.h"

namespace qwib {

class EnemyDepthBalance;
class Random;
struct ExpeditionQuestStats;

inline constexpr int FLOCK_REFERENCE_TIER = 3;
inline constexpr double FLOCK_REFERENCE_MINUTES = 10;
inline constexpr double FLOCK_PLAIN_ORDER_KILLS = 20;
inline constexpr int FLOCK_PLAIN_ORDER_AURA_ROLLS = 2;
// Samples needed before the observed pace counts.
inline constexpr size_t FLOCK_OBSERVED_MIN_SAMPLES = 3;
// The depth ratio a floor's reward per kill is taken at.
inline constexpr double FLOCK_REFERENCE_DEPTH_RATIO = 0.5;
// Kills per minute on floors 1..9 when nothing was observed.
inline constexpr double FLOCK_STAGE_KILLS_PER_MINUTE[9] = {30, 40, 60, 80, 100, 120, 140, 160, 200};

inline constexpr std::string_view FLOCK_REWARD_INVALID_COEFFICIENTS = "Invalid flock reward coefficients";
inline constexpr std::string_view FLOCK_REWARD_AURA_OVERFLOW = "Flock aura quantity overflow";

// Where the reward's multipliers come from. Every answer is neutral by default; the pieces that
// own them override theirs.
class FlockRewardSources {
 public:
  virtual ~FlockRewardSources() = default;
  // The equipped artifacts' skill point multiplier, and its expectation with the point hoard's
  // triple counted in. 1 until artifacts count in combat.
  virtual double artifactSkillPointMultiplier(std::span<const std::string> equippedNames) const {
    (void)equippedNames;
    return 1;
  }
  virtual double expectedArtifactSkillPointMultiplier(std::span<const std::string> equippedNames) const {
    return artifactSkillPointMultiplier(equippedNames);
  }
  // The parrot skills' skillPointMult (0: none).
  virtual double skillPointMult() const { return 0; }
  // The sacrifice milestones', quest merchant's and flock community's bonuses, as kills see them.
  virtual ParrotRewardModifiers rewardModifiers() const { return {}; }
};

// The numbers a reward is made with.
struct FlockRewardCoefficients {
  // artifacts x sacrifice x (1 + skills) x (1 + quest merchant) x flock community
  double passiveSkillPointMultiplier = 1;
  // the point hoard: expected over plain artifact multiplier
  double pointHoardExpectedFactor = 1;
  double sacrificeAuraQuantityMultiplier = 1;
  double sacrificeAuraRarityPromotionChance = 0;
  // 1 + soft(chestRewardMult - c) + c, c = min(chestRewardMult, contractChestRewardBonus)
  double auraRewardMultiplier = 1;
};

FlockRewardCoefficients flockRewardCoefficients(const FlockRewardSources& sources,
                                                std::span<const std::string> equippedNames);

struct FlockOrderAura {
  std::string_view id;  // a spirit aura: "spirit_trash" ... "mythic_spirit_trash"
  double amount = 0;    // whole, at least 1
};

struct FlockOrderReward {
  int floor = 1;
  double skillPoints = 0;  // whole, at least 1
  std::vector<FlockOrderAura> auras;
  // tier 3 only
  bool isReference = false;
  double referenceMinutes = 0;
  double referenceKillsPerMinute = 0;
  std::string_view referenceSource;  // "observed" or "stage"
};

// The order's `reward` record.
Json flockOrderRewardJson(const FlockOrderReward& reward);

struct FlockOrderRewardResult {
  std::optional<FlockOrderReward> reward;
  std::string_view error;  // empty with a reward
};

// The pace a floor is farmed at.
struct FlockReferencePace {
  double killsPerMinute = 0;
  double baseSkillPointsPerMinute = 0;  // 0: not observed
  bool observed = false;
};
// The medians of at least 3 samples (the skill points' of at least 3 that carry them), else the
// floor's stage pace.
FlockReferencePace flockReferencePace(int floor, std::span<const FlockFarmSample> samples);

// The average floor-scaled skill point reward of the floor's coverage kinds at depth ratio 0.5,
// their health at a random quantile of the band; 0 when none pays.
double flockRewardPerKill(int floor, const EnemyDepthBalance& balance, Random& random);

// FNV-1a over the id's UTF-16 code units, then xorshift (13, 17, 5) draws over 2^32.
class FlockOrderRandom {
 public:
  explicit FlockOrderRandom(std::string_view orderId) : state_(seed(orderId)) {}
  static uint32_t seed(std::string_view orderId);
  static FlockOrderRandom withState(uint32_t state) {
    FlockOrderRandom r("");
    r.state_ = state;
    return r;
  }
  uint32_t nextUint32();
  double next() { return nextUint32() / 4294967296.0; }

 private:
  uint32_t state_;
};

// `questStats` gives the boss clears by floor, `questMerchant` the flock farm samples (read at
// `nowMs`); `random` draws the health quantiles.
FlockOrderRewardResult createFlockOrderReward(std::string_view orderId, int tier,
                                              const ExpeditionQuestStats& questStats, const Json& questMerchant,
                                              double nowMs, const FlockRewardCoefficients& coefficients,
                                              const EnemyDepthBalance& balance, Random& random);

}  // namespace qwib
