#pragma once
// ensureMineState: turns any loaded `state.mine` (older, damaged, hostile) into a
// valid one, with the resources and levels it migrates. Run whenever the mine's
// state is read; a second run changes nothing.
#include <string_view>

#include "game/mine/mine_mechanics.h"

namespace qwib {

struct MineState;
struct ResourcesState;
struct ParrotState;

// The saved levels the normaliser migrates, over `state.upgrades` (shop) and
// `state.sunflowerUpgrades` (nodes).
class MineSavedLevels : public MineLevels {
 public:
  virtual bool hasShopLevel(std::string_view id) const = 0;
  virtual void setShopLevel(std::string_view id, double level) = 0;
  virtual void eraseShopLevel(std::string_view id) = 0;
  virtual void setNodeLevel(std::string_view id, double level) = 0;
};

struct MineLoadInputs {
  MineState& mine;
  ResourcesState& resources;
  MineSavedLevels& levels;
  ParrotState* parrot = nullptr;  // gold ore records in its inventory fold into the mine's count
  bool floorOneMineEntranceOpened = false;
};

void ensureMineState(const MineLoadInputs& in);

// The current area: `highestArea`, or for saves before the journey the larger of the
// old area counters. Floored, at least 0.
double mineHighestArea(const MineState& mine);

// The old "d_mine_royal_core_cache" level n rebought at the new prices.
double rebuyRoyalCoreCache(double level);

}  // namespace qwib
