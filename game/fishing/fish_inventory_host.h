#pragma once
// What the fish inventory, the fish sale and the fish buffs read and call in the game.
// Members of pieces still to come (the aquarium, the fish market, the nest's hybrids,
// the hat progress) answer neutrally by default.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/decimal.h"
#include "game/base/json.h"
#include "game/fishing/fish_inventory_state.h"

namespace qwib {

struct FishingState;
class Random;

// The saved keys of the fish inventory, borrowed for one call.
struct FishInventoryRecords {
  Json& fishInventory;                            // [{fishId, count}]
  std::optional<Json>& discoveredFish;            // [base id]
  std::optional<Json>& discoveredShinyFish;       // [base id]
  std::optional<Json>& lockedFish;                // [inventory id]
  double& lastShinyFishCaughtAt;
  double& lastPlayerShinyFishCaughtAt;
  std::optional<Json>& lastShinyFishCaughtId;
  std::optional<Json>& lastPlayerShinyFishCaughtId;
  ActiveFishKeys active;
  bool& fishBuffThirdSlotUnlocked;
};

// Shared by the three hosts below.
class FishRecordsHost {
 public:
  virtual ~FishRecordsHost() = default;
  // The saved keys of the state the game holds now (read afresh on every call: a load replaces them).
  virtual FishInventoryRecords records() = 0;
  // Wall-clock epoch milliseconds.
  virtual double nowMs() const = 0;
  virtual void requestSave() = 0;
  // The fishing record; null while the state has none.
  virtual FishingState* fishingState() = 0;
  // Whether a sunflower node is owned ("d_fish_seeds", "d_double_fish_buff" ...).
  virtual bool ownsSunflower(std::string_view id) const = 0;
  // The text of a translation key, or the fallback.
  virtual std::string translate(std::string_view key, std::string_view fallback) const = 0;
  // A float text at the player.
  virtual void floatTextAtPlayer(std::string_view text, std::string_view color) = 0;
  // "click", "purchase".
  virtual void playSound(std::string_view name) = 0;
};

class FishInventoryHost : public virtual FishRecordsHost {
 public:
  // The inventory changed outside the deferred mode (or a deferred batch was flushed):
  // the chance preview's cache, the fishing interface, the currency HUD, and the aquarium
  // menu's line of each species touched.
  virtual void onFishInventoryChanged(const std::vector<std::string>& species) = 0;
  // Drops the catch roll's caches (a deferred batch begins).
  virtual void clearFishRollCaches() {}
};

}  // namespace qwib

namespace qwib {

class FishBuffsHost : public virtual FishRecordsHost {
 public:
  static constexpr double kDefaultShinyBuffDurationMs = 24 * 3600000.0;

  // The aquarium: the shiny buff's duration (24 h; 36 h after "glass_tide"), the normal
  // buffs' factor (1; 1.25 after "aquarium_harmony"), extra buff slots (1 after
  // "third_buff_slot"), and its modifier multiplier of an effect type.
  virtual double shinyBuffDurationMs() const { return kDefaultShinyBuffDurationMs; }
  virtual double normalFishBuffMultiplier() const { return 1; }
  virtual double fishBuffSlotBonus() const { return 0; }
  virtual double aquariumModifierMultiplier(std::string_view /*type*/) const { return 1; }
  // The nest's active hybrid multiplier of an effect type (1 when none).
  virtual double hybridMultiplier(std::string_view /*type*/) const { return 1; }
  // The fish market's contract fishing bonus of an effect type (0 when none).
  virtual double contractFishingBonus(std::string_view /*type*/) const { return 0; }
  // Moves the market's parrot and contract buffs whose `expiresAt` is later than
  // `sinceMs` by `elapsedMs` (the time the game was closed).
  virtual void shiftMarketTimedBuffs(double /*sinceMs*/, double /*elapsedMs*/) {}
  // The hat progress: shiny buffs running at once, a legendary popcorn fish eaten.
  virtual void recordSimultaneousShinyBuffs(int /*count*/) {}
  virtual void recordLegendaryPopcornFishEaten() {}

  virtual double evolutionCount() const = 0;
  // The parrot's bonuses follow the fish buffs.
  virtual void refreshParrotBonuses() {}
  // A forced save.
  virtual void saveNow() = 0;
  // The fishing interface and the HUD after the buffs changed.
  virtual void refreshFishBuffViews() = 0;
};

}  // namespace qwib

namespace qwib {

class FishSellingHost : public virtual FishRecordsHost {
 public:
  // `fishWeightRecords` ([{fishId, weightKg, caughtAt}]); null when the state has none.
  virtual const Json* fishWeightRecords() = 0;
  // The moneta balance now (the wealth peak follows it).
  virtual Decimal monetaBalance() const = 0;
  // Adds sunflower seeds and reports them as a "seeds" gain.
  virtual void grantSeeds(const Decimal& amount) = 0;
  virtual Random& random() = 0;
  // The number text of an amount, as the HUD writes it.
  virtual std::string formatAmount(const Decimal& amount) const = 0;
  // Fish of a species the sunflower upgrades still ask for: over the nodes priced in it
  // that are not at their maximum, whose evolution is reached and whose prerequisite is
  // bought, ceil(cost) x max(1, levels left).
  virtual double sunflowerFishReserved(std::string_view /*species*/) const { return 0; }
  // Changes whenever the sunflower levels change (the safe total's cache follows it).
  virtual uint64_t sunflowerLevelsRevision() const { return 0; }
  // Whether an accepted market contract asks for the species without fixing the variant to shiny.
  virtual bool acceptedContractNeedsSpecies(std::string_view /*species*/) const { return false; }
  // The aquarium: unlocked, and whether a species is housed.
  virtual bool aquariumUnlocked() const { return false; }
  virtual bool isHoused(std::string_view /*species*/) const { return false; }
  // The HUD and the fishing interface after a sale.
  virtual void refreshAfterFishSale() = 0;
};

}  // namespace qwib
