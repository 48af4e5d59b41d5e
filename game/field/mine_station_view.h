#pragma once
// What a frame of the mine treasure room draws of its stations: the list, its rebuild
// count, each card's facts and parents, the pressed card and the free-choice caption.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/field/station_card.h"
#include "game/field/upgrade_station.h"

namespace qwib {

struct MineStationsView {
  const std::vector<UpgradeStation>* stations = nullptr;
  int generation = 0;
  std::string activeStationId;
  std::function<StationCard(std::string_view id, bool texts)> card;
  std::function<std::vector<std::string>(std::string_view id)> parentsOf;
  // Shown over the root's card until a first station is bought; empty: none.
  std::string freeChoiceCaption;
};

}  // namespace qwib
