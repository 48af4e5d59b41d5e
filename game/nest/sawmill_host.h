#pragma once
// What the sawmill needs of the nest and the game. The nest manager owns the nest
// record; the game fills this host over it.
#include "game/base/json.h"

namespace qwib {

struct CarpentryState;

// The nest facts the sawmill shop and the crafting read.
struct SawmillNestFacts {
  bool nestUnlocked = false;
  double tier = 0;
  double tierTwigsProgress = 0;  // the build progress of the current tier
  bool lumberyardOwned = false;  // the riverside lumberyard is built
  double evolutionCount = 0;     // the pigeon's evolutions
};

class SawmillHost {
 public:
  virtual ~SawmillHost() = default;
  // The live carpentry record of the nest; null while there is no nest record.
  virtual CarpentryState* carpentry() = 0;
  virtual const CarpentryState* carpentry() const = 0;
  virtual SawmillNestFacts nestFacts() const = 0;
  // Whether the nest's twigs and wood cover the amounts.
  virtual bool nestCovers(double twigs, double wood) const = 0;
  // Spends from the nest's twigs and wood (callers check nestCovers first).
  virtual void spendNest(double twigs, double wood) = 0;
  // The nest's twigs and wood as stored amounts (for display).
  virtual Json nestTwigs() const = 0;
  virtual Json nestWood() const = 0;
  // The twig click of a purchase.
  virtual void playPurchaseSound() = 0;
  // A cut was sawn (manual or automatic).
  virtual void playCutSound() = 0;
  // The nest changed (its interface refreshes, its state is copied for the save).
  virtual void notifyNestChanged() = 0;
  // Save the game now.
  virtual void saveGame() = 0;
};

}  // namespace qwib
