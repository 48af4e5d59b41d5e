#pragma once
// The nest's tables and its pure rules: tiers, build goals, the twig shop's prices and
// effects, the planter boxes' places and prices, and the record's load repairs.
#include <array>
#include <string_view>
#include <vector>

#include "game/nest/nest_record.h"

namespace qwib {

struct NestTierRow {
  const char* nameKey;
  const char* descKey;
  double resourceMult;
  int birdSlots;
};
inline constexpr std::array<NestTierRow, 4> NEST_TIERS{{
    {"misc.nestTierBasicName", "misc.nestTierBasicDesc", 1, 1},
    {"misc.nestTierSturdyName", "misc.nestTierSturdyDesc", 2, 2},
    {"misc.nestTierCozyName", "misc.nestTierCozyDesc", 5, 3},
    {"misc.nestTierGrandName", "misc.nestTierGrandDesc", 10, 4},
}};
inline constexpr int kNestMaxTier = 3;
inline constexpr std::array<double, 4> NEST_TIER_TWIG_GOALS{100000, 1000000, 100000000, 20000000000};

// 1 below 3 evolutions, 2 below 6, else 3.
int maxNestTierForEvolution(double evolutionCount);
// The goal of a tier's build bar; 0 beyond the table.
double nestTierGoal(double tier);
// The goals of every tier below `tier`.
double nestCumulativeGoalBelow(double tier);
// Old saves (goal version below 1) counted 10^10 as a finished grand nest.
double clampTierTwigsProgress(double progress, double tier, double tierGoalVersion);

struct ForestBalance {
  double baseChopDamagePerSecond = 2.5;
  double baseTreeHp = 12;
  double treeHpRegionGrowth = 4;
  double baseSpawnIntervalSeconds = 30;
  double baseCapacity = 30;
  double capacityPerLevel = 2;
  double baseGrowthTimeSeconds = 180;
  double chopRadius = 58;
  double maxSpawnSpeedLevel = 4;
  double spawnSpeedMultiplierPerLevel = 0.5;
  double nestDamageGrowth = 1.2;
  double baseOfflineEfficiency = 0.25;
  double maxOfflineEfficiency = 0.8;
  double offlineEfficiencyPerLevel = 0.05;
  double maxOfflineSeconds = 28800;
};
inline constexpr ForestBalance FOREST_BALANCE{};

// ---- the twig shop ----
enum class NestTwigUpgrade { TwigValue, PeckRate, PeckPower };
inline constexpr const char* kNestTwigValueId = "n_twig_value";
inline constexpr const char* kNestPeckRateId = "n_peck_rate";
inline constexpr const char* kNestPeckPowerId = "n_peck_power";
const char* nestTwigUpgradeId(NestTwigUpgrade kind);
int nestTwigUpgradeCap(NestTwigUpgrade kind);  // 999, 20, 15
double twigValueCost(double level);
double peckRateCost(double level);
double peckPowerCost(double level);
double nestTwigUpgradeCost(NestTwigUpgrade kind, double level);
double twigValueBase(double level);  // twigs per point of damage before multipliers
double peckRateBonus(double level);  // extra pecks per second
double peckDamage(double level);     // damage of one pigeon peck
double roundToSignificant12(double value);
double twigValuePerPeck(double twigValueLevel, double peckPowerLevel, double multiplier);

struct NestMaxBuy {
  double totalCost = 0;
  int targetLevel = 0;
  int levelsGained = 0;
};
// The highest level whose summed price from `level` the budget covers (a binary search
// over cached prefix sums of the price).
NestMaxBuy nestTwigUpgradeMaxBuy(NestTwigUpgrade kind, int level, double budget);

// ---- planter boxes ----
inline constexpr int kNestMainBoxes = 16;
inline constexpr int kNestExpansionBoxes = 8;
inline constexpr int kNestBoxSlots = 28;  // 16 main, 8 expansion, 4 grove
inline constexpr int kNestFirstGroveSlot = 24;
struct NestPoint {
  double x = 0;
  double y = 0;
};
NestPoint nestBoxSlotPosition(int slot);
// Offsets of a box's trees from the box for 1, 2 or 4 trees; trees stand 30 px above.
NestPoint nestBoxTreeOffset(int treeCount, int index);
inline constexpr double kNestBoxTreeRise = 30;
double nestBoxTreeHp(bool specializedFertilizer);  // 12 or 24
double nestBoxGrowthSeconds(bool fertilizer);      // 60 or 40
inline constexpr double kNestBoxRespawnSeconds = 3;
inline constexpr double kNestCollapseSeconds = 0.8;

double nestTreeBoxPrice(double owned);     // ceil(100 x 1.2^n)
double nestSpecializePrice(double owned);  // ceil(3082 x 1.2^n)
double nestQuadruplePrice(double owned);   // ceil(94970 x 1.2^n)
double nestExpansionBoxPrice(double owned);
inline constexpr double kNestBoxEvolutionFeathers = 1000000000;
inline constexpr double kNestQuadEvolutionFeathers = 1000000000000;
inline constexpr double kNestFertilizerPrice = 500;
inline constexpr double kNestSpecializedFertilizerPrice = 25000;
inline constexpr double kNestGrainSiloPrice = 50000;
inline constexpr double kNestCornfieldPrice = 35000;
inline constexpr double kNestSunflowerFieldPrice = 150000;
inline constexpr double kNestWateringWellPrice = 500000;

// ---- riverside ----
struct NestRiversideRow {
  const char* id;
  int maxLevel;
  NestPoint position;
};
inline constexpr std::array<NestRiversideRow, 5> NEST_RIVERSIDE_BUILDINGS{{
    {"pollinator", 1, {1160, 1664}},
    {"lumberyard", 1, {448, 1680}},
    {"compost", 1, {936, 1776}},
    {"grove", 4, {780, 1770}},
    {"nursery", 1, {1160, 1360}},
}};
const NestRiversideRow* nestRiversideRow(std::string_view id);
// The price of the next level; 0 past the last.
double nestRiversidePrice(std::string_view id, double level);
double* nestRiversideLevel(NestRiversideUpgrades& upgrades, std::string_view id);
double nestRiversideLevel(const NestRiversideUpgrades& upgrades, std::string_view id);

// ---- load repairs ----
struct NestLoadContext {
  double evolutionCount = 0;
  bool savedRecord = true;   // false: no saved nest at all (a locked nest)
  bool visitedNest = false;  // a nest arrow or map visited, standing on a nest map, the twig tab seen
};
// The whole record valid: tier within the evolution's cap, build progress, trees, ids,
// shop levels, boxes and riverside. Carpentry and fish breeding are their owners'.
void normalizeNestState(NestState& nest, const NestLoadContext& context);
void normalizeNestCultivation(NestCultivationState& cultivation);
void normalizeNestRiverside(NestRiversideState& riverside, const NestCultivationState& cultivation);
// Grove boxes for the grove's level once slots 0..23 are all quadruple; answers the slots made.
std::vector<int> syncNestGroveBoxes(NestCultivationState& cultivation, double groveLevel);
// A quadruple box record with fresh trees.
NestTreeBox makeNestTreeBox(int slot, bool specialized, bool quadruple, double treeHp);
// Keeps the oldest `capacity` trees (ties by id).
void cutNestTreesToCapacity(std::vector<NestForestTree>& trees, size_t capacity);
// The number at the end of a tree id ("nest_tree_12" -> 12); 0 when none.
double nestTreeIdNumber(std::string_view id);
// A stored number made usable: finite and >= 0, else 0.
double nestNonNegative(double value);

}  // namespace qwib
