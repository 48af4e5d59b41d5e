#pragma once
// The nest's river, bridge and south clearing, laid out for the current window:
// a view wider than the world widens the river by half the overhang on each side.
#include "game/world/map_object.h"

namespace qwib {

// The generated river, bank path, blockers, bridge and clearing grass. `shift` is
// how far the stored nest objects moved right (nestRiverShift).
MapObjectList extendNestRiver(double worldWidth, double viewWidth, double viewHeight, double shift);
// How far the stored nest objects move so that the stored river sprite is centred.
double nestRiverShift(const MapObjectList& nestObjects, double worldWidth);
// Shifts the stored objects, drops what the generator replaces and appends the river.
void applyNestRiver(MapObjectList& nestObjects, double worldWidth, double viewWidth, double viewHeight);

}  // namespace qwib
