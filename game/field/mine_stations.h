#pragma once
// The mine treasure room's stations: the mine tree's cards (240 x 110) at the places
// the room's map gives, or on a plain tree down from the root; which of them show and
// can be bought, their status lines and colours, the abyssal cards' tooltip, and the
// clicks that buy them (on release, and only when the press did not become a drag).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/decimal.h"
#include "game/base/vec2.h"
#include "game/field/station_card.h"
#include "game/field/station_tooltips.h"
#include "game/field/upgrade_station.h"

namespace qwib {

struct MineStationHost {
  // The node's stored level (0 when absent).
  std::function<double(std::string_view id)> level;
  // The shop's own unlock rule: area, evolution and a bought, connected parent.
  std::function<bool(std::string_view id)> managerUnlocked;
  std::function<double()> highestArea;
  std::function<double()> evolution;
  std::function<double()> crowReqwibs;
  // The node's price as paid now: the amount and its currency ("bruteOre", "gold_ore").
  std::function<std::pair<Decimal, std::string>(std::string_view id)> price;
  // What the player holds of a currency.
  std::function<Decimal(std::string_view currency)> held;
  std::function<std::string(std::string_view key)> text;  // a translated text
  std::function<std::string(const Decimal&)> formatAmount;
  // Buys one level (purchaseSunflowerUpgrade): true when the level rose.
  std::function<bool(std::string_view id)> purchase;
  // A refused press on a station that cannot be bought yet: its reason, as a float text.
  std::function<void(const std::string& reason)> refuse;
  std::function<double()> nowMs;
  // Where the treasure room's map stands a node's card (its top-left corner); none: the plain tree.
  std::function<std::optional<Vec2>(std::string_view id)> seat;
};

class MineStations {
 public:
  static constexpr double kCardWidth = 240, kCardHeight = 110;
  static constexpr double kPressedMs = 150;
  // The plain tree: a column per leaf, a row per depth, the root's row at the top.
  static constexpr double kColumnStep = 260, kRowStep = 150, kLeft = 48, kTop = 140;
  // Deep Mine shows only once this many giants are beaten; Deep Reqwib needs this many crow reqwibs.
  static constexpr double kDeepMineArea = 7, kDeepReqwibCrowReqwibs = 8;

  explicit MineStations(MineStationHost host) : host_(std::move(host)) {}

  // The mine tree's nodes in catalogue order (the root first), placed.
  static std::vector<UpgradeStation> layout(const std::function<std::optional<Vec2>(std::string_view)>& seat);
  void rebuild() {
    stations_ = layout(host_.seat);
    ++generation_;
  }
  const std::vector<UpgradeStation>& stations() const { return stations_; }
  int generation() const { return generation_; }
  const UpgradeStation* find(std::string_view id) const;
  // The first visible station at a room point.
  const UpgradeStation* stationAt(double x, double y) const;

  // Shown: owned, the root, or a parent owned; Deep Mine only from area 7 on.
  bool visible(std::string_view id) const;
  // Buyable: the shop's rule, and Deep Reqwib's eight crow reqwibs.
  bool unlocked(std::string_view id) const;
  // Whether any node of the tree has been bought (the free-choice caption shows until one is).
  bool anyBought() const;
  // The card of a frame; `texts`: its name, description, status and colours too.
  StationCard card(std::string_view id, bool texts) const;
  // The status line of a locked card: the evolution, the giant, the crow reqwibs, or the missing parent.
  std::string lockedStatus(std::string_view id) const;
  // The abyssal cards' tooltip: the next level's gain and the ten-step bar to the next doubling.
  std::optional<StationTooltip> tooltip(std::string_view id) const;

  // Pointer down at a room point: true when it landed on a shown station.
  bool press(double x, double y);
  // Pointer up: `dragged` when the press became a camera drag. True when a level was bought.
  bool release(bool dragged);
  void cancel() { pressedId_.clear(); }
  // The station drawn pressed now, or "".
  std::string activeStationId() const;

 private:
  std::string text(std::string_view key) const;
  std::string name(std::string_view id) const;

  MineStationHost host_;
  std::vector<UpgradeStation> stations_;
  int generation_ = 0;
  std::string pressedId_;
  std::string activeId_;
  double activeUntilMs_ = 0;
};

}  // namespace qwib
