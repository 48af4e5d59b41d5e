#pragma once
// The night variant of expedition floor 1: a forest with trails, ponds and
// glowing plants, derived from floor 1's stored layout.
#include <optional>
#include <string_view>

#include "game/base/rect.h"
#include "game/world/map_object.h"

namespace qwib {

enum class EdenNightCellKind { Water, Trail, Forest };
std::string_view edenNightCellKindText(EdenNightCellKind kind);  // "water", "trail", "forest"

inline constexpr double kEdenNightCell = 64;

MapObjectList generateEdenNight(const MapObjectList& floor1Objects);
// A point that lies safely on the trail: enemies and pickups are placed there.
bool isOnEdenNightTrail(double x, double y);
EdenNightCellKind getEdenNightCellKind(int column, int row);
// A water cell's rectangle, inset by 12 on every side that borders a non-water cell.
std::optional<Rect> getEdenNightWaterCellRect(int column, int row);

}  // namespace qwib
