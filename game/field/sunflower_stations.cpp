/*
 * Builds the field's station cards and answers which one lies under a point. The list starts with
 * the station table's seats, most of them grown to the common card size, and ends with the
 * archivist seats defined here. Lookups walk that list in order, so where cards overlap the
 * earlier one wins. Pointers they return point into the list and do not outlive the next rebuild.
 */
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
// The archivist view: the echo field's own nodes (E0 to E5), then the echo tree's four
// branches, resonance (R) and mycelium (A) below them, memory (V) above, the grove (F) at the end.
constexpr ArchivistSeat kArchivistSeats[] = {
    {"d_archivist_popcorn_echo", 420, 556},           {"d_archivist_auric_reqwib", 700, 556},
    {"d_archivist_golden_ascension", 700, 396},       {"d_archivist_echo_chance", 980, 556},
    {"d_archivist_echo_value_milestones", 1260, 556}, {"d_archivist_echo_capacity_expansion", 1260, 396},
    {"d_archivist_echo_near_response", 700, 712},     {"d_archivist_echo_duet", 980, 712},
    {"d_archivist_echo_tuning", 1260, 712},           {"d_archivist_echo_trail", 1540, 712},
    {"d_archivist_echo_chord", 1820, 712},            {"d_archivist_echo_harvest", 2100, 712},
    {"d_archivist_echo_mycelium", 980, 872},          {"d_archivist_echo_meeting", 1260, 872},
    {"d_archivist_echo_network", 1540, 872},          {"d_archivist_echo_roots", 1820, 872},
    {"d_archivist_echo_coordination", 2100, 872},     {"d_archivist_echo_route", 2380, 872},
    {"d_archivist_echo_flock_memory", 980, 392},      {"d_archivist_echo_golden_memory", 1260, 232},
    {"d_archivist_echo_veil", 1540, 72},              {"d_archivist_echo_knowledge", 1540, 232},
    {"d_archivist_echo_ancient_roots", 1820, 232},    {"d_archivist_echo_deep_memory", 2100, 232},
    {"d_archivist_echo_resonant_grove", 2370, 712},   {"d_archivist_echo_forever", 2650, 712},
};
// Sizes go by position, not by id: a seat inserted among the first six, or moved across that
// border, changes card heights.
constexpr int kArchivistEndOfE = 6;  // seats before this one are the E nodes
constexpr double kArchivistEHeight = 104, kArchivistTreeHeight = 112;
constexpr double kArchivistWidth = 230, kArchivistGroveWidth = 250;

bool isGroveNode(std::string_view id) {
  return id == "d_archivist_echo_resonant_grove" || id == "d_archivist_echo_forever";
}

}  // namespace

std::vector<UpgradeStation> SunflowerStations::initSunflowerUpgradeStations() {
  std::vector<UpgradeStation> list;
  list.reserve(stationSeats().size() + std::size(kArchivistSeats));
  for (const StationSeat& seat : stationSeats()) {
    UpgradeStation s{std::string(seat.id), double(seat.x), double(seat.y), 190, 80};
    // This card has its own size and keeps the table's corner; the widening below would shift it.
    if (seat.id == "d_unlock_archivist_tree") {
      s.width = 248;
      s.height = 104;
    } else {
      // Moves the corner by half the growth so the card stays centred on its old place. From 190 x
      // 80 to 220 x 92 that is 15 left and 6 up, so a seat at (100, 200) lands at (85, 194). The
      // width and height must still be the old ones here.
      s.x -= std::floor((kCardWidth - s.width) / 2);
      s.y -= std::floor((kCardHeight - s.height) / 2);
      s.width = kCardWidth;
      s.height = kCardHeight;
    }
    list.push_back(std::move(s));
  }
  int n = 0;
  for (const ArchivistSeat& seat : kArchivistSeats) {
    const double width = isGroveNode(seat.id) ? kArchivistGroveWidth : kArchivistWidth;
    const double height = n++ < kArchivistEndOfE ? kArchivistEHeight : kArchivistTreeHeight;
    list.push_back({seat.id, seat.x, seat.y, width, height});
  }
  return list;
}

double SunflowerStations::fieldWorldWidth(double width) {
  // A NaN, infinite, zero or negative width counts as unknown and gives 4000, while a real width
  // of 10 is raised to 64.
  return std::isfinite(width) && width > 0 ? std::max(64.0, width) : 4000;
}

double SunflowerStations::fieldWorldHeight(double height) {
  return std::isfinite(height) && height > 0 ? std::max(64.0, height) : 2000;
}

PlatformRect SunflowerStations::sunflowerPlatform(double worldWidth) {
  // Follows a quarter of the world's width: 4000 / 4 - 480 puts the left edge at 520.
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
    // The view is compared first because cards of different views may share the same ground.
    if (sunflowerStationView(s.id) != view || !s.contains(x, y)) continue;
    // An empty callback lets every station through; otherwise a hidden card is skipped and a later
    // one under the same point can still be found.
    if (visible && !visible(s.id)) continue;
    return &s;
  }
  return nullptr;
}

}  // namespace qwib
