#pragma once
// What fish breeding reads and calls outside its record: the fish inventory, moneta and
// nest twigs, the progress gates, the nursery, the clock and chance, sounds and saving.
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

struct FishBreedingState;

struct FishBreedingInventoryEntry {
  std::string fishId;  // inventory id ("__shiny" on a shiny variant)
  double count = 0;
};

class FishBreedingHost {
 public:
  virtual ~FishBreedingHost() = default;

  // The record the rules read and change (the nest's `fishBreeding`); lives as long as the host.
  virtual FishBreedingState& fishBreedingState() = 0;
  // Every fish inventory entry, in inventory order (an id may repeat; counts are summed).
  virtual std::vector<FishBreedingInventoryEntry> fishInventoryEntries() = 0;
  // Takes `count` copies of one inventory id, removing an entry that reaches 0, and refreshes
  // the fishing interface; false and nothing taken when fewer are held.
  virtual bool takeFish(std::string_view fishId, double count) = 0;
  // Moneta held; spending answers false and spends nothing when short.
  virtual double monetaBalance() = 0;
  virtual bool spendMoneta(double amount) = 0;
  // Nest twigs held; spending answers false and spends nothing when short.
  virtual double nestTwigs() = 0;
  virtual bool spendNestTwigs(double amount) = 0;
  // The pigeon's evolution count and the aquarium's resonance points.
  virtual double evolutionCount() = 0;
  virtual double aquariumResonance() = 0;
  // Whether the riverside hatchery nursery is built (incubation × 0.75).
  virtual bool hasHatcheryNursery() = 0;
  // Epoch milliseconds.
  virtual double nowMs() = 0;
  // The game's seeded draw in [0, 1).
  virtual double random() = 0;
  // The nest's twig click (a start and the unlock).
  virtual void playTwigClick() = 0;
  // The nest's construction effect of a building ("fishBreeding").
  virtual void queueConstructionEffect(std::string_view building) = 0;
  // The record changed: copy it into the state and ask for a save.
  virtual void notifyChanged() = 0;
};

}  // namespace qwib
