#pragma once
// Ids of the fish catalogue, for the load normalisers that must tell known fish from
// fish that no longer exist. The ids and the species records (game/fishing/fish_catalogue.h)
// are compiled from the same rows, assets/fishing/fish_species.def.
#include <cstddef>
#include <string>
#include <string_view>

namespace qwib {

inline constexpr size_t FISH_SPECIES_COUNT = 426;
// Every species id, in catalogue order.
extern const char* const FISH_IDS[FISH_SPECIES_COUNT];

// A shiny variant is its species id plus this suffix; it is not a catalogue row.
inline constexpr std::string_view SHINY_SUFFIX = "__shiny";

// An id of the catalogue (a species id, not a shiny id).
bool isKnownFishId(std::string_view id);
bool isShinyFishId(std::string_view id);
// The species of an inventory id: a shiny id without its suffix, any other id as it is.
std::string_view getBaseFishId(std::string_view id);
std::string toShinyFishId(std::string_view id);
// Whether an inventory id (species or shiny) names a known species.
inline bool isKnownInventoryFishId(std::string_view id) { return isKnownFishId(getBaseFishId(id)); }

}  // namespace qwib
