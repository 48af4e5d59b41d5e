#pragma once
// The fixed series of per-map corrections and generated content applied to the
// decoded map data, in order, once per page.
#include <functional>
#include <map>
#include <vector>

#include "game/world/map_data_decoder.h"

namespace qwib {

// The image the meadow's decoration strip of world_deco.png (192..384 x 0..64) is cut from.
inline constexpr const char* kMeadowDecoStripSrc = "assets/tileset/world_deco_meadow_strip.png";
// Floor 8's portal rift sheet (8 frames of 52 x 48).
inline constexpr const char* kFloor8RiftSrc = "assets/expedition/floor8/mausoleum-portal.png";

void applyMapDataCorrections(MapObjectTable& table);

// A generated map: built when it is first needed, after the maps it reads. Its id
// is already a key of the table (an empty list until it is built).
struct DeferredMapBuild {
  std::vector<int> reads;
  std::function<void(MapObjectTable&)> build;
};
using DeferredMapBuilds = std::map<int, DeferredMapBuild>;
// The same corrections with the costly generators (the night forest, the lava
// cave, the mine entrance and the mine room) handed back instead of run.
DeferredMapBuilds applyMapDataCorrectionsDeferred(MapObjectTable& table);
// Builds one deferred map (the maps it reads first) and drops it from the list;
// nothing when it is not there.
void buildDeferredMap(MapObjectTable& table, DeferredMapBuilds& deferred, int mapId);

// The sprites the nest hides until the watering well or fish breeding is bought.
bool isNestWateringWellSprite(const MapObject& object);
bool isNestFishBreedingPondSprite(const MapObject& object);

}  // namespace qwib
