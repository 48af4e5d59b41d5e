#pragma once
// The mine's balance: HP, rewards, milestones, costs by area. `a` is an area index
// (floored, at least 0); every result is capped at the largest finite number.
#include <array>
#include <span>
#include <string_view>

namespace qwib {

inline constexpr std::array<double, 7> MINE_ORE_HP_BASE = {10, 100, 1000, 10000, 100000, 1000000, 10000000};
inline constexpr std::array<double, 7> MINE_GIANT_HP_BASE = {360, 2600, 130000, 1800000, 21000000, 285000000,
                                                             1800000000};
inline constexpr std::array<double, 9> MINE_POWER_COST = {240,
                                                          14400,
                                                          967680,
                                                          65028096,
                                                          4369888051,
                                                          293656477041,
                                                          19733715257131,
                                                          1326105665279205,
                                                          1326105665279205.0 * 36};
inline constexpr std::array<double, 8> MINE_VALUE_COST = {
    180, 9000, 504000, 28224000, 1580544000, 88510464000, 4956585984000, 277568815104000};
inline constexpr std::array<double, 7> MINE_DAMPING_LEVELS = {7, 17, 34, 47, 60, 73, 86};

double mineDamping(int tierIndex);  // (1.1 / 1.15)^(level − 1)
double mineAreaScale(std::span<const double> table, double a);
double mineStepValue(std::span<const double> table, double i, double growth);
double mineInterpolatedValue(std::span<const double> table, double n, double step, double growth);
double mineOreBaseHp(double a);
double mineGiantHp(double a);
double mineAreaRewardMult(double a);
double mineAreaXpMult(double a);
double mineGiantReward(double a);
// The four damage thresholds of an area's milestones.
std::array<double, 4> mineAreaMilestones(double a);
double mineMilestoneReward(double a, int k);
double mineTreeNodeCost(double area, double branch);
double mineGiantFirstGold(double a);
double mineGoldDrop(double a, int rank);
// The price of the next level of a mine shop row at `level` (below 1 counts as 1);
// 0 for an id that is not a mine row.
double mineUpgradeCost(std::string_view id, double level);
// The charged multiplier at a "m_charged_strike" level (a missing level counts as 1).
double mineChargedMultiplier(double level);

}  // namespace qwib
