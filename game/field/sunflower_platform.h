#pragma once
// Whether the bird sits on the sunflower platform: the machine owned, on the field's
// base view, low enough, its feet inside the ellipse inscribed in the platform.
#include <string_view>

#include "game/field/upgrade_station.h"

namespace qwib {

struct PlatformSeat {
  bool machineOwned = false;
  bool onField = false;
  std::string_view treeView;  // empty: no view set
  double flyHeight = 0;
  double playerX = 0, playerY = 0;
  PlatformRect platform;
};

bool isPlayerOnSunflowerPlatform(const PlatformSeat& seat);

}  // namespace qwib
