/*
 * Chooses the landing spot by narrowing the visible base stations in turn: not maxed, then
 * unlocked, then never bought. The leftmost survivor anchors a group of near neighbours, and spots
 * around that group's bounding box are tried until one is clear of the visible base cards.
 */
#include "game/field/field_arrival.h"

#include <algorithm>
#include <cmath>

#include "game/field/station_table.h"
#include "game/field/sunflower_stations.h"

namespace qwib {
namespace {

double distanceToStation(const UpgradeStation& s, double x, double y) {
  // Each axis gives zero within the card's span, so a point inside the card has distance 0.
  const double dx = std::max({s.x - x, 0.0, x - (s.x + s.width)});
  const double dy = std::max({s.y - y, 0.0, y - (s.y + s.height)});
  return std::hypot(dx, dy);
}

}  // namespace

std::optional<Vec2> getSunflowerFieldArrivalPosition(const std::vector<UpgradeStation>& stations,
                                                     const FieldArrivalFacts& facts) {
  const double w = SunflowerStations::fieldWorldWidth(facts.worldWidth);
  const double h = SunflowerStations::fieldWorldHeight(facts.worldHeight);
  std::vector<const UpgradeStation*> visibleBase, candidates;
  for (const UpgradeStation& s : stations) {
    if (sunflowerStationView(s.id) != "base" || !facts.visible(s.id)) continue;
    visibleBase.push_back(&s);
    const double level = facts.level(s.id);
    // A NaN level counts as not bought.
    if (!(level >= facts.maxLevel(s.id))) candidates.push_back(&s);
  }
  if (candidates.empty()) return std::nullopt;

  std::vector<const UpgradeStation*> preferred;
  for (const UpgradeStation* s : candidates)
    if (facts.unlocked(s->id)) preferred.push_back(s);
  // With nothing unlocked, the locked candidates still give a place to land.
  if (preferred.empty()) preferred = candidates;
  std::vector<const UpgradeStation*> fresh;
  for (const UpgradeStation* s : preferred)
    if (!(facts.level(s->id) > 0)) fresh.push_back(s);
  if (!fresh.empty()) preferred = fresh;

  const UpgradeStation* anchor =
      *std::min_element(preferred.begin(), preferred.end(), [](const UpgradeStation* a, const UpgradeStation* b) {
        // Ties on the left edge go to the card whose centre is nearer y 650, then to the higher
        // one.
        if (a->x != b->x) return a->x < b->x;
        const double da = std::abs(a->centreY() - 650), db = std::abs(b->centreY() - 650);
        if (da != db) return da < db;
        return a->y < b->y;
      });

  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY, sumY = 0;
  int count = 0;
  for (const UpgradeStation* s : preferred) {
    // The anchor passes its own test, so count is at least 1 and the mean below is defined.
    if (std::abs(s->centreX() - anchor->centreX()) > 120 || std::abs(s->centreY() - anchor->centreY()) > 200) continue;
    left = std::min(left, s->x);
    top = std::min(top, s->y);
    right = std::max(right, s->x + s->width);
    bottom = std::max(bottom, s->y + s->height);
    sumY += s->centreY();
    ++count;
  }
  const double meanY = sumY / count;
  const double midX = (left + right) / 2;
  const auto place = [&](double x, double y) {
    return Vec2{std::round(std::clamp(x, 32.0, w - 32)), std::round(std::clamp(y, 32.0, h - 32))};
  };
  // Nearer offsets come first, and within each the order is right, left, below, above. A group
  // ending at x 500 is tried at 572, 612 and 652 on its right.
  for (const double offset : {72.0, 112.0, 152.0}) {
    const Vec2 tries[] = {place(right + offset, meanY), place(left - offset, meanY), place(midX, bottom + offset),
                          place(midX, top - offset)};
    for (const Vec2& p : tries) {
      // Clearance is tested after clamping, which can push a spot back towards a card, and against
      // maxed cards too.
      const bool clear = std::none_of(visibleBase.begin(), visibleBase.end(),
                                      [&](const UpgradeStation* s) { return distanceToStation(*s, p.x, p.y) <= 42; });
      if (clear) return p;
    }
  }
  // When all twelve spots are blocked, the first one is used regardless.
  return place(right + 72, meanY);
}

}  // namespace qwib
