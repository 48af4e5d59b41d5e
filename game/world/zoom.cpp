/*
 * Works out how far each map may be zoomed and which zoom to use after a resize, an arrival or a
 * wheel turn. A base minimum comes from the screen and world sizes, and single maps then replace
 * it or the zoom. resizeZoomLimits returns limit and zoom together; wheelZoomLimits gives the
 * range that nextWheelZoom steps through. Results are rounded to three decimals or to tenths, so
 * comparisons between them use small tolerances.
 */
#include "game/world/zoom.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/mine/mine_treasure_view.h"
#include "game/world/castle_stage.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr double kEpsilon = 1e-9;

double round1(double x) { return js::mathRound(x * 10) / 10; }
// Up and down to the next 0.1, tolerating the error of a value already on the grid.
double ceilTenth(double x) { return std::ceil(x * 10 - kEpsilon) / 10; }
// A 0.3 that arrives as 0.29999999999 gives 0.3 and not 0.2.
double floorTenth(double x) { return std::floor(x * 10 + kEpsilon) / 10; }

// At the larger ratio the world covers the screen on both axes; at the smaller one it is visible
// whole. A 1000 by 500 screen over a 2000 by 2000 world gives 0.5 here and 0.25 from fillRatio.
double fitRatio(const ZoomView& v) { return std::max(v.screenWidth / v.worldWidth, v.screenHeight / v.worldHeight); }
double fillRatio(const ZoomView& v) { return std::min(v.screenWidth / v.worldWidth, v.screenHeight / v.worldHeight); }

// The minimum before any map's own rule: the whole world fits, the desert a little
// further out, maps with a full overview that overview.
double baseZoom(const ZoomView& v) {
  if (auto overview = getFullOverviewZoom(v.mapId, v.screenWidth, v.screenHeight)) return *overview;
  double base = std::min(1.0, fitRatio(v));
  if (v.mapId == map_id::kDesertMeadow) base = std::min(base, 0.75);
  return base;
}

// The 0.1 grid of the sunflower field and the secret rooms.
double tenthStepZoom(double current, double minimum) {
  return round1(std::clamp(round1(current), minimum, floorTenth(MAX_ZOOM)));
}

// The castle zooms in no further than its monster, bar and feed button fit the screen.
double maxZoomFor(const ZoomView& v) {
  if (v.mapId != map_id::kCastle) return MAX_ZOOM;
  const Rect& panel = castle_stage::kMonsterPanel;
  const double margins = 2 * castle_stage::kViewMargin;
  return std::min({MAX_ZOOM, v.screenWidth / (panel.right - panel.left + margins),
                   v.screenHeight / (panel.bottom - panel.top + margins)});
}

}  // namespace

// Each branch adjusts the base minimum, the current zoom or both. The sunflower field and the
// secret rooms on the 0.1 grid return early, because the rounding at the end is to three decimals.
ResizeZoom resizeZoomLimits(const ZoomView& v, double current, bool arrival) {
  const double base = baseZoom(v);
  ResizeZoom r{base, current};
  const int map = v.mapId;
  if (map == map_id::kNestWorkshop) {
    r.zoom = base;
  } else if (v.mobile && map == map_id::kCastle) {
    r.minZoom = std::min(1.0, fillRatio(v));
    r.zoom = std::clamp(arrival ? 0.5 : current, r.minZoom, MAX_ZOOM);
  } else if (map == map_id::kSunflowerField) {
    // Rounded up so the minimum is itself on the grid: a 1280 wide screen gives 0.512, hence 0.6
    // unless the base asks for more.
    r.minZoom = std::max(0.1, ceilTenth(std::max(base, v.screenWidth / 2500)));
    r.zoom = tenthStepZoom(current, r.minZoom);
    return r;
  } else if (map == map_id::kMineTreasureRoom) {
    // The room's own view: kept while the zoom is still the default of the old size.
    const MineTreasureRoomView room = getMineTreasureRoomView(v.screenWidth, v.screenHeight);
    // The tolerance is needed because zooms leave this function rounded to three decimals, so an
    // exact comparison with the default could fail.
    const bool atDefault = v.treasureDefaultBefore && std::abs(current - *v.treasureDefaultBefore) <= 0.001;
    r.minZoom = room.minZoom;
    r.dropsPan = arrival || atDefault;
    r.zoom = std::clamp(r.dropsPan ? room.zoom : current, r.minZoom, MAX_ZOOM);
  } else if (map == map_id::kMineRoom) {
    r.minZoom = 1;
    r.zoom = std::clamp(arrival ? 1.5 : current, 1.0, MAX_ZOOM);
  } else if (map == map_id::kSecretRoom1) {
    // The zoom never ends above fit: on a 1000 by 864 screen a current zoom of 1 drops to about
    // 0.801.
    const double fit = std::min({1.0, v.screenWidth / 1248, v.screenHeight / 864});
    r.minZoom = std::min(base, fit);
    r.zoom = std::clamp(std::min(current, fit), r.minZoom, MAX_ZOOM);
  } else if (isSecretRoomMap(map)) {
    r.minZoom = std::max(0.1, ceilTenth(base));
    r.zoom = tenthStepZoom(current, r.minZoom);
    return r;
  } else if (getResizeZoom(map) && (!v.mobile || arrival)) {
    r.zoom = 1;
  } else {
    r.zoom = std::clamp(current, r.minZoom, MAX_ZOOM);
    // A zoom close to 1 snaps to the map's resting value, so 0.98 in the meadow becomes 0.92 if
    // the minimum allows it.
    if (std::abs(r.zoom - 1) < 0.03) {
      const auto mobileFloor = v.mobile ? getMobileZoomFloor(map, r.minZoom) : std::nullopt;
      if (mobileFloor) {
        r.zoom = *mobileFloor;
      } else if (map == map_id::kMeadow) {
        r.zoom = std::max(r.minZoom, 0.92);
      } else {
        r.zoom = 1;
      }
    }
    if (std::abs(r.zoom - r.minZoom) < 0.01) r.zoom = r.minZoom;
  }
  // The cap is raised to the minimum where the castle's panel would ask for less, so the zoom
  // cannot end below minZoom.
  r.zoom = std::min(r.zoom, std::max(r.minZoom, maxZoomFor(v)));
  r.minZoom = js::mathRoundTo(r.minZoom, 3);
  r.zoom = js::mathRoundTo(r.zoom, 3);
  return r;
}

// The minimums for the maps named here repeat the formulas of resizeZoomLimits. Change both
// together, or a resize would move a zoom the wheel had allowed.
ZoomLimits wheelZoomLimits(const ZoomView& v) {
  double minimum = baseZoom(v);
  if (v.mobile && v.mapId == map_id::kCastle) {
    minimum = std::min(1.0, fillRatio(v));
  } else if (v.mapId == map_id::kMineRoom) {
    minimum = 1;
  } else if (v.mapId == map_id::kMineTreasureRoom) {
    minimum = getMineTreasureRoomView(v.screenWidth, v.screenHeight).minZoom;
  } else if (v.mapId == map_id::kSunflowerField) {
    minimum = std::max(0.1, ceilTenth(std::max(minimum, v.screenWidth / 2500)));
  }
  minimum = js::mathRoundTo(minimum, 3);
  return ZoomLimits{minimum, std::max(minimum, js::mathRoundTo(maxZoomFor(v), 3))};
}

bool wheelZoomDisabledOn(int mapId) {
  return mapId == map_id::kBridge || mapId == map_id::kAquarium || mapId == map_id::kExpeditionHub ||
         mapId == map_id::kSacrificeRoom;
}

// A delta of 100 gives one step, 120 gives two, and 240 or more gives three; the sign is left to
// the caller.
int wheelZoomSteps(double deltaY) { return std::clamp(static_cast<int>(std::floor(std::abs(deltaY) / 120)) + 1, 1, 3); }

std::vector<double> wheelZoomLevels(int mapId, const ZoomLimits& limits) {
  std::vector<double> levels;
  const int from = static_cast<int>(js::mathRound(ceilTenth(limits.min) * 10));
  const int to = static_cast<int>(js::mathRound(floorTenth(limits.max) * 10));
  // Counting whole tenths avoids the drift of adding 0.1 repeatedly.
  for (int tenth = from; tenth <= to; ++tenth) levels.push_back(tenth / 10.0);
  if (auto entry = getMapEntryZoom(mapId, limits.min); entry && *entry >= limits.min) levels.push_back(*entry);
  levels.push_back(1);
  levels.push_back(limits.min);
  levels.push_back(limits.max);
  for (double& level : levels) level = js::mathRoundTo(level, 3);
  // The extra levels were added unchecked, so 1 is dropped here when it lies outside the limits.
  // Sorting has to come before unique, which compares neighbours only.
  std::erase_if(levels, [&](double z) { return z < limits.min - kEpsilon || z > limits.max + kEpsilon; });
  stableSortBy(levels, std::less<>());
  levels.erase(std::unique(levels.begin(), levels.end(), [](double a, double b) { return std::abs(a - b) < kEpsilon; }),
               levels.end());
  return levels;
}

double nextWheelZoom(int mapId, const ZoomLimits& limits, double reference, double deltaY) {
  const int direction = deltaY > 0 ? -1 : 1;
  const int steps = wheelZoomSteps(deltaY);
  if (mapId == map_id::kSunflowerField) {
    // From 0.84 with a delta of -150, the reference rounds to 0.8 and two steps give 1.0.
    const double next = round1(reference) + direction * steps * 0.1;
    return round1(std::clamp(next, ceilTenth(limits.min), floorTenth(limits.max)));
  }
  const std::vector<double> levels = wheelZoomLevels(mapId, limits);
  if (levels.empty()) return reference;
  // The reference may lie between levels, so steps count from the closest one; a tie keeps the
  // lower.
  size_t nearest = 0;
  for (size_t i = 1; i < levels.size(); ++i) {
    if (std::abs(levels[i] - reference) < std::abs(levels[nearest] - reference)) nearest = i;
  }
  // Signed arithmetic lets a step below the first level go negative and be clamped to 0 instead of
  // wrapping.
  const long index =
      std::clamp(static_cast<long>(nearest) + direction * steps, 0L, static_cast<long>(levels.size()) - 1);
  return levels[static_cast<size_t>(index)];
}

std::optional<double> arrivalZoom(int mapId, double minZoom, double currentZoom, bool mobile) {
  // The castle on mobile has its own arrival rule in resizeZoomLimits, so the zoom is passed
  // through unchanged.
  if (mobile && mapId == map_id::kCastle) return currentZoom;
  if (mobile) {
    if (auto floor = getMobileZoomFloor(mapId, minZoom)) return *floor;
  }
  return getMapEntryZoom(mapId, minZoom);
}

void ZoomBar::update(double h) {
  // The fade does not depend on the step length: one step of 1/30 covers 0.19 of the gap, the same
  // as two steps of 1/60 at 0.1 each.
  const double factor = 1 - std::pow(0.9, 60 * h);
  if (timer > 0) {
    timer = std::max(0.0, timer - h);
    alpha += (1 - alpha) * factor;
  } else {
    alpha += (0 - alpha) * factor;
  }
}

}  // namespace qwib
