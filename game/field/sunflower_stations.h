#pragma once
// The sunflower field's station list: the base and desert stations from the station
// table, widened to their card size, then the archivist view's stations; rebuilt at
// start and after every sunflower purchase. Also the platform's rectangle.
#include <functional>
#include <string_view>
#include <vector>

#include "game/field/upgrade_station.h"

namespace qwib {

class SunflowerStations {
 public:
  static constexpr double kCardWidth = 220, kCardHeight = 92;

  static std::vector<UpgradeStation> initSunflowerUpgradeStations();
  // The world sizes the field's rules use: 4000 x 2000 when unknown, at least 64.
  static double fieldWorldWidth(double width);
  static double fieldWorldHeight(double height);
  static PlatformRect sunflowerPlatform(double worldWidth);

  void rebuild() {
    stations_ = initSunflowerUpgradeStations();
    ++generation_;
  }
  const std::vector<UpgradeStation>& stations() const { return stations_; }
  // Bumped by every rebuild: the renderer's layout cache keys on it.
  int generation() const { return generation_; }
  const UpgradeStation* find(std::string_view id) const;
  // The first station that is visible, belongs to `view` and contains the point.
  const UpgradeStation* stationAt(double x, double y, std::string_view view,
                                  const std::function<bool(std::string_view)>& visible) const;

 private:
  std::vector<UpgradeStation> stations_;
  int generation_ = 0;
};

}  // namespace qwib
