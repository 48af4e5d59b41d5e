/*
 * Computes the prices, effects and places of the nest's upgrades and boxes, and repairs a loaded
 * nest record. The price and effect functions work on plain numbers; the one thing kept between
 * calls is a cache of summed twig shop prices. normalizeNestState drives the repairs: it settles
 * the tier first, since the build goal depends on it, then the trees and shop levels, then the
 * planter boxes. The grove boxes and the riverside follow, each step reading what the one before
 * it left. Stored version numbers decide which conversions of older records run.
 */
#include "game/nest/nest_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "game/base/amounts.h"
#include "game/base/numbers.h"

namespace qwib {
namespace {

double nestPow12(double base, double exponent) { return std::pow(base, exponent); }

// Infinity and NaN give 0, not the cap, and a fraction is dropped: 3.7 becomes 3.
double nestClampLevel(double level, int cap) {
  if (!std::isfinite(level) || level <= 0) return 0;
  return std::min<double>(cap, std::floor(level));
}

// Prefix sums of a price over 0..cap: sums[k] = the price of levels 0..k-1.
const std::vector<double>& nestCostPrefixSums(NestTwigUpgrade kind) {
  // The sums are built on the first request for a kind and kept. The returned reference stays
  // valid when other kinds are added, because std::map does not move its nodes.
  static std::map<NestTwigUpgrade, std::vector<double>> cache;
  auto it = cache.find(kind);
  if (it != cache.end()) return it->second;
  const int cap = nestTwigUpgradeCap(kind);
  std::vector<double> sums(cap + 1, 0);
  // For peck power the first entries are 0, 5000 and 16500, so going from level a to b costs
  // sums[b] - sums[a].
  for (int level = 0; level < cap; ++level) sums[level + 1] = sums[level] + nestTwigUpgradeCost(kind, level);
  return cache.emplace(kind, std::move(sums)).first->second;
}

bool nestFelledTree(const NestForestTree& t) { return t.hp <= 0; }

void nestClampBoxTree(NestBoxTree& t, double boxHp) {
  t.hp = clampNumber(nestNonNegative(t.hp), 0, boxHp);
  t.age = nestNonNegative(t.age);
  t.chopPulse = clampNumber(nestNonNegative(t.chopPulse), 0, 0.5);
  t.slashSeed = nestNonNegative(t.slashSeed);
  if (t.slashAngle && !std::isfinite(*t.slashAngle)) t.slashAngle.reset();
  if (t.harvestBaseHp && !(std::isfinite(*t.harvestBaseHp) && *t.harvestBaseHp > 0)) t.harvestBaseHp.reset();
  // The hp decides which timers may exist: a standing tree keeps neither a respawn nor a collapse
  // timer, while a felled one has both held within their limits and is marked as harvested.
  if (t.hp > 0) {
    t.respawnRemaining = 0;
    t.collapseTimer.reset();
  } else {
    t.respawnRemaining = clampNumber(nestNonNegative(t.respawnRemaining), 0, kNestBoxRespawnSeconds);
    if (t.collapseTimer) t.collapseTimer = clampNumber(nestNonNegative(*t.collapseTimer), 0, kNestCollapseSeconds);
    t.carpentryHarvested = true;
  }
}

NestBoxTree nestFreshBoxTree(double hp) {
  NestBoxTree t;
  t.hp = hp;
  return t;
}

}  // namespace

int maxNestTierForEvolution(double evolutionCount) {
  const double e = finiteOr(evolutionCount, 0);
  return e < 3 ? 1 : e < 6 ? 2 : 3;
}

double nestTierGoal(double tier) {
  if (!std::isfinite(tier) || tier < 0 || tier >= static_cast<double>(NEST_TIER_TWIG_GOALS.size())) return 0;
  return NEST_TIER_TWIG_GOALS[static_cast<size_t>(tier)];
}

double nestCumulativeGoalBelow(double tier) {
  double sum = 0;
  // Tier 2 gives 100000 + 1000000 = 1100000. A NaN tier fails the comparison at once and gives 0.
  for (size_t i = 0; i < NEST_TIER_TWIG_GOALS.size() && static_cast<double>(i) < tier; ++i)
    sum += NEST_TIER_TWIG_GOALS[i];
  return sum;
}

double clampTierTwigsProgress(double progress, double tier, double tierGoalVersion) {
  const double goal = nestTierGoal(tier);
  const double p = nestNonNegative(progress);
  // The full old count is lifted to the tier's goal of 20000000000; without this the min below
  // would leave such a nest half built.
  if (tierGoalVersion < 1 && tier == 3 && p >= 10000000000) return goal;
  return std::min(goal, p);
}

const char* nestTwigUpgradeId(NestTwigUpgrade kind) {
  switch (kind) {
    case NestTwigUpgrade::TwigValue:
      return kNestTwigValueId;
    case NestTwigUpgrade::PeckRate:
      return kNestPeckRateId;
    case NestTwigUpgrade::PeckPower:
      return kNestPeckPowerId;
  }
  return kNestTwigValueId;
}

int nestTwigUpgradeCap(NestTwigUpgrade kind) {
  switch (kind) {
    case NestTwigUpgrade::TwigValue:
      return 999;
    case NestTwigUpgrade::PeckRate:
      return 20;
    case NestTwigUpgrade::PeckPower:
      return 15;
  }
  return 0;
}

double twigValueCost(double level) { return std::max(1.0, std::ceil(15 * nestPow12(1.06496, level))); }
double peckRateCost(double level) { return std::max(1.0, std::ceil(150 * nestPow12(1.18, level))); }
double peckPowerCost(double level) { return std::max(1.0, std::ceil(5000 * nestPow12(2.3, level))); }

double nestTwigUpgradeCost(NestTwigUpgrade kind, double level) {
  switch (kind) {
    case NestTwigUpgrade::TwigValue:
      return twigValueCost(level);
    case NestTwigUpgrade::PeckRate:
      return peckRateCost(level);
    case NestTwigUpgrade::PeckPower:
      return peckPowerCost(level);
  }
  return 0;
}

// Rounding to one decimal removes binary residue: level 3 gives 1.6, although 0.2 * 3 alone comes
// out slightly above 0.6.
double twigValueBase(double level) { return std::round((1 + 0.2 * nestClampLevel(level, 999)) * 10) / 10; }
double peckRateBonus(double level) { return std::round(0.2 * nestClampLevel(level, 20) * 10) / 10; }
double peckDamage(double level) { return 1 + nestClampLevel(level, 15); }

double roundToSignificant12(double value) {
  if (!std::isfinite(value) || value == 0) return value;
  char text[40];
  // The format prints one digit before the point and eleven after it, twelve in all, and strtod
  // reads that text back.
  std::snprintf(text, sizeof text, "%.11e", value);
  return std::strtod(text, nullptr);
}

double twigValuePerPeck(double twigValueLevel, double peckPowerLevel, double multiplier) {
  const double base = twigValueBase(twigValueLevel);
  const double m = std::isfinite(multiplier) ? multiplier : 1;
  // The 0.1 minimum applies before the peck damage is multiplied in: with multiplier 0 and peck
  // power level 4 the result is 0.1 * 5 = 0.5. With value level 5, multiplier 1.5 and peck power 2
  // it is 2 * 1.5 * 3 = 9.
  const double v = std::max(0.1, roundToSignificant12(base * m)) * (1 + nestClampLevel(peckPowerLevel, 15));
  return std::max(0.1, roundToSignificant12(v));
}

NestMaxBuy nestTwigUpgradeMaxBuy(NestTwigUpgrade kind, int level, double budget) {
  const int cap = nestTwigUpgradeCap(kind);
  NestMaxBuy out;
  const int from = std::clamp(level, 0, cap);
  out.targetLevel = from;
  if (!(budget > 0)) return out;
  const std::vector<double>& sums = nestCostPrefixSums(kind);
  // The largest target with sums[target] - sums[from] <= budget.
  int lo = from;
  int hi = cap;
  while (lo < hi) {
    // Rounding mid up makes the loop end: with lo 3 and hi 4 it tests 4, whereas rounding down
    // would test 3 and could leave lo unchanged for ever. The search needs rising sums, which
    // holds because each price is at least 1. Peck power from level 0 with a budget of 20000
    // reaches level 2 for 16500, as the next level costs over 26000 more.
    const int mid = lo + (hi - lo + 1) / 2;
    if (sums[mid] - sums[from] <= budget)
      lo = mid;
    else
      hi = mid - 1;
  }
  out.targetLevel = lo;
  out.levelsGained = lo - from;
  out.totalCost = sums[lo] - sums[from];
  return out;
}

NestPoint nestBoxSlotPosition(int slot) {
  static constexpr double rows[] = {526, 618, 710, 802};
  static constexpr double columns[] = {600, 1000, 510, 1090};
  static constexpr NestPoint grove[] = {{730, 1680}, {830, 1680}, {730, 1780}, {830, 1780}};
  // Main boxes stand four to a row, so slot 6 is at x 510, y 618. The expansion slots alternate
  // left and right on the same rows: slot 19 is at (1180, 618). A slot outside 0 to 27 gets (0,
  // 0).
  if (slot >= 0 && slot < 16) return {columns[slot % 4], rows[slot / 4]};
  if (slot >= 16 && slot < 24) return {(slot - 16) % 2 == 0 ? 420.0 : 1180.0, rows[(slot - 16) / 2]};
  if (slot >= 24 && slot < 28) return grove[slot - 24];
  return {};
}

NestPoint nestBoxTreeOffset(int treeCount, int index) {
  if (treeCount >= 4) {
    static constexpr NestPoint quad[] = {{-21, -12}, {21, -12}, {-21, 12}, {21, 12}};
    return quad[std::clamp(index, 0, 3)];
  }
  if (treeCount == 2) return index == 0 ? NestPoint{-16, -3} : NestPoint{16, 3};
  return {};
}

double nestBoxTreeHp(bool specializedFertilizer) { return specializedFertilizer ? 24 : 12; }
double nestBoxGrowthSeconds(bool fertilizer) { return fertilizer ? 40 : 60; }

// The exponent is clamped to 0..15, so the price stops growing there: 0 owned gives 100, 1 gives
// 120.
double nestTreeBoxPrice(double owned) { return std::ceil(100 * std::pow(1.2, clampNumber(owned, 0, 15))); }
double nestSpecializePrice(double owned) { return std::ceil(3082 * std::pow(1.2, clampNumber(owned, 0, 15))); }
double nestQuadruplePrice(double owned) { return std::ceil(94970 * std::pow(1.2, clampNumber(owned, 0, 15))); }
double nestExpansionBoxPrice(double owned) {
  // Continues the main boxes' series: the first expansion box costs 1.2 times the quadruple price
  // at 15, and seven more steps cover the eight expansion slots.
  const double base = std::ceil(1.2 * nestQuadruplePrice(15));
  return std::ceil(base * std::pow(1.2, clampNumber(owned, 0, 7)));
}

const NestRiversideRow* nestRiversideRow(std::string_view id) {
  for (const NestRiversideRow& row : NEST_RIVERSIDE_BUILDINGS)
    if (id == row.id) return &row;
  return nullptr;
}

// A result of 0 covers both a building at its last level and an unknown id, so a caller must look
// at the level before treating it as a price.
double nestRiversidePrice(std::string_view id, double level) {
  if (id == "grove") {
    static constexpr double grove[] = {100000000, 160000000, 240000000, 360000000};
    return level >= 0 && level < 4 ? grove[static_cast<int>(level)] : 0;
  }
  if (level >= 1) return 0;
  if (id == "pollinator") return 10000000;
  if (id == "lumberyard") return 500000;
  if (id == "compost") return 60000000;
  if (id == "nursery") return 250000000;
  return 0;
}

// Every id in NEST_RIVERSIDE_BUILDINGS needs a branch here, since normalizeNestRiverside and
// purchaseRiversideUpgrade write through the pointer without testing it.
double* nestRiversideLevel(NestRiversideUpgrades& u, std::string_view id) {
  if (id == "pollinator") return &u.pollinator;
  if (id == "lumberyard") return &u.lumberyard;
  if (id == "compost") return &u.compost;
  if (id == "grove") return &u.grove;
  if (id == "nursery") return &u.nursery;
  return nullptr;
}

double nestRiversideLevel(const NestRiversideUpgrades& u, std::string_view id) {
  // The cast selects the overload above; without it this function would call itself. The pointer
  // is used for reading alone.
  const double* level = nestRiversideLevel(const_cast<NestRiversideUpgrades&>(u), id);
  return level ? *level : 0;
}

double nestNonNegative(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

double nestTreeIdNumber(std::string_view id) {
  size_t end = id.size();
  size_t start = end;
  while (start > 0 && id[start - 1] >= '0' && id[start - 1] <= '9') --start;
  // Fifteen digits stay below 2^53, so the double holds the number exactly; a longer run gives 0.
  if (start == end || end - start > 15) return 0;
  double n = 0;
  for (size_t i = start; i < end; ++i) n = n * 10 + (id[i] - '0');
  return n;
}

void cutNestTreesToCapacity(std::vector<NestForestTree>& trees, size_t capacity) {
  if (trees.size() <= capacity) return;
  // The sort happens only over capacity, so a list that fits keeps its order. Ids compare as text,
  // which puts nest_tree_10 before nest_tree_9.
  std::stable_sort(trees.begin(), trees.end(), [](const NestForestTree& a, const NestForestTree& b) {
    if (a.age != b.age) return a.age > b.age;
    return a.id < b.id;
  });
  trees.resize(capacity);
}

NestTreeBox makeNestTreeBox(int slot, bool specialized, bool quadruple, double treeHp) {
  NestTreeBox box;
  box.slotIndex = slot;
  box.specialized = specialized || quadruple;
  box.first = nestFreshBoxTree(treeHp);
  if (box.specialized) box.secondaryTree = nestFreshBoxTree(treeHp);
  if (quadruple) box.extraTrees = {nestFreshBoxTree(treeHp), nestFreshBoxTree(treeHp)};
  return box;
}

void normalizeNestCultivation(NestCultivationState& c) {
  // The stored version is kept in a local because the conversions below depend on it, while the
  // record itself ends up at 8.
  const double schema = finiteOr(c.schemaVersion, 0);
  // Slots outside the table and repeated slots go.
  std::vector<bool> seen(kNestBoxSlots, false);
  std::vector<NestTreeBox> kept;
  for (NestTreeBox& box : c.treeBoxes) {
    const double s = box.slotIndex;
    if (!std::isfinite(s) || s < 0 || s >= kNestBoxSlots || s != std::floor(s)) continue;
    const int slot = static_cast<int>(s);
    if (seen[slot]) continue;
    seen[slot] = true;
    kept.push_back(std::move(box));
  }
  c.treeBoxes = std::move(kept);
  bool anySpecialized = false;
  bool anyExpansion = false;
  for (const NestTreeBox& box : c.treeBoxes) {
    anySpecialized = anySpecialized || box.specialized;
    anyExpansion = anyExpansion || box.slotIndex >= kNestMainBoxes;
  }
  // Below version 2 a specialized box is itself taken as proof of the evolution and the
  // fertilizer. This must come before hp is computed, since the fertilizer raises it from 12 to
  // 24.
  if (schema < 2 && anySpecialized) {
    c.treeBoxEvolution = true;
    c.specialUpgrades.specializedFertilizer = true;
  }
  if (c.treeBoxes.size() > kNestMainBoxes || anyExpansion) c.treeBoxQuadEvolution = true;
  if (c.treeBoxQuadEvolution) c.treeBoxEvolution = true;
  const double hp = nestBoxTreeHp(c.specialUpgrades.specializedFertilizer);
  // Missing slots below the highest are filled.
  int highest = -1;
  for (const NestTreeBox& box : c.treeBoxes) highest = std::max(highest, static_cast<int>(box.slotIndex));
  // With slots 0, 1 and 4 present, 2 and 3 are made; from slot 16 on a made box is quadruple. An
  // empty list has highest -1 and gains nothing.
  for (int slot = 0; slot < highest; ++slot)
    if (!seen[slot]) c.treeBoxes.push_back(makeNestTreeBox(slot, slot >= kNestMainBoxes, slot >= kNestMainBoxes, hp));
  std::sort(c.treeBoxes.begin(), c.treeBoxes.end(),
            [](const NestTreeBox& a, const NestTreeBox& b) { return a.slotIndex < b.slotIndex; });
  for (NestTreeBox& box : c.treeBoxes) {
    const bool expansion = box.slotIndex >= kNestMainBoxes;
    if (c.treeBoxQuadEvolution || expansion) box.specialized = true;
    if (!c.treeBoxEvolution && !expansion) box.specialized = false;
    if (box.specialized && !box.secondaryTree) box.secondaryTree = nestFreshBoxTree(hp);
    if (!box.specialized) box.secondaryTree.reset();
    const bool keepExtras = expansion || (schema >= 5 && c.treeBoxQuadEvolution && box.specialized);
    if (!keepExtras) box.extraTrees.clear();
    // A main box that may keep its extras is completed from one to two, one with none stays as it
    // is, and a box from slot 16 on gets two in any case.
    if (expansion || (keepExtras && !box.extraTrees.empty())) {
      box.extraTrees.resize(2, nestFreshBoxTree(hp));
    }
    if (box.extraTrees.size() > 2) box.extraTrees.resize(2);
    for (int i = 0; i < 4; ++i)
      if (NestBoxTree* t = box.tree(i)) nestClampBoxTree(*t, hp);
  }
  c.treeBoxCount = static_cast<double>(c.treeBoxes.size());
  c.schemaVersion = 8;
}

void normalizeNestRiverside(NestRiversideState& r, const NestCultivationState& c) {
  NestRiversideUpgrades& u = r.upgrades;
  for (const NestRiversideRow& row : NEST_RIVERSIDE_BUILDINGS) {
    double* level = nestRiversideLevel(u, row.id);
    *level = std::min<double>(row.maxLevel, std::floor(nestNonNegative(*level)));
  }
  r.compostProgress = clampNumber(std::floor(nestNonNegative(r.compostProgress)), 0, 20);
  r.nextCompostSlot = clampNumber(std::floor(nestNonNegative(r.nextCompostSlot)), 0, kNestBoxSlots - 1);
  // A mark is valid only on a whole slot number whose box exists and is quadruple, so the boxes
  // must be repaired before this runs.
  bool slotValid = false;
  if (r.compostSlot.is_number()) {
    const double s = r.compostSlot.get<double>();
    if (std::isfinite(s) && s >= 0 && s < kNestBoxSlots && s == std::floor(s)) {
      for (const NestTreeBox& box : c.treeBoxes)
        if (box.slotIndex == s && box.quadruple()) slotValid = true;
    }
  }
  if (!slotValid) r.compostSlot = nullptr;
  r.compostMask = slotValid ? clampNumber(std::floor(nestNonNegative(r.compostMask)), 0, 15) : 0;
  // compostCheck frees the slot when it clears the last bit. A slot with an empty mask would have
  // no bit left to clear and would block new marks for good.
  if (slotValid && r.compostMask == 0) r.compostSlot = nullptr;
}

// A repeated call with the same level changes nothing: boxes already present keep their trees and
// are left out of the answer.
std::vector<int> syncNestGroveBoxes(NestCultivationState& c, double groveLevel) {
  std::vector<int> made;
  const int level = static_cast<int>(clampNumber(std::floor(nestNonNegative(groveLevel)), 0, 4));
  int quadMain = 0;
  for (const NestTreeBox& box : c.treeBoxes)
    if (box.slotIndex < kNestFirstGroveSlot && box.quadruple()) ++quadMain;
  const bool open = quadMain >= kNestFirstGroveSlot;
  // Level 2 keeps slots 24 and 25. While the grove is not open every grove box goes, yet the level
  // is untouched, so a later call can make them again with fresh trees.
  std::erase_if(c.treeBoxes, [&](const NestTreeBox& box) {
    return box.slotIndex >= kNestFirstGroveSlot && (!open || box.slotIndex >= kNestFirstGroveSlot + level);
  });
  if (open) {
    const double hp = nestBoxTreeHp(c.specialUpgrades.specializedFertilizer);
    for (int slot = kNestFirstGroveSlot; slot < kNestFirstGroveSlot + level; ++slot) {
      const bool present = std::any_of(c.treeBoxes.begin(), c.treeBoxes.end(),
                                       [slot](const NestTreeBox& box) { return box.slotIndex == slot; });
      if (present) continue;
      c.treeBoxes.push_back(makeNestTreeBox(slot, true, true, hp));
      made.push_back(slot);
    }
  }
  c.treeBoxCount = static_cast<double>(c.treeBoxes.size());
  return made;
}

void normalizeNestState(NestState& n, const NestLoadContext& ctx) {
  const int cap = maxNestTierForEvolution(ctx.evolutionCount);
  const double storedTier = std::floor(nestNonNegative(n.tier));
  n.tier = clampNumber(storedTier, 0, cap);

  NestForestState& f = n.forest;
  f.totalTwigsFromTrees = nestNonNegative(f.totalTwigsFromTrees);
  const double goal = nestTierGoal(n.tier);
  double progress = f.tierTwigsProgress;
  // Progress that is absent or unusable is rebuilt from the total: at tier 2 a total of 1500000
  // less the lower goals of 1100000 leaves 400000.
  if (!(std::isfinite(progress) && progress >= 0) || nestForestProgressMissing(f))
    progress = std::max(0.0, f.totalTwigsFromTrees - nestCumulativeGoalBelow(n.tier));
  // When the evolution cap has lowered the tier, its bar counts as full, because the stored tier
  // lay beyond it.
  if (storedTier > n.tier) progress = goal;
  f.tierTwigsProgress = clampTierTwigsProgress(std::min(goal, progress), n.tier, finiteOr(f.tierGoalVersion, 0));
  f.tierGoalVersion = 1;

  std::vector<NestForestTree> trees;
  trees.reserve(std::min<size_t>(f.trees.size(), 64));
  for (size_t i = 0; i < f.trees.size(); ++i) {
    NestForestTree t = std::move(f.trees[i]);
    if (!(std::isfinite(t.x) && t.x > 0 && std::isfinite(t.y) && t.y > 0)) continue;
    t.maxHp = std::max(1.0, std::isfinite(t.maxHp) && t.maxHp > 0 ? t.maxHp : FOREST_BALANCE.baseTreeHp);
    t.hp = clampNumber(nestNonNegative(t.hp), 0, t.maxHp);
    if (t.id.empty()) t.id = "legacy_tree_" + std::to_string(i + 1);
    t.type = "normal";
    t.age = nestNonNegative(t.age);
    t.region = 0;
    t.chopPulse = clampNumber(nestNonNegative(t.chopPulse), 0, 0.5);
    t.slashSeed = nestNonNegative(t.slashSeed);
    if (t.slashAngle && !std::isfinite(*t.slashAngle)) t.slashAngle.reset();
    if (t.harvestBaseHp && !(std::isfinite(*t.harvestBaseHp) && *t.harvestBaseHp > 0)) t.harvestBaseHp.reset();
    const bool felled = nestFelledTree(t);
    if (felled || t.carpentryHarvested.value_or(false)) t.carpentryHarvested = felled || *t.carpentryHarvested;
    if (felled) {
      const double timer =
          t.collapseTimer ? clampNumber(nestNonNegative(*t.collapseTimer), 0, kNestCollapseSeconds) : 0;
      if (timer <= 0) continue;  // its collapse has ended
      t.collapseTimer = timer;
    } else {
      t.collapseTimer.reset();
    }
    trees.push_back(std::move(t));
  }
  cutNestTreesToCapacity(trees, static_cast<size_t>(FOREST_BALANCE.baseCapacity));
  f.trees = std::move(trees);
  double next = std::max(1.0, std::floor(nestNonNegative(f.nextTreeId)));
  // With nest_tree_12 among the kept trees the counter becomes at least 13, so it does not point
  // at a number already in use.
  for (const NestForestTree& t : f.trees) next = std::max(next, 1 + nestTreeIdNumber(t.id));
  f.nextTreeId = next;
  f.populationSeedVersion = f.populationSeedVersion >= 1 ? 1 : 0;
  f.spawnAccumulator = clampNumber(nestNonNegative(f.spawnAccumulator), 0, 1);
  f.chopAccumulator = 0;
  if (f.totalTwigsFromTrees > 0) {
    f.firstTreeChopped = true;
    f.autoCollectUnlocked = true;
  }
  for (double* level :
       {&f.upgrades.axePowerLevel, &f.upgrades.chopSpeedLevel, &f.upgrades.spawnRateLevel, &f.upgrades.growthSpeedLevel,
        &f.upgrades.capacityLevel, &f.upgrades.woodYieldLevel, &f.upgrades.offlineEfficiencyLevel})
    *level = std::floor(nestNonNegative(*level));

  if (!n.upgrades.is_object()) n.upgrades = Json::object();
  // Without a saved record the levels are not written, because a filled upgrades object is enough
  // to unlock the nest in the last statement.
  if (ctx.savedRecord) {
    for (NestTwigUpgrade kind : {NestTwigUpgrade::TwigValue, NestTwigUpgrade::PeckRate, NestTwigUpgrade::PeckPower}) {
      const char* id = nestTwigUpgradeId(kind);
      const Json* v = n.upgrades.contains(id) ? &n.upgrades[id] : nullptr;
      const double level = v && v->is_number() ? v->get<double>() : 0;
      n.upgrades[id] = nestClampLevel(level, nestTwigUpgradeCap(kind));
    }
  }
  for (double* number : {&n.nestEssence, &n.totalEssenceEarned, &n.migrationCount}) *number = nestNonNegative(*number);

  // The order matters: syncNestGroveBoxes counts the repaired boxes, and normalizeNestRiverside
  // checks the compost slot against the final list. The grove level is still unrepaired when the
  // sync gets it, so the sync clamps it itself.
  normalizeNestCultivation(n.cultivation);
  syncNestGroveBoxes(n.cultivation, n.riverside.upgrades.grove);
  normalizeNestRiverside(n.riverside, n.cultivation);
  n.keys.eraseExtra("workshop");
  n.keys.eraseExtra("furnishing");

  if (!n.resources.is_object()) n.resources = Json::object();
  const Decimal twigs = readAmount(n.resources.contains("twigs") ? n.resources["twigs"] : Json(0));
  const Decimal wood = readAmount(n.resources.contains("wood") ? n.resources["wood"] : Json(0));
  setNestResource(n.resources, "twigs", twigs.sign() < 0 ? Decimal(0) : twigs);
  setNestResource(n.resources, "wood", wood.sign() < 0 ? Decimal(0) : wood);

  n.keys.clearMissing();
  f.keys.clearMissing();
  n.unlocked = n.unlocked || n.tier > 0 || compareAmounts(n.resources["twigs"], 0) > 0 || ctx.evolutionCount >= 3 ||
               !n.upgrades.empty() || ctx.visitedNest;
}

}  // namespace qwib
