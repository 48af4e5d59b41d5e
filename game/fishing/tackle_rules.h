#pragma once
// How the player comes to own rods and tackle, as far as it needs no manager: unlock
// requirements, the tackle lists, the usable lure, the next rod to aim for and how many
// baits a purse covers. Callers pass the few values these read.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_catalogue.h"

namespace qwib {

// What the unlock rules read of the game.
struct TackleUnlockContext {
  int evolutionCount = 0;
  std::span<const std::string> unlockedHooks;
  std::span<const std::string> unlockedLures;
  std::span<const std::string> ownedRods;
  double fishingLevel = 1;
  bool aquariumUnlocked = false;
  bool fishMarketUnlocked = false;
};

enum class TackleRequirementKind { previousHook, evolution, rodTier, fishingLevel, aquarium };

struct TackleRequirement {
  TackleRequirementKind kind;
  int value = 0;               // the evolution, rod tier or fishing level asked for
  const char* hookId = "";     // the hook to buy first

  // "previous-hook", "evolution", "rod-tier", "fishing-level" or "aquarium".
  std::string_view id() const;
  std::string_view textKey() const;
  // The player's text: "Buy {hook} first" with the hook's name, "REQUIRES EVO {n}", ...
  std::string text() const;
};

// Owned: listed in the unlocked hooks or lures.
bool isTackleOwned(const TackleDefinition& item, const TackleUnlockContext& context);
// The highest tier among the owned rods (unknown ids ignored); 0 with none.
int highestOwnedRodTier(std::span<const std::string> ownedRods);
// The first unmet requirement of an item, or none. An owned hook has none. A hook checks
// the previous hook, evolution, owned rod tier and fishing level in that order; any other
// item the aquarium, then evolution. The fish market that shiny baits wait for is not a
// requirement: those baits are hidden and refused silently until it opens.
std::optional<TackleRequirement> getTackleUnlockRequirement(const TackleDefinition& item,
                                                            const TackleUnlockContext& context);

// The items of one kind by evolutionRequired (ties in list order); shiny baits only once
// the fish market is unlocked.
std::vector<const TackleDefinition*> listTackleByKind(TackleKind kind, bool fishMarketUnlocked);

// The id when it names a lure with no unmet requirement.
std::optional<std::string_view> getUsableLureId(std::string_view id, const TackleUnlockContext& context);

// The first rod, by tier and then purchase order, that is neither owned nor free; null
// when every such rod is owned.
const RodDefinition* getNextRodUnlockTarget(std::span<const std::string> ownedRodIds);

// Where prices are paid from. A fish count covers normal and shiny specimens together.
class FishHoldings {
 public:
  virtual ~FishHoldings() = default;
  // A currency as a plain number (a huge amount may come back as infinity).
  virtual double currencyAmount(std::string_view currencyId) const = 0;
  virtual double fishCount(std::string_view speciesId) const = 0;
};

// How many of an item the holdings pay for: the least over its price entries of
// floor(available / count); 0 for an item without price entries.
double getMaxAffordableBait(const TackleDefinition& item, const FishHoldings& holdings);

}  // namespace qwib
