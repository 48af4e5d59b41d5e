#pragma once
// Buying and equipping rods, buying and granting tackle, and taking back rods an
// evolution reset no longer allows: the rules on `state.fishing`, over a narrow purse.
// The fishing manager plays the sound, floats the text, saves and redraws as the
// outcome says; a refusal leaves every state untouched.
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/fishing/fishing_state.h"
#include "game/fishing/tackle_rules.h"

namespace qwib {

// What a purchase reads and pays from.
class FishingPurse : public FishHoldings {
 public:
  virtual int evolutionCount() const = 0;
  virtual bool aquariumUnlocked() const = 0;
  virtual bool fishMarketUnlocked() const = 0;
  // Big-number comparison and subtraction of a currency.
  virtual bool hasCurrency(std::string_view currencyId, double amount) const = 0;
  virtual void spendCurrency(std::string_view currencyId, double amount) = 0;
  // Takes specimens of a species: normal ones first, then shiny ones.
  virtual void takeFish(std::string_view speciesId, double count) = 0;
};

// A purse over the saved state's `resources` and `fishInventory` ([{fishId, count}], one
// entry per inventory id; an entry that reaches 0 is removed).
class StatePurse : public FishingPurse {
 public:
  struct Flags {
    int evolutionCount = 0;
    bool aquariumUnlocked = false;
    bool fishMarketUnlocked = false;
  };
  StatePurse(Json& resources, Json& fishInventory, Flags flags)
      : resources_(resources), fishInventory_(fishInventory), flags_(flags) {}

  double currencyAmount(std::string_view currencyId) const override;
  double fishCount(std::string_view speciesId) const override;
  int evolutionCount() const override { return flags_.evolutionCount; }
  bool aquariumUnlocked() const override { return flags_.aquariumUnlocked; }
  bool fishMarketUnlocked() const override { return flags_.fishMarketUnlocked; }
  bool hasCurrency(std::string_view currencyId, double amount) const override;
  void spendCurrency(std::string_view currencyId, double amount) override;
  void takeFish(std::string_view speciesId, double count) override;

 private:
  Json& resources_;
  Json& fishInventory_;
  Flags flags_;
};

enum class FishingPurchaseSound : unsigned char { none, click, purchase };

struct FishingPurchaseOutcome {
  bool ok = false;
  // The fishing state changed: save, and refresh what shows it.
  bool changed = false;
  FishingPurchaseSound sound = FishingPurchaseSound::none;
  std::string floatKey;      // translation key of the float text at the player; "" for none
  std::string floatText;     // that text, translated and filled
  std::string_view floatColor;  // "" for the default colour
};

inline constexpr std::string_view FISHING_REFUSAL_COLOR = "#ef4444";
inline constexpr double MAX_BAITS_PER_PURCHASE = 100000;

// Equips an owned rod, or buys the next one: refused below its evolution ("LOCKED"),
// while an earlier rod of the list is not owned, or without every fish of its price.
// An unknown id does nothing.
FishingPurchaseOutcome handleRodClick(FishingState& state, FishingPurse& purse, std::string_view rodId);

// Buys `quantity` of an item (floored; baits at most 100000 at a time, hooks and lures
// once). Unknown items, shiny baits before the fish market and quantities that are not
// finite and positive are refused silently.
FishingPurchaseOutcome buyBait(FishingState& state, FishingPurse& purse, std::string_view itemId,
                               double quantity = 1);

// Adds a reward of a consumable bait (floored count); nothing for a count that is not
// positive or an id that is not a bait. True when granted.
bool grantBait(FishingState& state, std::string_view baitId, double count, bool equip);

// How many of a bait the state holds.
double baitCount(const FishingState& state, std::string_view baitId);

// Takes back rods whose evolutionRequired is above the evolution count (their fish are
// not returned); re-equips rod_simple when the equipped rod went. True when anything changed.
bool validateOwnedRods(FishingState& state, int evolutionCount);

// Unequips an equipped lure that is no longer usable. True when it did.
bool clearLockedEquippedLure(FishingState& state, const TackleUnlockContext& context);

// The unlock context of a fishing state and a purse.
TackleUnlockContext tackleUnlockContext(const FishingState& state, const FishingPurse& purse);

}  // namespace qwib
