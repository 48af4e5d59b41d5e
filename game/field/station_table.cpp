#include "game/field/station_table.h"

namespace qwib {
namespace {

constexpr StationSeat kStationSeats[] = {
#define STATION(view, id, x, y) {#view, #id, x, y},
#include "assets/field/stations.def"
#undef STATION
};

constexpr bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

constexpr std::string_view stationViewOf(std::string_view id) {
  if (startsWith(id, "d_mine_")) return "";
  if (startsWith(id, "d_archivist_")) return "archivist";
  if (id == "d_unlock_archivist_tree" || startsWith(id, "d_desert_") || startsWith(id, "d_spirit_")) return "desert";
  return "base";
}

// A card as the field shows it: widened to 220 x 92, the archivist unlock at its own size.
struct SeatBox {
  int left, top, right, bottom;
};
constexpr SeatBox seatBox(const StationSeat& s) {
  if (s.id == "d_unlock_archivist_tree") return {s.x, s.y, s.x + 248, s.y + 104};
  return {s.x - 15, s.y - 6, s.x - 15 + 220, s.y - 6 + 92};
}

// Room left between two cards of one view, so that pipes pass between them.
constexpr int kStationGap = 16;

constexpr bool stationTableSound() {
  for (const StationSeat& a : kStationSeats) {
    if (stationViewOf(a.id) != a.view) return false;
  }
  for (size_t i = 0; i < std::size(kStationSeats); ++i) {
    for (size_t j = i + 1; j < std::size(kStationSeats); ++j) {
      const StationSeat& a = kStationSeats[i];
      const StationSeat& b = kStationSeats[j];
      if (a.id == b.id) return false;
      if (a.view != b.view) continue;
      const SeatBox p = seatBox(a), q = seatBox(b);
      if (p.left < q.right + kStationGap && q.left < p.right + kStationGap && p.top < q.bottom + kStationGap &&
          q.top < p.bottom + kStationGap)
        return false;
    }
  }
  return true;
}
// A duplicated id, a card in the wrong view or two cards overlapping stop the build;
// a node without a row fails the station table test.
static_assert(stationTableSound(), "assets/field/stations.def: a duplicate, misplaced or overlapping station");

}  // namespace

std::span<const StationSeat> stationSeats() { return kStationSeats; }

std::string_view sunflowerStationView(std::string_view id) { return stationViewOf(id); }

}  // namespace qwib
