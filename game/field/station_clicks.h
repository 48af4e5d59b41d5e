#pragma once
// Station clicks on the sunflower field. Pointer down on a station shows its pressed
// look for 150 ms; the purchase happens on release, and only when the press stayed
// under the drag threshold (a press that became a camera drag buys nothing). A node
// priced in a fish species the player holds too few of is refused with a float text.
#include <functional>
#include <string>
#include <string_view>

#include "game/field/sunflower_stations.h"

namespace qwib {

struct StationClickHost {
  std::function<std::string()> treeView;
  std::function<bool(std::string_view id)> visible;
  // The node's price as paid now: a fish species id, or another currency.
  std::function<std::string(std::string_view id)> costCurrency;
  std::function<double(std::string_view id)> costAmount;
  std::function<bool(std::string_view currency)> isFishSpecies;
  std::function<double(std::string_view fishId)> fishCount;
  std::function<bool(std::string_view id)> purchase;  // purchaseSunflowerUpgrade
  std::function<void()> fishRefusal;
  std::function<double()> nowMs;
};

class StationClicks {
 public:
  static constexpr double kPressedMs = 150;

  StationClicks(const SunflowerStations& stations, StationClickHost host)
      : stations_(stations), host_(std::move(host)) {}

  // Pointer down at a field point: true when it landed on a station.
  bool press(double worldX, double worldY);
  // Pointer up: `dragged` when the press moved past the drag threshold. True when bought.
  bool release(bool dragged);
  void cancel() { pressedId_.clear(); }

  // The station drawn pressed now, or "".
  std::string activeStationId() const;
  const std::string& pressedId() const { return pressedId_; }

 private:
  const SunflowerStations& stations_;
  StationClickHost host_;
  std::string pressedId_;
  std::string activeId_;
  double activeUntilMs_ = 0;
};

}  // namespace qwib
