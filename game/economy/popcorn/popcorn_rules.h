#pragma once
// The popcorn multiplier and the rules every income line reuses: the value of a
// kernel, the golden popcorn per drop, the maximum kernels of a map, the spawn
// interval and the pickup profile. The reward multiplier and the golden per drop
// are evaluated once per value of the game clock.
#include <optional>

#include "game/base/decimal.h"
#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {

class PopcornHost;

class PopcornRules {
 public:
  explicit PopcornRules(PopcornHost& host) : host_(host) {}

  // The product of the popcorn factors in their order; `pValueEffect` replaces
  // the effect of p_value (previews).
  double calculateMultiplier(std::optional<double> pValueEffect = std::nullopt);
  double getTotalMultiplier(std::optional<double> pValueEffect = std::nullopt);
  double getPopcornRewardBaseMultiplier();
  // `base` replaces the reward base multiplier (the shop's p_value effect at another level).
  double getPopcornCollectionMultiplier(int map, std::optional<double> base = std::nullopt);

  double getMaxPopcorn(int map);
  double getSpawnInterval(int map);
  double getDesertSpawnRateMultiplier();
  // The gravity field's reach: 70 px scaled as the pickup radius is.
  double getPickupRadius();
  double getPickupBaseRadius();
  PickupProfile getPickupProfile();

  double getDesertGoldenPopcornChance();
  Decimal calculateGoldenPopcornGainPerDrop(double goldenValueEffect);
  Decimal getGoldenPopcornGainPerDrop();
  double getGoldenPopcornCollectionMultiplier(bool caramelized);
  double getDuneBloomGoldenPopcornMultiplier();
  double getHarvestMultiplier();
  // The speed upgrades' product (p_move_speed) for the bird's motion.
  double getUpgradeSpeedFactor();

  // Off: every call evaluates afresh (benchmarks compare both).
  bool cacheEnabled = true;
  void invalidate();

 private:
  bool has(const char* node);
  double effect(const char* row);

  PopcornHost& host_;
  std::optional<double> rewardCacheTime_;
  double rewardCache_ = 1;
  std::optional<double> goldenCacheTime_;
  Decimal goldenCache_ = 1;
};

}  // namespace qwib
