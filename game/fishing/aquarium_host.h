#pragma once
// What the aquarium reads and calls in the game: its saved record, the fish inventory
// (counts, locks, reserved copies, taking one copy), the weight records, the evolution
// count, the fish market's rerolls and the feedback after a donation.
#include <string_view>

namespace qwib {

struct AquariumState;

class AquariumHost {
 public:
  virtual ~AquariumHost() = default;

  // The saved record, normalised on load; the manager repairs maps that went astray since.
  virtual AquariumState& aquarium() = 0;
  // The evolution count (the aquarium opens at 5).
  virtual double evolutionCount() const = 0;
  // Whether the player is on the aquarium map: donations are taken there only.
  virtual bool onAquariumMap() const = 0;

  // The inventory entry's count of an inventory id (a species id or its shiny id); 0 without one.
  virtual double fishCount(std::string_view inventoryId) const = 0;
  // Whether the player locked that variant (normal and shiny copies lock separately).
  virtual bool isFishLocked(std::string_view inventoryId) const = 0;
  // Copies of an inventory id kept for pending unlocks (rods, tackle, upgrades); 0 for a shiny id.
  virtual double reservedFishCount(std::string_view inventoryId) const = 0;
  // Takes one copy of an inventory id (an entry left at 0 goes, and a selected fish whose entry
  // went is cleared); false when no copy could be taken.
  virtual bool consumeFish(std::string_view inventoryId) = 0;

  // The heaviest recorded specimen of a species, in kg; 0 without a record.
  virtual double bestWeightKg(std::string_view speciesId) const = 0;

  // The fish market's rerolls for resonance points going from `before` to `after`; answers how
  // many were added (0 when the milestone was not crossed or the market is absent).
  virtual double grantRerollsForPointsMilestone(double before, double after) = 0;

  // A float text `rise` px above the player.
  virtual void floatAbovePlayer(std::string_view text, double rise, std::string_view color) = 0;
  virtual void playPurchaseSound() = 0;
  // After a donation: the fishing interface, the aquarium menu, the parrot's bonuses and the
  // utility bar show the new aquarium.
  virtual void refreshAfterDonation() = 0;
  virtual void requestSave() = 0;
};

}  // namespace qwib
