#pragma once
// The shop's mine tab and the treasure room's stations in the game: the tab's
// visibility and badge step, its opening on arrival in the mine from the secret room,
// and the stations with the frame's view of them.
#include <memory>

#include "game/core/function_step.h"
#include "game/economy/upgrades/mine_tab.h"
#include "game/field/mine_station_view.h"
#include "game/field/mine_stations.h"

namespace qwib {

struct GameMineTab {
  GameMineTab(MineShopTabHost tabHost, MineStationHost stationHost)
      : tab(std::move(tabHost)), stations(std::move(stationHost)) {}

  MineShopTab tab;
  MineStations stations;
  MineStationsView view;  // the frame's record, refilled on the treasure room
  std::unique_ptr<FunctionStep> step;
  int lastMap = -1;
  std::string tooltipFor;  // the station whose tooltip shows
};

}  // namespace qwib
