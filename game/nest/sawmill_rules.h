#pragma once
// The sawmill's numbers: the 99-level XP curve, the upgrade costs (summed in closed
// form), the effects of the upgrades and the wood of a felled tree. Pure functions over
// `state.nest.carpentry`, shared by the sawmill, the nest manager and the shop.
#include <optional>
#include <string_view>

namespace qwib {

struct CarpentryState;

inline constexpr int SAWMILL_MAX_LEVEL = 99;
inline constexpr int SAWMILL_AUTO_LEVEL = 5;
inline constexpr int SAWMILL_TOOL_STEPS = 15;
inline constexpr double SAWMILL_SCALING_MAX = 999;
inline constexpr double SAWMILL_EXPANSION_MAX = 999;
// The one recipe: a plank costs a wood and earns XP from level 1.
inline constexpr double PLANK_WOOD_COST = 1;
inline constexpr int PLANK_RECIPE_LEVEL = 1;

// XP needed to reach level + 1 (level 0..98); T(0) = 0, T(98) is the level-99 total.
double sawmillXpTotal(int level);
double sawmillMaxXp();
struct SawmillLevelInfo {
  int level = 1;
  double current = 0;  // XP into the level
  double next = 0;     // XP the level spans (0 at level 99)
  double fraction = 0;  // 0..1, 1 at level 99
};
SawmillLevelInfo sawmillLevelInfo(double xp);
int sawmillLevel(double xp);
// From level 5 while the switch is not off.
bool sawmillAutoAvailable(double xp);

// The next level that opens something: AUTO (5), a tools step, a workbench stage (20, 40), MASTER (99).
struct SawmillMilestone {
  enum class Kind { Auto, Tools, Bench, Master } kind = Kind::Master;
  int level = 0;
  int step = 0;  // the tools step (1..15) or the bench stage (2, 3)
};
// None at level 99.
std::optional<SawmillMilestone> nextSawmillMilestone(int level);

// E(x) = (1 + x/4)^2.
double sawmillExpansionFactor(double expansionLevel);

// The three scaling upgrades.
enum class SawmillScaling { Forestry, Timber, Saw };
std::optional<SawmillScaling> sawmillScalingFromId(std::string_view id);
struct SawmillCosts {
  double twigs = 0;
  double wood = 0;
  double plank = 0;
  SawmillCosts& operator+=(const SawmillCosts& o) {
    twigs += o.twigs;
    wood += o.wood;
    plank += o.plank;
    return *this;
  }
  bool operator==(const SawmillCosts&) const = default;
};
// One cost curve: ceil(base × growth^k) below the soft cap, then quadratic.
double sawmillCurveCost(double base, double growth, double softCap, double level);
// Sum of `count` levels of one curve from `level` on; the quadratic part in closed form.
double sawmillCurveSum(double base, double growth, double softCap, double level, double count);
// Cost of the level after `level` and of `count` levels from it, at the expansion level.
SawmillCosts sawmillScalingCost(SawmillScaling id, double level, double expansionLevel);
SawmillCosts sawmillScalingCostSum(SawmillScaling id, double level, double count, double expansionLevel);

struct SawmillToolStep {
  int level;     // sawmill level needed
  int workbench;  // workbench stage needed
  SawmillCosts costs;
};
// Step index 0..14 (buying tools level index + 1).
const SawmillToolStep& sawmillToolStep(int index);
// Bench stage 2 or 3: the sawmill level it needs and its costs.
int sawmillBenchRequiredLevel(int stage);
SawmillCosts sawmillBenchCost(int stage);
inline constexpr double SAWMILL_WORKSHOP_WOOD = 600;
// Expansion (and, at 0, mastery) cost at expansion level x.
SawmillCosts sawmillExpansionCost(double expansionLevel);

// Effects.
double sawmillForestryFactor(double forestry);
double sawmillToolsTwigFactor(double toolLevel);
double sawmillTimberFactor(double timber);
// The twig factor of the whole nest (forestry, tools, expansion).
double sawmillTwigFactor(double forestry, double toolLevel, double expansionLevel);
double sawmillTwigFactor(const CarpentryState& carpentry);
// Wood per base HP of a felled tree (timber, expansion).
double sawmillWoodPerBaseHp(double timber, double expansionLevel);
double sawmillWoodPerBaseHp(const CarpentryState& carpentry);
double sawmillPlanksPerCut(double workbench, double saw, double expansionLevel);
double sawmillPlanksPerCut(const CarpentryState& carpentry);
double sawmillXpPerPlank(double workbench, double toolLevel);
double sawmillXpPerPlank(const CarpentryState& carpentry);

// Wood of one felled tree: none without the lumberyard or when the tree was harvested
// already; else marks it and turns `woodRemainderHp` + base HP × wood per base HP into
// whole wood (24 HP each), carrying the rest. `harvestBaseHp` is the HP the tree had
// when first hit (absent: `maxHp`). The caller adds the wood to the nest, reports a
// "wood" gain and flies min(3, wood) icons to the build bar.
double harvestTreeWood(CarpentryState& carpentry, bool lumberyardOwned, bool& carpentryHarvested,
                       std::optional<double> harvestBaseHp, double maxHp);

}  // namespace qwib
