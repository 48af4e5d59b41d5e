#pragma once
// What Dave reads and calls in the game: the saved record, the desert meadow's
// kernels in the popcorn feature, the seeds and the float texts.
#include "game/companions/collared_dove_host.h"

namespace qwib {

class Game;

class GameDoveHost final : public CollaredDoveHost {
 public:
  explicit GameDoveHost(Game& game) : game_(game) {}

  CollaredDoveState& dove() override;
  bool ownsSunflower(std::string_view id) const override;
  Random& random() override;
  int currentMap() const override;
  double playerX() const override;
  double playerY() const override;
  const std::vector<Popcorn>& desertKernels() override;
  bool eatKernel(int id) override;
  double flockMemoryMultiplier() const override;
  void reportGain(std::string_view key, double amount) override;
  Decimal seeds() const override;
  void spendSeeds(const Decimal& amount) override;
  void requestSave() override;
  void floatText(std::string_view text, double x, double y, std::string_view color) override;

 private:
  Game& game_;
};

}  // namespace qwib
