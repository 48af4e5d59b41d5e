/*
 * Holds the sawmill's arithmetic: XP to level, upgrade level to price, and upgrade level to
 * effect. Prices of the scaling upgrades come from one curve shape whose base is multiplied by the
 * expansion factor, and the same factor multiplies the twig, wood and plank yields. The overloads
 * taking a carpentry record just pass its fields to the numeric ones. Only harvestTreeWood changes
 * a record.
 */
#include "game/nest/sawmill_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/numbers.h"
#include "game/nest/carpentry_state.h"

namespace qwib {
namespace {

// T(0..98), built once.
const std::array<double, SAWMILL_MAX_LEVEL>& sawmillXpTable() {
  static const std::array<double, SAWMILL_MAX_LEVEL> table = [] {
    std::array<double, SAWMILL_MAX_LEVEL> t{};
    double total = 0;
    t[0] = 0;
    for (int k = 0; k < SAWMILL_MAX_LEVEL - 1; ++k) {
      // Each level's span is rounded to a multiple of 10: k = 0 gives 150, k = 1 gives 168 rounded
      // to 170, so t[2] is 320.
      total += 10 * js::mathRound((150 + 12.0 * k + 6 * std::pow(static_cast<double>(k), 2.2)) / 10);
      t[k + 1] = total;
    }
    return t;
  }();
  return table;
}

// Twig and wood prices of one upgrade; both leave exponential growth at the same soft cap. A base
// of 0 means the upgrade costs none of that resource.
struct SawmillCurve {
  double softCap;
  double twigBase, twigGrowth;
  double woodBase, woodGrowth;
};

const SawmillCurve& sawmillCurveOf(SawmillScaling id) {
  static constexpr SawmillCurve kForestry{40, 0, 1, 100, 1.3};
  static constexpr SawmillCurve kTimber{25, 0, 1, 25, 1.28};
  static constexpr SawmillCurve kSaw{30, 1000000, 1.16, 40, 1.14};
  switch (id) {
    case SawmillScaling::Forestry:
      return kForestry;
    case SawmillScaling::Timber:
      return kTimber;
    case SawmillScaling::Saw:
      break;
  }
  return kSaw;
}

// Sum of j^2 for j = 1..m.
double sawmillSquareSum(double m) { return m <= 0 ? 0 : m * (m + 1) * (2 * m + 1) / 6; }

double sawmillLevelOf(double level, double max) { return clampNumber(floorAtLeastZero(level), 0, max); }

// Row i leads from tools level i to i + 1: sawmill level, workbench stage, then twigs, wood and
// planks. Neither requirement falls from row to row, so a buyer can stop at the first row it does
// not meet.
constexpr SawmillToolStep kSawmillToolSteps[SAWMILL_TOOL_STEPS] = {
    {10, 1, {0, 0, 100}},
    {15, 1, {500000, 50, 400}},
    {20, 2, {2000000, 100, 1000}},
    {25, 2, {5000000, 150, 1500}},
    {30, 2, {12500000, 200, 3000}},
    {34, 2, {8000000, 200, 3000}},
    {38, 2, {12000000, 250, 4000}},
    {42, 3, {20000000, 350, 5000}},
    {46, 3, {30000000, 500, 8000}},
    {50, 3, {50000000, 700, 10000}},
    {54, 3, {180000000, 600, 12000}},
    {58, 3, {240000000, 800, 16000}},
    {62, 3, {300000000, 1000, 22000}},
    {66, 3, {450000000, 1500, 30000}},
    {70, 3, {630000000, 2100, 40000}},
};

}  // namespace

double sawmillXpTotal(int level) {
  return sawmillXpTable()[static_cast<size_t>(std::clamp(level, 0, SAWMILL_MAX_LEVEL - 1))];
}

double sawmillMaxXp() { return sawmillXpTotal(SAWMILL_MAX_LEVEL - 1); }

// The search starts at index 1, so level 1 is the lowest result, even for negative XP. Reaching a
// total counts as the next level: 150 XP equals T(1), the first larger entry is T(2), and the
// level is 2.
int sawmillLevel(double xp) {
  const double value = finiteOr(xp, 0);
  const auto& table = sawmillXpTable();
  // The smallest L with xp < T(L).
  auto it = std::upper_bound(table.begin() + 1, table.end(), value);
  if (it == table.end()) return SAWMILL_MAX_LEVEL;
  return static_cast<int>(it - table.begin());
}

SawmillLevelInfo sawmillLevelInfo(double xp) {
  SawmillLevelInfo info;
  const double value = std::max(0.0, finiteOr(xp, 0));
  info.level = sawmillLevel(value);
  // The last level spans no XP; returning here avoids dividing by a zero span below.
  if (info.level >= SAWMILL_MAX_LEVEL) {
    info.current = value - sawmillMaxXp();
    info.next = 0;
    info.fraction = 1;
    return info;
  }
  const double from = sawmillXpTotal(info.level - 1);
  const double to = sawmillXpTotal(info.level);
  info.current = value - from;
  info.next = to - from;
  info.fraction = clampNumber(info.current / info.next, 0, 1);
  return info;
}

// A level already reached is passed over: at level 5 the answer is tools step 1 at level 10, not
// the automatic cut.
std::optional<SawmillMilestone> nextSawmillMilestone(int level) {
  using Kind = SawmillMilestone::Kind;
  std::optional<SawmillMilestone> best;
  auto consider = [&](Kind kind, int at, int step) {
    // At a shared level the earlier kind in this order wins: the workbench before a tools step.
    if (at > level && (!best || at < best->level)) best = SawmillMilestone{kind, at, step};
  };
  consider(Kind::Auto, SAWMILL_AUTO_LEVEL, 0);
  consider(Kind::Bench, sawmillBenchRequiredLevel(2), 2);
  consider(Kind::Bench, sawmillBenchRequiredLevel(3), 3);
  for (int i = 0; i < SAWMILL_TOOL_STEPS; ++i) consider(Kind::Tools, kSawmillToolSteps[i].level, i + 1);
  consider(Kind::Master, SAWMILL_MAX_LEVEL, 0);
  return best;
}

bool sawmillAutoAvailable(double xp) { return sawmillLevel(xp) >= SAWMILL_AUTO_LEVEL; }

double sawmillExpansionFactor(double expansionLevel) {
  const double x = sawmillLevelOf(expansionLevel, SAWMILL_EXPANSION_MAX);
  // Level 4 gives 2 × 2 = 4.
  return (1 + x / 4) * (1 + x / 4);
}

std::optional<SawmillScaling> sawmillScalingFromId(std::string_view id) {
  if (id == "forestry") return SawmillScaling::Forestry;
  if (id == "timber") return SawmillScaling::Timber;
  if (id == "saw") return SawmillScaling::Saw;
  return std::nullopt;
}

double sawmillCurveCost(double base, double growth, double softCap, double level) {
  // Besides skipping free resources, this keeps curves with growth 1 away from the division by
  // growth - 1; those have base 0. NaN ends here too.
  if (!(base > 0)) return 0;
  const double k = floorAtLeastZero(level);
  if (k < softCap) return std::ceil(base * std::pow(growth, k));
  // Chosen so the quadratic part continues the exponential one. At the soft cap step equals r,
  // which gives about base × growth^softCap, and the next level costs (r + 1)² / r² as much, close
  // to growth. For growth 1.14, r is 14 and that ratio is about 1.148.
  const double r = js::mathRound(2 / (growth - 1));
  const double step = r + k - softCap;
  // Rounding the unit instead of the product leaves a constant factor before the square, which
  // lets sawmillCurveSum use a sum of squares and still match this price level by level.
  return std::ceil(base * std::pow(growth, softCap) / (r * r)) * step * step;
}

double sawmillCurveSum(double base, double growth, double softCap, double level, double count) {
  if (!(base > 0)) return 0;
  double k = floorAtLeastZero(level);
  const double end = k + floorAtLeastZero(count);  // exclusive
  double total = 0;
  // Each exponential level is rounded up on its own, so this part is added one by one; it runs at
  // most up to the soft cap.
  for (; k < end && k < softCap; ++k) total += std::ceil(base * std::pow(growth, k));
  if (k >= end) return total;
  const double r = js::mathRound(2 / (growth - 1));
  const double unit = std::ceil(base * std::pow(growth, softCap) / (r * r));
  // The remaining levels have steps first to last. With r = 14 and soft cap 30, levels 30 and 31
  // have steps 14 and 15: 1240 - 819 = 421, which is 196 + 225.
  const double first = r + k - softCap, last = r + (end - 1) - softCap;
  return total + unit * (sawmillSquareSum(last) - sawmillSquareSum(first - 1));
}

SawmillCosts sawmillScalingCost(SawmillScaling id, double level, double expansionLevel) {
  return sawmillScalingCostSum(id, level, 1, expansionLevel);
}

SawmillCosts sawmillScalingCostSum(SawmillScaling id, double level, double count, double expansionLevel) {
  const SawmillCurve& c = sawmillCurveOf(id);
  const double e = sawmillExpansionFactor(expansionLevel);
  SawmillCosts costs;
  // The expansion factor goes into the base, before rounding, so the sum equals the separately
  // rounded prices of its levels.
  costs.twigs = sawmillCurveSum(c.twigBase * e, c.twigGrowth, c.softCap, level, count);
  costs.wood = sawmillCurveSum(c.woodBase * e, c.woodGrowth, c.softCap, level, count);
  return costs;
}

const SawmillToolStep& sawmillToolStep(int index) {
  return kSawmillToolSteps[std::clamp(index, 0, SAWMILL_TOOL_STEPS - 1)];
}

int sawmillBenchRequiredLevel(int stage) { return stage >= 3 ? 40 : 20; }

SawmillCosts sawmillBenchCost(int stage) {
  if (stage >= 3) return {60000000, 1000, 12000};
  return {8000000, 250, 1500};
}

SawmillCosts sawmillExpansionCost(double expansionLevel) {
  const double x = sawmillLevelOf(expansionLevel, SAWMILL_EXPANSION_MAX);
  // Grows faster than the expansion's own effect: level 10 gives 12.25 × 2 = 24.5, so 24.5 billion
  // twigs and 122500 wood.
  const double scale = sawmillExpansionFactor(x) * (1 + x / 10);
  return {std::ceil(1000000000 * scale), std::ceil(5000 * scale), std::ceil(24000 * scale)};
}

double sawmillForestryFactor(double forestry) {
  const double level = sawmillLevelOf(forestry, SAWMILL_SCALING_MAX);
  // Compounds by 8% up to level 40, then adds 8% of the level-40 value per level: level 50 gives
  // 1.08^40 × 1.8. The bend sits at the soft cap of the forestry price.
  return std::pow(1.08, std::min(40.0, level)) * (1 + 0.08 * std::max(0.0, level - 40));
}

double sawmillToolsTwigFactor(double toolLevel) {
  // Every five steps multiply by 2.5, so all 15 give 2.5³ = 15.625.
  return std::pow(2.5, std::min<double>(SAWMILL_TOOL_STEPS, sawmillLevelOf(toolLevel, SAWMILL_TOOL_STEPS)) / 5);
}

double sawmillTimberFactor(double timber) {
  const double level = sawmillLevelOf(timber, SAWMILL_SCALING_MAX);
  // Same shape as forestry, with 15% and the bend at the timber soft cap of 25.
  return std::pow(1.15, std::min(25.0, level)) * (1 + 0.15 * std::max(0.0, level - 25));
}

double sawmillTwigFactor(double forestry, double toolLevel, double expansionLevel) {
  return sawmillForestryFactor(forestry) * sawmillToolsTwigFactor(toolLevel) * sawmillExpansionFactor(expansionLevel);
}

double sawmillTwigFactor(const CarpentryState& c) {
  return sawmillTwigFactor(c.production.upgrades.forestry, c.production.toolLevel, c.production.expansionLevel);
}

double sawmillWoodPerBaseHp(double timber, double expansionLevel) {
  return sawmillTimberFactor(timber) * sawmillExpansionFactor(expansionLevel);
}

double sawmillWoodPerBaseHp(const CarpentryState& c) {
  return sawmillWoodPerBaseHp(c.production.upgrades.timber, c.production.expansionLevel);
}

double sawmillPlanksPerCut(double workbench, double saw, double expansionLevel) {
  const double bench = clampNumber(std::floor(finiteOr(workbench, 1)), 1, 3);
  // Bench 2 with saw 5 and no expansion gives 2 × 1.5 = 3. The result can be fractional;
  // craftRecipe carries the rest.
  return bench * (1 + 0.1 * sawmillLevelOf(saw, SAWMILL_SCALING_MAX)) * sawmillExpansionFactor(expansionLevel);
}

double sawmillPlanksPerCut(const CarpentryState& c) {
  return sawmillPlanksPerCut(c.workbenchLevel, c.production.upgrades.saw, c.production.expansionLevel);
}

double sawmillXpPerPlank(double workbench, double toolLevel) {
  const double bench = finiteOr(workbench, 1);
  const double benchFactor = bench >= 3 ? 1.5 : bench >= 2 ? 1.25 : 1;
  // The bench raises only the base of 10, while tools add 2.5 per five steps: bench 3 with all 15
  // steps gives 15 + 7.5 = 22.5.
  return 10 * benchFactor + 10 * 0.25 * std::min<double>(SAWMILL_TOOL_STEPS, sawmillLevelOf(toolLevel, 15)) / 5;
}

double sawmillXpPerPlank(const CarpentryState& c) { return sawmillXpPerPlank(c.workbenchLevel, c.production.toolLevel); }

double harvestTreeWood(CarpentryState& carpentry, bool lumberyardOwned, bool& carpentryHarvested,
                       std::optional<double> harvestBaseHp, double maxHp) {
  if (!lumberyardOwned || carpentryHarvested) return 0;
  // Set before the arithmetic, so a tree that yields less than one wood still counts as harvested.
  carpentryHarvested = true;
  const double baseHp = harvestBaseHp && std::isfinite(*harvestBaseHp) ? *harvestBaseHp : maxHp;
  const double remainder = clampNumber(finiteOr(carpentry.woodRemainderHp, 0), 0, WOOD_HP_PER_WOOD);
  // With 24 HP per wood, a carry of 10 and 100 base HP at factor 1 make 110: 4 wood, and 14
  // carried to the next tree.
  const double total = remainder + atLeastZero(baseHp) * sawmillWoodPerBaseHp(carpentry);
  if (!std::isfinite(total)) return 0;
  const double wood = std::floor(total / WOOD_HP_PER_WOOD);
  // nextafter gives the largest double below one wood's HP, so the carry stays strictly under a
  // whole wood.
  carpentry.woodRemainderHp = clampNumber(total - wood * WOOD_HP_PER_WOOD, 0, std::nextafter(WOOD_HP_PER_WOOD, 0.0));
  carpentry.revision += 1;
  return wood;
}

}  // namespace qwib
