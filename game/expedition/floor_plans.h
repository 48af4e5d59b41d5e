#pragma once
// What each expedition floor holds (assets/expedition/floors.def, compiled in and checked): its run
// map, boss and packs, the kinds depth coverage and elite packs pick from, the band targets and
// spacing of its population, and the depth rules of its map. Plain data and pure functions.
//
// Floors are numbered 1..9; every lookup floors and clamps its floor (a missing or non-finite
// floor counts as 1). Night mode exists for floor 1 only: asking for the night of another floor
// answers that floor's day rows.
#include <span>
#include <string_view>

#include "game/base/rect.h"

namespace qwib {

inline constexpr int MAX_EXPEDITION_FLOOR = 9;
inline constexpr int kDepthBandCount = 5;

struct FloorPack {
  std::string_view type;
  int count = 0;
};

struct FloorIntRange {
  int min = 0;
  int max = 0;
};

// A group mix rule: at least minDistinctTypes kinds, at most maxPerType of one (floor 9).
struct GroupDiversity {
  int minDistinctTypes = 0;
  int maxPerType = 0;
  bool active() const { return minDistinctTypes > 0; }
};

struct ExpeditionFloorPlan {
  int floor = 1;
  bool night = false;
  int mapId = 0;
  std::string_view bossType;
  std::span<const FloorPack> packs;  // in placement order
  FloorIntRange groupSize;           // of a procedural group
  GroupDiversity diversity;
  std::string_view titleKey;  // "misc.expeditionFloor<n>Title", by night "misc.nightModeTitle"
  Rect bounds;                // the run bounds enemies stand in
  double worldWidth = 2000;
  double worldHeight = 4000;
};

struct FloorBandPopulation {
  int coverageTargetPerBand = 0;
  int maximumRegularsPerBand = 0;
  int minimumGroupsPerBand = 0;
  int eliteLeaderGroups = 0;
  int effectiveRegularsPerBand = 0;  // min(coverage target, maximum regulars)
  int maximumEscortsPerElite = 2;
};

// The spacing rules of a floor's placement, in px.
struct FloorSpacing {
  FloorIntRange coverageGroupSize;     // a depth coverage group
  double depthGuardDistance = 0;       // between a coverage group's centre and the others
  double proceduralGroupDistance = 0;  // between procedural group centres
  double proceduralCenterAvoidRadius = 0;  // free points keep this far from the bounds' centre
};

// floor(floor) clamped to 1..9; NaN and missing count as 1.
int clampExpeditionFloor(double floor);
// The scaling key: the floor by day, 10 on the night floor.
int getExpeditionFloorKey(double floor, bool night);

const ExpeditionFloorPlan& getExpeditionFloorPlan(double floor, bool night);
int getRunMapForFloor(double floor, bool night);
// The floor a run map belongs to (the night map: 1); `fallback` for any other map.
int getFloorForMap(int mapId, int fallback);
// The run bounds enemies stand in on a map: the night map's own, else the floors' 160..1840 x
// 160..3680.
Rect getRunBoundsForMap(int mapId);
// The map's world height (4000, or 4000·√2 on the night map).
double getRunMapHeight(int mapId);
FloorIntRange getGroupSizeRange(double floor, bool night);
GroupDiversity getGroupDiversity(double floor);
FloorBandPopulation getFloorBandPopulation(double floor);
FloorSpacing getFloorSpacing(double floor);
std::span<const std::string_view> getDepthCoverageTypePoolForFloor(double floor, bool night);
std::span<const std::string_view> getEliteEscortTypePoolForFloor(double floor, bool night);

// The deepest floor an evolution count opens: 9 from the fifth evolution, else 3 (a count that is
// not a number counts as 0).
int getMaxFloorForEvolution(double evolutionCount);
// The evolution count a floor needs: 5 past floor 3, else 0.
int getEvolutionRequiredForFloor(double floor);
// Night mode opens at three parrot Reqwibs.
bool isNightModeUnlocked(double parrotReqwibCount);

// Depth ratio of a y in the bounds: 0 at the top, 1 at the bottom (reversed on the night map,
// whose run goes upward); clamped to 0..1.
double getDepthRatio(int mapId, double y, const Rect& bounds);
// The inverse: the y of a depth ratio.
double getDepthY(int mapId, double ratio, const Rect& bounds);
// The band of a ratio: 0 below 0.2, 1 below 0.4, 2 below 0.6, 3 below 0.8, else 4.
int getDepthBandIndex(double ratio);
// 0.1, 0.3, 0.5, 0.7, 0.9 (the band clamped to 0..4).
double getDepthBandCenterRatio(int band);

}  // namespace qwib
