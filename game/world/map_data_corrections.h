#pragma once
// The fixed series of per-map corrections and generated content applied to the
// decoded map data, in order, once per page.
#include "game/world/map_data_decoder.h"

namespace qwib {

// The image the meadow's decoration strip of world_deco.png (192..384 x 0..64) is cut from.
inline constexpr const char* kMeadowDecoStripSrc = "assets/tileset/world_deco_meadow_strip.png";
// Floor 8's portal rift sheet (8 frames of 52 x 48).
inline constexpr const char* kFloor8RiftSrc = "assets/expedition/floor8/mausoleum-portal.png";

void applyMapDataCorrections(MapObjectTable& table);

// The sprites the nest hides until the watering well or fish breeding is bought.
bool isNestWateringWellSprite(const MapObject& object);
bool isNestFishBreedingPondSprite(const MapObject& object);

}  // namespace qwib
