/*
 * Picks the animation classes for a change of map and works out where the bird lands on the new
 * one. Both are pure functions of their arguments. The slide tests the stacked pairs first and
 * uses the direction for the rest. The arrival runs through special cases in order, where the
 * first match returns, and ends in a default that enters from the side given by the direction.
 */
#include "game/world/map_transition.h"

#include <algorithm>

#include "game/world/map_registry.h"

namespace qwib {

namespace {

bool between(int a, int b, int x, int y) { return (a == x && b == y) || (a == y && b == x); }

// Whether `to` lies above `from` for the maps stacked on top of each other;
// nullopt for maps side by side.
std::optional<bool> stackedUp(int from, int to, int direction) {
  using namespace map_id;
  // For this pair and the next three the destination alone decides: meadow to desert meadow is up,
  // the way back is down.
  if (between(from, to, kMeadow, kDesertMeadow)) return to == kDesertMeadow;
  if (between(from, to, kDesertMeadow, kEchoField)) return to == kEchoField;
  if (between(from, to, kBridge, kAquarium)) return to == kBridge;
  if (between(from, to, kSecretRoom1, kMineRoom)) return to == kSecretRoom1;
  // The nest rooms go by the sign of the direction instead, so 0 or -1 counts as down.
  if (between(from, to, kNest, kNestWorkshop) || between(from, to, kNest, kTwigNestRoom) ||
      between(from, to, kTwigNestRoom, kTwigNestPlayRoom) || between(from, to, kTwigNestPlayRoom, kQwiboutArena))
    return direction > 0;
  return std::nullopt;
}

// std::clamp needs low <= high. In a world 40 wide, 40 - 32 = 8 lies below 16, so high is raised
// to 16.
double clampEdge(double v, double low, double high) { return std::clamp(v, low, std::max(low, high)); }

}  // namespace

MapSlide verticalSlide(bool up) {
  // Going up, the old view drops away below and the new one comes from the top.
  if (up) return {true, "map-slide-out-down", "map-slide-in-top", "wind-anim-down"};
  return {true, "map-slide-out-up", "map-slide-in-bottom", "wind-anim-up"};
}

MapSlide mapSlideFor(int from, int to, int direction) {
  if (auto up = stackedUp(from, to, direction)) return verticalSlide(*up);
  if (direction > 0) return {false, "map-slide-out-left", "map-slide-in-right", "wind-anim-right"};
  return {false, "map-slide-out-right", "map-slide-in-left", "wind-anim-left"};
}

double sunflowerTreeViewY(std::string_view view, double worldHeight) {
  // The floor of 32 is applied last and wins in a low world: height 600 turns 650 into 568, height
  // 50 gives 32.
  return std::max(32.0, std::min(view == "desert" ? 200.0 : 650.0, worldHeight - 32));
}

ArrivalPoint arrivalPosition(const ArrivalInput& in) {
  using namespace map_id;
  const int from = in.fromMap;
  const int to = in.toMap;
  const double w = in.worldWidth;
  const double h = in.worldHeight;
  // The same relative place on the new map: 0.25 of 1056 gives 264, and 1 is held at 1024.
  const double keptX = clampEdge(in.relativeX * w, 16, w - 32);
  const double keptY = clampEdge(in.relativeY * h, 16, h - 32);
  ArrivalPoint p;
  if (to == kSunflowerField && in.sunflowerTreeView == "archivist") return {710, 640, true, false};
  // Stands before the first-visit rule below, so a first desert visit from the meadow or the echo
  // field keeps the bird's place too.
  if (between(from, to, kMeadow, kDesertMeadow) || between(from, to, kDesertMeadow, kEchoField)) return {keptX, keptY};
  if (to == kEchoField) return {w / 2, h / 2};
  if (to == kSacrificeRoom) return {528, 496};
  if (from == kSecretRoom1 && to == kMineRoom) return {528, 680};
  if (from == kMineRoom && to == kSecretRoom1) return {511, 760};
  if (between(from, to, kSecretRoom1, kMineTreasureRoom)) {
    if (to == kMineTreasureRoom && in.treasureSpawnX && in.treasureSpawnY)
      return {*in.treasureSpawnX, *in.treasureSpawnY};
    return {clampEdge(528, 32, w - 32), to == kMineTreasureRoom ? 320.0 : 448.0};
  }
  if (to == kFishMarket) return {w / 2, std::max(16.0, h - 96)};
  if (from == kFishMarket && to == kAquarium) return {w / 2, std::max(16.0, h - 180)};
  if (to == kQwiboutArena || from == kQwiboutArena) return {w / 2, h / 2};
  // Equals w / 2 from 1056 upward (1400 gives 528 + 172 = 700) and stays at 528 in narrower
  // worlds.
  if (from == kTwigNestRoom && to == kNest) return {528 + std::max(0.0, (w - 1056) / 2), 240};
  if (to == kTwigNestPlayRoom || (from == kTwigNestPlayRoom && to == kTwigNestRoom)) return {708, 134};
  if ((from == kNest && to == kTwigNestRoom) || (to == kDesertMeadow && in.desertFirstVisit)) return {w / 2, h / 2};
  if (from == kBridge && to == kSunflowerField && in.fieldArrivalSpotX && in.fieldArrivalSpotY)
    return {*in.fieldArrivalSpotX, *in.fieldArrivalSpotY};
  if (to == kCastle) return {400, 664};
  if (to == kNestWorkshop) return {320, 389.2, false, true};
  if (from == kNestWorkshop && to == kNest) return {448, 1730, false, true};
  if (to == kBridge && in.direction > 0 && !between(from, to, kBridge, kAquarium))
    return {clampEdge(420, 16, w - 32), 600};

  p.x = in.direction > 0 ? 60 : in.screenWidth - 60;
  switch (to) {
    case kMeadow:
    case kDesertMeadow:
      p.y = in.screenHeight / 2;
      break;
    case kSunflowerField:
      p.y = sunflowerTreeViewY(in.sunflowerTreeView, h);
      break;
    case kBridge:
      p.y = 600;
      break;
    case kAquarium:
      p.y = std::max(16.0, h - 180);
      break;
    case kNest:
      // Half the screen height in world units: 800 at zoom 0.5 gives 800. The 0.001 avoids
      // dividing by zero.
      p.y = std::min(in.screenHeight / std::max(0.001, in.zoom) / 2, h / 2);
      break;
    default:
      p.y = h / 2;
      break;
  }
  // Between the bridge and the aquarium the bird keeps its place across.
  if (between(from, to, kBridge, kAquarium)) p.x = keptX;
  return p;
}

}  // namespace qwib
