/*
 * Turns the rows of floors.def into lookup tables and answers questions about a floor from them.
 * The .def is included repeatedly with different macros: four times to build constant arrays and
 * once more to check its rows at compile time. On first use planTables() gathers the plan, pack
 * and pool rows into one static record with a slot per plan, while band rows are searched
 * directly. Lookups by floor go through clampExpeditionFloor(), so an out-of-range floor still
 * lands on a row. The depth helpers at the end convert between a y, a depth ratio and a band
 * without any table.
 */
#include "game/expedition/floor_plans.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "game/world/map_registry.h"

namespace qwib {
namespace floor_plans_impl {

enum class PlanMode { Day, Night };
enum class PoolKind { Coverage, Elite };

struct PlanRow {
  PlanMode mode;
  int floor, mapId;
  std::string_view boss;
  int groupMin, groupMax, minDistinct, maxPerType;
};
struct PackRow {
  PlanMode mode;
  int floor;
  std::string_view type;
  int count;
};
struct PoolRow {
  PlanMode mode;
  int floor;
  PoolKind pool;
  std::string_view type;
};
struct BandRow {
  int floor, coverageTarget, maxRegulars, minGroups, eliteGroups, coverMin, coverMax;
  double guard, groupDistance, centreAvoid;
};

// The .def writes these four words bare, and the macros turn them into enumerators. They must be
// undefined after the last include, or later uses of the same names, such as the coverage and
// elite members of PlanTables, would be replaced too.
#define day PlanMode::Day
#define night PlanMode::Night
#define coverage PoolKind::Coverage
#define elite PoolKind::Elite

// Here PLAN expands to an initializer and the other row macros to nothing, so the array holds the
// PLAN rows in file order. The next three arrays repeat this with a different macro left active.
constexpr PlanRow kFloorPlanRows[] = {
#define PLAN(mode, floor, map, boss, gmin, gmax, distinct, perType) {mode, floor, map, boss, gmin, gmax, distinct, perType},
#define PACK(mode, floor, type, count)
#define POOL(mode, floor, pool, type)
#define BAND(...)
#include "assets/expedition/floors.def"
#undef PLAN
#undef PACK
#undef POOL
#undef BAND
};

constexpr PackRow kFloorPackRows[] = {
#define PLAN(...)
#define PACK(mode, floor, type, count) {mode, floor, type, count},
#define POOL(mode, floor, pool, type)
#define BAND(...)
#include "assets/expedition/floors.def"
#undef PLAN
#undef PACK
#undef POOL
#undef BAND
};

constexpr PoolRow kFloorPoolRows[] = {
#define PLAN(...)
#define PACK(mode, floor, type, count)
#define POOL(mode, floor, pool, type) {mode, floor, pool, type},
#define BAND(...)
#include "assets/expedition/floors.def"
#undef PLAN
#undef PACK
#undef POOL
#undef BAND
};

constexpr BandRow kFloorBandRows[] = {
#define PLAN(...)
#define PACK(mode, floor, type, count)
#define POOL(mode, floor, pool, type)
#define BAND(floor, cover, maxReg, minGroups, elites, cmin, cmax, guard, dist, avoid) \
  {floor, cover, maxReg, minGroups, elites, cmin, cmax, guard, dist, avoid},
#include "assets/expedition/floors.def"
#undef PLAN
#undef PACK
#undef POOL
#undef BAND
};

// Takes just the first column of the ENEMY rows, so that the row checks below can test a kind at
// compile time.
constexpr std::string_view kFloorPlanKnownKinds[] = {
#define ENEMY(type, ...) type,
#include "assets/expedition/enemies.def"
#undef ENEMY
};

constexpr bool knownKind(std::string_view type) {
  for (std::string_view k : kFloorPlanKnownKinds) {
    if (k == type) return true;
  }
  return false;
}

// Counts instead of searching, because a result of 1 proves both that the row exists and that it
// is not repeated.
constexpr int planRowCount(PlanMode mode, int floor) {
  int n = 0;
  for (const PlanRow& r : kFloorPlanRows) n += r.mode == mode && r.floor == floor ? 1 : 0;
  return n;
}

constexpr int bandRowCount(int floor) {
  int n = 0;
  for (const BandRow& r : kFloorBandRows) n += r.floor == floor ? 1 : 0;
  return n;
}

// Night has a single slot in PlanTables whatever the row's floor, so a night row for another floor
// would overwrite it. That is why night accepts floor 1 alone.
constexpr bool floorInRange(PlanMode mode, int floor) {
  return mode == PlanMode::Night ? floor == 1 : floor >= 1 && floor <= MAX_EXPEDITION_FLOOR;
}

// The two diversity numbers must be both zero or both positive. GroupDiversity::active() looks at
// the distinct count alone, so a row with 2 and 0 would switch the rule on while leaving group
// building without candidates.
constexpr bool planRowSound(PlanMode mode, int floor, int map, std::string_view boss, int gmin, int gmax, int distinct,
                            int perType) {
  return floorInRange(mode, floor) && planRowCount(mode, floor) == 1 && map >= 0 && knownKind(boss) && gmin >= 1 &&
         gmax >= gmin && distinct >= 0 && perType >= 0 && (distinct == 0) == (perType == 0);
}

constexpr bool packRowSound(PlanMode mode, int floor, std::string_view type, int count) {
  return floorInRange(mode, floor) && planRowCount(mode, floor) == 1 && knownKind(type) && count > 0;
}

constexpr bool poolRowSound(PlanMode mode, int floor, std::string_view type) {
  if (!floorInRange(mode, floor) || planRowCount(mode, floor) != 1 || !knownKind(type)) return false;
  return true;
}

// A cmin of at least 1 matters to the coverage step, which relies on drawing groups of one member
// or more.
constexpr bool bandRowSound(int floor, int cover, int maxReg, int minGroups, int elites, int cmin, int cmax,
                            double guard, double dist, double avoid) {
  return floor >= 1 && floor <= MAX_EXPEDITION_FLOOR && bandRowCount(floor) == 1 && cover >= 0 && maxReg >= 0 &&
         minGroups >= 0 && elites >= 0 && cmin >= 1 && cmax >= cmin && guard >= 0 && dist >= 0 && avoid >= 0;
}

// Each row where it stands: the compiler names the .def line of a bad one.
#define PLAN(mode, floor, map, boss, gmin, gmax, distinct, perType)                          \
  static_assert(planRowSound(mode, floor, map, boss, gmin, gmax, distinct, perType),         \
                "assets/expedition/floors.def: a bad PLAN row (floor, repeated plan, unknown boss, group size or " \
                "diversity)");
#define PACK(mode, floor, type, count)                                                                           \
  static_assert(packRowSound(mode, floor, type, count),                                                          \
                "assets/expedition/floors.def: a bad PACK row (a floor without a plan, an unknown kind or a count " \
                "below 1)");
#define POOL(mode, floor, pool, type)                                                                              \
  static_assert(poolRowSound(mode, floor, type),                                                                  \
                "assets/expedition/floors.def: a bad POOL row (a floor without a plan or an unknown kind)");
#define BAND(floor, cover, maxReg, minGroups, elites, cmin, cmax, guard, dist, avoid)                       \
  static_assert(bandRowSound(floor, cover, maxReg, minGroups, elites, cmin, cmax, guard, dist, avoid),       \
                "assets/expedition/floors.def: a bad BAND row (floor, repeated row, negative target or spacing)");
#include "assets/expedition/floors.def"
#undef PLAN
#undef PACK
#undef POOL
#undef BAND
#undef day
#undef night
#undef coverage
#undef elite

// The fixed capacity of the lists in PlanTables. floorTableComplete() rejects longer lists, so the
// size guards in fillPlanTables() drop no row.
constexpr int kMaxPlanList = 8;  // packs, and kinds of each pool, per plan

// The row checks look at one row at a time and cannot notice an absent one. This goes through the
// floors and plans instead and demands a plan and a band row for each, plus between 1 and 8 packs
// and kinds per pool.
constexpr bool floorTableComplete() {
  for (int f = 1; f <= MAX_EXPEDITION_FLOOR; ++f) {
    if (planRowCount(PlanMode::Day, f) != 1 || bandRowCount(f) != 1) return false;
  }
  if (planRowCount(PlanMode::Night, 1) != 1) return false;
  // Every plan places something and both its pools pick from something.
  for (const PlanRow& p : kFloorPlanRows) {
    int packs = 0, cover = 0, elitePool = 0;
    for (const PackRow& r : kFloorPackRows) packs += r.mode == p.mode && r.floor == p.floor ? 1 : 0;
    for (const PoolRow& r : kFloorPoolRows) {
      if (r.mode != p.mode || r.floor != p.floor) continue;
      cover += r.pool == PoolKind::Coverage ? 1 : 0;
      elitePool += r.pool == PoolKind::Elite ? 1 : 0;
    }
    if (packs < 1 || cover < 1 || elitePool < 1) return false;
    if (packs > kMaxPlanList || cover > kMaxPlanList || elitePool > kMaxPlanList) return false;
  }
  return true;
}
static_assert(floorTableComplete(),
              "assets/expedition/floors.def: every day floor 1..9 and the night floor need one PLAN, PACK rows and "
              "both POOLs (at most 8 rows each); every floor one BAND row");

constexpr int kPlanCount = MAX_EXPEDITION_FLOOR + 1;  // the day floors, then the night floor

// The pack spans in plans point into packs of the same record, so a copy of this struct would
// still refer to the original's storage. Keep one record in place and hand out references to it.
struct PlanTables {
  std::array<ExpeditionFloorPlan, kPlanCount> plans;
  std::array<std::array<FloorPack, kMaxPlanList>, kPlanCount> packs{};
  std::array<std::array<std::string_view, kMaxPlanList>, kPlanCount> coverage{}, elite{};
  std::array<size_t, kPlanCount> coverageCount{}, eliteCount{};
};

// Day floors 1..9 take slots 0..8 and the night floor takes slot 9. A day floor must already be in
// range, since floor 0 would wrap round to a huge index.
constexpr size_t planIndex(PlanMode mode, int floor) {
  return mode == PlanMode::Night ? MAX_EXPEDITION_FLOOR : static_cast<size_t>(floor - 1);
}

// The day margins applied to a world √2 times as large: 160 at the left, top and right, 320 at the
// bottom. That is about 160..2668 by 160..5337, against 160..1840 by 160..3680 by day.
constexpr Rect kNightRunBounds{160, 160, 2000 * std::numbers::sqrt2 - 160, 4000 * std::numbers::sqrt2 - 320};

// Filled in place: the plans' pack spans point into the same record.
void fillPlanTables(PlanTables& t) {
  {
    for (const PlanRow& r : kFloorPlanRows) {
      const size_t i = planIndex(r.mode, r.floor);
      ExpeditionFloorPlan& p = t.plans[i];
      p.floor = r.floor;
      p.night = r.mode == PlanMode::Night;
      p.mapId = r.mapId;
      p.bossType = r.boss;
      p.groupSize = {r.groupMin, r.groupMax};
      p.diversity = {r.minDistinct, r.maxPerType};
      static const std::string_view kTitles[] = {
          "misc.expeditionFloor1Title", "misc.expeditionFloor2Title", "misc.expeditionFloor3Title",
          "misc.expeditionFloor4Title", "misc.expeditionFloor5Title", "misc.expeditionFloor6Title",
          "misc.expeditionFloor7Title", "misc.expeditionFloor8Title", "misc.expeditionFloor9Title"};
      // The night row has floor 1 as well, so night is tested first; otherwise it would take the
      // title of day floor 1.
      p.titleKey = p.night ? std::string_view("misc.nightModeTitle") : kTitles[r.floor - 1];
      p.bounds = p.night ? kNightRunBounds : EXPEDITION_RUN_BOUNDS;
      p.worldWidth = p.night ? 2000 * std::numbers::sqrt2 : 2000;
      p.worldHeight = p.night ? 4000 * std::numbers::sqrt2 : 4000;
    }
    // Counts the filled places per slot, so rows of different floors may be mixed in the .def and
    // a plan still keeps its packs in file order.
    std::array<size_t, kPlanCount> packCount{};
    for (const PackRow& r : kFloorPackRows) {
      const size_t i = planIndex(r.mode, r.floor);
      if (packCount[i] < t.packs[i].size()) t.packs[i][packCount[i]++] = {r.type, r.count};
    }
    for (const PoolRow& r : kFloorPoolRows) {
      const size_t i = planIndex(r.mode, r.floor);
      auto& list = r.pool == PoolKind::Coverage ? t.coverage[i] : t.elite[i];
      size_t& n = r.pool == PoolKind::Coverage ? t.coverageCount[i] : t.eliteCount[i];
      if (n < list.size()) list[n++] = r.type;
    }
    // Done last, when the counts are final: a span made earlier would carry too short a length.
    for (size_t i = 0; i < kPlanCount; ++i) t.plans[i].packs = std::span<const FloorPack>(t.packs[i].data(), packCount[i]);
  }
}

const PlanTables& planTables() {
  // The record is a static of its own, filled where it stands, so the spans keep pointing at live
  // storage. The second static runs the fill exactly once, on the first call, even if several
  // threads arrive together.
  static PlanTables tables;
  static const bool filled = (fillPlanTables(tables), true);
  (void)filled;
  return tables;
}

size_t planIndexFor(double floor, bool night) {
  const int f = clampExpeditionFloor(floor);
  // Night counts only if the clamped floor is 1: floor 0.5 by night gives slot 9, while floor 4 by
  // night gives the day slot 3.
  return night && f == 1 ? planIndex(PlanMode::Night, 1) : planIndex(PlanMode::Day, f);
}

const BandRow& bandRow(double floor) {
  const int f = clampExpeditionFloor(floor);
  for (const BandRow& r : kFloorBandRows) {
    if (r.floor == f) return r;
  }
  // floorTableComplete() has proved a row for floors 1..9, so the loop returns first; this line
  // just gives the function a result on its last path.
  return kFloorBandRows[0];
}

}  // namespace floor_plans_impl

int clampExpeditionFloor(double floor) {
  // Tested before the cast, because converting NaN or infinity to int is undefined. Infinity
  // therefore gives 1, not 9, while 3.7 gives 3, 0 gives 1 and 12 gives 9.
  if (!std::isfinite(floor)) return 1;
  return static_cast<int>(std::clamp(std::floor(floor), 1.0, static_cast<double>(MAX_EXPEDITION_FLOOR)));
}

int getExpeditionFloorKey(double floor, bool night) {
  const int f = clampExpeditionFloor(floor);
  return night && f == 1 ? getFloorKey(1, true) : f;
}

const ExpeditionFloorPlan& getExpeditionFloorPlan(double floor, bool night) {
  return floor_plans_impl::planTables().plans[floor_plans_impl::planIndexFor(floor, night)];
}

int getRunMapForFloor(double floor, bool night) { return getExpeditionFloorPlan(floor, night).mapId; }

int getFloorForMap(int mapId, int fallback) {
  // Plans are searched in slot order, so if two shared a map, the lower day floor would win.
  for (const ExpeditionFloorPlan& p : floor_plans_impl::planTables().plans) {
    if (p.mapId == mapId) return p.floor;
  }
  return fallback;
}

Rect getRunBoundsForMap(int mapId) {
  return mapId == map_id::kEdenNight ? floor_plans_impl::kNightRunBounds : EXPEDITION_RUN_BOUNDS;
}

double getRunMapHeight(int mapId) { return mapId == map_id::kEdenNight ? 4000 * std::numbers::sqrt2 : 4000; }

FloorIntRange getGroupSizeRange(double floor, bool night) { return getExpeditionFloorPlan(floor, night).groupSize; }

// Has no night flag and reads the day plan, so groups on the night floor follow day floor 1's
// rule.
GroupDiversity getGroupDiversity(double floor) { return getExpeditionFloorPlan(floor, false).diversity; }

FloorBandPopulation getFloorBandPopulation(double floor) {
  const auto& r = floor_plans_impl::bandRow(floor);
  FloorBandPopulation p;
  p.coverageTargetPerBand = r.coverageTarget;
  p.maximumRegularsPerBand = r.maxRegulars;
  p.minimumGroupsPerBand = r.minGroups;
  p.eliteLeaderGroups = r.eliteGroups;
  // A target above the cap could not be reached, so the fill loop aims for the smaller number:
  // target 9 with cap 7 gives 7.
  p.effectiveRegularsPerBand = std::min(r.coverageTarget, r.maxRegulars);
  p.maximumEscortsPerElite = 2;
  return p;
}

FloorSpacing getFloorSpacing(double floor) {
  const auto& r = floor_plans_impl::bandRow(floor);
  return {{r.coverMin, r.coverMax}, r.guard, r.groupDistance, r.centreAvoid};
}

std::span<const std::string_view> getDepthCoverageTypePoolForFloor(double floor, bool night) {
  const auto& t = floor_plans_impl::planTables();
  const size_t i = floor_plans_impl::planIndexFor(floor, night);
  return {t.coverage[i].data(), t.coverageCount[i]};
}

std::span<const std::string_view> getEliteEscortTypePoolForFloor(double floor, bool night) {
  const auto& t = floor_plans_impl::planTables();
  const size_t i = floor_plans_impl::planIndexFor(floor, night);
  return {t.elite[i].data(), t.eliteCount[i]};
}

int getMaxFloorForEvolution(double evolutionCount) {
  return std::isfinite(evolutionCount) && evolutionCount >= 5 ? MAX_EXPEDITION_FLOOR : 3;
}

int getEvolutionRequiredForFloor(double floor) { return clampExpeditionFloor(floor) > 3 ? 5 : 0; }

bool isNightModeUnlocked(double parrotReqwibCount) {
  return std::isfinite(parrotReqwibCount) && parrotReqwibCount >= 3;
}

double getDepthRatio(int mapId, double y, const Rect& bounds) {
  // A span of at least 1 keeps flat bounds from dividing by zero. By day a y of 1920 in 160..3680
  // gives 1760 / 3520 = 0.5. A NaN y counts as 0 before the night reversal, so on the night map it
  // comes out as 1.
  const double span = std::max(1.0, bounds.bottom - bounds.top);
  double r = (y - bounds.top) / span;
  r = std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0;
  return mapId == map_id::kEdenNight ? 1 - r : r;
}

double getDepthY(int mapId, double ratio, const Rect& bounds) {
  double r = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0;
  // Reversed before scaling, to mirror getDepthRatio(): on the night map ratio 1 is the top edge
  // and ratio 0 the bottom.
  if (mapId == map_id::kEdenNight) r = 1 - r;
  return bounds.top + (bounds.bottom - bounds.top) * r;
}

int getDepthBandIndex(double ratio) {
  if (!(ratio >= 0.2)) return 0;  // NaN too
  if (ratio < 0.4) return 1;
  if (ratio < 0.6) return 2;
  if (ratio < 0.8) return 3;
  return 4;
}

double getDepthBandCenterRatio(int band) { return 0.1 + 0.2 * std::clamp(band, 0, kDepthBandCount - 1); }

}  // namespace qwib
