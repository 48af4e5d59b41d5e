/*
 * Computes the mine's numbers from short tables for the early areas and levels and from geometric
 * growth past their ends. Inputs are first floored and bounded, which keeps the table indices in
 * range, and results that can overflow are cut to the largest finite number. Damping lowers HP by
 * tier and the reward multiplier divides it out again, so the two have to change together.
 */
#include "game/mine/mine_formulas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/mine/mine_tables.h"

namespace qwib {
namespace {

constexpr double kLargestFormula = std::numeric_limits<double>::max();

double capped(double v) {
  if (std::isnan(v)) return 0;
  return std::min(v, kLargestFormula);
}

double areaOf(double a) {
  // Written as a negated comparison so that NaN lands on 0 together with negative input.
  if (!(a > 0)) return 0;
  return std::floor(std::min(a, kLargestFormula));
}

double levelOf(double level) {
  if (!(level >= 1)) return 1;
  return std::floor(std::min(level, kLargestFormula));
}

constexpr std::array<double, 7> kMilestoneBase = {10, 15, 20, 30, 40, 50, 60};
constexpr std::array<double, 7> kXpMult = {1, 1, 2, 3, 4, 5, 6};
constexpr std::array<double, 7> kGoldBase = {2, 2, 4, 7, 12, 20, 32};
constexpr std::array<double, 5> kGoldRank = {1, 1.25, 1.75, 2.5, 4};
// Leaves out the ninth cost, so tree nodes grow by 36 from the eighth on, while mining power uses
// the full table and grows by 400 after it.
const std::span<const double> kPowerTreeTable(MINE_POWER_COST.data(), 8);

}  // namespace

double mineDamping(int tierIndex) {
  const int i = std::clamp(tierIndex, 0, 6);
  return std::pow(1.1 / 1.15, MINE_DAMPING_LEVELS[i] - 1);
}

double mineAreaScale(std::span<const double> table, double a) {
  a = areaOf(a);
  const double r = std::min(a, 6.0);
  const int ri = static_cast<int>(r);
  // Past area 6 the last entry and its damping stay fixed and the value grows 5.8 times per area.
  // The table needs at least seven entries.
  return capped(std::max(1.0, table[ri] * mineDamping(ri) * std::pow(5.8, a - r)));
}

double mineStepValue(std::span<const double> table, double i, double growth) {
  i = areaOf(i);
  if (i < static_cast<double>(table.size())) return table[static_cast<size_t>(i)];
  return capped(table.back() * std::pow(growth, i - static_cast<double>(table.size()) + 1));
}

double mineInterpolatedValue(std::span<const double> table, double n, double step, double growth) {
  n = areaOf(n);
  const double k = std::floor(n / step);
  const double lo = mineStepValue(table, k, growth);
  const double hi = mineStepValue(table, k + 1, growth);
  if (!std::isfinite(lo) || lo >= kLargestFormula) return kLargestFormula;
  // Geometric steps between two anchors: mining power at level 7 has n = 6, halfway from 240 to
  // 14400, so the price is ceil(240 × √60) = 1860.
  return capped(std::ceil(lo * std::pow(hi / lo, std::fmod(n, step) / step)));
}

double mineGiantHp(double a) { return mineAreaScale(MINE_GIANT_HP_BASE, a); }

double mineOreBaseHp(double a) {
  a = areaOf(a);
  // From area 2 on an ore has 1/32 of the giant's HP: about 937 in area 2.
  return a < 2 ? mineAreaScale(MINE_ORE_HP_BASE, a) : mineGiantHp(a) / 32;
}

double mineAreaRewardMult(double a) {
  a = areaOf(a);
  const double t = std::min(a, 6.0);
  // The 8.8 / 5.8 factor turns the 5.8 HP growth past area 6 into 8.8 times the ore per area; the
  // linear bonus on top stops at 6 times, in area 66.
  const double v = (a < 2 ? 1.0 : 0.8) / mineDamping(static_cast<int>(t)) * (1 + std::min(5.0, std::max(0.0, a - 6) / 12)) *
                   std::pow(2, std::min(1.0, a)) * std::pow(1.6, std::max(0.0, t - 1)) *
                   std::pow(8.8 / 5.8, std::max(0.0, a - 6));
  return capped(v);
}

double mineAreaXpMult(double a) {
  a = areaOf(a);
  return kXpMult[static_cast<size_t>(std::min(a, 6.0))] * (1 + std::min(2.0, std::max(0.0, a - 6) / 24));
}

double mineTreeNodeCost(double area, double branch) {
  // Areas count from 1 here: area 1, branch 0 costs 240 × 6 = 1440.
  return capped(std::ceil(mineStepValue(kPowerTreeTable, areaOf(area - 1), 36) * (6 + branch)));
}

double mineGiantReward(double a) {
  a = areaOf(a);
  if (a >= 7) return capped(mineGiantReward(6) * std::pow(8, a - 6));
  return capped(std::floor(mineTreeNodeCost(a + 1, 0) * (a < 2 ? 1 : 0.5)));
}

std::array<double, 4> mineAreaMilestones(double a) {
  a = areaOf(a);
  const double base = 12 * kMilestoneBase[static_cast<size_t>(std::min(a, 6.0))] * std::clamp(a, 1.0, 4.0);
  const double scale = mineAreaScale(MINE_ORE_HP_BASE, a);
  std::array<double, 4> out{};
  const double f[4] = {0.2, 0.45, 0.7, 0.9};
  // The ceil applies to the ore count, before the HP scale: area 0 gives 24, 54, 84 and 108 ores'
  // worth of damage.
  for (int i = 0; i < 4; ++i) out[i] = capped(std::ceil(base * f[i]) * scale);
  return out;
}

double mineMilestoneReward(double a, int k) {
  a = areaOf(a);
  if (a >= 7) return capped(mineMilestoneReward(6, k) * std::pow(8, a - 6));
  auto power = [](double level) { return mineUpgradeCost("m_mining_power", level); };
  // The reward is priced in mining power levels: area 0 pays twice the level 1 price, 480, for k =
  // 0, and each further k moves two levels up.
  if (a < 2) return capped(2 * power(11 * a + 1 + 2 * k));
  const int t = static_cast<int>(std::min(a, 6.0));
  return capped(0.75 * power(MINE_DAMPING_LEVELS[t] + 12 * std::max(0.0, a - 6) - 6 + 2 * k));
}

double mineGiantFirstGold(double a) { return 6 * std::pow(2, std::min(6.0, areaOf(a))); }

double mineGoldDrop(double a, int rank) {
  a = areaOf(a);
  const double r = kGoldRank[static_cast<size_t>(std::clamp(rank, 0, 4))];
  return std::max(1.0, std::round(kGoldBase[static_cast<size_t>(std::min(a, 6.0))] * r * mineAreaXpMult(a)));
}

double mineUpgradeCost(std::string_view id, double level) {
  const double n = levelOf(level) - 1;
  if (id == "m_mining_power") return mineInterpolatedValue(MINE_POWER_COST, n, 12, 400);
  if (id == "m_ore_value") return mineInterpolatedValue(MINE_VALUE_COST, n, 10, 30);
  if (id == "m_charged_strike") return capped(4800 * std::pow(24, n));
  if (id == "m_rupture") return capped(std::ceil(2000000 * std::pow(2.7, n)));
  return 0;
}

double mineChargedMultiplier(double level) { return 3 + std::min(3.0, levelOf(level) - 1); }

}  // namespace qwib
