#pragma once
// The sunflower field's station table (assets/field/stations.def, compiled in):
// each base and desert node's card corner, and the view every node belongs to.
#include <span>
#include <string_view>

namespace qwib {

struct StationSeat {
  std::string_view view;  // "base" or "desert"
  std::string_view id;
  int x, y;  // top-left corner before the widening
};

std::span<const StationSeat> stationSeats();

// "base", "desert", "archivist", or "" for the mine stations (they stand in the mine).
std::string_view sunflowerStationView(std::string_view id);

}  // namespace qwib
