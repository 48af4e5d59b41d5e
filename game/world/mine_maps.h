#pragma once
// The floor 1 secret room's mine entrance and the mine room below it.
#include <string>

#include "game/world/map_object.h"

namespace qwib {

inline constexpr const char* kMineEntranceIdPrefix = "floor_one_mine_entrance_";
inline constexpr const char* kMineBarrierVerticalId = "floor_one_mine_barrier_vertical";
inline constexpr const char* kMineBarrierHorizontalId = "floor_one_mine_barrier_horizontal";
// The torch sheet of the entrance (4 frames of 32 x 32).
inline constexpr const char* kMineTorchSheet = "assets/tileset/animated_assets/torch.png";

// Map 17's list with the mine entrance rebuilt and the barrier normalised.
MapObjectList buildMineEntrance(const MapObjectList& map17Objects);
// A mine room made from map 17's walls (when the map data has no map 25).
MapObjectList buildMineRoom(const MapObjectList& map17Objects);
// The ore floor tiles of the mine room.
MapObjectList generateOreFloor(int mapId = 25, const std::string& layer = "background");
// Drops the previous ore floor and the plain floor it replaces, then appends a fresh one.
void regenerateOreFloor(MapObjectList& mineRoomObjects, int mapId = 25);

}  // namespace qwib
