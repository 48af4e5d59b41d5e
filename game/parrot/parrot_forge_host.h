#pragma once
// What the parrot forge reads and calls in the game: the parrot's record, the mine's gold ore,
// highest area and refinements, the first sacrifice milestone, the Reqwibs, the sunflower nodes,
// the messages and the refresh after a success.
#include <string_view>

#include "game/parrot/equipment_stats.h"
#include "game/parrot/parrot_forge_rules.h"

namespace qwib {

class Random;
struct ParrotState;

class ParrotForgeHost {
 public:
  virtual ~ParrotForgeHost() = default;

  // The saved parrot record; null when the state has none (every operation then refuses).
  virtual ParrotState* parrot() = 0;
  // The gold ore the forge may spend (the mine's count and gold records still in the bag).
  virtual double goldOre() = 0;
  // Takes a whole amount >= 0 of gold ore, all of it or nothing; false when short or malformed.
  virtual bool spendGoldOre(double amount) = 0;
  // The mine's highest cleared area (a whole number >= 0).
  virtual double mineHighestArea() const = 0;
  // The mine's refinement (temper) level of a slot, and its writer.
  virtual double refinementLevel(EquipmentSlot slot) const = 0;
  virtual void setRefinementLevel(EquipmentSlot slot, double level) = 0;
  // Whether the first common sacrifice milestone is unlocked, the skill points sacrificed and
  // its threshold (for the tabs' tooltip).
  virtual bool commonMilestoneUnlocked() const = 0;
  virtual double skillPointsSacrificed() const = 0;
  virtual double commonMilestoneThreshold() const = 0;
  virtual double parrotReqwibCount() const = 0;
  // A sunflower node's level ("d_spirit_scouting" ...).
  virtual double sunflowerLevel(std::string_view id) const = 0;
  // The aura tiers' names in the current language, as stored records may carry them.
  virtual AuraTierNames auraTierNames() = 0;
  virtual Random& random() = 0;
  // Wall-clock epoch milliseconds, for new instance ids.
  virtual double nowMs() const = 0;
  // A float message in the middle of the page.
  virtual void showForgeMessage(std::string_view text, std::string_view color) = 0;
  // After every success: bonuses, parrot HUD, currency HUD, parrot menu, the forge, a save.
  virtual void afterForgeSuccess() = 0;
};

}  // namespace qwib
