#include "game/field/sunflower_stations.h"

#include <cmath>
#include <string>

#include "game/field/station_table.h"

namespace qwib {
namespace {

struct ArchivistSeat {
  const char* id;
  double x, y;
};
// The archivist view's first stations (E0 to E5); the echo tree appends the rest.
constexpr ArchivistSeat kArchivistSeats[] = {
    {"d_archivist_popcorn_echo", 420, 556},           {"d_archivist_auric_reqwib", 700, 556},
    {"d_archivist_golden_ascension", 700, 396},       {"d_archivist_echo_chance", 980, 556},
    {"d_archivist_echo_value_milestones", 1260, 556}, {"d_archivist_echo_capacity_expansion", 1260, 396},
};
constexpr double kArchivistEWidth = 230, kArchivistEHeight = 104;

}  // namespace

std::vector<UpgradeStation> SunflowerStations::initSunflowerUpgradeStations() {
  std::vector<UpgradeStation> list;
  list.reserve(stationSeats().size() + std::size(kArchivistSeats));
  for (const StationSeat& seat : stationSeats()) {
    UpgradeStation s{std::string(seat.id), double(seat.x), double(seat.y), 190, 80};
    if (seat.id == "d_unlock_archivist_tree") {
      s.width = 248;
      s.height = 104;
    } else {
      s.x -= std::floor((kCardWidth - s.width) / 2);
      s.y -= std::floor((kCardHeight - s.height) / 2);
      s.width = kCardWidth;
      s.height = kCardHeight;
    }
    list.push_back(std::move(s));
  }
  for (const ArchivistSeat& seat : kArchivistSeats)
    list.push_back({seat.id, seat.x, seat.y, kArchivistEWidth, kArchivistEHeight});
  return list;
}

double SunflowerStations::fieldWorldWidth(double width) {
  return std::isfinite(width) && width > 0 ? std::max(64.0, width) : 4000;
}

double SunflowerStations::fieldWorldHeight(double height) {
  return std::isfinite(height) && height > 0 ? std::max(64.0, height) : 2000;
}

PlatformRect SunflowerStations::sunflowerPlatform(double worldWidth) {
  return {fieldWorldWidth(worldWidth) / 4 - 480, 280, 180, 80};
}

const UpgradeStation* SunflowerStations::find(std::string_view id) const {
  for (const UpgradeStation& s : stations_)
    if (s.id == id) return &s;
  return nullptr;
}

const UpgradeStation* SunflowerStations::stationAt(double x, double y, std::string_view view,
                                                   const std::function<bool(std::string_view)>& visible) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return nullptr;
  for (const UpgradeStation& s : stations_) {
    if (sunflowerStationView(s.id) != view || !s.contains(x, y)) continue;
    if (visible && !visible(s.id)) continue;
    return &s;
  }
  return nullptr;
}

}  // namespace qwib
