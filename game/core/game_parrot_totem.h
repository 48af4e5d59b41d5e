#pragma once
// The parrot totem in the game: the model and its runtime (the expedition manager's totem hooks),
// the deploy button under the parrot's bar, placement with a ghost, the world menu on the planted
// totem, and the fast travel back to it. Built with the expedition manager.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/base/vec2.h"
#include "game/browser/dom.h"
#include "game/expedition/parrot_totem.h"
#include "game/expedition/spawn_geometry.h"

namespace qwib {

struct GameParrotTotem {
  explicit GameParrotTotem(ParrotTotemHost host) : totem(std::move(host)) {}

  ParrotTotem totem;
  std::unique_ptr<TotemRuntime> runtime;
  // Placement: the ghost follows the pointer (world coordinates) on `placingMap`.
  bool placing = false;
  int placingMap = -1;
  std::optional<Vec2> pointer;
  int actionsMap = -1;  // the world menu's map; -1 closed
  std::string lastUi;   // the controls' text signature
  int lastMap = -1;
  // The free-ground test of the map placed on, built once per map.
  std::unique_ptr<SpawnGeometry> geometry;
  std::vector<Dom::ListenerId> listeners;
  // The Parrot Cam panel.
  bool camOpen = false;
  bool camStats = true;
  double camRefreshedAt = -1e18;  // performance clock, ms
  std::string camShown;
};

}  // namespace qwib
