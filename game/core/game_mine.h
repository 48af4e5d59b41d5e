#pragma once
// The mine's glue in the game: its saved levels over the state, and the normaliser
// the load sequence and the game run.
#include "game/mine/mine_load.h"

namespace qwib {

struct GameState;

// `state.upgrades` (shop) and `state.sunflowerUpgrades` (nodes) as the mine reads them.
class StateMineLevels final : public MineSavedLevels {
 public:
  explicit StateMineLevels(GameState& state) : state_(&state) {}
  double nodeLevel(std::string_view id) const override;
  double shopLevel(std::string_view id) const override;
  bool hasShopLevel(std::string_view id) const override;
  void setShopLevel(std::string_view id, double level) override;
  void eraseShopLevel(std::string_view id) override;
  void setNodeLevel(std::string_view id, double level) override;

 private:
  GameState* state_;
};

void ensureMineStateIn(GameState& state);

}  // namespace qwib
