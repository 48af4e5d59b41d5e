#pragma once
// Where the bird lands when it enters the field's base view: beside the leftmost
// group of stations still worth buying, on a spot clear of every card.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "game/base/vec2.h"
#include "game/field/upgrade_station.h"

namespace qwib {

struct FieldArrivalFacts {
  std::function<bool(std::string_view)> visible;
  std::function<bool(std::string_view)> unlocked;
  std::function<double(std::string_view)> level;
  std::function<double(std::string_view)> maxLevel;
  double worldWidth = 0, worldHeight = 0;  // unknown (0): 4000 x 2000
};

// nullopt: no special position (nothing left to buy in the base view).
std::optional<Vec2> getSunflowerFieldArrivalPosition(const std::vector<UpgradeStation>& stations,
                                                     const FieldArrivalFacts& facts);

}  // namespace qwib
