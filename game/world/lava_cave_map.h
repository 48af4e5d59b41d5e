#pragma once
// Expedition floor 9 as a generated lava cave (used when the map data has none).
#include "game/world/map_object.h"

namespace qwib {

inline constexpr int kLavaCaveColumns = 32;
inline constexpr int kLavaCaveRows = 63;

MapObjectList generateLavaCave();
// Whether a cell of the cave is lava (pools and rivers, bridges excepted).
bool isLavaCaveLava(int column, int row);
bool isLavaCaveWalkable(int column, int row);

}  // namespace qwib
