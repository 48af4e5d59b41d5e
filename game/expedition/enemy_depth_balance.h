#pragma once
// How deep an enemy stands decides its numbers: the health band of its depth on its floor, the
// attack that follows from that health, and a skill point reward that grows at least 2.5 times
// per band and chains from one floor's deepest band into the next floor. The band and multiplier
// tables are assets/expedition/depth.def. Every amount is an ordinary number.
//
// Floor keys are the floor by day and 10 on the night floor (getExpeditionFloorKey); a missing or
// non-finite key counts as 1. Ratios run 0 (top of the run bounds) to 1 (bottom).
#include <string_view>

#include "game/base/rect.h"

namespace qwib {

class Random;
struct EnemyBaseStats;

struct DepthHealthBand {
  double min = 0;
  double max = 0;
};

struct DepthHealthRange {
  double min = 0;
  double median = 0;
  double max = 0;
};

class EnemyDepthBalance {
 public:
  // The base stats of a kind (nullptr: unknown), and the run bounds of a map.
  using BaseStatsLookup = const EnemyBaseStats* (*)(std::string_view type);
  using RunBoundsLookup = Rect (*)(int mapId);

  // Defaults: the enemy catalogue and the floors' run bounds.
  EnemyDepthBalance();
  EnemyDepthBalance(BaseStatsLookup baseStats, RunBoundsLookup runBounds);

  // The depth ratio of a point of a map, from its run bounds (reversed on the night map).
  double getDepthRatioForPosition(int mapId, double x, double y) const;
  static DepthHealthBand getDepthHealthBand(double ratio, double floorKey);
  static int getDepthBandIndex(double ratio);
  static double getDepthBandCenterRatio(int band);
  static DepthHealthBand getDepthHealthBandByIndex(int band, double floorKey);
  // Two significant digits above 99, at least 1: 99.4 -> 99, 100.4 -> 100, 12345 -> 12000.
  static double roundEnemyHealthValue(double value);
  static double getFloorDepthHealthMultiplier(double floorKey);

  // The depth-scaled health of a kind whose floor-scaled health is `health`, at a uniform
  // quantile of its band (drawn from `random`).
  double resolveDepthScaledHealth(std::string_view type, double health, double ratio, double floorKey,
                                  Random& random) const;
  double resolveDepthScaledHealthAtQuantile(std::string_view type, double health, double ratio, double floorKey,
                                            double quantile) const;
  // At quantiles 0, 0.5 and 1.
  DepthHealthRange resolveDepthScaledHealthRange(std::string_view type, double health, double ratio,
                                                 double floorKey) const;
  // About a twenty-fifth of the depth-scaled health, nudged by the kind's attack/health ratio.
  static double resolveAttackFromLife(double attack, double health, double depthHealth, bool isBoss);
  static double calculateSkillPointRewardFromHealth(double health, double baseReward, bool isBoss);
  // The least a kind pays in a band of a floor (band clamped to 0..4).
  double getMinimumSkillPointRewardForDepthBand(std::string_view type, double health, double baseReward, bool isBoss,
                                                double floorKey, int band) const;
  // 0 for the mini fly; else the larger of the health rule and the band minimum.
  double resolveSkillPointReward(std::string_view type, double depthHealth, double health, double baseReward,
                                 bool isBoss, double floorKey, double ratio) const;
  // The floor's factor on a reward (deeper floors pay more near their top).
  static double applyFloorSkillPointRewardScaling(double reward, double floorKey, double ratio = 0);

  // The ratio factor of a kind: max(0.2, floor-scaled health / table health).
  double healthRatioFactor(std::string_view type, double health) const;

 private:
  BaseStatsLookup baseStats_;
  RunBoundsLookup runBounds_;
};

}  // namespace qwib
