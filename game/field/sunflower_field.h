#pragma once
// The sunflower field feature: its stations, their clicks, the seed generator and
// the shop's seed tab, composed once; the game hands it its hosts.
#include "game/field/seed_generator.h"
#include "game/field/seed_shop_tab.h"
#include "game/field/station_clicks.h"
#include "game/field/station_status.h"
#include "game/field/station_tooltips.h"
#include "game/field/sunflower_stations.h"

namespace qwib {

class SunflowerField {
 public:
  SunflowerField(SeedHost& seeds, StationClickHost clicks, SeedShopTabHost tab, StationStatusFacts status = {},
                 StationTooltipHost tooltips = {})
      : clicks_(stations_, std::move(clicks)),
        generator_(seeds),
        seedTab_(std::move(tab)),
        status_(std::move(status)),
        tooltips_(std::move(tooltips)) {}
  SunflowerField(const SunflowerField&) = delete;
  SunflowerField& operator=(const SunflowerField&) = delete;

  void registerSteps(UpdateStepRegistry& steps) { generator_.registerSteps(steps); }
  // At interface start and after every sunflower purchase: newly revealed nodes
  // get their stations at once, and the seed tab follows the machine.
  void refresh() {
    stations_.rebuild();
    seedTab_.updateSeedShopTabVisibility();
  }

  SunflowerStations& stations() { return stations_; }
  StationClicks& clicks() { return clicks_; }
  SeedGenerator& generator() { return generator_; }
  SeedShopTab& seedTab() { return seedTab_; }
  StationStatus& status() { return status_; }
  StationTooltips& tooltips() { return tooltips_; }

 private:
  SunflowerStations stations_;
  StationClicks clicks_;
  SeedGenerator generator_;
  SeedShopTab seedTab_;
  StationStatus status_;
  StationTooltips tooltips_;
};

}  // namespace qwib
