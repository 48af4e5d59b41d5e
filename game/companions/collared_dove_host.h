#pragma once
// What Dave reads and calls in the game: his saved record, the desert meadow's
// kernels, the player, the seeds his training costs and the feedback.
#include <string_view>
#include <vector>

#include "game/base/decimal.h"
#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {

struct CollaredDoveState;
class Random;

class CollaredDoveHost {
 public:
  virtual ~CollaredDoveHost() = default;

  // The saved record, already normalised.
  virtual CollaredDoveState& dove() = 0;
  // Whether a sunflower node is owned ("d_desert_collared_dove" unlocks Dave).
  virtual bool ownsSunflower(std::string_view id) const = 0;
  virtual Random& random() = 0;
  virtual int currentMap() const = 0;
  // The bird's feet point, in the current map's world.
  virtual double playerX() const = 0;
  virtual double playerY() const = 0;
  // The desert meadow's kernels, live: eating one changes the list.
  virtual const std::vector<Popcorn>& desertKernels() = 0;
  // Eats one desert kernel as "collared_dove" (paid and counted by the popcorn feature, which calls
  // back `CollaredDove::onKernelEaten`); false when it is gone or not yet collectable.
  virtual bool eatKernel(int id) = 0;
  // The companions' XP multiplier of the echo field's Flock Memory; 1 without it.
  virtual double flockMemoryMultiplier() const { return 1; }
  // The rate sampler's report ("daveXP").
  virtual void reportGain(std::string_view key, double amount) = 0;
  virtual Decimal seeds() const = 0;
  virtual void spendSeeds(const Decimal& amount) = 0;
  virtual void requestSave() = 0;
  // A float text in the current map's world.
  virtual void floatText(std::string_view text, double x, double y, std::string_view color) = 0;
};

}  // namespace qwib
